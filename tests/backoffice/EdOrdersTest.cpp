// Entering sales orders in the back office, opened from the Stock menu's "Sales Orders", and the
// till picking a saved order.
#include "BackOfficeFixture.h"

#include "backoffice/EdOrders.h"
#include "platform/db/Error.h"
#include "support/EnteredDocument.h"
#include "support/GlobalWindows.h"
#include "support/WidgetDriving.h"

#include "platform/ui/DbGrid.h"
#include "pos/QItems.h"
#include "pos/QOrders.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

namespace {

class EdOrdersTest : public test::BackOfficeFixture
{
protected:
    void SetUp() override
    {
        BackOfficeFixture::SetUp();
        fmEdOrders = new TfmEdOrders;
        w = fmEdOrders;
        RegisterBackOfficeWindow("TfmEdOrders", [] { ui::dialogs().showModal(*fmEdOrders); });
        everyRight();
        // Sells at 30, costs 12.50; the other asks its quantity.
        product("PILLS", "8001", "Pills", 30, 10, {{"CURR_COST", 12.5}});
        product("SYRUP", "8002", "Syrup", 80, 10, {{"CURR_COST", 20.0}, {"ASKQUANTITY", true}});
        product("FREE", "8003", "Free Sample", 5, 10, {{"CURR_COST", 0.0}});
    }
    void TearDown() override
    {
        if (w->ActiveSource.dataSet() && w->bbSave->isEnabled()) {
            dialogs->answerYes(); // "Cancel Transaction being inserted ..."
            ui::handled([this] { w->bbCancelClick(); });
        }
        w->done(ui::mrCancel);
        RegisterBackOfficeWindow("TfmEdOrders", static_cast<LaunchTarget *>(nullptr));
        test::dropGlobal(fmEdOrders);
        BackOfficeFixture::TearDown();
    }

    // The Back Office tab and the Stock menu clicked, then "Sales Orders": `use` works the
    // window as it is shown, and closes it.
    void openOrders(const std::function<void()> &use)
    {
        clickPage(1);
        test::click(page->sbStocks);
        ASSERT_EQ(page->csMenu->currentWidget(), page->gbStocks);
        runFrom(page->button("sbP8"), *fmEdOrders, use);
    }
    // New clicked: an order is started, the keyboard in the item box.
    void startOrder()
    {
        test::click(w->bbAdd);
        ASSERT_TRUE(w->bbSave->isEnabled());
        ASSERT_EQ(QApplication::focusWidget(), w->txtItem);
    }
    // A code typed over the item box's text and Enter pressed.
    void enter(const QString &text)
    {
        QTest::keyClick(w->txtItem, Qt::Key_A, Qt::ControlModifier);
        test::typeInto(w->txtItem, text, Qt::Key_Return);
    }
    // The quantity the calculator asks for next, typed into it.
    void answerQuantity(const QString &value)
    {
        dialogs->answerModal(
            ui::mrOk, [value](QDialog &) { test::typeInto(fmEdCalc->txtQuantity, value); });
    }
    void save() { test::click(w->bbSave); }
    // Cancel clicked, with Yes to its question when an order is being entered; then Close.
    void close()
    {
        if (w->bbSave->isEnabled()) {
            dialogs->answerYes();
            test::click(w->bbCancel);
        }
        test::click(w->bbClose);
    }
    // A line of the grid double-clicked: the clearing panel comes up on it.
    void doubleClickLine(int row)
    {
        const QModelIndex at = w->dbItems->model()->index(row, 0);
        ASSERT_TRUE(at.isValid());
        test::doubleClick(w->dbItems->viewport(), w->dbItems->visualRect(at).center());
    }
    db::DataSet &items() { return *w->DataSource.dataSet(); }
    db::DataSet &header() { return *w->ActiveSource.dataSet(); }
    QStringList entered() { return enteredLines(items()); }
    QVariant value(const QString &sql)
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql(sql);
        q.open();
        return q.fields().front()->value();
    }
    // The stored order rows, to compare before and after.
    QStringList snapshot()
    {
        QStringList out;
        for (const char *sql : {"Select Count(*) From RvLocal", "Select Count(*) From RvOrders",
                 "Select Count(*) From RvOrders Where INV_NO <> ''"})
            out << value(sql).toString();
        return out;
    }

    TfmEdOrders *w = nullptr;
};

// "Sales Orders" opens the window on the sales orders alone; closing it leaves the header table
// unfiltered and the print question as the till asks it.
TEST_F(EdOrdersTest, TheStockMenuOpensTheOrders)
{
    QPushButton *button = page->button("sbP8");
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), "Sales Orders");
    insert("RvLocal", {{"TRANSTYPE", "DNO"}, {"TRANSNO", "D1"}, {"LINENO", 90}});
    insert("RvLocal", {{"TRANSTYPE", "SOP"}, {"TRANSNO", "S1"}, {"LINENO", 91}});
    db::Table &local = dmRivex->taLocal;
    openOrders([&] {
        local.refresh();
        EXPECT_EQ(local.recordCount(), 1);
        EXPECT_EQ(w->txtLast->text(), "S1");
        EXPECT_FALSE(w->bbSave->isEnabled());
        EXPECT_FALSE(w->pnItems->isEnabled());
        EXPECT_FALSE(w->bbAdd->isHidden());
        startOrder();
        EXPECT_TRUE(w->bbAdd->isHidden());
        EXPECT_TRUE(w->pnItems->isEnabled());
        EXPECT_FALSE(w->bbClose->isEnabled());
        EXPECT_EQ(w->txtLast->text(), "0");
        EXPECT_EQ(w->txtSubTotal->text(), "0.00");
        EXPECT_EQ(dmRivex->Posting().transType, "SOP");
        EXPECT_EQ(dmRivex->Posting().title, "Sales Order (POS)");
        EXPECT_TRUE(dmRivex->Posting().till);
        EXPECT_FALSE(dmRivex->BookingLines());
        enter("PILLS");
        EXPECT_EQ(fmPrintDlg->Label1->text(), "Print Order ?");
        close();
    });
    const auto opened = std::find_if(dialogs->shown().begin(), dialogs->shown().end(),
        [](const auto &shown) { return shown.text == "TfmEdOrders"; });
    ASSERT_NE(opened, dialogs->shown().end());
    EXPECT_EQ(opened->caption, "Enter Orders/Prescriptions");
    EXPECT_FALSE(local.filtered());
    EXPECT_EQ(fmPrintDlg->Label1->text(), "Print Receipt ?");
    EXPECT_EQ(w->ActiveSource.dataSet(), nullptr);
}

// A line is priced at its product's current cost whatever it sells at, found by code or
// barcode, asking its quantity when the product says so; a code found neither way adds
// nothing and shows nothing.
TEST_F(EdOrdersTest, LinesArePricedAtCurrentCost)
{
    openOrders([this] {
        startOrder();
        enter("PILLS");
        EXPECT_TRUE(w->txtItem->text().isEmpty());
        enter("8001");
        answerQuantity("3");
        enter("SYRUP");
        const size_t shown = dialogs->shown().size();
        enter("NOSUCH");
        EXPECT_EQ(dialogs->shown().size(), shown);
        EXPECT_EQ(w->txtItem->text(), "NOSUCH");
        EXPECT_EQ(entered(), QStringList({"PILLS x1 @ 12.5", "PILLS x1 @ 12.5", "SYRUP x3 @ 20"}));
        items().first();
        EXPECT_EQ(items().fieldByName(u"WHOUSE")->asString(), "0001");
        EXPECT_EQ(items().fieldByName(u"VAT")->asFloat(), 16.0);
        EXPECT_EQ(items().fieldByName(u"TRANSTYPE")->asString(), "SOP");
        EXPECT_NEAR(dmRivex->EnteredTotals().net, 85,
            0.005); // 12.50 + 12.50 + 60.00, VAT included in the price
        EXPECT_EQ(w->txtSubTotal->text(), "85.00");
        // A quantity left unanswered adds no line.
        dialogs->answerModal(ui::mrCancel);
        enter("SYRUP");
        EXPECT_EQ(entered().size(), 3);
        close();
    });
}

// A product double-clicked in a group's list goes onto the order at once; one picked with Enter
// in the list waits in the item box for Enter there.
TEST_F(EdOrdersTest, GroupPickByDoubleClickEntersTheProduct)
{
    set(dmRivex->taGroups, {{"CODE", "MED"}, {"DESCRIPTION", "Medicines"}});
    product("DROPS", "8004", "Drops", 40, 10, {{"CURR_COST", 15.0}, {"GROUPA", "MED"}});
    const auto pickFirst = [this](bool byDoubleClick) { pickFirstOfGroup(w->bb1, byDoubleClick); };
    openOrders([&] {
        startOrder();
        pickFirst(false);
        EXPECT_EQ(w->txtItem->text(), "DROPS");
        EXPECT_TRUE(entered().isEmpty());
        QTest::keyClick(w->txtItem, Qt::Key_Return);
        EXPECT_EQ(entered(), QStringList({"DROPS x1 @ 15"}));
        pickFirst(true);
        EXPECT_EQ(entered(), QStringList({"DROPS x1 @ 15", "DROPS x1 @ 15"}));
        close();
    });
}

// Save numbers the order from the order counter for the cash customer and stamps its lines; the
// till's order query lists it and F9 copies its lines into the open sale.
TEST_F(EdOrdersTest, ASavedOrderIsPickedAtTheTill)
{
    QString number;
    openOrders([&] {
        startOrder();
        enter("PILLS");
        answerQuantity("2");
        enter("SYRUP");
        save();
        EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
        ASSERT_FALSE(w->bbSave->isEnabled());
        number = header().fieldByName(u"TRANSNO")->asString();
        ASSERT_FALSE(number.isEmpty());
        EXPECT_EQ(w->txtLast->text(), number);
        EXPECT_EQ(header().fieldByName(u"TRANSTYPE")->asString(), "SOP");
        EXPECT_EQ(header().fieldByName(u"CUSTNO")->asString(), "CASH01");
        EXPECT_NEAR(header().fieldByName(u"TRANSNET")->asFloat(), 52.5, 0.005);
        EXPECT_FALSE(header().fieldByName(u"PRINT_FLAG")->asBoolean());
        EXPECT_EQ(value("Select Count(*) From RvOrders Where INV_NO = '" + number
                      + "' And TRANSTYPE = 'SOP'")
                      .toInt(),
            2);
        // A second order takes the next number.
        startOrder();
        enter("PILLS");
        save();
        EXPECT_EQ(
            header().fieldByName(u"TRANSNO")->asString().toLongLong(), number.toLongLong() + 1);
        close();
    });
    ASSERT_FALSE(number.isEmpty());

    // Back at the till, F9 and the order accepted in the order query.
    clickPage(0);
    main->FormActivate();
    dialogs->answerModal(ui::mrOk, [number](QDialog &) {
        test::showActive(*fmQOrders);
        EXPECT_EQ(fmQOrders->Query1.recordCount(), 2);
        ASSERT_TRUE(fmQOrders->Query1.locate("Transno", {number}));
        test::click(fmQOrders->bbCash);
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
    EXPECT_EQ(main->Sale().orderNo, number);
    EXPECT_EQ(MainWindowFixture::lines(), QStringList({"PILLS x1 = 12.5", "SYRUP x2 = 40"}));
}

// An order of no value is not saved and says nothing: no lines, or lines that cost nothing.
TEST_F(EdOrdersTest, AnOrderOfNoValueIsNotSaved)
{
    const QStringList before = snapshot();
    openOrders([this] {
        startOrder();
        save();
        EXPECT_TRUE(w->bbSave->isEnabled());
        EXPECT_EQ(w->txtLast->text(), "0");
        enter("FREE");
        save();
        EXPECT_TRUE(w->bbSave->isEnabled());
        EXPECT_EQ(w->txtLast->text(), "0");
        EXPECT_EQ(QApplication::focusWidget(), w->txtItem);
        EXPECT_TRUE(dialogs->messages().isEmpty());
        EXPECT_TRUE(header().fieldByName(u"TRANSNO")->asString().isEmpty());
        close();
    });
    EXPECT_EQ(snapshot(), before);
}

// A serialised line of 2 from 500 carries its range and memo; leaving the serial capture takes
// the new line out again. Clear Item takes the line double-clicked out without logging it.
TEST_F(EdOrdersTest, SerialisedLinesAndClearItem)
{
    openOrders([this] {
        startOrder();
        answerQuantity("2");
        dialogs->answerModal(ui::mrOk, [](QDialog &) {
            gSerialFrom = 500;
            gSerialTo = 501;
        });
        enter("PHONE");
        EXPECT_EQ(items().fieldByName(u"FRSERIALNO")->asFloat(), 500.0);
        EXPECT_EQ(items().fieldByName(u"TOSERIALNO")->asFloat(), 501.0);
        EXPECT_EQ(items().fieldByName(u"ITEM_MEMO")->asString(), "500 To : 501\r");
        answerQuantity("1");
        dialogs->answerModal(ui::mrCancel);
        enter("PHONE");
        EXPECT_EQ(entered(), QStringList({"PHONE x2 @ 580"}));

        const int logged = rows(dmRivex->taDelitems);
        enter("PILLS");
        EXPECT_EQ(w->txtSubTotal->text(), "1,172.50");
        doubleClickLine(0);
        EXPECT_FALSE(w->ClearPanel->isHidden());
        EXPECT_EQ(items().fieldByName(u"PROD_CODE")->asString(), "PHONE");
        test::click(w->sbDelete1);
        EXPECT_TRUE(w->ClearPanel->isHidden());
        EXPECT_EQ(entered(), QStringList({"PILLS x1 @ 12.5"}));
        EXPECT_EQ(w->txtSubTotal->text(), "12.50");
        EXPECT_EQ(rows(dmRivex->taDelitems), logged);
        // Continue puts the panel away and keeps the line.
        doubleClickLine(0);
        test::click(w->sbContinue);
        EXPECT_TRUE(w->ClearPanel->isHidden());
        EXPECT_EQ(entered(), QStringList({"PILLS x1 @ 12.5"}));
        close();
    });
}

// Clear All and Cancel drop the order being entered once the question is answered Yes; No keeps
// it with its lines.
TEST_F(EdOrdersTest, ClearAllAndCancelDropTheOrder)
{
    const QStringList before = snapshot();
    openOrders([&] {
        for (const bool clearAll : {true, false}) {
            SCOPED_TRACE(clearAll ? "Clear All" : "Cancel");
            startOrder();
            enter("PILLS");
            enter("PILLS");
            const auto drop = [&] {
                if (clearAll) {
                    doubleClickLine(0);
                    test::click(w->sbDeleteAll);
                } else {
                    test::click(w->bbCancel);
                }
            };
            dialogs->answerNo(); // "Cancel Transaction being inserted and delete all line items?"
            drop();
            EXPECT_TRUE(w->bbSave->isEnabled());
            EXPECT_EQ(entered().size(), 2);
            dialogs->answerYes();
            doubleClickLine(0);
            drop();
            EXPECT_FALSE(w->bbSave->isEnabled());
            EXPECT_EQ(w->ClearPanel->isHidden(), clearAll);
            EXPECT_EQ(w->txtSubTotal->text(), "0.00");
            EXPECT_EQ(dmRivex->Posting().transType, "SOP");
            EXPECT_EQ(snapshot(), before);
            if (!clearAll)
                test::click(w->sbContinue);
        }
        close();
    });
    EXPECT_EQ(snapshot(), before);
}

// A failure while the lines are stamped keeps nothing of the save; the order stays open as
// entered and saves afterwards.
TEST_F(EdOrdersTest, AFailedSaveKeepsNothing)
{
    const QStringList before = snapshot();
    openOrders([&] {
        startOrder();
        enter("PILLS");
        const QStringList entering = snapshot();
        dmRivex->taOrders.beforePost = [](db::DataSet &) { throw db::Error("injected failure"); };
        save();
        dmRivex->taOrders.beforePost = nullptr;
        EXPECT_TRUE(dialogs->lastMessage().contains("injected failure"));
        EXPECT_EQ(snapshot(), entering);
        EXPECT_TRUE(w->bbSave->isEnabled());
        EXPECT_TRUE(header().fieldByName(u"TRANSNO")->asString().isEmpty());
        EXPECT_EQ(entered(), QStringList({"PILLS x1 @ 12.5"}));
        EXPECT_EQ(w->txtSubTotal->text(), "12.50");
        dialogs->clear();
        save();
        EXPECT_FALSE(w->bbSave->isEnabled());
        close();
    });
    EXPECT_NE(snapshot(), before);
    EXPECT_EQ(value("Select Count(*) From RvOrders Where INV_NO <> ''").toInt(), 1);
}

} // namespace

// A header left pending in the order tables as the window opens, its question to save it
// answered No: the window takes up no headers, New enters nothing, and the tables are left as
// they were.
TEST_F(EdOrdersTest, AHeaderLeftPendingKeepsTheWindowFromEnteringOrders)
{
    db::Table &local = dmRivex->taLocal;
    {
        // As a stock transfer window hidden without its close step would leave it.
        test::EnteredDocument transfer;
        transfer.enter(test::officeDocument(TransType::Transfer, "Enter Stock Transfers"));
        local.insert();
    }
    const QStringList before = snapshot();
    clickPage(1);
    test::click(page->sbStocks);
    dialogs->answerModal(ui::mrCancel, [&](QDialog &window) {
        dialogs->answerNo(); // "A Transaction is being processed. Save changes?"
        test::showActive(window);
        EXPECT_EQ(w->ActiveSource.dataSet(), nullptr);
        EXPECT_FALSE(w->bbAdd->isEnabled());
        ui::handled([this] { w->bbAddClick(); });
        EXPECT_FALSE(w->bbSave->isEnabled());
        EXPECT_FALSE(w->pnItems->isEnabled());
        test::click(w->bbClose);
    });
    test::click(page->button("sbP8"));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(local.state(), db::DataSetState::Insert);
    EXPECT_FALSE(local.filtered());
    EXPECT_EQ(snapshot(), before);
    local.cancel();
}
