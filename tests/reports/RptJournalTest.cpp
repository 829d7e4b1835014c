/*
 * Checks the journal audit-trail report over March and April 2023 of the accounts fixture's
 * ledger. SetUp opens Query1 for that period before each test, and each test sets gDetailedReport
 * before reading rows. The tests compare the per-reference group footers and the summary in brief
 * and detailed mode, check that an abandoned journal changes nothing, and compare the PDF with
 * golden text.
 */
#include "reports/RptJournal.h"

#include "AccountsFixture.h"

namespace {

class RptJournalTest : public test::AccountsFixture
{
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        r = std::make_unique<TfmJournal>();
        r->Query1.setParam("mfromDate", QDate(2023, 3, 1));
        r->Query1.setParam("mtoDate", QDate(2023, 4, 30));
        r->Query1.open();
    }
    std::unique_ptr<TfmJournal> r;
};

TEST_F(RptJournalTest, TheSummaryListsOnlyReferencesThatDoNotBalance)
{
    // In brief mode one reference prints, with debits 100.00 against credits 90.00, and the
    // summary adds up only that reference.
    EXPECT_EQ(bandRows(r->Report, "groupFooter"), QStringList {"2|100.00|90.00"});
    EXPECT_EQ(bandRows(r->Report, "summary"), QStringList {"100.00|90.00"});
}

TEST_F(RptJournalTest, DetailedListsEveryReference)
{
    gDetailedReport = true;
    EXPECT_EQ(bandRows(r->Report, "groupFooter").size(), 5);
    EXPECT_EQ(bandRows(r->Report, "summary"), QStringList {"530.00|520.00"});
}

TEST_F(RptJournalTest, AJournalNotSavedIsNotInTheAuditTrail)
{
    abandonedJournal();
    gDetailedReport = true;
    // The query is closed and opened again so that it reads the tables after abandonedJournal ran.
    // The same five footers and the 530.00/520.00 totals as in detailed mode show that nothing was
    // added.
    r->Query1.close();
    r->Query1.open();
    EXPECT_EQ(bandRows(r->Report, "groupFooter").size(), 5);
    EXPECT_EQ(bandRows(r->Report, "summary"), QStringList {"530.00|520.00"});
}

TEST_F(RptJournalTest, PdfMatchesTheGoldenText)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    gDetailedReport = true;
    test::expectGoldenLines(
        test::pdfLines(r->Report, pdfPath("journal")), "reports", "journal-detailed.txt");
}

} // namespace
