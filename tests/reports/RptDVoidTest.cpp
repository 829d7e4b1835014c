#include "reports/RptDVoid.h"

#include "DailyFixture.h"
#include "support/GlobalWindows.h"
#include "support/StationRow.h"

namespace {

class RptDVoidTest : public test::DailyFixture
{
protected:
    void SetUp() override
    {
        DailyFixture::SetUp();
        fmDVoidRpt = new TfmDVoidRpt;
        r = fmDVoidRpt;
    }
    void TearDown() override
    {
        test::dropGlobal(fmDVoidRpt);
        DailyFixture::TearDown();
    }
    void open(const QString &till)
    {
        test::setTill(*dmRivex, till);
        r->SetShift(7);
        r->Query1.open();
    }
    TfmDVoidRpt *r = nullptr;
};

// The voided receipt, its credit note and the reversing receipt, each with its own lines; a
// delivery line shows its memo in place of the product name, and again in the memo band.
TEST_F(RptDVoidTest, AVoidedSaleOf150WithItsLines)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    open("02");
    gDetailedReport = true;
    test::expectGoldenLines(
        test::pdfLines(r->Report, pdfPath("void02")), "reports", "daily-void-till02.txt");
}

TEST_F(RptDVoidTest, ThreeRowsAndAShiftTotalOf150)
{
    open("02");
    gDetailedReport = true;
    const QStringList all = rows(r->Report);
    EXPECT_EQ(all.filter("detail:").size(), 3) << all.join('\n').toStdString();
    for (const char *row : {"detail:1010|12:20:00|Mary Wanjiru|150.00|02",
             "detail:CN01|12:21:00|Mary Wanjiru|150.00|02",
             "detail:R001|12:22:00|Mary Wanjiru|-150.00|02"})
        EXPECT_TRUE(all.contains(row)) << row;
    EXPECT_TRUE(all.contains("groupFooter:Shift Total Paid|150.00"));
    // Each document's lines are its own: two lines under the receipt and the credit note, none
    // under the reversing receipt.
    EXPECT_EQ(all.filter("subDetail:").size(), 6); // the memo band is a child of the line
    EXPECT_EQ(all.filter("Deliver to gate 2").size(), 4);

    gDetailedReport = false;
    const QStringList brief = rows(r->Report);
    EXPECT_EQ(brief.filter("detail:").size(), 3);
    EXPECT_TRUE(brief.filter("subDetail:").isEmpty());
    EXPECT_TRUE(brief.filter("Deliver to gate 2").isEmpty());
}

// At till 01 the voided sale 1003 has a line, and another document numbered 1003 of another
// type would not lend it any.
TEST_F(RptDVoidTest, LinesByInternalLineNumberAndType)
{
    sale("INV", "1003", 40, "01", "CLERK", 5, "C001", false, {{"P3", 5, 120}});
    open("01");
    gDetailedReport = true;
    const QStringList all = rows(r->Report);
    EXPECT_EQ(all.filter("subDetail:").size(), 1) << all.join('\n').toStdString();
    EXPECT_TRUE(all.filter("subDetail:P2|Bread Loaf").size() == 1);
}

// Voided receipts 2, 11 and 10 list as numbers run: 2, 10, 11, then the fixture's 1010.
TEST_F(RptDVoidTest, ReceiptNumbersSortAsNumbers)
{
    sale("CSL", "2", 41, "02", "MARY", 1, "CASH01", true, {{"P1", 1, 50}});
    sale("CSL", "11", 42, "02", "MARY", 1, "CASH01", true, {{"P1", 1, 50}});
    sale("CSL", "10", 43, "02", "MARY", 1, "CASH01", true, {{"P1", 1, 50}});
    open("02");
    QStringList numbers;
    for (const QString &row : rows(r->Report).filter(QRegularExpression("^detail:")))
        numbers << row.section(':', 1).section('|', 0, 0);
    EXPECT_EQ(numbers, QStringList({"2", "10", "11", "1010", "CN01", "R001"}));
}

} // namespace
