/*
 * Checks the transaction journal report against the sales fixture's invoices, with ledger postings
 * added. SetUp writes chart rows and postings keyed by each invoice's reference, creates the
 * global report window and opens its query for invoices in local currency over March 2026. One
 * test compares the band rows in order and the other compares the printed PDF text with a golden
 * file. TearDown drops the global window before the fixture clears its tables.
 */
#include "reports/RptTransJournal.h"

#include "SalesFixture.h"
#include "support/GlobalWindows.h"

namespace {

// The postings of the fixture's invoices by their ledger references (9000 + line number):
// INV 101 three postings, INV 102 two and one of 0, INV 103 none.
class RptTransJournalTest : public test::SalesFixture
{
protected:
    void SetUp() override
    {
        SalesFixture::SetUp();
        insert("RvAcCharts", {{"ACCOUNTNO", "1200"}, {"ACCOUNT", "Debtors Control"}});
        insert("RvAcCharts", {{"ACCOUNTNO", "4000"}, {"ACCOUNT", "Sales"}});
        // The three postings of 9021 sum to zero: a debit of 232 against credits of 200 and 32.
        posting("9021", "1200", 232);
        posting("9021", "4000", -200);
        posting("9021", "2300", -32); // no chart row
        posting("9022", "1200", 150);
        posting("9022", "4000", -150);
        posting("9022", "2300", 0);
        // The global pointer is what dropGlobal releases in TearDown; r is only a shorter alias
        // for it.
        fmTransJournalRpt = new TfmTransJournalRpt;
        r = fmTransJournalRpt;
        setPeriod(r->Query1);
        // All of the query's parameters are set before open, since the tests read rows straight
        // after SetUp.
        r->Query1.setParam("mType", "INV");
        r->Query1.setParam("mcurrency", "LOC");
        r->Query1.open();
    }
    void TearDown() override
    {
        test::dropGlobal(fmTransJournalRpt);
        SalesFixture::TearDown();
    }
    static void posting(const char *reference, const char *account, double amount)
    {
        insert("RvGeneral",
            {{"TRANSNO", reference}, {"ACCOUNTNO", account}, {"TRANSDATE", QDate(2026, 3, 4)},
                {"TCURRENCY", "LOC"}, {"TRNSAMOUNT", amount}, {"COMMENTS", "Invoice"}});
    }
    TfmTransJournalRpt *r = nullptr;
};

TEST_F(RptTransJournalTest, PostingsPerDocumentWithDebitAndCreditTotals)
{
    // Each detail row is net, VAT and gross, so INV 101 gives 200.00 + 32.00 = 232.00. Credits
    // print unsigned, so -200 shows as 200.00, and the footer puts debits of 232.00 beside credits
    // of 232.00. The 2300 rows have an empty name because that account has no chart row.
    const QStringList expected = {"detail:101|Acme Hardware|200.00|32.00|232.00|04/03/2026|9021",
        "subDetail:1200|Debtors Control|Invoice|232.00", "subDetail:4000|Sales|Invoice|200.00",
        "subDetail:2300||Invoice|32.00", "subDetailFooter:232.00|232.00",
        "detail:102|Acme Hardware|150.00|0.00|150.00|04/03/2026|9022",
        "subDetail:1200|Debtors Control|Invoice|150.00", "subDetail:4000|Sales|Invoice|150.00",
        // A posting of 0 is a credit of 0.00.
        "subDetail:2300||Invoice|0.00", "subDetailFooter:150.00|150.00",
        "detail:103||60.00|9.60|69.60|04/03/2026|9023",
        // No postings: totals of 0.00.
        "subDetailFooter:0.00|0.00", "summary:410.00|41.60|451.60"};
    // The streamed message lists every row, one per line, so a failure shows the whole report.
    EXPECT_EQ(rows(r->Report), expected) << rows(r->Report).join('\n').toStdString();
}

TEST_F(RptTransJournalTest, PrintsAsTheGoldenText)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    test::expectGoldenLines(
        test::pdfLines(r->Report, pdfPath("transjournal")), "reports", "transaction-journal.txt");
}

} // namespace
