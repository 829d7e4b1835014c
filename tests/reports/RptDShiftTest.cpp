/*
 * Tests the daily shift report TfmDShiftRpt, held in a global window. SetUp opens its SalesQuery
 * without setting any parameter. One test compares the PDF with golden text. The other walks the
 * band rows to check which sub-detail lines follow each cash sale.
 */
#include "reports/RptDShift.h"

#include "DailyFixture.h"
#include "support/GlobalWindows.h"

namespace {

// A dormant window: built and run as a caller would.
class RptDShiftTest : public test::DailyFixture
{
protected:
    void SetUp() override
    {
        DailyFixture::SetUp();
        fmDShiftRpt = new TfmDShiftRpt;
        r = fmDShiftRpt;
        r->SalesQuery.open();
    }
    void TearDown() override
    {
        test::dropGlobal(fmDShiftRpt);
        DailyFixture::TearDown();
    }
    TfmDShiftRpt *r = nullptr;
};

TEST_F(RptDShiftTest, EveryCashSaleOfEveryShiftWithItsLines)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    test::expectGoldenLines(
        test::pdfLines(r->Report, pdfPath("dshift")), "reports", "daily-shift.txt");
}

// Two cash sales numbered 1001 in two series: each shows its own lines only.
TEST_F(RptDShiftTest, EachSaleShowsItsOwnLinesOnly)
{
    const QStringList all = rows(r->Report);
    QStringList after1001;
    // For each detail row of sale 1001, this collects the first field of the subDetail rows that
    // directly follow it, joined by commas.
    for (int i = 0; i < all.size(); ++i)
        if (all[i].startsWith("detail:1001|")) {
            QStringList lines;
            for (int j = i + 1; j < all.size() && all[j].startsWith("subDetail:"); ++j)
                lines << all[j].section('|', 0, 0);
            after1001 << lines.join(',');
        }
    // Sale 1001 occurs twice: the first has lines P1 and P2, the second only P3.
    EXPECT_EQ(after1001, QStringList({"subDetail:P1,subDetail:P2", "subDetail:P3"}))
        << all.join('\n').toStdString();
}

} // namespace
