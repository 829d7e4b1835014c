/*
 * Checks the daily trend report, which takes its date through the mdate query parameter. SetUp
 * creates the global window, and each test sets the date, opens the query and then reads the
 * laid-out report.
 */
#include "reports/RptTrend.h"

#include "ShiftFixture.h"
#include "support/GlobalWindows.h"

namespace {

// A dormant window: built and run as a caller would, with :mdate.
class RptTrendTest : public test::ShiftFixture
{
protected:
    void SetUp() override
    {
        ShiftFixture::SetUp();
        fmTrendRpt = new TfmTrendRpt;
        r = fmTrendRpt;
    }
    void TearDown() override
    {
        test::dropGlobal(fmTrendRpt);
        ShiftFixture::TearDown();
    }
    TfmTrendRpt *r = nullptr;
};

TEST_F(RptTrendTest, TheDocumentsOfOneDateInTimeOrder)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    r->Query1.setParam("mdate", QDate(2024, 3, 4));
    r->Query1.open();
    test::expectGoldenLines(
        test::pdfLines(r->Report, pdfPath("trend-day")), "reports", "trend-report.txt");
}

TEST_F(RptTrendTest, ADateWithoutSalesPrintsItsHeadingOnly)
{
    r->Query1.setParam("mdate", QDate(2024, 3, 5));
    r->Query1.open();
    // There are no sales on 5 March, so no band rows come out, yet one page still prints with its
    // heading.
    EXPECT_TRUE(rows(r->Report).isEmpty());
    EXPECT_EQ(pageCount(r->Report), 1);
}

} // namespace
