#pragma once

#include "ReportFixture.h"
#include "support/StationRow.h"

namespace test {

// A shift of two tills and three cashiers written straight into the tables, for the shift
// reports. Shift 7:
//   till 01  CLERK  CSL 1001  cash      P1 x2 @50, P2 x1 @60                  160.00
//   till 01  CLERK  CSL 1003  cash      P2 x1 @100, voided                     100.00
//   till 01  ANNE   CSL 1004  cash      P1 x1 @50 (no user row, no shift row)   50.00
//   till 02  MARY   CSL 1002  card      P1 x1 @50, P3 x3 @120, P9 x1 @10       420.00
//   till 02  MARY   INV 501   account   P2 x4 @60, P1 x1 @50 (Acme Hardware)   290.00
//   till 02  MARY   CSL 501   cash      P3 x1 @120 (customer C009 has no row)   120.00
// and a sale of shift 6 that no report of shift 7 shows. P9 has no stock row. Pay-outs: CLERK
// 30.00 in shift 7, MARY 45.00 in shift 6. Product columns: 1 P1, 2 P1 again, 3 P2, 4 "Diesel"
// (a description only), 13 "Others"; rows numbered 0 and 14 are out of range.
class ShiftFixture : public ReportFixture
{
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        test::setTill(*dmRivex, "02");
        test::setWarehouse(*dmRivex, "0001");
        gDetailedReport = false;
        gCurrencyCode = "LOC";
        test::setRounding(*dmRivex, false);
        insert("Rvusers", {{"USER", "CLERK"}, {"NAME", "Clerk One"}});
        insert("Rvusers", {{"USER", "MARY"}, {"NAME", "Mary Wanjiru"}});
        insert("RvGroups", {{"CODE", "0001"}, {"DESCRIPTION", "Beverages"}});
        insert("RvGroups", {{"CODE", "0002"}, {"DESCRIPTION", "Bakery"}});
        stock("P1", "Soda 500ml", "0001");
        stock("P2", "Bread Loaf", "0002");
        stock("P3", "Juice 1L", "0001");
        insert("RvClients", {{"CUSTNO", "CASH01"}, {"CUSTNAME", "Cash Customer"}});
        insert("RvClients", {{"CUSTNO", "C001"}, {"CUSTNAME", "Acme Hardware"}});
        insert("RvPaytypes", {{"CODE", 1}, {"DESCRIPTION", "Cash"}});
        insert("RvPaytypes", {{"CODE", 3}, {"DESCRIPTION", "Credit Card"}});
        insert("RvPaytypes", {{"CODE", 5}, {"DESCRIPTION", "On Account"}});

        using L = std::vector<Line>;
        sale("CSL", "1001", 11, "01", "CLERK", 1, "CASH01", false,
            L {{"P1", 2, 50}, {"P2", 1, 60}});
        sale("CSL", "1003", 14, "01", "CLERK", 1, "CASH01", true, L {{"P2", 1, 100}});
        sale("CSL", "1004", 15, "01", "ANNE", 1, "CASH01", false, L {{"P1", 1, 50}});
        sale("CSL", "1002", 12, "02", "MARY", 3, "CASH01", false,
            L {{"P1", 1, 50}, {"P3", 3, 120}, {"P9", 1, 10}});
        sale("INV", "501", 13, "02", "MARY", 5, "C001", false, L {{"P2", 4, 60}, {"P1", 1, 50}});
        sale("CSL", "501", 16, "02", "MARY", 1, "C009", false, L {{"P3", 1, 120}});
        sale("CSL", "2001", 17, "02", "MARY", 1, "CASH01", false, L {{"P1", 9, 50}}, 6);

        shiftRow(7, "CLERK", "01");
        shiftRow(7, "MARY", "02");
        shiftRow(6, "MARY", "02");
        insert("RvPayout",
            {{"Payoutno", 1}, {"Shiftno", 7}, {"Cashier", "CLERK"}, {"Tillno", "01"},
                {"Description", "Cleaning"}, {"Amount", 30.0}, {"Transtype", false}});
        insert("RvPayout",
            {{"Payoutno", 2}, {"Shiftno", 6}, {"Cashier", "MARY"}, {"Tillno", "02"},
                {"Description", "Cleaning"}, {"Amount", 45.0}, {"Transtype", false}});

        const std::pair<int, QVariantMap> columns[]
            = {{1, {{"PROD_CODE", "P1"}}}, {2, {{"PROD_CODE", "P1"}}}, {3, {{"PROD_CODE", "P2"}}},
                {4, {{"DESCRIPTION", "Diesel"}}}, {13, {{"DESCRIPTION", "Others"}}},
                {0, {{"PROD_CODE", "P2"}}}, {14, {{"PROD_CODE", "P3"}}}};
        for (const auto &[item, values] : columns) {
            QVariantMap row = values;
            row.insert("ITEMNO", item);
            insert("RvShiftRpt", row);
        }
        dmRivex->taShiftRpt.refresh();
    }
    void TearDown() override
    {
        gCurrencyCode.clear();
        gDetailedReport = false;
        ReportFixture::TearDown();
    }

    struct Line
    {
        const char *code;
        double quantity;
        double price;
    };

    static void stock(const char *code, const char *name, const char *group)
    {
        insert("RvStocks",
            {{"WHOUSE", "0001"}, {"PROD_CODE", code}, {"PROD_NAME", name}, {"GROUPA", group}});
    }
    // A sale with its lines; its net is the lines' total, a tenth of it VAT.
    static void sale(const char *type, const char *number, int lineNo, const char *till,
        const char *cashier, int payType, const char *custNo, bool isVoid,
        const std::vector<Line> &lines, int shift = 7)
    {
        double net = 0;
        for (const Line &l : lines)
            net += l.quantity * l.price;
        insert("RvSales",
            {{"TRANSTYPE", type}, {"TRANSNO", number}, {"LINENO", lineNo},
                {"TRANSDATE", QDate(2024, 3, 4)}, {"TRANSTIME", QTime(9, lineNo, 0)},
                {"CUSTNO", custNo}, {"SHIFTNO", shift}, {"VOID", isVoid}, {"Tillno", till},
                {"CASHIER", cashier}, {"PAYTYPE", payType}, {"TRNSAMOUNT", net * 0.9},
                {"TRANSVAT", net * 0.1}, {"TRANSNET", net}, {"TCURRENCY", "LOC"}});
        for (const Line &l : lines)
            insert("Rvitems",
                {{"TRANSTYPE", type}, {"INV_NO", number}, {"LINENO", lineNo}, {"WHOUSE", "0001"},
                    {"PROD_CODE", l.code}, {"CUSTNO", custNo}, {"QUANTITY", l.quantity},
                    {"UNIT_PRICE", l.price}, {"DISC", 0.0}, {"VAT", 16.0}, {"LEVY", 0.0}});
    }
    static void shiftRow(qint32 shift, const QString &cashier, const QString &till)
    {
        QVariantMap row {{"Shiftno", shift}, {"Cashier", cashier}, {"Till", till}};
        for (const char *column : {"Cash", "Void", "Payout", "Drop", "Amount"})
            for (int n = 1; n <= 10; ++n)
                row.insert(QLatin1String(column) + QString::number(n), 0);
        insert("RvShifts", row);
    }
};

} // namespace test
