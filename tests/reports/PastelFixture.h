#pragma once

#include "ShiftFixture.h"

#include "platform/db/Query.h"
#include "reports/RptPastel.h"
#include "support/StationRow.h"

namespace test {

// The shift 7 of ShiftFixture, made ready for the accounting export: sub-groups with ledger
// categories (0001 "4000", 0002 "4100", 0003 "123456789"), warehouse 0001 of department "0000",
// and more documents of shift 7:
//   CSL 123   05/03/2024  CASH01  P4 "SUGAR 1KG" x2 @116                      (internal line 21)
//   CSL 123   05/03/2024  CASH01  P5 "SALT 500G" (VAT code E) x1 @23.20, 10 % off (line 22)
//   CRN 77    06/03/2024  C001    P2 x1 @60
//   INV 502   06/03/2024  C001    P6 'TEA "GOLD", 250G' (sub-group 0003) x1 @50
//   GRN G100  07/03/2024  S001    P2 x10 @58, P7 (sub-group 0009, not on file) x1 @5
//   SRN R5    07/03/2024  S001    P1 x1 @40
//   RCT 900   08/03/2024  C001    100.00 "Paid" CR LF "in full"
//   RCT 901   08/03/2024  C001    50.00, void
//   RCT 902   08/03/2024  C777    30.00 (no customer row)
// and a GRN and a receipt of shift 6. Every line is at VAT 16 % unless said.
// Left out of shift 7: sales lines of CSL 1004 (cashier ANNE has no user row), P9 of CSL 1002
// (no stock row), CSL 501 (customer C009 has no row); the P7 line of GRN G100; receipt 902.
class PastelFixture : public ShiftFixture
{
protected:
    void SetUp() override
    {
        ShiftFixture::SetUp();
        gExportPurchases = 0;
        test::setShift(*dmRivex, 7);
        insert("RvSubGroups", {{"CODE", "0001"}, {"DESCRIPTION", "Sugar"}, {"GLCAT", "4000"}});
        insert("RvSubGroups", {{"CODE", "0002"}, {"DESCRIPTION", "Bread"}, {"GLCAT", "4100"}});
        insert("RvSubGroups", {{"CODE", "0003"}, {"DESCRIPTION", "Tea"}, {"GLCAT", "123456789"}});
        exec("Update RvWarehouse Set Department = '0000' Where Code = '0001'");
        exec("Update RvStocks Set GroupB = '0001', Vat_Code = 'A'");
        exec("Update RvStocks Set GroupB = '0002' Where Prod_Code = 'P2'");
        product("P4", "SUGAR 1KG", "0001", "A");
        product("P5", "SALT 500G", "0001", "E");
        product("P6", "TEA \"GOLD\", 250G", "0003", "A");
        product("P7", "NAILS", "0009", "A");
        insert("RvSuppliers", {{"CUSTNO", "S001"}, {"CUSTNAME", "Mills Ltd"}});

        const QDate mar5(2024, 3, 5), mar6(2024, 3, 6), mar7(2024, 3, 7), mar8(2024, 3, 8);
        document("RvSales", "CSL", "123", 21, mar5, "CASH01", {{"P4", 2, 116}});
        document("RvSales", "CSL", "123", 22, mar5, "CASH01", {{"P5", 1, 23.2, 10}});
        document("RvSales", "CRN", "77", 23, mar6, "C001", {{"P2", 1, 60}});
        document("RvSales", "INV", "502", 24, mar6, "C001", {{"P6", 1, 50}});
        document("RvPurchases", "GRN", "G100", 31, mar7, "S001", {{"P2", 10, 58}, {"P7", 1, 5}});
        document("RvPurchases", "SRN", "R5", 32, mar7, "S001", {{"P1", 1, 40}});
        document("RvPurchases", "GRN", "G050", 33, mar7, "S001", {{"P1", 3, 40}}, 6);
        receipt("900", 41, mar8, "C001", 100, "Paid\r\nin full", false);
        receipt("901", 42, mar8, "C001", 50, "Deposit", true);
        receipt("902", 43, mar8, "C777", 30, "Unknown payer", false);
        receipt("850", 44, mar8, "C001", 70, "Earlier shift", false, 6);
    }
    void TearDown() override
    {
        gExportPurchases = 0;
        ShiftFixture::TearDown();
    }

    struct DocLine
    {
        const char *code;
        double quantity;
        double price;
        double disc = 0;
    };

    static void exec(const char *sql)
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql(QLatin1String(sql));
        q.execSql();
    }
    static void product(const char *code, const char *name, const char *subGroup, const char *vat)
    {
        insert("RvStocks",
            {{"WHOUSE", "0001"}, {"PROD_CODE", code}, {"PROD_NAME", name}, {"GROUPA", "0001"},
                {"GROUPB", subGroup}, {"VAT_CODE", vat}});
    }
    static void document(const char *table, const char *type, const char *number, int lineNo,
        const QDate &date, const char *party, const std::vector<DocLine> &lines, int shift = 7)
    {
        insert(table,
            {{"TRANSTYPE", type}, {"TRANSNO", number}, {"LINENO", lineNo}, {"TRANSDATE", date},
                {"CUSTNO", party}, {"SHIFTNO", shift}, {"VOID", false}, {"Tillno", "01"},
                {"CASHIER", "CLERK"}, {"PAYTYPE", 1}, {"TCURRENCY", "LOC"}});
        for (const DocLine &l : lines)
            insert("Rvitems",
                {{"TRANSTYPE", type}, {"INV_NO", number}, {"LINENO", lineNo}, {"WHOUSE", "0001"},
                    {"PROD_CODE", l.code}, {"CUSTNO", party}, {"QUANTITY", l.quantity},
                    {"UNIT_PRICE", l.price}, {"DISC", l.disc}, {"VAT", 16.0}, {"LEVY", 0.0}});
    }
    static void receipt(const char *number, int lineNo, const QDate &date, const char *customer,
        double amount, const char *comments, bool isVoid, int shift = 7)
    {
        insert("RvSales",
            {{"TRANSTYPE", "RCT"}, {"TRANSNO", number}, {"LINENO", lineNo}, {"TRANSDATE", date},
                {"CUSTNO", customer}, {"SHIFTNO", shift}, {"VOID", isVoid}, {"Tillno", "02"},
                {"CASHIER", "MARY"}, {"PAYTYPE", 1}, {"TRANSNET", amount}, {"TRNSAMOUNT", amount},
                {"COMMENTS", comments}, {"TCURRENCY", "LOC"}});
    }
};

} // namespace test
