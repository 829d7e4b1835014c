/*
 * Tests the shift sales summary for shift 7, whose footers nest cashier within till within payment
 * mode. SetUp creates the global TfmSSales window and opens its query with the shift number. The
 * tests compare band rows, or pdftotext lines, with golden files. Tests that add sales close and
 * reopen the query so the report reads the new rows.
 */
#include "reports/RptSSales.h"

#include "ShiftFixture.h"
#include "support/GlobalWindows.h"

namespace {

class RptSSalesTest : public test::ShiftFixture
{
protected:
    void SetUp() override
    {
        ShiftFixture::SetUp();
        fmSSales = new TfmSSales;
        // r is only an alias for the global. TearDown releases the window through fmSSales with
        // dropGlobal, not through r.
        r = fmSSales;
        r->Query1.setParam("mshiftno", 7);
        r->Query1.open();
    }
    void TearDown() override
    {
        test::dropGlobal(fmSSales);
        ShiftFixture::TearDown();
    }
    TfmSSales *r = nullptr;
};

TEST_F(RptSSalesTest, GroupsByPaymentModeTillAndCashier)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    // The detail switch is a global, so it is set before the report is laid out for the detailed
    // golden file.
    gDetailedReport = true;
    test::expectGoldenLines(
        test::pdfLines(r->Report, pdfPath("summary")), "reports", "summary-detailed.txt");
}

TEST_F(RptSSalesTest, WithoutDetailOnlyTheShiftHeaderAndTheTotalsPrint)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    test::expectGoldenLines(
        test::pdfLines(r->Report, pdfPath("summary")), "reports", "summary-totals.txt");
    // The footer totals add up down the levels. Till 01 is 50.00 + 260.00 = 310.00. Cash is 310.00
    // + 120.00 = 430.00. The shift is 430.00 + 420.00 + 290.00 = 1,140.00, and its VAT is 43.00 +
    // 42.00 + 29.00 = 114.00.
    const QStringList expected
        = {"groupHeader:Shift No. : |7", "groupFooter:Total Cashier : |45.00|5.00|50.00",
            "groupFooter:Total Cashier : Clerk One|234.00|26.00|260.00",
            "groupFooter:Total Till : 01|279.00|31.00|310.00",
            "groupFooter:Total Cashier : Mary Wanjiru|108.00|12.00|120.00",
            "groupFooter:Total Till : 02|108.00|12.00|120.00",
            "groupFooter:Total Cash|387.00|43.00|430.00",
            "groupFooter:Total Cashier : Mary Wanjiru|378.00|42.00|420.00",
            "groupFooter:Total Till : 02|378.00|42.00|420.00",
            "groupFooter:Total Credit Card|378.00|42.00|420.00",
            "groupFooter:Total Cashier : Mary Wanjiru|261.00|29.00|290.00",
            "groupFooter:Total Till : 02|261.00|29.00|290.00",
            "groupFooter:Total On Account|261.00|29.00|290.00",
            "groupFooter:Total Shift No. : 7|1,026.00|114.00|1,140.00"};
    EXPECT_EQ(rows(r->Report), expected);
}

// CLERK's cash sale 1001 (160.00) has its automatic receipt, which names it: the sale counts
// once. A debtor's own receipt of 25.00 is money taken and counts.
TEST_F(RptSSalesTest, ACashSalesOwnReceiptDoesNotCountItsTakingsAgain)
{
    const auto receipt = [](const char *number, int lineNo, double net, const char *sale) {
        insert("RvSales",
            {{"TRANSTYPE", "RCT"}, {"TRANSNO", number}, {"LINENO", lineNo},
                {"TRANSDATE", QDate(2024, 3, 4)}, {"TRANSTIME", QTime(10, lineNo, 0)},
                {"CUSTNO", "CASH01"}, {"SHIFTNO", 7}, {"VOID", false}, {"Tillno", "01"},
                {"CASHIER", "CLERK"}, {"PAYTYPE", 1}, {"TRNSAMOUNT", net}, {"TRANSVAT", 0.0},
                {"TRANSNET", net}, {"DNOTENO", sale}, {"TCURRENCY", "LOC"}});
    };
    // R1 names sale 1001 in DNOTENO, so its 160.00 is not added.
    receipt("R1", 31, 160, "1001");
    // R2 has an empty DNOTENO and counts. Clerk One's net goes from 234.00 to 259.00, and the
    // shift's from 1,140.00 to 1,165.00. VAT stays the same because TRANSVAT is 0.
    receipt("R2", 32, 25, "");
    // Closed and reopened so the query reads the two inserted receipts.
    r->Query1.close();
    r->Query1.open();
    const QStringList all = rows(r->Report);
    EXPECT_TRUE(all.contains("groupFooter:Total Cashier : Clerk One|259.00|26.00|285.00"))
        << all.join('\n').toStdString();
    EXPECT_TRUE(all.contains("groupFooter:Total Shift No. : 7|1,051.00|114.00|1,165.00"));
}

TEST_F(RptSSalesTest, ACashierAtTwoTillsGetsAFooterInEach)
{
    // CLERK's 40.00 cash sale at till 02 (36.00 + 4.00 VAT) raises cash to 470.00 and till 02 to
    // 160.00. Clerk One then has a second footer under till 02.
    sale("CSL", "1010", 19, "02", "CLERK", 1, "CASH01", false, {{"P1", 1, 40}});
    r->Query1.close();
    r->Query1.open();
    const QStringList all = rows(r->Report);
    // Only the rows up to the cash total are kept, so the counts ignore the other payment modes.
    // If that total is missing, indexOf gives -1 and the slice is empty.
    const QStringList cash
        = all.mid(0, all.indexOf("groupFooter:Total Cash|423.00|47.00|470.00") + 1);
    EXPECT_EQ(cash.count("groupFooter:Total Cashier : Clerk One|234.00|26.00|260.00"), 1)
        << all.join('\n').toStdString();
    EXPECT_EQ(cash.count("groupFooter:Total Cashier : Clerk One|36.00|4.00|40.00"), 1);
    EXPECT_TRUE(cash.contains("groupFooter:Total Till : 02|144.00|16.00|160.00"));
}

} // namespace
