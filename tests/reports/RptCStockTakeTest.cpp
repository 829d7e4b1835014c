/*
 * Tests the stock take report TfmCStockTake, valued at average cost. SetUp creates products with
 * average costs and count lines in two warehouses, including a count of a product that has no row.
 * The test sets the till first, then builds the query with SetQuery and opens it. The till chosen
 * decides which warehouses reach the rows.
 */
#include "reports/RptCStockTake.h"

#include "StockFixture.h"
#include "support/StationRow.h"

namespace {

class RptCStockTakeTest : public test::StockFixture
{
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        product("A", {{"AVG_COST", 2.5}});
        product("D", {{"AVG_COST", 1.0}, {"PRODUCT", true}});
        product("B", {{"AVG_COST", 4.0}}, "0002");
        count("1", "A", 4);
        count("2", "D", 3); // ignores stock levels: still listed
        count("2", "X", 8); // no product row: listed without a value
        // A count of 1000 at an average cost of 4.00 gives 4,000.00 in the second warehouse.
        count("9", "B", 1000, "0002");
        r = std::make_unique<TfmCStockTake>();
    }
    void TearDown() override
    {
        // The report is reset before the fixture tears down its data.
        r.reset();
        StockFixture::TearDown();
    }
    std::unique_ptr<TfmCStockTake> r;
};

TEST_F(RptCStockTakeTest, ValuesEachCountAtAverageCostWithWarehouseAndCompanyTotals)
{
    test::setTill(*dmRivex, "Z");
    // At till Z both warehouses print: 10.00 + 3.00 + 0.00 = 13.00, plus 4,000.00, for a company
    // total of 4,013.00.
    r->SetQuery(TfmCStockTake::QueryLines());
    r->Query1.open();
    EXPECT_EQ(rows(r->Report),
        QStringList({"groupHeader:Warehouse : Branch Store", "detail:1|A|Item A|4.00|2.50|10.00",
            "detail:2|D|Item D|3.00|1.00|3.00", "detail:2|X||8.00||0.00",
            "groupFooter:Warehouse Total|13.00", "groupHeader:Warehouse : Main Store",
            "detail:9|B|Item B|1,000.00|4.00|4,000.00", "groupFooter:Warehouse Total|4,000.00",
            "summary:Company Total|4,013.00"}));
    // The query is rebuilt for till 02, and only the 13.00 warehouse remains in the summary.
    test::setTill(*dmRivex, "02");
    r->SetQuery(TfmCStockTake::QueryLines());
    r->Query1.open();
    EXPECT_EQ(bandRows(r->Report, "summary"), QStringList {"Company Total|13.00"});
}

} // namespace
