/*
 * Tests the stock valuation report. SetUp stocks products A to F with on-hand quantities and
 * average costs. C and E are in other groups, D is flagged PRODUCT and F is in warehouse 0002. It
 * then opens the report, which a unique_ptr owns and TearDown releases before the fixture's own
 * teardown. One test checks group, warehouse and total values, then repeats them at the head
 * office; the other compares the PDF with a golden file.
 */
#include "reports/RptStockStatus.h"

#include "StockFixture.h"
#include "support/StationRow.h"

namespace {

class RptStockStatusTest : public test::StockFixture
{
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        product("A", {{"ON_HAND", 4.0}, {"AVG_COST", 2.5}});
        product("B", {{"ON_HAND", 0.0}, {"AVG_COST", 9.0}}); // nothing on hand
        product("C", {{"ON_HAND", 2.0}, {"AVG_COST", 1.25}, {"GROUPA", "G2"}});
        product("D", {{"ON_HAND", 5.0}, {"AVG_COST", 1.0}, {"PRODUCT", true}});
        product("E", {{"ON_HAND", -1.0}, {"AVG_COST", 3.0}, {"GROUPA", "G9"}}); // no such group
        product("F", {{"ON_HAND", 1000.0}, {"AVG_COST", 1.5}}, "0002");
        r = std::make_unique<TfmStockStatus>();
        r->SetQuery(TfmStockStatus::QueryLines());
        r->Query1.open();
    }
    void TearDown() override
    {
        r.reset();
        StockFixture::TearDown();
    }
    std::unique_ptr<TfmStockStatus> r;
};

TEST_F(RptStockStatusTest, ValuesTheStockOnHandByGroupAndWarehouse)
{
    // Each value is on hand times average cost, and D is left out. The footers are A 4 × 2.50 =
    // 10.00 with B adding 0, C 2 × 1.25 = 2.50, and E -1 × 3.00 = -3.00. The warehouse total is
    // 10.00 + 2.50 - 3.00 = 9.50.
    EXPECT_EQ(bandRows(r->Report, "groupFooter"),
        QStringList({"Group Total|10.00", "Group Total|2.50", "Group Total|-3.00",
            "Warehouse Total|9.50"}));
    EXPECT_EQ(bandRows(r->Report, "summary"), QStringList {"Total Value|9.50"});
    // At the head office the query is rebuilt with SetQuery before reopening; only then does F
    // appear.
    test::setTill(*dmRivex, "Z");
    r->SetQuery(TfmStockStatus::QueryLines());
    r->Query1.open();
    // F adds 1000 × 1.50 = 1,500.00 to 9.50.
    EXPECT_EQ(bandRows(r->Report, "summary"), QStringList {"Total Value|1,509.50"});
    EXPECT_EQ(pageCount(r->Report), 2);
}

TEST_F(RptStockStatusTest, PdfMatchesTheGoldenText)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    test::expectGoldenLines(pdfLinesOf(r->Report, "status"), "reports", "stock-status.txt");
}

} // namespace
