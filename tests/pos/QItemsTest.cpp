/*
 * Drives the item list window fmQItems, which lists whatever the shared dmQuery->QProducts query
 * holds. showGroup stands in for a quick-group button: it reopens the query on the station's
 * warehouse with an equality filter on GROUPA and clears the window's result. Only after that do
 * tests read the grid or press its buttons. The group filter stays on the query after the window
 * closes.
 */
#include "pos/QItems.h"
#include "KeypadTestSupport.h"
#include "PosFixture.h"
#include "platform/ui/DbGrid.h"
#include "support/GlobalWindows.h"
#include "support/StationRow.h"
#include "support/WidgetDriving.h"

#include <QPushButton>

namespace {

class QItemsTest : public test::PosFixture
{
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        test::setWarehouse(*dmRivex, "0001");
        // The group O'K holds a quote, to show that a group is matched as a value.
        const std::tuple<const char *, const char *, const char *> rows[] = {
            {"D1", "APPLE JUICE", "DRNK"},
            {"D2", "COLA", "DRNK"},
            {"D3", "WATER", "DRNK"},
            {"B1", "BREAD", "BAKE"},
            {"Q1", "QUOTE'S GROUP ITEM", "O'K"},
        };
        for (const auto &[code, name, group] : rows)
            set(dmRivex->taStocks,
                {{"PROD_CODE", code}, {"PROD_NAME", name}, {"GROUPA", group}, {"WHOUSE", "0001"}});
        // The query is left as the fixture has it, so the column checks run before any group is
        // shown.
        fmQItems = new TfmQItems;
    }
    void TearDown() override
    {
        test::dropGlobal(fmQItems);
        PosFixture::TearDown();
    }

    // As a quick-group button leaves the product query before it shows the list.
    static void showGroup(const QString &group)
    {
        db::Query &q = dmQuery->QProducts;
        // Closed first so that the warehouse parameter and the filter take effect when the query
        // opens again.
        q.close();
        q.setParam("mwhouse", dmRivex->Station.warehouse);
        q.setFilter(db::Filter::eq("GROUPA", group));
        q.setFiltered(true);
        q.open();
        // Clears the modal result so each closing is told apart from the last.
        fmQItems->setResult(0);
    }
    static QString currentCode()
    {
        return dmQuery->QProducts.fieldByName(u"PROD_CODE")->asString();
    }
    static QStringList listedCodes()
    {
        const ui::DbGridModel *m = fmQItems->DBGrid1->gridModel();
        QStringList codes;
        for (int r = 0; r < m->rowCount(); ++r)
            codes << m->data(m->index(r, 0)).toString();
        return codes;
    }
};

// A group's list, as its quick-group button shows it, gives prices as money and shows every
// code, barcode, name and price on view whole.
TEST_F(QItemsTest, PricesShowAsMoneyAndEveryValueShowsWhole)
{
    set(dmRivex->taStocks,
        {{"PROD_CODE", "WWWWWWWWWWWWWWW"},
            {"PROD_NAME", "WWWWWWWWWW MAIZE FLOUR SIFTED 2KG PKT WW"},
            {"BARCODE", "50123456789001234"}, {"GROUPA", "G1"}, {"WHOUSE", "0001"},
            {"UNIT_PRICEINCL", 60.0}});
    showGroup("G1");
    test::showActive(*fmQItems);
    const ui::DbGridModel *m = fmQItems->DBGrid1->gridModel();
    // indexOf gives -1 when the code is missing, which the next line stops on.
    const int row = int(listedCodes().indexOf("WWWWWWWWWWWWWWW"));
    ASSERT_GE(row, 0);
    // Column 3 is the price: 60.0 shows with two decimals.
    EXPECT_EQ(m->data(m->index(row, 3)).toString(), "60.00");
    test::expectCellsShownWhole(*fmQItems->DBGrid1);
}

TEST_F(QItemsTest, ListsTheCallersGroupInItsColumns)
{
    EXPECT_EQ(fmQItems->windowTitle(), "LookUp Items");
    const ui::DbGridModel *m = fmQItems->DBGrid1->gridModel();
    ASSERT_EQ(m->columnCount(), 4);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Product Code");
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Barcode");
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), "Description");
    EXPECT_EQ(m->headerData(3, Qt::Horizontal).toString(), "Price");
    // Readable whether or not the query was open when the list was made: a whole code and a
    // name wider than it.
    const QFontMetrics fm(fmQItems->DBGrid1->font());
    EXPECT_GE(fmQItems->DBGrid1->columnWidth(0), fm.horizontalAdvance("PHONE-X100-BLK"));
    EXPECT_GT(fmQItems->DBGrid1->columnWidth(2), fmQItems->DBGrid1->columnWidth(0));
    showGroup("DRNK");
    EXPECT_EQ(listedCodes(), QStringList({"D1", "D2", "D3"}));
    showGroup("O'K");
    // Only Q1 is in group O'K, so the quote neither breaks the filter nor widens it.
    EXPECT_EQ(listedCodes(), QStringList({"Q1"}));
}

TEST_F(QItemsTest, BottomAndTopMoveToTheEndsOfTheGroup)
{
    showGroup("DRNK");
    fmQItems->bbBottomClick();
    // DRNK holds D1, D2 and D3, so the bottom is D3.
    EXPECT_EQ(currentCode(), "D3");
    fmQItems->bbUpClick();
    EXPECT_EQ(currentCode(), "D2");
    fmQItems->bbTopClick();
    EXPECT_EQ(currentCode(), "D1");
    fmQItems->bbDownClick();
    EXPECT_EQ(currentCode(), "D2");
}

TEST_F(QItemsTest, SelectEnterAndDoubleClickCloseWithOkOnTheHighlightedProduct)
{
    struct Case
    {
        const char *how;
        std::function<void()> press;
    };
    const Case cases[] = {
        {"Select", [] { fmQItems->bbSelect->click(); }},
        {"Enter", [] { test::typeKey(fmQItems->DBGrid1, Qt::Key_Return, "\r"); }},
        {"keypad Enter", [] { test::typeKey(fmQItems->DBGrid1, Qt::Key_Enter, "\r"); }},
        {"double click", [] { fmQItems->DBGrid1DblClick(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        // Each case reopens the group on D1 and clears the result. Moving down one row makes D2
        // the product that every way of accepting must keep.
        showGroup("DRNK");
        fmQItems->bbDownClick();
        c.press();
        EXPECT_EQ(fmQItems->result(), ui::mrOk);
        EXPECT_EQ(currentCode(), "D2");
    }
}

TEST_F(QItemsTest, CancelAndEscapeCloseWithCancel)
{
    showGroup("DRNK");
    fmQItems->bbCancel->click();
    EXPECT_EQ(fmQItems->result(), ui::mrCancel);
    showGroup("DRNK");
    test::typeKey(fmQItems, Qt::Key_Escape, "\x1b");
    EXPECT_EQ(fmQItems->result(), ui::mrCancel);
    // The caller's filter stays on the shared query.
    EXPECT_TRUE(dmQuery->QProducts.filtered());
    // The three DRNK rows.
    EXPECT_EQ(dmQuery->QProducts.recordCount(), 3);
}

TEST_F(QItemsTest, AnEmptyGroupHandsBackAnEmptyCode)
{
    showGroup("NONE");
    EXPECT_TRUE(listedCodes().isEmpty());
    fmQItems->bbSelect->click();
    EXPECT_EQ(fmQItems->result(), ui::mrOk);
    // With no row the product code reads empty, which is what an empty group hands back.
    EXPECT_EQ(currentCode(), "");
}

} // namespace
