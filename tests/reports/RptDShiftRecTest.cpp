#include "reports/RptDShiftRec.h"

#include "ShiftFixture.h"
#include "support/GlobalWindows.h"
#include "support/StationRow.h"

namespace {

using SqlLine = ReportWindow::Line;

class RptDShiftRecTest : public test::ShiftFixture
{
protected:
    void SetUp() override
    {
        ShiftFixture::SetUp();
        fmDShiftRecRpt = new TfmDShiftRecRpt;
        r = fmDShiftRecRpt;
    }
    void TearDown() override
    {
        test::dropGlobal(fmDShiftRecRpt);
        ShiftFixture::TearDown();
    }
    // The query as the report command builds it: the till condition only away from till "Z".
    void open(const QString &till)
    {
        test::setTill(*dmRivex, till);
        ReportWindow::SetQueryLines(r->Query1,
            {{"Select * from Rvsales a"},
                {"Left Join RvShifts b On a.Shiftno = b.Shiftno And a.Tillno = b.Till"
                 " And a.Cashier = b.Cashier"},
                {"Where a.Shiftno = :mshiftno"}, {"And a.Tillno = :mtillno", SqlLine::Till},
                {"And ((a.TransType = 'INV') or (a.TransType = 'CSL'))"},
                {"Order by a.Shiftno,a.Tillno,a.Cashier,Transdate"}});
        r->Query1.setParam("mshiftno", 7);
        r->Query1.open();
    }
    TfmDShiftRecRpt *r = nullptr;
};

TEST_F(RptDShiftRecTest, OneTillWithItsCashiersPayoutsAndVoids)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    open("01");
    EXPECT_EQ(r->Query1.paramNames(), QStringList({"mshiftno", "mtillno"}));
    gDetailedReport = true;
    test::expectGoldenLines(
        test::pdfLines(r->Report, pdfPath("rec01")), "reports", "reconciliation-till01.txt");
}

TEST_F(RptDShiftRecTest, AllTillsAtTheHeadOffice)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    open("Z");
    EXPECT_EQ(r->Query1.paramNames(), QStringList({"mshiftno"}));
    test::expectGoldenLines(
        test::pdfLines(r->Report, pdfPath("recZ")), "reports", "reconciliation-all.txt");
}

TEST_F(RptDShiftRecTest, AVoidedCashSaleCountsInTotalButNotInBanking)
{
    open("01");
    gDetailedReport = true;
    const QStringList all = rows(r->Report);
    // Cash, Cheque, C/Card, Voucher, Debtor, Total, Payout, Voided, Banking.
    EXPECT_TRUE(all.contains("detail:04/03/2024|100.00|100.00|100.00"))
        << all.join('\n').toStdString();
    // ANNE has neither a user row nor a shift row and no pay-outs: her sale still counts.
    EXPECT_TRUE(all.contains("groupFooter:ANNE|50.00|0.00|0.00|0.00|0.00|50.00|0.00|0.00|50.00"));
    EXPECT_TRUE(
        all.contains("groupFooter:CLERK|260.00|0.00|0.00|0.00|0.00|260.00|30.00|100.00|130.00"));
    EXPECT_TRUE(
        all.contains("groupFooter:01|310.00|0.00|0.00|0.00|0.00|310.00|30.00|100.00|180.00"));
    gDetailedReport = false;
    for (const QString &row : rows(r->Report))
        EXPECT_FALSE(row.startsWith("detail:")) << row.toStdString();
}

// CLERK pays out 30 and takes in 10: "Payout" stays 30.00, and the 10 is cash to bank, in the
// shift reconciliation and in the daily cashier reconciliation alike.
TEST_F(RptDShiftRecTest, APayInIsNoPayoutAndAddsToTheBanking)
{
    insert("RvPayout",
        {{"Payoutno", 3}, {"Shiftno", 7}, {"Cashier", "CLERK"}, {"Tillno", "01"},
            {"Description", "Float"}, {"Amount", 10.0}, {"Transtype", true}});
    open("01");
    const QStringList all = rows(r->Report);
    EXPECT_TRUE(
        all.contains("groupFooter:CLERK|260.00|0.00|0.00|0.00|0.00|260.00|30.00|100.00|140.00"))
        << all.join('\n').toStdString();
    TfmDCashierRecRpt daily;
    daily.Query1.open();
    const QStringList days = rows(daily.Report);
    EXPECT_TRUE(
        days.contains("groupFooter:CLERK|Cash|Cheque|C/Card|Voucher|Debtor|Total|Payout|"
                      "Voided|Banking|260.00|0.00|0.00|0.00|0.00|260.00|30.00|100.00|140.00"))
        << days.join('\n').toStdString();
}

TEST_F(RptDShiftRecTest, APayTypeOutsideOneToFiveShowsUnderTotalOnlyAndCountsNowhere)
{
    sale("CSL", "1009", 18, "01", "ANNE", 7, "CASH01", false, {{"P1", 1, 25}});
    open("01");
    gDetailedReport = true;
    const QStringList all = rows(r->Report);
    EXPECT_TRUE(all.contains("detail:04/03/2024|25.00")) << all.join('\n').toStdString();
    EXPECT_TRUE(all.contains("groupFooter:ANNE|50.00|0.00|0.00|0.00|0.00|50.00|0.00|0.00|50.00"));
}

TEST_F(RptDShiftRecTest, SummaryTakesTheShiftTotals)
{
    open("Z");
    const QStringList all = rows(r->Report);
    EXPECT_TRUE(
        all.contains("groupFooter:MARY|120.00|0.00|420.00|0.00|290.00|830.00|0.00|0.00|540.00"));
    const QString shift = "430.00|0.00|420.00|0.00|290.00|1,140.00|30.00|100.00|720.00";
    EXPECT_TRUE(all.contains("groupFooter:7|" + shift));
    EXPECT_EQ(all.back(),
        "summary:Summary of Sales|Cash|Cheque|C/Card|Voucher|Debtor|Total|Payout|Voided|Banking|"
            + shift + "|Less :|Voucher|0.00|Debtor|290.00");
    // The summary starts a page of its own.
    EXPECT_EQ(pageCount(r->Report), 2);
}

// The daily cashier reconciliation (a dormant window, run as a caller would): every shift, no
// detail lines even when detailed, each total a block with its titles, Banking without the
// voucher and debtor deductions, and no summary.
TEST_F(RptDShiftRecTest, DailyCashierReconciliationOfEveryShift)
{
    TfmDCashierRecRpt daily;
    EXPECT_TRUE(daily.Query1.paramNames().isEmpty());
    daily.Query1.open();
    gDetailedReport = true;
    const QStringList all = rows(daily.Report);
    EXPECT_TRUE(all.filter("detail:").isEmpty()) << all.join('\n').toStdString();
    EXPECT_TRUE(all.filter("summary:").isEmpty());
    const QString titles = "Cash|Cheque|C/Card|Voucher|Debtor|Total|Payout|Voided|Banking|";
    // MARY in shift 7: the debtor sale of 290.00 stays in Banking.
    EXPECT_TRUE(all.contains(
        "groupFooter:MARY|" + titles + "120.00|0.00|420.00|0.00|290.00|830.00|0.00|0.00|830.00"));
    EXPECT_TRUE(all.contains("groupFooter:7|" + titles
        + "430.00|0.00|420.00|0.00|290.00|1,140.00|30.00|100.00|1,010.00"));
    // Shift 6 is in it too, on the same page.
    EXPECT_TRUE(all.contains(
        "groupFooter:6|" + titles + "450.00|0.00|0.00|0.00|0.00|450.00|45.00|0.00|405.00"));
    if (test::hasPdfToText())
        test::expectGoldenLines(test::pdfLines(daily.Report, pdfPath("cashierrec")), "reports",
            "daily-cashier-reconciliation.txt");
}

} // namespace
