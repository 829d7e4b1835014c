/*
 * Tests the product listing report. SetUp inserts VAT rates A at 16 and E at 0, adds three
 * products, builds the report's query from TfmProducts::QueryLines and opens it. The tests then
 * compare the detail band rows, and the PDF text through pdftotext, with a golden file.
 */
#include "reports/RptProducts.h"

#include "StockFixture.h"

namespace {

class RptProductsTest : public test::StockFixture
{
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        insert("RvVatRate", {{"Code", "A"}, {"Rate", 16.0}});
        insert("RvVatRate", {{"Code", "E"}, {"Rate", 0.0}});
        // Refreshed after the inserts so the table holds both new rates.
        dmRivex->taVatRates.refresh();
        product("A", {{"UNIT_PRICEINCL", 116.0}, {"VAT_CODE", "A"}, {"BARCODE", "6001"}});
        product("B", {{"UNIT_PRICEINCL", 116.0}, {"VAT_CODE", "E"}});
        product("C", {{"UNIT_PRICEINCL", 1160.0}, {"VAT_CODE", "A"}}, "0002");
        r = std::make_unique<TfmProducts>();
        r->SetQuery(TfmProducts::QueryLines());
        r->Query1.open();
    }
    void TearDown() override
    {
        r.reset();
        StockFixture::TearDown();
    }
    std::unique_ptr<TfmProducts> r;
};

// 116.00 at 16 % holds 16.00 of VAT; at 0 % none.
TEST_F(RptProductsTest, PdfMatchesTheGoldenText)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    test::expectGoldenLines(pdfLinesOf(r->Report, "listing"), "reports", "product-listing.txt");
}

TEST_F(RptProductsTest, SplitsEachPriceIntoItsVat)
{
    // A's 116.00 at 16 % splits as 116.00 / 1.16 = 100.00 net; C is stocked only in warehouse 0002
    // and gets no row.
    EXPECT_EQ(bandRows(r->Report, "detail"),
        QStringList({"A|Item A|6001|100.00|16.00|116.00", "B|Item B||116.00|0.00|116.00"}));
}

} // namespace
