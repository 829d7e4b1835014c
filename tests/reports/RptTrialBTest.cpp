#include "reports/RptTrialB.h"

#include "AccountsFixture.h"

namespace {

class RptTrialBTest : public test::AccountsFixture
{
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        r = std::make_unique<TfmTrialBalance>();
    }
    void run(const QDate &from, const QDate &to)
    {
        r->Query1.close();
        r->Query1.setParam("mfromDate", from);
        r->Query1.setParam("mtoDate", to);
        r->Query1.open();
    }
    std::unique_ptr<TfmTrialBalance> r;
};

TEST_F(RptTrialBTest, ABalancedLedgerGivesEqualTotals)
{
    run({2023, 3, 1}, {2023, 3, 31});
    // 5000 nets to 0 and is left out; 9999 has no chart row and still prints; -250 is a credit.
    EXPECT_EQ(bandRows(r->Report, "groupFooter"),
        (QStringList {"1000|Cash at Bank|220.00|", "4000|Sales||250.00", "9999|||30.00|"}
                .replaceInStrings("|||30.00|", "||30.00|")));
    EXPECT_EQ(bandRows(r->Report, "summary"), QStringList {"250.00|250.00"});
}

// Lines of a journal still being typed, or left by a crash, are not ledger yet.
TEST_F(RptTrialBTest, AJournalNotSavedIsNotInTheTrialBalance)
{
    abandonedJournal();
    run({2023, 3, 1}, {2023, 3, 31});
    EXPECT_EQ(bandRows(r->Report, "summary"), QStringList {"250.00|250.00"});
}

TEST_F(RptTrialBTest, AnUnbalancedLedgerShowsTheDifference)
{
    run({2023, 3, 1}, {2023, 4, 30});
    EXPECT_EQ(bandRows(r->Report, "summary"), QStringList {"350.00|340.00"});
}

TEST_F(RptTrialBTest, PdfMatchesTheGoldenText)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    run({2023, 3, 1}, {2023, 4, 30});
    test::expectGoldenLines(
        test::pdfLines(r->Report, pdfPath("trial")), "reports", "trial-balance.txt");
}

} // namespace
