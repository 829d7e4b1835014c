/*
 * Tests for the stock take entry window. The fixture makes 0001 the station's warehouse, adds
 * warehouse 0002 "Main Store" holding product P1, and opens a new window on the stock take table.
 * Each test presses the window's buttons or keys, then checks the table's state, the enabled
 * buttons and what reached RvStockTake.
 */
#include "backoffice/EdStockTake.h"

#include "BackofficeTestSupport.h"

#include "platform/ui/DbEdit.h"
#include "support/StationRow.h"

#include <QPushButton>

namespace {

class EdStockTakeTest : public test::PosFixture
{
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        test::setWarehouse(*dmRivex, "0001");
        insert("RvWarehouse", {{"CODE", "0002"}, {"DESCRIPTION", "Main Store"}});
        insert("RvStocks", {{"PROD_CODE", "P1"}, {"WHOUSE", "0002"}, {"PROD_NAME", "Sugar 1kg"}});
        // The stock and warehouse tables are refreshed after the inserts, so that the lookups
        // checked below can find 0002 and P1.
        dmRivex->taStocks.refresh();
        dmRivex->taWhouse.refresh();
        w = std::make_unique<TfmEdStockTake>();
    }
    void TearDown() override
    {
        // The window is destroyed before the fixture's own teardown, while the tables it reads are
        // still there.
        w.reset();
        PosFixture::TearDown();
    }
    db::Table &counts() { return dmRivex->taStockTake; }
    std::unique_ptr<TfmEdStockTake> w;
};

// A count is entered in the station's warehouse unless another is typed, shows the names of the
// warehouse and the product, and the buttons follow the table's state.
TEST_F(EdStockTakeTest, EntersACountCardWithTheNamesOfItsWarehouseAndProduct)
{
    EXPECT_TRUE(w->bbAdd->isVisibleTo(w.get()));
    EXPECT_FALSE(w->bbSave->isEnabled());
    w->bbAddClick();
    EXPECT_EQ(counts().state(), db::DataSetState::Insert);
    // The new card takes 0001, the station warehouse set in SetUp, until another is typed.
    EXPECT_EQ(counts().fieldByName(u"WHOUSE")->asString(), "0001");
    EXPECT_TRUE(w->bbSave->isEnabled());
    EXPECT_TRUE(w->bbCancel->isEnabled());
    EXPECT_FALSE(w->bbClose->isEnabled());
    EXPECT_FALSE(w->bbAdd->isVisibleTo(w.get()));
    counts().fieldByName(u"CARD")->setValue("17");
    counts().fieldByName(u"WHOUSE")->setValue("0002");
    counts().fieldByName(u"PROD_CODE")->setValue("P1");
    counts().fieldByName(u"QUANTITY")->setValue(12.5);
    // Both names come from the rows inserted in SetUp: warehouse 0002 and product P1.
    EXPECT_EQ(counts().fieldByName(u"Warehouse")->asString(), "Main Store");
    EXPECT_EQ(counts().fieldByName(u"Description")->asString(), "Sugar 1kg");
    EXPECT_TRUE(w->dbDescription->isReadOnly());
    w->bbSaveClick();
    EXPECT_EQ(counts().state(), db::DataSetState::Browse);
    EXPECT_TRUE(w->bbClose->isEnabled());
    // The quantity is read back from the stored row to show that the save reached the table.
    EXPECT_EQ(test::stored("RvStockTake", "CARD", "17", "QUANTITY").toDouble(), 12.5);
}

TEST_F(EdStockTakeTest, EscapeCancelsTheCountBeingTyped)
{
    w->bbAddClick();
    counts().fieldByName(u"CARD")->setValue("18");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape is sent to the window itself, not to a field, so the window's own key handling
    // cancels the insert.
    QApplication::sendEvent(w.get(), &escape);
    EXPECT_EQ(counts().state(), db::DataSetState::Browse);
    EXPECT_FALSE(test::stored("RvStockTake", "CARD", "18", "CARD").isValid());
    EXPECT_EQ(w->result(), 0); // still open
}

} // namespace
