/*
 * Tests the reorder report, which lists products whose ON_HAND is at or below REODER_LVL. Each
 * test adds its own products before creating the report, so TearDown only has to release it.
 */
#include "reports/RptReorder.h"

#include "StockFixture.h"

namespace {

class RptReorderTest : public test::StockFixture
{
protected:
    void TearDown() override
    {
        r.reset();
        StockFixture::TearDown();
    }
    std::unique_ptr<TfmReorderrpt> r;
};

TEST_F(RptReorderTest, ListsProductsAtOrBelowTheirReorderLevel)
{
    product("A", {{"ON_HAND", 5.0}, {"REODER_LVL", 5.0}, {"EOQTY", 20.0}}); // at the level
    product("B", {{"ON_HAND", 6.0}, {"REODER_LVL", 5.0}});
    // C is listed from warehouse 0002 because 1 is below its level of 2; B, at 6 above 5, is left
    // out.
    product("C", {{"ON_HAND", 1.0}, {"REODER_LVL", 2.0}}, "0002");
    r = std::make_unique<TfmReorderrpt>();
    r->Query1.open();
    EXPECT_EQ(bandRows(r->Report, "detail"),
        QStringList({"A|Item A||5.00|5.00|20.00", "C|Item C||1.00|2.00|"}));
}

TEST_F(RptReorderTest, PrintsItsHeadingsWhenNothingIsToBeReordered)
{
    r = std::make_unique<TfmReorderrpt>();
    r->Query1.open();
    EXPECT_EQ(pageCount(r->Report), 1);
}

} // namespace
