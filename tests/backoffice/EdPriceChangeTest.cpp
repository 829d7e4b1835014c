/*
 * Tests the price change window on one stock row. Old figures come from gOldCostPrice and the
 * row's markup, and new ones come from the row. Save is enabled only while Change is picked, and
 * it writes the new markup and price into the row without posting.
 */
#include "backoffice/EdPriceChange.h"

#include "BackofficeTestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

class EdPriceChangeTest : public test::PosFixture
{
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        insert("RvStocks",
            {{"PROD_CODE", "P1"}, {"WHOUSE", "0001"}, {"VAT_CODE", "E"}, {"CURR_COST", 80.0},
                {"UNIT_PRICEINCL", 90.0}, {"UNIT_PRICE", 90.0}, {"MARKUP", 12.5},
                {"MARGIN", 10.0}});
        dmRivex->taStocks.refresh();
        dmRivex->taStocks.first();
        // Set apart from the row's cost of 80 so the old and new cost boxes show different values.
        gOldCostPrice = 72.5;
    }
};

TEST_F(EdPriceChangeTest, ShowsOldAndNewFiguresAndSavesTheNewMarkupIntoTheRow)
{
    TfmEdPriceChange w;
    w.FormActivate();
    EXPECT_EQ(w.txtOldCost->text(), "72.5");
    EXPECT_EQ(w.txtNewCost->text(), "80");
    EXPECT_EQ(w.txtOldMarkup->text(), "12.5");
    EXPECT_EQ(w.txtNewPrice->text(), "90");
    EXPECT_FALSE(w.bbSave->isEnabled());
    w.rbChange->click();
    EXPECT_TRUE(w.bbSave->isEnabled());
    w.rbKeep->click();
    EXPECT_FALSE(w.bbSave->isEnabled());

    // The row browses when the window is shown; Save puts it into edit and posts nothing.
    w.txtNewMarkup->setText("25");
    w.txtNewPrice->setText("1"); // never read
    w.bbSaveClick();
    db::Table &t = dmRivex->taStocks;
    EXPECT_EQ(t.state(), db::DataSetState::Edit);
    // A markup of 25 on the cost of 80 gives 80 × 1.25 = 100.
    EXPECT_DOUBLE_EQ(t.fieldByName(u"UNIT_PRICE")->asFloat(), 100.0);
    EXPECT_DOUBLE_EQ(t.fieldByName(u"MARKUP")->asFloat(), 25.0);
    // The database still holds 90, since the row is left in edit.
    EXPECT_DOUBLE_EQ(test::stored("RvStocks", "PROD_CODE", "P1", "UNIT_PRICE").toDouble(), 90.0);
    t.cancel();
}

} // namespace
