/*
 * Tests the product window over P1, stocked in warehouses 0001 and 0002 at cost 50 with an
 * inclusive price of 58, and P2 at no cost. The price rules turn a VAT-inclusive price or cost
 * into the figures without VAT, rounded or not by the rounding switch. Search, delete and the
 * commands are gated by the user level, the till and the product's transaction lines, and the
 * sales page lists the product's sales with their values. Later tests show the window, check focus
 * and money display, and open it from the Back Office page's "Add/Edit Items" as a modal dialog
 * whose queued handler does the typing.
 */
#include "backoffice/EdProduct.h"

#include "BackOfficeFixture.h"
#include "ProductFixture.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbNavigator.h"
#include "pos/PrintDlg.h"
#include "reports/EdReports.h"
#include "reports/RptSerialno.h"
#include "reports/RptStockHist.h"
#include "support/GlobalWindows.h"
#include "support/StationRow.h"
#include "support/WidgetDriving.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

#include <cmath>

namespace {

using test::stored;

class EdProductTest : public test::ProductFixture
{
protected:
    void SetUp() override
    {
        ProductFixture::SetUp();
        // Rounding is on by default; each price case sets its own.
        test::setRounding(*dmRivex, true);
        // With UNIT_PRICE stored as 0, any price without VAT a case reads back was set by the rule
        // it runs.
        for (const char *whouse : {"0001", "0002"})
            stock("P1", whouse,
                {{"CURR_COST", 50.0}, {"UNIT_PRICEINCL", 58.0}, {"UNIT_PRICE", 0.0},
                    {"MARKUP", 7.0}});
        stock("P2", "0001", {{"CURR_COST", 0.0}, {"UNIT_PRICEINCL", 0.0}});
        // The table is filtered on the station's warehouse; the search test finds P2 there in
        // 0001.
        filterOn(dmRivex->Station.warehouse);
        w = std::make_unique<TfmEdProduct>();
        w->FormActivate();
    }
    void TearDown() override
    {
        w.reset();
        ProductFixture::TearDown();
    }
    // Both helpers work on whichever stock row is current, so they follow the navigation and edits
    // the cases make.
    static double field(const char *name)
    {
        return dmRivex->taStocks.fieldByName(QString::fromLatin1(name))->asFloat();
    }
    static void set(const char *name, double value)
    {
        dmRivex->taStocks.fieldByName(QString::fromLatin1(name))->setValue(value);
    }
    std::unique_ptr<TfmEdProduct> w;
};

TEST_F(EdProductTest, PriceRulesFollowTheSwitchAndTheVatRate)
{
    struct Case
    {
        const char *what;
        bool round;
        std::function<void(TfmEdProduct &)> act;
        std::vector<std::pair<const char *, double>> expected;
    };
    // Each case edits the first row and is cancelled afterwards, so none sees another's values.
    // 116.10 / 1.16 is about 100.086, which rounding turns into 100.10, while the unrounded case
    // keeps the raw quotient.
    const Case cases[] = {
        {"sales price 116.10 including VAT, on the grid", true,
            [&](TfmEdProduct &p) {
                dialogs->answerText("116.10");
                p.Label17Click();
            },
            {{"UNIT_PRICE", 100.10}, {"UNIT_PRICEINCL", 116.10}}},
        {"sales price 116.10 including VAT, unrounded", false,
            [&](TfmEdProduct &p) {
                dialogs->answerText("116.10");
                p.Label17Click();
            },
            {{"UNIT_PRICE", 116.10 / 1.16}, {"UNIT_PRICEINCL", 116.10}}},
        {"cost 80 and markup 25", true,
            [](TfmEdProduct &p) {
                set("CURR_COST", 80);
                set("MARKUP", 25);
                // A cost of 80 with a markup of 25 gives 80 × 1.25 = 100, and a margin of 20 on a
                // price of 100 is 20%.
                p.DBEdit17Exit();
            },
            {{"UNIT_PRICE", 100.00}, {"MARGIN", 20.00}, {"MARKUP", 25.00}}},
        {"cost 58.00 including VAT", true,
            [&](TfmEdProduct &p) {
                dialogs->answerText("58.00");
                // The cost asked for includes VAT: 58 / 1.16 = 50.
                p.Label18DblClick();
            },
            {{"CURR_COST", 50.00}}},
        {"selling price left with a cost of 0 keeps the markup", true,
            [](TfmEdProduct &p) {
                set("CURR_COST", 0);
                set("MARKUP", 7);
                // With a cost of 0 the markup stays 7, and the price comes from the row's
                // inclusive 58: 58 / 1.16 = 50.
                p.DBEdit18Exit();
            },
            {{"MARKUP", 7.0}, {"UNIT_PRICE", 50.0}}},
        {"enter in the inclusive price", true,
            [](TfmEdProduct &p) {
                p.DBEdit20->setText("116.10");
                // Enter in the box gives the same 100.10 as the question did.
                p.DBEdit20KeyPress();
            },
            {{"UNIT_PRICE", 100.10}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        test::setRounding(*dmRivex, c.round);
        dmRivex->taStocks.first();
        w->Navigator->click(ui::DbNavigator::Edit);
        c.act(*w);
        for (const auto &[name, value] : c.expected)
            EXPECT_NEAR(field(name), value, 1e-9) << name;
        // Cancel drops the case's edit so the next case starts from the stored row.
        w->bbCancelClick();
    }
    // No fault was raised by any case.
    EXPECT_TRUE(dialogs->faults().isEmpty());
}

TEST_F(EdProductTest, PriceRulesWaitForAnEditAndRefuseWhatIsNoNumber)
{
    // While browsing the label asks nothing; the question only comes once the row is in edit.
    w->Label17Click(); // browsing: no question
    EXPECT_TRUE(dialogs->shown().empty());
    w->Navigator->click(ui::DbNavigator::Edit);
    const double before = field("UNIT_PRICEINCL");
    dialogs->answerText("abc");
    ui::handled([&] { w->Label17Click(); });
    // Text that is not a number is refused with this message, and the inclusive price is left as
    // it was.
    EXPECT_EQ(dialogs->lastMessage(), "'abc' is not a valid floating point value");
    EXPECT_DOUBLE_EQ(field("UNIT_PRICEINCL"), before);
}

TEST_F(EdProductTest, SearchFindsByCodeInTheStationsView)
{
    // Three answers, one per F2: lower-case p2 finds P2, and the empty answer and ZZ each report
    // not found while the current row stays on P2.
    dialogs->answerText("p2").answerText("").answerText("ZZ");
    w->F2Click();
    EXPECT_EQ(w->CurrentProduct(), "P2");
    EXPECT_EQ(w->CurrentWarehouse(), "0001");
    w->F2Click();
    w->F2Click();
    EXPECT_EQ(
        dialogs->messages(), QStringList({"Product not Found !!!", "Product not Found !!!"}));
    EXPECT_EQ(w->CurrentProduct(), "P2");
}

TEST_F(EdProductTest, DeleteGuardRefusesLowLevelsAndProductsWithLines)
{
    const QString refused = "You do not have enough rights to Delete !!! or \rCannot delete an "
                            "Item with active transactions !!";
    insert("RvItems",
        {{"PROD_CODE", "P1"}, {"WHOUSE", "0001"}, {"TRANSTYPE", "INV"}, {"QUANTITY", 1.0}});
    dialogs->answerText("P2");
    w->F2Click();
    // Level 7 is refused even for P2, which has no lines.
    gUserLevel = 7;
    w->DeleteCurrent();
    EXPECT_EQ(dialogs->lastMessage(), refused);
    EXPECT_TRUE(stored("RvStocks", "PROD_CODE", "P2", "PROD_CODE").isValid());

    // At level 8, P1 is refused for its INV line; the message is the same for either cause.
    gUserLevel = 8;
    dialogs->answerText("P1");
    w->F2Click();
    // Cleared so the message checked next comes from this delete.
    dialogs->clear();
    w->DeleteCurrent();
    EXPECT_EQ(dialogs->lastMessage(), refused);

    // P2 at level 8, with Yes to the question, is deleted.
    dialogs->answerText("P2").answerYes();
    w->F2Click();
    w->DeleteCurrent();
    EXPECT_FALSE(stored("RvStocks", "PROD_CODE", "P2", "PROD_CODE").isValid());
    EXPECT_TRUE(dialogs->faults().isEmpty());
}

TEST_F(EdProductTest, LevelsAndTheTillGateTheCommands)
{
    struct Case
    {
        int level;
        const char *till;
        bool manager, rebuild;
    };
    // In these cases the rebuild button shows at level 8 on till Z but not at level 9 on till 02,
    // so the till gates it as well as the level. FormActivate is run again each time so the gating
    // is read afresh.
    for (const Case c :
        {Case {7, "Z", false, false}, Case {8, "Z", true, true}, Case {9, "02", true, false}}) {
        SCOPED_TRACE(c.level);
        gUserLevel = c.level;
        test::setTill(*dmRivex, c.till);
        w->FormActivate();
        EXPECT_EQ(w->Details->isEnabled(), c.manager);
        EXPECT_EQ(w->bbAdd->isEnabled(), c.manager);
        EXPECT_EQ(!w->sbUpdate->isHidden(), c.rebuild);
    }
    // F6 outside the code box at level 7 does nothing; F4 asks for its warehouse, and cancelled
    // copies nothing and says nothing.
    gUserLevel = 7;
    dialogs->clear();
    w->FormKeyDown(Qt::Key_F6, false);
    EXPECT_TRUE(dialogs->shown().empty());
    dialogs->answerCancel();
    w->FormKeyDown(Qt::Key_F4, false);
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown().front().caption, "Copy Stocks to Warehouse");
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
}

TEST_F(EdProductTest, TheSalesPageShowsTheProductsSalesWithTheirValues)
{
    // Three lines for P1: a CSL sale and a GRN in 0001, and an INV in 0002.
    insert("RvItems",
        {{"PROD_CODE", "P1"}, {"WHOUSE", "0001"}, {"TRANSTYPE", "CSL"}, {"INV_NO", "7"},
            {"QUANTITY", 2.0}, {"UNIT_PRICE", 116.0}, {"VAT", 16.0}, {"DISC", 0.0},
            {"LEVY", 0.0}});
    insert("RvItems",
        {{"PROD_CODE", "P1"}, {"WHOUSE", "0001"}, {"TRANSTYPE", "GRN"}, {"INV_NO", "8"},
            {"QUANTITY", 5.0}});
    insert("RvItems",
        {{"PROD_CODE", "P1"}, {"WHOUSE", "0002"}, {"TRANSTYPE", "INV"}, {"INV_NO", "9"},
            {"QUANTITY", 1.0}});
    dmRivex->taStocks.first();
    w->mpages->setCurrentWidget(w->Sales);
    ASSERT_TRUE(w->Query1.active());
    // The sales page lists only the CSL line: 2 × 116 = 232, of which 232 − 232 / 1.16 = 32 is
    // VAT.
    EXPECT_EQ(w->Query1.recordCount(), 1);
    EXPECT_DOUBLE_EQ(w->Query1.fieldByName(u"Total")->asFloat(), 232.0);
    EXPECT_DOUBLE_EQ(w->Query1.fieldByName(u"VatValue")->asFloat(), 32.0);
    // Movement widens the query to two rows, the current one showing the 2 that went out.
    w->MovementEnter();
    EXPECT_EQ(w->Query1.recordCount(), 2);
    EXPECT_DOUBLE_EQ(w->Query1.fieldByName(u"QtyOut")->asFloat(), 2.0);
}

// "&Movement" and "&Serial No's" ask the report's question, whatever the last receipt left in
// the print question, and give its text back.
TEST_F(EdProductTest, ProductReportsAskTheReportsQuestion)
{
    // The print question and both report windows are built here so the buttons have them to show;
    // they are dropped at the end.
    fmPrintDlg = new TfmPrintDlg;
    fmRepForm = new TfmRepForm;
    fmStockHist = new TfmStockHist;
    fmSerialnorpt = new TfmSerialnorpt;
    fmPrintDlg->Label1->setText("Print Receipt ?");
    QStringList asked;
    const auto ask
        = [&](QDialog &question) { asked << static_cast<TfmPrintDlg &>(question).Label1->text(); };
    for (QPushButton *b : {w->bbPreview, w->bbSerial}) {
        // Each click gets No from the question, with its text recorded, then OK for the next
        // modal.
        dialogs->answerModal(ui::mrNo, ask).answerModal(ui::mrOk);
        b->click();
    }
    EXPECT_EQ(asked, QStringList({"Print Report ?", "Print Report ?"}));
    EXPECT_EQ(fmPrintDlg->Label1->text(), "Print Receipt ?");
    test::dropGlobals(fmSerialnorpt, fmStockHist, fmRepForm, fmPrintDlg);
}

} // namespace

// Prices and costs show as money while their edits are not being typed in.
// A product changed and saved, or added and given up, leaves the keyboard
// at Add, the window's start, not in the field last typed.
TEST_F(EdProductTest, SaveAndCancelLeaveTheKeyboardAtAdd)
{
    // Level 9 lets the window edit; it is set back to 5 at the end.
    gUserLevel = 9;
    test::showActive(*w);
    auto *name = w->findChild<QLineEdit *>("dbPROD_NAME");
    ASSERT_TRUE(name);
    test::click(name);
    // Ctrl+A selects the old name so the typing replaces it.
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name, "Renamed");
    test::click(w->bbSave);
    EXPECT_EQ(QApplication::focusWidget(), w->bbAdd);
    EXPECT_EQ(dmRivex->taStocks.fieldByName(u"PROD_NAME")->asString(), "Renamed");
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
    test::click(w->bbAdd);
    // Add puts the keyboard in the code box.
    ASSERT_EQ(QApplication::focusWidget(), w->DBEdit1);
    QTest::keyClicks(w->DBEdit1, "tv9");
    test::click(w->bbCancel);
    EXPECT_EQ(QApplication::focusWidget(), w->bbAdd);
    // Typed as tv9; the page test shows codes stored upper-case, as tv1 becomes TV1.
    EXPECT_FALSE(stored("RvStocks", "PROD_CODE", "TV9", "PROD_CODE").isValid());
    w->hide();
    gUserLevel = 5;
}

TEST_F(EdProductTest, PricesShowAsMoney)
{
    dmRivex->taStocks.edit();
    set("CURR_COST", 1234.5);
    set("UNIT_PRICEINCL", 47.4137931034483);
    dmRivex->taStocks.post();
    // Shown so the edits format their values as on screen.
    test::showActive(*w);
    QMap<QString, QString> shown;
    for (ui::DbEdit *e : w->findChildren<ui::DbEdit *>())
        if (e->dataField() == "CURR_COST" || e->dataField() == "UNIT_PRICEINCL")
            shown[e->dataField()] = e->text();
    EXPECT_EQ(shown.value("CURR_COST"), "1,234.50");
    // Whatever the price rules made of it, two decimals.
    EXPECT_TRUE(QRegularExpression(R"(^[0-9,]+\.[0-9]{2}$)")
                    .match(shown.value("UNIT_PRICEINCL"))
                    .hasMatch())
        << shown.value("UNIT_PRICEINCL").toStdString();
    w->hide();
}

// Quantities show alike: the stock in hand, the stock allocated and the free stock left, a
// thousand and more with its separators and two decimals.
TEST_F(EdProductTest, QuantitiesShowAlike)
{
    dmRivex->taStocks.edit();
    set("ON_HAND", 1250.0);
    set("ALLOCATED", 100.0);
    dmRivex->taStocks.post();
    test::showActive(*w);
    QMap<QString, QString> shown;
    for (ui::DbEdit *e : w->findChildren<ui::DbEdit *>())
        shown[e->dataField()] = e->text();
    EXPECT_EQ(shown.value("ON_HAND"), "1,250.00");
    EXPECT_EQ(shown.value("ALLOCATED"), "100.00");
    // 1,150 is the 1,250 on hand less the 100 allocated.
    EXPECT_EQ(shown.value("FreeStock"), "1,150.00");
    w->hide();
}

// A new VAT-inclusive price sets the price without VAT however its box is left: Tab, a click
// elsewhere or Save, as Enter does; the till then charges what the window shows.
TEST_F(EdProductTest, EveryWayOfLeavingTheInclusivePriceSetsThePriceWithoutVat)
{
    gUserLevel = 9;
    w->FormActivate();
    test::showActive(*w);
    // Rounding is on from the fixture, so each way must give 116.10 / 1.16 rounded to 100.10.
    for (const char *way : {"Tab", "click", "Save"}) {
        SCOPED_TRACE(way);
        dmRivex->taStocks.first();
        w->Navigator->click(ui::DbNavigator::Edit);
        test::click(w->DBEdit20);
        // Selected so the typed 116.10 replaces the price rather than adding to it.
        w->DBEdit20->selectAll();
        QTest::keyClicks(w->DBEdit20, "116.10");
        if (QString(way) == "Tab")
            QTest::keyClick(w->DBEdit20, Qt::Key_Tab);
        else if (QString(way) == "click")
            test::click(w->DBEdit18);
        else
            w->bbSaveClick(); // as its key does, the keyboard still in the box
        EXPECT_NEAR(field("UNIT_PRICEINCL"), 116.10, 1e-9);
        EXPECT_NEAR(field("UNIT_PRICE"), 100.10, 1e-9);
        // Save ends the edit; Tab and the click leave it open.
        EXPECT_EQ(w->Editing(), QString(way) != "Save"); // saved with both prices
        w->bbCancelClick();
    }
    w->hide();
}

namespace {

using ProductPageTest = test::BackOfficeFixture;

// A new product added from "Add/Edit Items": its code, the VAT code chosen, a cost of 58 and
// the inclusive price 114 or 116 typed and left by Tab, Enter, a click elsewhere or Save with
// the keyboard still in the box; or the markup box passed through by Tab after the price. The
// price without VAT is stored with the inclusive one, never 0 or the cost.
TEST_F(ProductPageTest, ANewProductStoresThePriceWithoutVatHoweverThePriceIsLeft)
{
    // Registered as what the page's button launches, shown modally; the queued answer then drives
    // it.
    TfmEdProduct w;
    RegisterBackOfficeWindow("TfmEdProduct", [&w] { ui::dialogs().showModal(w); });
    rights({2, 16});
    gUserLevel = 9;
    const auto control
        = [&w](const char *field) { return w.findChild<ui::DbEdit *>("db" + QString(field)); };
    const struct
    {
        const char *code, *way, *incl;
        // The expected price is the raw 114 / 1.16, about 98.28, with no rounding. N5's 116 gives
        // 116 / 1.16 = 100, which the Tab through the markup box must leave unchanged.
        double price;
    } cases[] = {
        {"N1", "Tab", "114", 114 / 1.16},
        {"N2", "Enter", "114", 114 / 1.16},
        {"N3", "click", "114", 114 / 1.16},
        {"N4", "Save", "114", 114 / 1.16},
        {"N5", "markup", "116", 100},
    };
    // Each pass adds a new product under its own code, so the stored rows don't collide.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.way);
        dialogs->answerModal(ui::mrOk, [&](QDialog &) {
            test::showActive(w);
            test::click(w.bbAdd);
            QTest::keyClicks(w.DBEdit1, c.code);
            QComboBox *vat = w.DBLookupComboBox2;
            // The VAT entry whose text contains 16 is picked by mouse.
            test::chooseByClick(vat, vat->itemText(vat->findText("16", Qt::MatchContains)));
            test::click(control("CURR_COST"));
            test::typeInto(control("CURR_COST"), "58", Qt::Key_Tab);
            test::click(control("UNIT_PRICEINCL"));
            QTest::keyClicks(control("UNIT_PRICEINCL"), c.incl);
            const QString way = c.way;
            if (way == "Tab" || way == "markup")
                QTest::keyClick(control("UNIT_PRICEINCL"), Qt::Key_Tab);
            else if (way == "Enter")
                QTest::keyClick(control("UNIT_PRICEINCL"), Qt::Key_Return);
            else if (way == "click")
                test::click(control("PROD_NAME"));
            if (way == "markup") {
                test::click(w.DBEdit17);
                QTest::keyClick(w.DBEdit17, Qt::Key_Tab);
            }
            if (way == "Save")
                w.bbSaveClick(); // as its key does, the keyboard still in the box
            else
                test::click(w.bbSave);
            test::click(w.bbClose);
        });
        // The page clicks open the window, which runs the queued handler before the checks below.
        test::click(page->sbStocks);
        test::click(page->button("sbP2"));
        EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
        const auto field = [&c](const char *name) {
            // Read from the database, so only what was saved counts.
            return test::stored("RvStocks", "PROD_CODE", c.code, name);
        };
        EXPECT_NEAR(field("UNIT_PRICEINCL").toDouble(), QString(c.incl).toDouble(), 1e-9);
        EXPECT_NEAR(field("UNIT_PRICE").toDouble(), c.price, 1e-9);
        EXPECT_NEAR(field("CURR_COST").toDouble(), 58, 1e-9);
    }
    gUserLevel = 5;
}

// From "Add/Edit Items" on the Back Office page, a product is added with the mouse and keys:
// its warehouse and VAT code chosen from their drop-downs, which sets the price without VAT
// from the inclusive one; once saved, prices and cost show as money.
TEST_F(ProductPageTest, AProductIsAddedFromTheBackOfficePage)
{
    TfmEdProduct w;
    RegisterBackOfficeWindow("TfmEdProduct", [&w] { ui::dialogs().showModal(w); });
    rights({2, 16});
    gUserLevel = 9;
    const auto control
        = [&w](const char *field) { return w.findChild<QWidget *>("db" + QString(field)); };
    const auto typeIn = [&](const char *field, const QString &text) {
        QTest::mouseClick(control(field), Qt::LeftButton);
        QTest::keyClicks(control(field), text);
    };
    QMap<QString, QString> shown;
    dialogs->answerModal(ui::mrOk, [&](QDialog &) {
        test::showActive(w);
        ASSERT_TRUE(w.bbAdd->isVisible());
        QTest::mouseClick(w.bbAdd, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), w.DBEdit1);
        QTest::keyClicks(w.DBEdit1, "tv1");
        typeIn("PROD_NAME", "Television");
        // The drop-down shows the warehouse name; the row stores its code, 0001.
        test::chooseByClick(qobject_cast<QComboBox *>(control("WHOUSE")), "Branch Store");
        typeIn("CURR_COST", "800");
        typeIn("UNIT_PRICEINCL", "1160");
        QComboBox *vat = w.DBLookupComboBox2;
        const QStringList codes = [vat] {
            QStringList items;
            for (int i = 0; i < vat->count(); ++i)
                items << vat->itemText(i);
            return items;
        }();
        // Fails with the list of entries if none holds 16.
        ASSERT_FALSE(codes.filter("16").isEmpty()) << codes.join('|').toStdString();
        // The entry with 16 is stored as code A, and 1160 / 1.16 = 1000 becomes the price without
        // VAT.
        test::chooseByClick(vat, codes.filter("16").front());
        QTest::mouseClick(w.bbSave, Qt::LeftButton);
        // Read before Close, while the saved row is still shown.
        for (const char *f : {"UNIT_PRICE", "UNIT_PRICEINCL", "CURR_COST"})
            shown[f] = qobject_cast<QLineEdit *>(control(f))->text();
        QTest::mouseClick(w.bbClose, Qt::LeftButton);
    });
    QTest::mouseClick(page->sbStocks, Qt::LeftButton);
    QTest::mouseClick(page->button("sbP2"), Qt::LeftButton);
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
    const auto field
        = [](const char *name) { return test::stored("RvStocks", "PROD_CODE", "TV1", name); };
    EXPECT_EQ(field("PROD_NAME").toString(), "Television");
    EXPECT_EQ(field("WHOUSE").toString(), "0001");
    EXPECT_EQ(field("VAT_CODE").toString(), "A");
    EXPECT_NEAR(field("CURR_COST").toDouble(), 800, 0.005);
    EXPECT_NEAR(field("UNIT_PRICEINCL").toDouble(), 1160, 0.005);
    EXPECT_NEAR(field("UNIT_PRICE").toDouble(), 1000, 0.005);
    EXPECT_EQ(shown,
        (QMap<QString, QString> {
            {"UNIT_PRICE", "1,000.00"}, {"UNIT_PRICEINCL", "1,160.00"}, {"CURR_COST", "800.00"}}));
    gUserLevel = 5;
}

} // namespace
