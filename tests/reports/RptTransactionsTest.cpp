/*
 * Checks the stock transactions audit trail. SetUp writes two transfers and one issue, with their
 * stock lines, into the local and item tables, creates the global report window and sets its March
 * 2026 period. Each test then picks the document type through run before it reads the report. The
 * tests cover the transfer band rows, the title and golden PDF text by type, and an empty report
 * for a type with no documents.
 */
#include "reports/RptTransactions.h"

#include "SalesFixture.h"
#include "support/GlobalWindows.h"

namespace {

// Transfers TRN 5001 (line number 21, as INV 101's) and 5002, and an issue ISS 6001, of March
// 2026, with their lines.
class RptTransactionsTest : public test::SalesFixture
{
protected:
    void SetUp() override
    {
        SalesFixture::SetUp();
        document("TRN", "5001", 21, {{"P1", 5, ""}, {"P2", 7, "to Westlands"}});
        // P9 has no stock row in the fixture, so 5002 prints a line without a product name.
        document("TRN", "5002", 40, {{"P9", 1.5, ""}});
        document("ISS", "6001", 41, {{"P2", 2, ""}});
        fmTransactions = new TfmTransactions;
        r = fmTransactions;
        setPeriod(r->Query1);
    }
    void TearDown() override
    {
        test::dropGlobal(fmTransactions);
        SalesFixture::TearDown();
    }
    struct StockLine
    {
        const char *code;
        double quantity;
        const char *memo;
    };
    // Writes one header row and one item row per line, all in warehouse 0001 and dated 4 March
    // 2026, so every document falls inside setPeriod's range.
    static void document(
        const char *type, const char *number, int lineNo, const std::vector<StockLine> &lines)
    {
        insert("RvLocal",
            {{"TRANSTYPE", type}, {"TRANSNO", number}, {"LINENO", lineNo}, {"VSP", "A"},
                {"TRANSDATE", QDate(2026, 3, 4)}});
        for (const StockLine &l : lines)
            insert("Rvitems",
                {{"TRANSTYPE", type}, {"INV_NO", number}, {"LINENO", lineNo}, {"WHOUSE", "0001"},
                    {"PROD_CODE", l.code}, {"QUANTITY", l.quantity},
                    {"ITEM_MEMO", QString::fromUtf8(l.memo)}});
    }
    // The query is closed before the type changes and then reopened, so a test can call run more
    // than once, as the title test does with ISS and then TRN.
    void run(const char *type)
    {
        r->Query1.close();
        r->Query1.setParam("mType", type);
        r->Query1.open();
    }
    TfmTransactions *r = nullptr;
};

TEST_F(RptTransactionsTest, DocumentsWithTheirLinesAndQuantityTotals)
{
    run("TRN");
    // Each footer sums its own document's quantities: 5 + 7 = 12.00 for 5001, and 1.50 for 5002
    // alone.
    const QStringList expected = {"detail:5001|04/03/2026", "subDetail:P1|Soda 500ml|5.00||0001",
        "subDetail:P2|Bread Loaf|7.00|to Westlands|0001", "subDetailFooter:12.00",
        // A product without a stock row still prints and counts.
        "detail:5002|04/03/2026", "subDetail:P9||1.50||0001", "subDetailFooter:1.50"};
    EXPECT_EQ(rows(r->Report), expected) << rows(r->Report).join('\n').toStdString();
}

TEST_F(RptTransactionsTest, TitleNamesTheDocumentType)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    run("ISS");
    const QStringList lines = test::pdfLines(r->Report, pdfPath("issues"));
    // Only the title is checked for the issue run; the full golden comparison is made for
    // transfers.
    EXPECT_EQ(lines.filter("STOCK ISSUES AUDIT TRAIL").size(), 1)
        << lines.join('\n').toStdString();
    run("TRN");
    test::expectGoldenLines(
        test::pdfLines(r->Report, pdfPath("transfers")), "reports", "transfer-audit.txt");
}

TEST_F(RptTransactionsTest, NothingPrintsWithoutDocuments)
{
    // The fixture holds no GRA documents, so the report lays out no pages at all.
    run("GRA");
    EXPECT_EQ(pageCount(r->Report), 0);
}

} // namespace
