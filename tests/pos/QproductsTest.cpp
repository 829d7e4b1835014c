/*
 * Drives the item finder fmQproducts over the shared dmQuery->QProducts query, which SetUp opens
 * on the station's warehouse 0001 with no filter. Text typed into txtProduct is upper-cased, kept
 * in gProductSearchText, and turned by SearchFilter into a filter on the chosen key: description,
 * code or barcode. Matches are literal prefixes of the trimmed text, listed by name. A new key
 * applies only from the next change of text, and the filter and text stay after the window closes.
 */
#include "pos/Qproducts.h"
#include "KeypadTestSupport.h"
#include "PosFixture.h"
#include "platform/ui/DbGrid.h"
#include "support/GlobalWindows.h"
#include "support/StationRow.h"
#include "support/WidgetDriving.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>

namespace {

struct Product
{
    // whouse decides whether the station's query can list the product at all.
    const char *code, *name, *barcode, *whouse;
};

// Names chosen so that a quote, %, _ or * would match more rows if taken as a pattern.
const Product products[] = {
    {"P001", "COCA COLA 500ML", "5000112", "0001"}, {"P002", "COFFEE 'ARABICA'", "6001", "0001"},
    {"P003", "CORN FLAKES", "6002", "0001"}, {"P004", "50% OFF MUG", "7001", "0001"},
    {"P005", "50X MUG", "7002", "0001"}, {"P006", "O'BRIEN TEA", "8001", "0001"},
    {"P007", "OXBRIEN TEA", "8002", "0001"}, {"A_1", "ADAPTER", "9001", "0001"},
    {"AB1", "ABACUS", "9002", "0001"}, {"P008", "*STAR ITEM", "9003", "0001"},
    {"P009", "STAR ITEM", "5000999", "0001"},
    {"P010", "COCOA", "5000113", "0002"}, // another warehouse: never listed
};

class QproductsTest : public test::PosFixture
{
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        test::setWarehouse(*dmRivex, "0001");
        for (const Product &p : products)
            set(dmRivex->taStocks,
                {{"PROD_CODE", p.code}, {"PROD_NAME", p.name}, {"BARCODE", p.barcode},
                    {"WHOUSE", p.whouse}, {"UNIT_PRICEINCL", 10.0}});
        // As the till's F3 key leaves it: the station's warehouse, no filter.
        db::Query &q = dmQuery->QProducts;
        // Closed first so the warehouse parameter set below applies when the query opens again.
        q.close();
        q.setFiltered(false);
        q.setFilter({});
        q.setParam("mwhouse", dmRivex->Station.warehouse);
        q.open();
        // Cleared so that only this test's typing shows in it.
        gProductSearchText.clear();
        fmQproducts = new TfmQproducts;
    }
    void TearDown() override
    {
        test::dropGlobal(fmQproducts);
        PosFixture::TearDown();
    }

    // The names the grid lists, top to bottom.
    static QStringList listed()
    {
        // Column 1 is the description, so names are read rather than codes.
        const ui::DbGridModel *m = fmQproducts->DBGrid1->gridModel();
        QStringList names;
        for (int r = 0; r < m->rowCount(); ++r)
            names << m->data(m->index(r, 1)).toString();
        return names;
    }
    static QString currentCode()
    {
        return dmQuery->QProducts.fieldByName(u"PROD_CODE")->asString();
    }
    static QStringList wholeWarehouse()
    {
        // Every 0001 product in name order: * sorts before digits, and 50% before 50X and O'BRIEN
        // before OXBRIEN, because % and the quote sort before X. COCOA, in warehouse 0002, is
        // absent.
        return {"*STAR ITEM", "50% OFF MUG", "50X MUG", "ABACUS", "ADAPTER", "COCA COLA 500ML",
            "COFFEE 'ARABICA'", "CORN FLAKES", "O'BRIEN TEA", "OXBRIEN TEA", "STAR ITEM"};
    }
};

TEST_F(QproductsTest, TheWindowCarriesItsCaptionColumnsAndDefaultKey)
{
    EXPECT_EQ(fmQproducts->windowTitle(), "Find an Item");
    EXPECT_EQ(fmQproducts->searchKey(), TfmQproducts::skDescription);
    const ui::DbGridModel *m = fmQproducts->DBGrid1->gridModel();
    ASSERT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Barcode");
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Description");
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), "Price");
    EXPECT_EQ(listed(), wholeWarehouse());
}

// Opened as the till opens it, the list shows prices as money and every name, barcode and price
// on view whole: a name of the field's full forty characters and a thirteen-digit barcode too.
TEST_F(QproductsTest, PricesShowAsMoneyAndEveryValueShowsWhole)
{
    set(dmRivex->taStocks,
        {{"PROD_CODE", "P011"}, {"PROD_NAME", "WWWWWWWWWW MAIZE FLOUR SIFTED 2KG PKT WW"},
            {"BARCODE", "5012345678900"}, {"WHOUSE", "0001"}, {"UNIT_PRICEINCL", 1234.5}});
    // Reopened so the row set after SetUp is listed.
    dmQuery->QProducts.close();
    dmQuery->QProducts.open();
    test::showActive(*fmQproducts);
    const ui::DbGridModel *m = fmQproducts->DBGrid1->gridModel();
    QStringList prices;
    for (int r = 0; r < m->rowCount(); ++r)
        prices << m->data(m->index(r, 2)).toString();
    // 1234.5 shows with a thousands separator and two decimals.
    EXPECT_TRUE(prices.contains("1,234.50")) << prices.join('|').toStdString();
    EXPECT_TRUE(prices.contains("10.00")) << prices.join('|').toStdString();
    test::expectCellsShownWhole(*fmQproducts->DBGrid1);
}

TEST_F(QproductsTest, TypedLettersTurnUpperCaseAndNarrowToNamesBeginningWithThem)
{
    test::typeText(fmQproducts->txtProduct, "co");
    // Letters are upper-cased as typed, and the global search text follows the field.
    EXPECT_EQ(fmQproducts->txtProduct->text(), "CO");
    EXPECT_EQ(gProductSearchText, "CO");
    EXPECT_EQ(listed(), QStringList({"COCA COLA 500ML", "COFFEE 'ARABICA'", "CORN FLAKES"}));

    // Deleting the text lists the whole warehouse again.
    test::typeKey(fmQproducts->txtProduct, Qt::Key_Backspace, "\b");
    test::typeKey(fmQproducts->txtProduct, Qt::Key_Backspace, "\b");
    EXPECT_EQ(fmQproducts->txtProduct->text(), "");
    // Empty text drops the filter rather than filtering on nothing.
    EXPECT_FALSE(dmQuery->QProducts.filtered());
    EXPECT_EQ(listed(), wholeWarehouse());
}

TEST_F(QproductsTest, SearchTextIsMatchedLiterallyOnTheChosenKey)
{
    struct Case
    {
        TfmQproducts::SearchKey key;
        const char *typed;
        QStringList names;
    };
    // * finds only *STAR ITEM, and a_ finds only ADAPTER, not ABACUS, so neither acts as a
    // wildcard. Barcode 5000 leaves out COCOA's 5000113, which is in warehouse 0002.
    const Case cases[] = {
        {TfmQproducts::skDescription, "o'b", {"O'BRIEN TEA"}},
        {TfmQproducts::skDescription, "coffee '", {"COFFEE 'ARABICA'"}},
        {TfmQproducts::skDescription, "50%", {"50% OFF MUG"}},
        {TfmQproducts::skDescription, "%", {}},
        {TfmQproducts::skDescription, "*", {"*STAR ITEM"}},
        {TfmQproducts::skDescription, "  corn  ", {"CORN FLAKES"}}, // trimmed
        {TfmQproducts::skDescription, "zzz", {}},
        {TfmQproducts::skCode, "a_", {"ADAPTER"}},
        {TfmQproducts::skCode, "p00",
            {"*STAR ITEM", "50% OFF MUG", "50X MUG", "COCA COLA 500ML", "COFFEE 'ARABICA'",
                "CORN FLAKES", "O'BRIEN TEA", "OXBRIEN TEA", "STAR ITEM"}},
        {TfmQproducts::skBarcode, "50001", {"COCA COLA 500ML"}},
        {TfmQproducts::skBarcode, "5000", {"COCA COLA 500ML", "STAR ITEM"}},
        {TfmQproducts::skBarcode, "'", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Cleared first so that setting the text is a change of text under the new key, which is
        // when the key applies.
        fmQproducts->txtProduct->clear();
        fmQproducts->setSearchKey(c.key);
        fmQproducts->txtProduct->setText(QString::fromUtf8(c.typed));
        // The global keeps the untrimmed text upper-cased, as the case with spaces around corn
        // shows, though the filter trims it.
        EXPECT_EQ(gProductSearchText, QString::fromUtf8(c.typed).toUpper());
        EXPECT_TRUE(dmQuery->QProducts.filtered());
        EXPECT_EQ(listed(), c.names);
    }
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

TEST_F(QproductsTest, ANewSearchKeyAppliesFromTheNextChangeOfTheText)
{
    fmQproducts->txtProduct->setText("50");
    EXPECT_EQ(listed(), QStringList({"50% OFF MUG", "50X MUG"}));
    fmQproducts->setSearchKey(TfmQproducts::skBarcode);
    EXPECT_EQ(listed(), QStringList({"50% OFF MUG", "50X MUG"})); // still the description
    // The field now reads 500, and by barcode that matches 5000112 and 5000999.
    test::typeText(fmQproducts->txtProduct, "0");
    EXPECT_EQ(listed(), QStringList({"COCA COLA 500ML", "STAR ITEM"}));
}

TEST_F(QproductsTest, SelectHandsBackTheHighlightedProductAndCancelDoesNot)
{
    fmQproducts->txtProduct->setText("CO");
    fmQproducts->bbDownClick();
    // CO lists P001, P002 and P003 in name order, so one row down is P002.
    EXPECT_EQ(currentCode(), "P002");
    fmQproducts->bbSelect->click();
    EXPECT_EQ(fmQproducts->result(), ui::mrOk);
    EXPECT_EQ(currentCode(), "P002");

    // Cleared between closings so each result comes from this press.
    fmQproducts->setResult(0);
    fmQproducts->bbCancel->click();
    EXPECT_EQ(fmQproducts->result(), ui::mrCancel);

    fmQproducts->setResult(0);
    test::typeKey(fmQproducts, Qt::Key_Escape, "\x1b");
    EXPECT_EQ(fmQproducts->result(), ui::mrCancel);
}

TEST_F(QproductsTest, EnterInTheGridAndADoubleClickBothPressSelect)
{
    fmQproducts->txtProduct->setText("CO");
    fmQproducts->bbBottomClick();
    // Enter in the grid selects the bottom row, P003.
    test::typeKey(fmQproducts->DBGrid1, Qt::Key_Return, "\r");
    EXPECT_EQ(fmQproducts->result(), ui::mrOk);
    EXPECT_EQ(currentCode(), "P003");

    fmQproducts->setResult(0);
    fmQproducts->bbTopClick();
    fmQproducts->DBGrid1DblClick();
    EXPECT_EQ(fmQproducts->result(), ui::mrOk);
    EXPECT_EQ(currentCode(), "P001");
}

TEST_F(QproductsTest, NothingFoundShowsAnEmptyListAndHandsBackAnEmptyCode)
{
    fmQproducts->txtProduct->setText("NO SUCH THING");
    EXPECT_TRUE(listed().isEmpty());
    fmQproducts->bbSelect->click();
    EXPECT_EQ(fmQproducts->result(), ui::mrOk);
    EXPECT_TRUE(dmQuery->QProducts.isEmpty());
    // With no row the current code reads empty.
    EXPECT_EQ(currentCode(), "");
}

TEST_F(QproductsTest, NavigationMovesThroughTheListShown)
{
    fmQproducts->txtProduct->setText("CO");
    fmQproducts->bbBottomClick();
    EXPECT_EQ(currentCode(), "P003");
    fmQproducts->bbUpClick();
    EXPECT_EQ(currentCode(), "P002");
    fmQproducts->bbTopClick();
    EXPECT_EQ(currentCode(), "P001");
    fmQproducts->bbUpClick(); // stays on the first
    EXPECT_EQ(currentCode(), "P001");
    fmQproducts->bbDownClick();
    EXPECT_EQ(currentCode(), "P002");
}

TEST_F(QproductsTest, OpeningKeepsTheCallersFilterAndFocusesByTheSearchText)
{
    // The till's item entry sets its own filter and puts its text into the search field.
    fmQproducts->txtProduct->setText("o'brien");
    fmQproducts->show();
    // The text was upper-cased when set, and showing the window keeps it and the filter it made.
    EXPECT_EQ(fmQproducts->txtProduct->text(), "O'BRIEN");
    // With text in the field, showing the window puts focus on the grid; with the field empty,
    // focus goes to the search field.
    EXPECT_EQ(fmQproducts->focusWidget(), fmQproducts->DBGrid1);
    EXPECT_EQ(listed(), QStringList({"O'BRIEN TEA"}));
    fmQproducts->bbCancel->click();

    fmQproducts->txtProduct->clear();
    fmQproducts->show();
    EXPECT_EQ(fmQproducts->focusWidget(), fmQproducts->txtProduct);
    fmQproducts->bbCancel->click();
}

TEST_F(QproductsTest, TheLastSearchStaysOnTheSharedQueryAfterTheWindowCloses)
{
    fmQproducts->txtProduct->setText("50");
    fmQproducts->bbCancel->click();
    EXPECT_TRUE(dmQuery->QProducts.filtered());
    // 50% OFF MUG and 50X MUG stay as the two rows.
    EXPECT_EQ(dmQuery->QProducts.recordCount(), 2);
    EXPECT_EQ(fmQproducts->txtProduct->text(), "50");
    EXPECT_EQ(gProductSearchText, "50");
}

TEST_F(QproductsTest, TheSearchFilterIsBoundForEveryCaller)
{
    db::Query &q = dmQuery->QProducts;
    // SearchFilter builds the same filter for any caller that sets it on the query itself. The
    // spaces are trimmed and the quote is matched as written, which leaves P006, where the query
    // then stands.
    q.setFilter(TfmQproducts::SearchFilter(TfmQproducts::skDescription, " o'b "));
    q.setFiltered(true);
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(currentCode(), "P006");
}

} // namespace
