#pragma once

#include "ShiftFixture.h"

namespace test {

// The shift fixture with what the daily lists read as well. Shift 7 also has:
//   pay-outs  till 01  ANNE 15.00 "Milk"; a pay-in of CLERK 500.00 "Float" (till 01)
//   drops     1 CLERK 01 100.00, 2 ANNE 01 50.00, 3 MARY 02 200.00; drop 4 is shift 6's
//   a void at till 02 by MARY: cash sale 1010 of 150.00 (P1 x2 @50 and a delivery line of
//   50.00 whose memo reads "Deliver to gate 2"), its credit note CN01 of 150.00 with the same
//   lines and the reversing receipt R001 of -150.00, all three marked void
// and shift 8 (another series) a cash sale numbered 1001 again, P3 x2 @120.
class DailyFixture : public ShiftFixture
{
protected:
    void SetUp() override
    {
        ShiftFixture::SetUp();
        insert("RvStocks",
            {{"WHOUSE", "0001"}, {"PROD_CODE", "DLV"}, {"PROD_NAME", "Delivery"},
                {"GROUPA", "0002"}, {"PRODUCT", true}});
        insert("RvPayout",
            {{"Payoutno", 3}, {"Shiftno", 7}, {"Cashier", "ANNE"}, {"Tillno", "01"},
                {"Description", "Milk"}, {"Amount", 15.0}, {"Transtype", false},
                {"Date", QDate(2024, 3, 4)}, {"Time", QTime(10, 5)}});
        insert("RvPayout",
            {{"Payoutno", 4}, {"Shiftno", 7}, {"Cashier", "CLERK"}, {"Tillno", "01"},
                {"Description", "Float"}, {"Amount", 500.0}, {"Transtype", true},
                {"Date", QDate(2024, 3, 4)}, {"Time", QTime(8, 0)}});
        const std::tuple<int, const char *, const char *, double, int> drops[]
            = {{1, "CLERK", "01", 100, 7}, {2, "ANNE", "01", 50, 7}, {3, "MARY", "02", 200, 7},
                {4, "CLERK", "01", 70, 6}};
        for (const auto &[number, cashier, till, amount, shift] : drops)
            insert("RvDrops",
                {{"Dropno", number}, {"Droptype", 1}, {"Date", QDate(2024, 3, 4)},
                    {"Time", QTime(11, number)}, {"Shiftno", shift}, {"Cashier", cashier},
                    {"Tillno", till}, {"Amount", amount}});

        voided("CSL", "1010", 20, 150);
        voidLines("CSL", "1010", 20);
        voided("CRN", "CN01", 21, 150);
        voidLines("CRN", "CN01", 21);
        voided("RCT", "R001", 22, -150);

        sale("CSL", "1001", 30, "01", "CLERK", 1, "CASH01", false, {{"P3", 2, 120}}, 8);
    }

    static void voided(const char *type, const char *number, int lineNo, double net)
    {
        insert("RvSales",
            {{"TRANSTYPE", type}, {"TRANSNO", number}, {"LINENO", lineNo},
                {"TRANSDATE", QDate(2024, 3, 4)}, {"TRANSTIME", QTime(12, lineNo, 0)},
                {"CUSTNO", "CASH01"}, {"SHIFTNO", 7}, {"VOID", true}, {"Tillno", "02"},
                {"CASHIER", "MARY"}, {"PAYTYPE", 1}, {"TRNSAMOUNT", net}, {"TRANSVAT", 0.0},
                {"TRANSNET", net}, {"TCURRENCY", "LOC"}});
    }
    static void voidLines(const char *type, const char *number, int lineNo)
    {
        insert("Rvitems",
            {{"TRANSTYPE", type}, {"INV_NO", number}, {"LINENO", lineNo}, {"WHOUSE", "0001"},
                {"PROD_CODE", "P1"}, {"QUANTITY", 2.0}, {"UNIT_PRICE", 50.0}, {"DISC", 0.0},
                {"VAT", 16.0}});
        insert("Rvitems",
            {{"TRANSTYPE", type}, {"INV_NO", number}, {"LINENO", lineNo}, {"WHOUSE", "0001"},
                {"PROD_CODE", "DLV"}, {"QUANTITY", 1.0}, {"UNIT_PRICE", 50.0}, {"DISC", 0.0},
                {"VAT", 16.0}, {"ITEM_MEMO", "Deliver to gate 2"}});
    }
};

} // namespace test
