/*
 * Checks the categories editor's linked grids: rows go straight into the category and
 * account-group tables, entering each grid moves the shared navigator to that grid's data source,
 * and moving the categories shows only the current category's groups.
 */
#include "backoffice/EdCategories.h"

#include "BackofficeTestSupport.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbNavigator.h"

namespace {

class EdCategoriesTest : public test::PosFixture
{
};

// The navigator works on the table of the grid entered last; the groups follow their category.
TEST_F(EdCategoriesTest, TheNavigatorFollowsTheGridEntered)
{
    insert("RvCategories", {{"Code", "01"}, {"Category", "Assets"}, {"Description", "Assets"}});
    insert("RvCategories", {{"Code", "02"}, {"Category", "Income"}, {"Description", "Income"}});
    insert("RvCatAccounts",
        {{"CatCode", "01"}, {"Code", "01"}, {"Description", "Cash"}, {"Low", "1000"},
            {"High", "1099"}});
    insert("RvCatAccounts",
        {{"CatCode", "02"}, {"Code", "01"}, {"Description", "Sales"}, {"Low", "4000"},
            {"High", "4099"}});
    // Refreshed so the category table sees the rows inserted behind it before the window opens.
    dmRivex->taCategories.refresh();
    TfmEdCategories w;
    EXPECT_EQ(w.Navigator->dataSource(), &dmRivex->dsCategories);
    w.dgGroupsEnter();
    EXPECT_EQ(w.Navigator->dataSource(), &dmRivex->dsCatAccounts);
    w.dgCategoriesEnter();
    // Last moves to category 02, so its one group, Sales, becomes current and the groups grid
    // shows one row.
    ASSERT_TRUE(w.Navigator->click(ui::DbNavigator::Last));
    EXPECT_EQ(dmRivex->taCatAccounts.fieldByName(u"Description")->asString(), "Sales");
    EXPECT_EQ(w.dgGroups->gridModel()->rowCount(), 1);
}

} // namespace
