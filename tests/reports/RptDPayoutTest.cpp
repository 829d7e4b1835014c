/*
 * Tests the daily payout report TfmDPayoutRpt, held in a global window. The open helper sets the
 * till, calls SetShift(7) and opens the query. Tests check the mtype parameter, the parameter
 * names at till Z, and the cashier groups with their totals. TearDown releases the window through
 * dropGlobal.
 */
#include "reports/RptDPayout.h"

#include "DailyFixture.h"
#include "support/GlobalWindows.h"
#include "support/StationRow.h"

namespace {

class RptDPayoutTest : public test::DailyFixture
{
protected:
    void SetUp() override
    {
        DailyFixture::SetUp();
        fmDPayoutRpt = new TfmDPayoutRpt;
        r = fmDPayoutRpt;
    }
    void TearDown() override
    {
        test::dropGlobal(fmDPayoutRpt);
        DailyFixture::TearDown();
    }
    void open(const QString &till)
    {
        test::setTill(*dmRivex, till);
        r->SetShift(7);
        r->Query1.open();
    }
    TfmDPayoutRpt *r = nullptr;
};

TEST_F(RptDPayoutTest, PayoutsOfOneTillByCashierWithoutThePayIn)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    open("01");
    // After open, mtype is false. That value goes with leaving pay-ins out of the listing.
    EXPECT_EQ(r->Query1.param("mtype"), QVariant(false));
    test::expectGoldenLines(
        test::pdfLines(r->Report, pdfPath("payout01")), "reports", "daily-payout-till01.txt");
}

// Two cashiers of one shift give two groups; the pay-in is never listed.
TEST_F(RptDPayoutTest, OneGroupPerCashierAndPayInsLeftOut)
{
    open("01");
    const QStringList all = rows(r->Report);
    EXPECT_EQ(all.filter("groupFooter:").size(), 2) << all.join('\n').toStdString();
    // The two cashier groups of till 01 total 30.00 and 15.00. The Float pay-in appears in
    // neither.
    EXPECT_TRUE(all.contains("groupFooter:Shift Total Paid|*30.00"));
    EXPECT_TRUE(all.contains("groupFooter:Shift Total Paid|*15.00"));
    EXPECT_TRUE(all.filter("Float").isEmpty());
}

// At the head office every till's pay-outs are listed; the query has no till parameter.
TEST_F(RptDPayoutTest, AllTillsAtTheHeadOffice)
{
    open("Z");
    EXPECT_EQ(r->Query1.paramNames(), QStringList({"mshiftno", "mtype"}));
    EXPECT_EQ(rows(r->Report).filter("detail:").size(), 2);
}

} // namespace
