/*
 * Tests the daily drops report TfmDDropsRpt, held in a global window. The open helper sets the
 * till, calls SetShift(7) and opens the query, in that order. Tests then compare band rows or PDF
 * lines for tills 01, 02 and Z. TearDown releases the window through dropGlobal before the
 * fixture's teardown.
 */
#include "reports/RptDDrops.h"

#include "DailyFixture.h"
#include "support/GlobalWindows.h"
#include "support/StationRow.h"

namespace {

class RptDDropsTest : public test::DailyFixture
{
protected:
    void SetUp() override
    {
        DailyFixture::SetUp();
        fmDDropsRpt = new TfmDDropsRpt;
        r = fmDDropsRpt;
    }
    void TearDown() override
    {
        test::dropGlobal(fmDDropsRpt);
        DailyFixture::TearDown();
    }
    void open(const QString &till)
    {
        test::setTill(*dmRivex, till);
        r->SetShift(7);
        r->Query1.open();
    }
    TfmDDropsRpt *r = nullptr;
};

TEST_F(RptDDropsTest, DropsOfOneTillInOneShiftGroup)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    open("01");
    test::expectGoldenLines(
        test::pdfLines(r->Report, pdfPath("drops01")), "reports", "daily-drops-till01.txt");
}

TEST_F(RptDDropsTest, TheShiftTotalOfEveryTill)
{
    // Each case gives a till, its expected detail rows and its shift total. Z spans both tills: 2
    // + 1 = 3 rows and 150 + 200 = 350.00.
    const struct
    {
        const char *till;
        int rows;
        const char *total;
    } cases[] = {{"01", 2, "150.00"}, {"02", 1, "200.00"}, {"Z", 3, "350.00"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.till);
        // The same window is reopened for each till in turn.
        open(c.till);
        const QStringList all = rows(r->Report);
        EXPECT_EQ(all.filter("detail:").size(), c.rows) << all.join('\n').toStdString();
        // Two cashiers of one shift share one group.
        EXPECT_EQ(all.filter("groupFooter:").size(), 1);
        EXPECT_TRUE(all.contains(QString("groupFooter:Shift Total Dropped|") + c.total));
    }
}

} // namespace
