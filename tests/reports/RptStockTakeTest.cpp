/*
 * Tests the stock take sheets. SetUp stocks products with groups, bins and a barcode, including P3
 * in an unknown group, P4 flagged PRODUCT and Q1 in warehouse 0002. It creates the window without
 * a query, so each test calls SetQuery and opens Query1 itself. One test checks the order and
 * blank count columns of the listing and the head-office run; the other checks the PDF's headings
 * and signature lines.
 */
#include "reports/RptStockTake.h"

#include "StockFixture.h"
#include "support/StationRow.h"

namespace {

class RptStockTakeTest : public test::StockFixture
{
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        // Products are written out of code order. In the listing, P0 in bin B1 comes before P1 in
        // bin B2, and the Groceries products come before Hardware's P2.
        product("P2", {{"GROUPA", "G2"}, {"BARCODE", "5000001"}});
        product("P1", {{"BINNO", "B2"}});
        product("P0", {{"BINNO", "B1"}});
        // P3's group has no name, so it prints under an empty department header, last.
        product("P3", {{"GROUPA", "G9"}}); // no such group: still counted
        // P4 is flagged PRODUCT and gets no line on the sheets.
        product("P4", {{"PRODUCT", true}}); // ignores stock levels
        product("Q1", {}, "0002");
        r = std::make_unique<TfmStockSheets>();
    }
    void TearDown() override
    {
        r.reset();
        StockFixture::TearDown();
    }
    std::unique_ptr<TfmStockSheets> r;
};

// The station's warehouse by group, bin and code, with the blank count columns; the head office
// ("Z") sees every warehouse, each on its own page.
TEST_F(RptStockTakeTest, ListsTheCountedProductsByWarehouseAndGroup)
{
    // The count columns print as this run of underscores, once for each of the two columns.
    const QString blank = "________________________";
    r->SetQuery(TfmStockSheets::QueryLines());
    r->Query1.open();
    EXPECT_EQ(rows(r->Report),
        QStringList({"groupHeader:WareHouse : Branch Store", "groupHeader:Department : Groceries",
            "detail:P0|Item P0||" + blank + '|' + blank,
            "detail:P1|Item P1||" + blank + '|' + blank, "groupHeader:Department : Hardware",
            "detail:P2|Item P2|5000001|" + blank + '|' + blank,
            "groupHeader:Department : ", "detail:P3|Item P3||" + blank + '|' + blank}));
    test::setTill(*dmRivex, "Z");
    r->SetQuery(TfmStockSheets::QueryLines());
    r->Query1.open();
    // At the head office, Q1 of warehouse 0002 joins the four products, making 5 lines over two
    // pages.
    EXPECT_EQ(bandRows(r->Report, "detail").size(), 5);
    EXPECT_EQ(pageCount(r->Report), 2);
}

TEST_F(RptStockTakeTest, ThePdfCarriesTheSignatureLines)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    r->SetQuery(TfmStockSheets::QueryLines());
    r->Query1.open();
    const QStringList lines = pdfLinesOf(r->Report, "sheets");
    const QString text = lines.join('\n');
    EXPECT_TRUE(lines.contains("STOCK TAKE SHEETS Page No. : 1")) << text.toStdString();
    // The date and time are expected as placeholders, so the comparison does not depend on when
    // the test runs.
    EXPECT_TRUE(lines.contains("As At : <today>")) << text.toStdString();
    EXPECT_TRUE(text.contains("Counted By :___________________________ Verified By "
                              ":____________________________"))
        << text.toStdString();
    EXPECT_TRUE(lines.contains("Printed on : <now> Stock Take Sheets")) << text.toStdString();
}

} // namespace
