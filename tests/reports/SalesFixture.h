#pragma once

#include "ReportFixture.h"
#include "support/StationRow.h"

namespace test {

// Invoices and cash sales of shift 7 on 04/03/2026 for the sales analyses and the audit
// trails, written straight into the tables (VAT 16 %, prices include VAT):
//   INV 101  line 21  dept 0001  C001  P1 Soda x2 @116.00 cost 80.00    (Beverages)
//   INV 102  line 22  dept 0001  C001  P2 Bread x1 @150.00 VAT 0 cost 100.00   (Bakery)
//   INV 103  line 23  dept 0002  C009  P3 Gift x1 @58.00 cost 0, a described item with a memo;
//                                      P9 x1 @11.60 (no stock row) cost 5.00
//   CSL 101  line 24  dept 0002  C001  P2 Bread x1 @10.00 VAT 0 cost 4.00: the same visible
//                                      number as INV 101, never mixed with it
// C009 has no customer row, department 0002 no row.
class SalesFixture : public ReportFixture
{
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        test::setTill(*dmRivex, "02");
        test::setWarehouse(*dmRivex, "0001");
        gDetailedReport = true;
        gCostByInvoice = false;
        gCurrencyCode = "LOC";
        gReportCurrency = "LOC";
        test::setRounding(*dmRivex, false);
        insert("RvCurrency", {{"CODE", "LOC"}, {"CURRENCY", "Kenya Shillings"}});
        dmRivex->taCurrency.refresh();
        insert("RvGroups", {{"CODE", "0001"}, {"DESCRIPTION", "Beverages"}});
        insert("RvGroups", {{"CODE", "0002"}, {"DESCRIPTION", "Bakery"}});
        insert("RvDepartments", {{"CODE", "0001"}, {"DESCRIPTION", "Counter Sales"}});
        dmRivex->taDepartments.refresh();
        insert("RvClients", {{"CUSTNO", "C001"}, {"CUSTNAME", "Acme Hardware"}});
        stock("P1", "Soda 500ml", "0001", false);
        stock("P2", "Bread Loaf", "0002", false);
        stock("P3", "Gift", "0001", true);

        sale("INV", "101", 21, "0001", "C001", {{"P1", 2, 116, 16, 80}});
        sale("INV", "102", 22, "0001", "C001", {{"P2", 1, 150, 0, 100}});
        sale("INV", "103", 23, "0002", "C009",
            {{"P3", 1, 58, 16, 0, "Gift hamper, red ribbon"}, {"P9", 1, 11.6, 16, 5}});
        sale("CSL", "101", 24, "0002", "C001", {{"P2", 1, 10, 0, 4}});
    }
    void TearDown() override
    {
        gCurrencyCode.clear();
        gReportCurrency.clear();
        gDetailedReport = false;
        gCostByInvoice = false;
        ReportFixture::TearDown();
    }

    struct Line
    {
        const char *code;
        double quantity;
        double price;
        double vat;
        double cost;
        const char *memo = "";
    };

    static void stock(const char *code, const char *name, const char *group, bool described)
    {
        insert("RvStocks",
            {{"WHOUSE", "0001"}, {"PROD_CODE", code}, {"PROD_NAME", name}, {"GROUPA", group},
                {"PRODUCT", described}});
    }
    // A sale with its lines; its amounts are the lines' by the line-value rule.
    static void sale(const char *type, const char *number, int lineNo, const char *department,
        const char *custNo, const std::vector<Line> &lines, bool isVoid = false)
    {
        double net = 0, vat = 0;
        for (const Line &l : lines) {
            net += l.quantity * l.price;
            vat += l.quantity * l.price - l.quantity * l.price / (1 + l.vat / 100);
        }
        insert("RvSales",
            {{"TRANSTYPE", type}, {"TRANSNO", number}, {"LINENO", lineNo},
                {"TRANSDATE", QDate(2026, 3, 4)}, {"CUSTNO", custNo}, {"SHIFTNO", 7},
                {"VOID", isVoid}, {"Tillno", "02"}, {"VSP", "A"}, {"DEPARTMENT", department},
                {"TRNSAMOUNT", net - vat}, {"TRANSDISC", 0.0}, {"TRANSVAT", vat},
                {"TRANSLEVY", 0.0}, {"TRANSNET", net}, {"TCURRENCY", "LOC"},
                {"REF_NO", QString::number(9000 + lineNo)}});
        for (const Line &l : lines)
            insert("Rvitems",
                {{"TRANSTYPE", type}, {"INV_NO", number}, {"LINENO", lineNo}, {"VSP", "A"},
                    {"INV_DATE", QDate(2026, 3, 4)}, {"WHOUSE", "0001"}, {"PROD_CODE", l.code},
                    {"CUSTNO", custNo}, {"QUANTITY", l.quantity}, {"UNIT_PRICE", l.price},
                    {"DISC", 0.0}, {"VAT", l.vat}, {"LEVY", 0.0}, {"COST_PRICE", l.cost},
                    {"ITEM_MEMO", QString::fromUtf8(l.memo)}});
    }
    static void setPeriod(db::Query &q)
    {
        q.setParam("mfromDate", QDate(2026, 3, 1));
        q.setParam("mtoDate", QDate(2026, 3, 31));
    }
};

} // namespace test
