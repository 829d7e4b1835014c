/*
 * Tests the account analysis report TfmAnalysis for account 1000 over March 2023. SourceOf maps an
 * account code to the name of a ledger, and the detail rows show that name on each journal line.
 * SetUp sets all three parameters before opening the query. A test that adds data closes and
 * reopens the query before reading the rows.
 */
#include "reports/RptAnalysis.h"

#include "AccountsFixture.h"

namespace {

class RptAnalysisTest : public test::AccountsFixture
{
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        r = std::make_unique<TfmAnalysis>();
        r->Query1.setParam("maccount", "1000");
        r->Query1.setParam("mfromdate", QDate(2023, 3, 1));
        r->Query1.setParam("mtodate", QDate(2023, 3, 31));
        r->Query1.open();
    }
    std::unique_ptr<TfmAnalysis> r;
};

TEST_F(RptAnalysisTest, EachLineNamesTheLedgerItCameFrom)
{
    // Codes 1000, 2000 and 3000 name their own ledgers. An empty code and any other code, such as
    // 4000, fall to General Ledger.
    EXPECT_EQ(TfmAnalysis::SourceOf("1000"), "Cashbook");
    EXPECT_EQ(TfmAnalysis::SourceOf("2000"), "Debtors Ledger");
    EXPECT_EQ(TfmAnalysis::SourceOf("3000"), "Creditors Ledger");
    EXPECT_EQ(TfmAnalysis::SourceOf(""), "General Ledger");
    EXPECT_EQ(TfmAnalysis::SourceOf("4000"), "General Ledger");
    EXPECT_EQ(bandRows(r->Report, "detail"),
        (QStringList {"1|01/03/2023|Debtors Ledger|250.00||Takings",
            "3|10/03/2023|General Ledger||30.00|Suspense",
            "4|12/03/2023|Cashbook||75.00|Rent paid",
            "5|13/03/2023|Creditors Ledger|75.00||Rent refund"}));
    // The footer shows debits 250 + 75 = 325.00 and credits 30 + 75 = 105.00, leaving a balance of
    // 325 − 105 = 220.00.
    EXPECT_EQ(bandRows(r->Report, "groupFooter"), QStringList {"325.00|105.00|Balance|220.00"});
}

TEST_F(RptAnalysisTest, AJournalNotSavedIsNotInTheAnalysis)
{
    // The query is reopened after the unsaved journal is added. The footer is unchanged, so none
    // of that journal's lines were picked up.
    abandonedJournal();
    r->Query1.close();
    r->Query1.open();
    EXPECT_EQ(bandRows(r->Report, "groupFooter"), QStringList {"325.00|105.00|Balance|220.00"});
}

TEST_F(RptAnalysisTest, PdfMatchesTheGoldenText)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    test::expectGoldenLines(
        test::pdfLines(r->Report, pdfPath("analysis")), "reports", "account-analysis.txt");
}

} // namespace
