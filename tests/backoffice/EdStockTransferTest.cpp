// Stock transfers, issues and goods received advices entered through the window opened by the
// back office's launchers: the posted lines, on-hand, new stock rows and serial units of a save,
// its refusals and its single transaction; the transfer's exchange file and its F9 import.
#include "BackOfficeFixture.h"
#include "support/SharedTablesText.h"

#include "backoffice/EdSalesman.h"
#include "backoffice/EdStockTransfer.h"
#include "backoffice/TransferFile.h"
#include "data/PostingHelpers.h"
#include "data/Schema.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/DbGrid.h"
#include "pos/EdCalc.h"
#include "pos/EdSerialno.h"
#include "pos/QItems.h"
#include "reports/RptTransfers.h"
#include "support/GlobalWindows.h"
#include "support/StationRow.h"
#include "support/StockLines.h"
#include "support/WidgetDriving.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <sys/stat.h>

namespace {

QStringList tablesAsText()
{
    return test::sharedTablesAsText(*dmRivex);
}

const QString BothWarehouses
    = "You must select both [From] and [To] Warehouse !!!\rTo continue with this Transfer !!!!";
const QString Completed = "Upload of data to Disk Completed !!!";

// Warehouses 0001 (the station's), 0002 "Westlands" and 0005 "Depot". The depot holds TV (cost
// 100, selling 200, 20 on hand, quantity asked) and the serialised SET with units 100 to 104 and
// 500 to 502; 0002 holds neither. Another product, RADIO, has units with the same numbers.
class EdStockTransferTest : public test::BackOfficeFixture
{
protected:
    void SetUp() override
    {
        BackOfficeFixture::SetUp();
        everyRight();
        gUserLevel = 9;
        set(dmRivex->taWhouse, {{"CODE", "0002"}, {"DESCRIPTION", "Westlands"}});
        set(dmRivex->taWhouse, {{"CODE", "0005"}, {"DESCRIPTION", "Depot"}});
        set(dmRivex->taEmployees, {{"CODE", "E1"}, {"EMPLOYEE", "Anne Driver"}});
        set(dmRivex->taEmployees, {{"CODE", "E2"}, {"EMPLOYEE", "Bob Porter"}});
        product("TV", "9001", "Television", 232, 20,
            {{"WHOUSE", "0005"}, {"CURR_COST", 100.0}, {"UNIT_PRICE", 200.0},
                {"ASKQUANTITY", true}});
        product("SET", "9002", "Set Top Box", 116, 10,
            {{"WHOUSE", "0005"}, {"CURR_COST", 40.0}, {"Serialised", true},
                {"ASKQUANTITY", true}});
        product("RADIO", "9003", "Radio", 58, 5, {{"WHOUSE", "0005"}});
        for (int n : {100, 101, 102, 103, 104, 500, 501, 502})
            unit("SET", n);
        unit("RADIO", 500);
        fmRptTransfers = new TfmRptTransfers;
        fmEdSalesman = new TfmEdSalesman;
        fmEdStockTransfer = new TfmEdStockTransfer;
        w = fmEdStockTransfer;
        RegisterBackOfficeWindow("TfmEdStockTransfer", w);
    }
    void TearDown() override
    {
        // Closed as the user closes it, from the window on show.
        if (!w->isVisible())
            w->QDialog::show();
        w->bbCloseClick();
        RegisterBackOfficeWindow("TfmEdStockTransfer", static_cast<LaunchTarget *>(nullptr));
        test::dropGlobals(fmEdStockTransfer, fmEdSalesman, fmRptTransfers);
        BackOfficeFixture::TearDown();
    }

    void unit(const QString &product, int n)
    {
        set(dmRivex->taBatch,
            {{"Transtype", "GRN"}, {"Serialno", n}, {"WHOUSE", "0005"}, {"Status", "A"},
                {"Prod_Code", product}});
    }
    // Opens the window from its button, from the depot (and to Westlands for a transfer).
    void open(const QString &button, bool destination = true)
    {
        if (button == "sbP6")
            typePassword(CompanyPassword); // the administrator's
        dialogs->answerModal(ui::mrOk, [](QDialog &window) { test::showAfresh(window); });
        ASSERT_TRUE(page->RunCommand(button));
        w->SelectFromWarehouse(w->FindFromWarehouse("Depot"));
        w->cbFromExit();
        if (w->document().transType == "TRN" && destination) {
            w->cbToEnter();
            w->cbTo->setCurrentIndex(w->cbTo->findText("Westlands"));
            w->cbToExit();
        }
    }
    // Opens the advice in Westlands, the warehouse the tests' transfers are addressed to.
    void openAdvice()
    {
        open("sbP6");
        w->SelectFromWarehouse(w->FindFromWarehouse("Westlands"));
        w->cbFromExit();
    }
    // Enters a product, its quantity typed, its serial range captured when given.
    void enter(const QString &code, double quantity, qint64 first = 0)
    {
        if (quantity != 1 || code == "TV" || code == "SET")
            typeValue(QString::number(quantity));
        if (first)
            dialogs->answerModal(ui::mrOk, [first, quantity](QDialog &) {
                gSerialFrom = first;
                gSerialTo = first + qint64(quantity) - 1;
            });
        w->txtItem->setText(code);
        w->txtItemKeyPress();
    }
    // Saves: the employee chosen for a transfer, No to the upload question, and No to the print
    // question unless the note is to be previewed.
    void save(const QString &employee = "E2", bool upload = false, bool preview = false)
    {
        if (w->document().transType == "TRN")
            dialogs->answerModal(ui::mrOk, [employee](QDialog &) {
                fmEdSalesman->FormActivate();
                fmEdSalesman->DBComboBox1->setCurrentIndex(
                    fmEdSalesman->DBComboBox1->findData(employee));
                fmEdSalesman->BitBtn1Click();
            });
        if (w->document().transType == "TRN" && !upload)
            dialogs->answerNo();
        if (!upload)
            dialogs->answerModal(preview ? ui::mrYes : ui::mrNo);
        if (preview)
            dialogs->answerModal(ui::mrOk); // the note's preview
        w->bbSaveClick();
    }
    double onHand(const QString &warehouse, const QString &product)
    {
        return value("Select ON_HAND From RvStocks Where WHOUSE = :a And PROD_CODE = :b",
            {warehouse, product})
            .toDouble();
    }
    QVariant value(const QString &sql, const QVariantList &args = {})
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql(sql);
        const QStringList names = q.paramNames();
        for (int i = 0; i < names.size(); ++i)
            q.setParam(names[i], args[i]);
        q.open();
        return q.isEmpty() ? QVariant() : q.fields().front()->value();
    }
    // The posted lines as warehouse:product:quantity:destination, in the order written.
    QStringList posted() { return test::postedStockLines(dmRivex->dbRivex); }
    QString batch(const QString &product, int n)
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql("Select Status, WHOUSE, Transtype From RvBatch Where Prod_Code = :p And "
                 "Serialno = :n");
        q.setParam("p", product);
        q.setParam("n", double(n));
        q.open();
        return q.isEmpty() ? QString()
                           : q.fields()[0]->asString() + ":" + q.fields()[1]->asString() + ":"
                + q.fields()[2]->asString();
    }
    QString lastDocument()
    {
        return value("Select TRANSNO From RvLocal Where TRANSTYPE = :t Order by LINENO Desc",
            {w->document().transType})
            .toString();
    }
    QString shiftFiles() const { return dataDir + "/ShiftFiles"; }
    // A transfer of 5 TV and 2 SET from `firstSerial` sent as the window sends it (no employee,
    // uploaded, no disk); the base name of its exported files.
    QString sendTransfer(qint64 firstSerial)
    {
        open("sbP9");
        enter("TV", 5);
        enter("SET", 2, firstSerial);
        dialogs->answerModal(ui::mrCancel); // no employee chosen
        dialogs->answerYes().answerNo(); // upload, no disk
        dialogs->answerModal(ui::mrNo);
        w->bbSaveClick();
        const QString base = "0002TRN" + lastDocument();
        w->bbCloseClick();
        return base;
    }
    // The units a transfer took leave this data directory with it, as they leave a branch: the
    // tests send and receive in one data directory, where they would still be on hand.
    void unitsLeaveWithTheTransfer()
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql("Delete From RvBatch Where WHOUSE = '0002'");
        q.execSql();
        posting::refreshIfBrowsing(dmRivex->taBatch);
    }
    // Runs statements on a transfer file of ShiftFiles, as another branch's program might.
    void changeFile(const QString &file, const QStringList &sql)
    {
        db::Connection con;
        con.setConnectPath(shiftFiles());
        con.setFileName(file);
        con.setEncrypted(false);
        con.open();
        for (const QString &statement : sql)
            con.database().exec(statement);
    }

    TfmEdStockTransfer *w = nullptr;
};

// A transfer of 5 from the depot to Westlands: an outgoing line of -5 naming its destination
// and an incoming line of +5; on hand falls and rises by 5; Westlands' missing row is created
// with the line's cost and the product's selling price; the header names the employee chosen.
TEST_F(EdStockTransferTest, ATransferMovesStockAndCreatesTheMissingRow)
{
    open("sbP9");
    EXPECT_EQ(w->windowTitle(), "Enter Stock Transfers");
    EXPECT_EQ(w->Last->text(), "Transfer No :");
    enter("TV", 5);
    EXPECT_EQ(w->txtSubTotal->text(), "500.00");
    save("E2", false, true);
    EXPECT_EQ(posted(), QStringList({"0005:TV:-5:0002", "0002:TV:5:"}));
    EXPECT_EQ(onHand("0005", "TV"), 15);
    EXPECT_EQ(onHand("0002", "TV"), 5);
    for (const char *cost : {"CURR_COST", "EXP_COST", "AVG_COST", "LAST_COST"})
        EXPECT_EQ(value(QStringLiteral("Select %1 From RvStocks Where WHOUSE = '0002'")
                            .arg(QLatin1String(cost)))
                      .toDouble(),
            100)
            << cost;
    EXPECT_EQ(value("Select UNIT_PRICE From RvStocks Where WHOUSE = '0002'").toDouble(), 200);
    EXPECT_EQ(
        value("Select PROD_NAME From RvStocks Where WHOUSE = '0002'").toString(), "Television");
    EXPECT_EQ(value("Select CUSTNO From RvLocal Where TRANSTYPE = 'TRN'").toString(), "E2");
    EXPECT_FALSE(lastDocument().isEmpty());
    EXPECT_EQ(
        value("Select Count(*) From Rvitems Where INV_NO = :n", {lastDocument()}).toInt(), 2);
    // The note previewed: the transfer's outgoing line, its warehouses and receiver.
    db::Query &noted = fmRptTransfers->Query2;
    ASSERT_TRUE(noted.active());
    EXPECT_EQ(noted.recordCount(), 1);
    EXPECT_EQ(noted.fieldByName(u"Inv_No")->asString(), lastDocument());
    EXPECT_EQ(fmRptTransfers->QRLabel1->caption, "Depot");
    EXPECT_EQ(fmRptTransfers->QRLabel3->caption, "Westlands");
    EXPECT_EQ(fmRptTransfers->QRLabel4->caption, "Bob Porter");
    // A new document is under way.
    EXPECT_EQ(w->txtLast->text(), "0");
    EXPECT_EQ(dmRivex->taLocal.state(), db::DataSetState::Insert);
    EXPECT_TRUE(dmRivex->taOrders.isEmpty());
}

// Opened from its button and driven with the mouse: the destination chosen in its drop-down
// stays chosen, and a product entered after it makes a line instead of asking for both
// warehouses.
TEST_F(EdStockTransferTest, TheDestinationIsChosenWithTheMouse)
{
    dialogs->answerModal(ui::mrOk, [this](QDialog &window) {
        test::showActive(window);
        test::chooseByClick(w->cbFrom, "Depot");
        test::chooseByClick(w->cbTo, "Westlands");
        EXPECT_EQ(w->cbTo->currentText(), "Westlands");
        test::typeInto(w->txtItem, "RADIO", Qt::Key_Return);
        EXPECT_EQ(w->cbTo->currentText(), "Westlands");
        EXPECT_EQ(w->ToWarehouse, "0002");
        EXPECT_EQ(dmRivex->taOrders.recordCount(), 1);
        window.hide();
    });
    dialogs->answerModal(ui::mrCancel); // the first group's products, offered with the source
    ASSERT_TRUE(page->RunCommand("sbP9"));
    EXPECT_FALSE(dialogs->messages().contains(BothWarehouses));
    // The window gone, its unsaved transfer went with it.
    EXPECT_EQ(dmRivex->taLocal.state(), db::DataSetState::Browse);
}

// Both warehouses chosen, a product double-clicked in a group's list makes its line at once,
// with no key pressed.
TEST_F(EdStockTransferTest, GroupPickByDoubleClickEntersTheProduct)
{
    set(dmRivex->taGroups, {{"CODE", "KIT"}, {"DESCRIPTION", "Kitchen"}});
    product("MUG", "9004", "Mug", 10, 5, {{"GROUPA", "KIT"}});
    ASSERT_TRUE(dmRivex->taWhouse.locate("CODE", {dmRivex->Station.warehouse}));
    const QString station = dmRivex->taWhouse.fieldByName(u"DESCRIPTION")->asString();
    dialogs->answerModal(ui::mrOk, [&](QDialog &window) {
        test::showActive(window);
        dialogs->answerModal(ui::mrCancel); // the first group's products, offered with the source
        test::chooseByClick(w->cbFrom, station);
        test::chooseByClick(w->cbTo, "Westlands");
        dialogs->answerModal(ui::mrOk, [](QDialog &list) {
            test::showActive(list);
            ui::DbGrid *grid = fmQItems->DBGrid1;
            const QModelIndex first = grid->model()->index(0, 0);
            ASSERT_TRUE(first.isValid());
            test::doubleClick(grid->viewport(), grid->visualRect(first).center());
        });
        test::click(w->bb1);
        EXPECT_EQ(dmRivex->taOrders.recordCount(), 1);
        window.hide();
    });
    ASSERT_TRUE(page->RunCommand("sbP9"));
    EXPECT_FALSE(dialogs->messages().contains(BothWarehouses));
    EXPECT_EQ(dmRivex->taLocal.state(), db::DataSetState::Browse);
}

// The whole path as a user goes it: the Stock menu and "Stock Transfer" clicked on the Back
// Office page, both warehouses chosen in their drop-downs with the mouse, two products typed
// with their quantities (and the set top box's first serial number) on the keyboard, the
// employee chosen and Save clicked. The stock and the units moved exactly, and nothing was
// left to choose again.
TEST_F(EdStockTransferTest, ATransferIsEnteredFromThePageWithKeysAndClicks)
{
    // The quantity typed into the quantity pad over the 1 it proposes, then OK clicked.
    const auto quantity = [this](const QString &typed) {
        dialogs->answerModal(ui::mrOk, [typed](QDialog &pad) {
            test::showActive(pad);
            QTest::keyClick(fmEdCalc->txtQuantity, Qt::Key_Backspace); // the proposed 1
            QTest::keyClicks(fmEdCalc->txtQuantity, typed);
            test::click(fmEdCalc->bbOk);
            pad.hide();
        });
    };
    dialogs->answerModal(ui::mrOk, [&](QDialog &window) {
        test::showActive(window);
        dialogs->answerModal(ui::mrCancel); // the first group's products, offered with the source
        test::chooseByClick(w->cbFrom, "Depot");
        test::chooseByClick(w->cbTo, "Westlands");
        quantity("5");
        test::typeInto(w->txtItem, "TV", Qt::Key_Return);
        quantity("3");
        dialogs->answerModal(ui::mrOk, [](QDialog &capture) {
            test::showActive(capture);
            test::typeInto(fmEdSerialno->txtFrom, "100", Qt::Key_Return);
            test::click(fmEdSerialno->bbSave);
            capture.hide();
        });
        test::typeInto(w->txtItem, "SET", Qt::Key_Return);
        EXPECT_EQ(dmRivex->taOrders.recordCount(), 2);
        dialogs->answerModal(ui::mrOk, [](QDialog &chooser) {
            test::showActive(chooser);
            test::chooseByClick(fmEdSalesman->DBComboBox1, "Bob Porter");
            test::click(fmEdSalesman->BitBtn1);
            chooser.hide();
        });
        dialogs->answerNo(); // no upload
        dialogs->answerModal(ui::mrNo); // no note printed
        test::click(w->bbSave);
        window.hide();
    });
    test::showActive(*main);
    test::click(page->sbStocks);
    test::click(page->button("sbP9"));
    EXPECT_FALSE(dialogs->messages().contains(BothWarehouses));
    EXPECT_EQ(posted(),
        QStringList({"0005:TV:-5:0002", "0002:TV:5:", "0005:SET:-3:0002", "0002:SET:3:"}));
    EXPECT_EQ(onHand("0005", "TV"), 15);
    EXPECT_EQ(onHand("0002", "TV"), 5);
    EXPECT_EQ(onHand("0005", "SET"), 7);
    EXPECT_EQ(onHand("0002", "SET"), 3);
    for (int n : {100, 101, 102})
        EXPECT_EQ(batch("SET", n), "A:0002:TRN") << n;
    EXPECT_EQ(batch("SET", 103), "A:0005:GRN");
    EXPECT_EQ(batch("RADIO", 500), "A:0005:GRN");
    EXPECT_EQ(value("Select Count(*) From RvSerialno").toInt(), 0);
    EXPECT_EQ(value("Select CUSTNO From RvLocal Where TRANSTYPE = 'TRN'").toString(), "E2");
}

// An issue writes one line of -3 and lowers on hand; an advice writes +3 and raises it; neither
// asks for an employee, both are stamped "0000" and their note is previewed all the same.
TEST_F(EdStockTransferTest, IssuesLowerAndAdvicesRaiseStock)
{
    struct Case
    {
        const char *button, *type, *caption, *number;
        double quantity, onHand;
    };
    for (const Case c : {Case {"sbP5", "ISS", "Enter Stock Issues", "Issue No :", -3, 17},
             Case {"sbP6", "GRA", "Goods Received Entry", "GRA No :", 3, 23}}) {
        SCOPED_TRACE(c.type);
        open(c.button);
        EXPECT_EQ(w->document().transType, c.type);
        EXPECT_EQ(w->windowTitle(), c.caption);
        EXPECT_EQ(w->Last->text(), c.number);
        EXPECT_TRUE(w->cbTo->isHidden());
        enter("TV", 3);
        save("", false, true);
        EXPECT_EQ(posted(), QStringList({QStringLiteral("0005:TV:%1:").arg(c.quantity)}));
        // The note prints without a receiving employee.
        EXPECT_EQ(fmRptTransfers->Query2.recordCount(), 1);
        EXPECT_EQ(fmRptTransfers->QRLabel4->caption, "");
        EXPECT_EQ(onHand("0005", "TV"), c.onHand);
        EXPECT_EQ(
            value("Select CUSTNO From RvLocal Where TRANSTYPE = :t", {c.type}).toString(), "0000");
        w->bbCloseClick();
        dmRivex->dbRivex.database().atomically([] {
            posting::run(dmRivex->dbRivex, "Delete From Rvitems", {});
            posting::run(
                dmRivex->dbRivex, "Update RvStocks Set ON_HAND = 20 Where PROD_CODE = 'TV'", {});
        });
    }
}

// A transferred unit stays available and moves to the destination; an issued unit is sold in
// its warehouse; an advice makes a unit available in its warehouse again, found by its own
// product whatever filter the serial table was left with. Units of another product with the
// same numbers never change, and the line's pending captures are consumed.
TEST_F(EdStockTransferTest, SerialUnitsFollowTheirDocument)
{
    set(dmRivex->taSerialno,
        {{"Transtype", "TRN"}, {"Serialno", 500}, {"WHOUSE", "0005"}, {"Prod_Code", "SET"},
            {"TILLNO", "02"}});
    open("sbP9");
    enter("SET", 1, 500);
    EXPECT_EQ(dmRivex->taOrders.fieldByName(u"ITEM_MEMO")->asString(), "500\r");
    save();
    EXPECT_EQ(batch("SET", 500), "A:0002:TRN");
    EXPECT_EQ(value("Select Count(*) From RvSerialno").toInt(), 0);
    w->bbCloseClick();

    open("sbP5");
    enter("SET", 2, 501);
    EXPECT_EQ(dmRivex->taOrders.fieldByName(u"ITEM_MEMO")->asString(), "501 To : 502\r");
    save();
    EXPECT_EQ(batch("SET", 501), "S:0005:ISS");
    EXPECT_EQ(batch("SET", 502), "S:0005:ISS");
    w->bbCloseClick();

    dmRivex->taBatch.setFilter(db::Filter::eq("Prod_Code", "RADIO"));
    dmRivex->taBatch.setFiltered(true);
    open("sbP6");
    enter("SET", 2, 501);
    save();
    EXPECT_EQ(batch("SET", 501), "A:0005:GRA");
    EXPECT_EQ(batch("SET", 502), "A:0005:GRA");
    EXPECT_EQ(value("Select Count(*) From RvBatch Where Prod_Code = 'SET'").toInt(), 8);
    EXPECT_EQ(batch("RADIO", 500), "A:0005:GRN");
}

// Nothing to save, a transfer without a destination, and a product the source warehouse does
// not hold: each refused without a line or a posting.
TEST_F(EdStockTransferTest, RefusesWhatCannotBeSaved)
{
    open("sbP9", false);
    w->bbSaveClick();
    EXPECT_EQ(dialogs->lastMessage(), "There was nothing found to Save !!");
    w->txtItem->setText("TV");
    ui::handled([this] { w->txtItemKeyPress(); });
    EXPECT_EQ(dialogs->lastMessage(), BothWarehouses);
    EXPECT_TRUE(dmRivex->taOrders.isEmpty());
    w->bbCloseClick();
    open("sbP5");
    w->txtItem->setText("BREAD"); // held by 0001 only
    w->txtItemKeyPress();
    EXPECT_TRUE(dmRivex->taOrders.isEmpty());
    EXPECT_TRUE(posted().isEmpty());
}

// A storage of the second line's posting that fails ends the save: no header number, no posted
// line, no stock change; the working lines stay for another try.
TEST_F(EdStockTransferTest, AFailedSaveWritesNothing)
{
    open("sbP9");
    enter("TV", 5);
    enter("RADIO", 1);
    int calls = 0;
    const auto original = dmRivex->taItems.beforePost;
    dmRivex->taItems.beforePost = [&calls, original](db::DataSet &ds) {
        if (++calls == 3)
            throw db::Error("injected failure");
        original(ds);
    };
    dialogs->answerModal(ui::mrCancel); // no employee chosen
    ui::handled([this] { w->bbSaveClick(); });
    dmRivex->taItems.beforePost = original;
    EXPECT_TRUE(dialogs->lastMessage().contains("injected failure"));
    EXPECT_TRUE(posted().isEmpty());
    EXPECT_EQ(onHand("0005", "TV"), 20);
    EXPECT_TRUE(value("Select TRANSNO From RvLocal Where TRANSNO <> ''").isNull());
    EXPECT_EQ(value("Select Count(*) From RvStocks Where WHOUSE = '0002'").toInt(), 0);
    EXPECT_EQ(dmRivex->taOrders.recordCount(), 2);
}

// A stock row that cannot be written is reported by product once the save is committed, and the
// save goes on: both lines are posted, the source row moved, the destination row missing.
TEST_F(EdStockTransferTest, AStockRowThatCannotBeWrittenIsReportedAndTheSaveGoesOn)
{
    open("sbP9");
    enter("TV", 5);
    const auto original = dmRivex->taStocks.beforePost;
    dmRivex->taStocks.beforePost = [](db::DataSet &) { throw db::Error("refused"); };
    save();
    dmRivex->taStocks.beforePost = original;
    EXPECT_EQ(dialogs->lastMessage(), "Error updating Product Code: TV");
    EXPECT_EQ(posted(), QStringList({"0005:TV:-5:0002", "0002:TV:5:"}));
    EXPECT_EQ(onHand("0005", "TV"), 15);
    EXPECT_EQ(value("Select Count(*) From RvStocks Where WHOUSE = '0002'").toInt(), 0);
    EXPECT_FALSE(lastDocument().isEmpty());
}

// The transfer's exchange file, written into ShiftFiles (created) and copied to the removable
// folder, read back with F9 into an advice: positive quantities, the transfer's number, five
// pending serial rows for the range 100 to 104 and none for a line without one.
TEST_F(EdStockTransferTest, ExportedTransferIsImportedWithF9)
{
    const QString removable = tmp.path() + "/usb";
    QDir().mkpath(removable);
    QFile ini(tmp.path() + "/config/vendra/client.ini");
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write(QStringLiteral("\n[Paths]\nRemovable=%1\n").arg(removable).toUtf8());
    ini.close();
    ASSERT_FALSE(QFileInfo::exists(shiftFiles()));

    open("sbP9");
    enter("TV", 5);
    enter("SET", 5, 100);
    dialogs->answerModal(ui::mrCancel);
    dialogs->answerYes().answerYes(); // upload, disk
    dialogs->answerModal(ui::mrNo);
    w->bbSaveClick();
    EXPECT_EQ(dialogs->lastMessage(), Completed);
    const QString number = lastDocument();
    const QString file = "0002TRN" + number + ".Adt";
    ASSERT_TRUE(QFileInfo::exists(shiftFiles() + "/" + file));
    EXPECT_TRUE(QFileInfo::exists(removable + "/" + file));
    // Opened without the table password, as another branch reads it.
    {
        db::Connection con;
        con.setConnectPath(shiftFiles());
        con.setFileName(file);
        con.setEncrypted(false);
        db::Table t(&con, "TempItems");
        t.open();
        EXPECT_EQ(t.recordCount(), 2);
        EXPECT_EQ(t.fieldByName(u"WHOUSE")->asString(), "0002");
        EXPECT_EQ(t.fieldByName(u"QUANTITY")->asFloat(), 5);
    }
    w->bbCloseClick();
    unitsLeaveWithTheTransfer();

    openAdvice();
    dialogs->answerText("0002TRN" + number);
    w->FormKeyDown(Qt::Key_F9);
    db::Table &lines = dmRivex->taOrders;
    ASSERT_EQ(lines.recordCount(), 2);
    for (lines.first(); !lines.eof(); lines.next()) {
        EXPECT_EQ(lines.fieldByName(u"QUANTITY")->asFloat(), 5);
        EXPECT_EQ(lines.fieldByName(u"ORDER_NO")->asString(), number);
        EXPECT_EQ(lines.fieldByName(u"TRANSTYPE")->asString(), "GRA");
    }
    EXPECT_EQ(value("Select Count(*) From RvSerialno Where Prod_Code = 'SET' And Serialno "
                    "Between 100 And 104")
                  .toInt(),
        5);
    EXPECT_EQ(value("Select Count(*) From RvSerialno").toInt(), 5);
}

// A transfer's file is received once. In the advice window, F9 with the file takes its lines and
// serial numbers; F9 with the same file again is refused and changes nothing; saved, the advice
// raises stock once; the file is refused in the next advice too, and another file bringing a
// serial number already captured for a typed line is refused.
TEST_F(EdStockTransferTest, ATransferFileIsReceivedOnce)
{
    const QString first = sendTransfer(100), second = sendTransfer(102);
    ASSERT_NE(first, second);
    unitsLeaveWithTheTransfer();
    ASSERT_EQ(onHand("0005", "TV"), 10);
    ASSERT_EQ(onHand("0005", "SET"), 6);
    ASSERT_EQ(onHand("0002", "TV"), 10);
    ASSERT_EQ(onHand("0002", "SET"), 4);

    openAdvice();
    test::showActive(*w);
    dialogs->answerModal(ui::mrCancel); // the first group's products, offered with the source
    test::chooseByClick(w->cbFrom, "Westlands");
    const auto f9 = [this](const QString &base) {
        dialogs->answerText(base);
        QTest::keyClick(w->txtItem, Qt::Key_F9);
    };
    const auto captures = [this] { return value("Select Count(*) From RvSerialno").toInt(); };
    f9(first);
    ASSERT_EQ(dmRivex->taOrders.recordCount(), 2);
    EXPECT_EQ(captures(), 2);
    const QStringList taken = tablesAsText();
    f9(first);
    EXPECT_EQ(dialogs->lastMessage(), "File [" + first + ".Adt] is already in this document !!!");
    EXPECT_EQ(dmRivex->taOrders.recordCount(), 2);
    EXPECT_EQ(tablesAsText(), taken);

    dialogs->answerModal(ui::mrNo); // no advice printed
    test::click(w->bbSave);
    const QString advice = lastDocument();
    EXPECT_EQ(posted().mid(posted().size() - 2), QStringList({"0002:TV:5:", "0002:SET:2:"}));
    EXPECT_EQ(onHand("0002", "TV"), 15);
    EXPECT_EQ(onHand("0002", "SET"), 6);
    EXPECT_EQ(onHand("0005", "TV"), 10);
    EXPECT_EQ(batch("SET", 100), "A:0002:GRA");
    EXPECT_EQ(batch("SET", 101), "A:0002:GRA");
    EXPECT_EQ(captures(), 0);
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);

    const QStringList saved = tablesAsText();
    f9(first);
    EXPECT_EQ(dialogs->lastMessage(),
        "File [" + first + ".Adt] was received before: GRA " + advice + " !!!");
    EXPECT_TRUE(dmRivex->taOrders.isEmpty());
    EXPECT_EQ(tablesAsText(), saved);

    // A line of one unit typed, its serial number captured in the capture window.
    dialogs->answerModal(ui::mrOk, [](QDialog &pad) {
        test::showActive(pad);
        test::click(fmEdCalc->bbOk); // the 1 proposed
        pad.hide();
    });
    dialogs->answerModal(ui::mrOk, [](QDialog &capture) {
        test::showActive(capture);
        test::typeInto(fmEdSerialno->txtFrom, "102", Qt::Key_Return);
        test::click(fmEdSerialno->bbSave);
        capture.hide();
    });
    test::typeInto(w->txtItem, "SET", Qt::Key_Return);
    ASSERT_EQ(captures(), 1);
    const QStringList typed = tablesAsText();
    f9(second);
    EXPECT_EQ(dialogs->lastMessage(),
        "File [" + second + ".Adt]: serial number 102 of SET is already captured !!!");
    EXPECT_EQ(dmRivex->taOrders.recordCount(), 1);
    EXPECT_EQ(tablesAsText(), typed);
}

// A saved advice received from a transfer file, and a saved issue of one of its units: the
// window closed, opened again from its button and closed with its Close button leaves the saved
// documents' lines, their units and the advice's record of the file as they were; the same file
// is still refused.
TEST_F(EdStockTransferTest, AReopenedWindowLeavesTheSavedDocumentsAsTheyWere)
{
    const QString base = sendTransfer(100);
    unitsLeaveWithTheTransfer();
    // Opening draws a line number for the document it starts and logs the gate's entry.
    const auto documents = [] {
        return test::sharedTablesAsText(*dmRivex, {"RvLineno", "RvLogFile"});
    };
    const auto reopenAndClose = [this](const char *button) {
        if (QString(button) == "sbP6")
            typePassword(CompanyPassword); // the administrator's
        dialogs->answerModal(ui::mrCancel, [this](QDialog &window) {
            test::showActive(window);
            test::click(w->bbClose);
        });
        test::showActive(*main);
        test::click(page->sbStocks);
        test::click(page->button(QLatin1String(button)));
        EXPECT_FALSE(w->isVisible());
    };

    openAdvice();
    test::showActive(*w);
    dialogs->answerText(base);
    QTest::keyClick(w->txtItem, Qt::Key_F9);
    ASSERT_EQ(dmRivex->taOrders.recordCount(), 2);
    dialogs->answerModal(ui::mrNo); // no advice printed
    test::click(w->bbSave);
    const QString advice = lastDocument();
    ASSERT_EQ(batch("SET", 100), "A:0002:GRA");
    test::click(w->bbClose);
    const QStringList advised = documents();
    reopenAndClose("sbP6");
    EXPECT_EQ(documents(), advised);
    EXPECT_EQ(batch("SET", 101), "A:0002:GRA");

    open("sbP5");
    w->SelectFromWarehouse(w->FindFromWarehouse("Westlands"));
    w->cbFromExit();
    enter("SET", 1, 101);
    save();
    test::click(w->bbClose);
    ASSERT_EQ(batch("SET", 101), "S:0002:ISS");
    const QStringList issued = documents();
    reopenAndClose("sbP5");
    EXPECT_EQ(documents(), issued);
    EXPECT_EQ(batch("SET", 101), "S:0002:ISS");

    openAdvice();
    test::showActive(*w);
    dialogs->answerText(base);
    QTest::keyClick(w->txtItem, Qt::Key_F9);
    EXPECT_EQ(dialogs->lastMessage(),
        "File [" + base + ".Adt] was received before: GRA " + advice + " !!!");
    EXPECT_TRUE(dmRivex->taOrders.isEmpty());
    EXPECT_EQ(documents(), issued);
}

// A received file is refused once its advice is saved, even should the advice's working lines
// be gone: its posted lines keep the transfer's number.
TEST_F(EdStockTransferTest, AFileIsRefusedByTheAdvicesPostedLines)
{
    const QString base = sendTransfer(100);
    unitsLeaveWithTheTransfer();
    openAdvice();
    dialogs->answerText(base);
    w->FormKeyDown(Qt::Key_F9);
    ASSERT_EQ(dmRivex->taOrders.recordCount(), 2);
    dialogs->answerModal(ui::mrNo); // no advice printed
    w->bbSaveClick();
    const QString advice = lastDocument();
    w->bbCloseClick();
    {
        db::Query gone(&dmRivex->dbRivex);
        gone.setSql("Delete From RvOrders Where TRANSTYPE = 'GRA'");
        gone.execSql();
    }
    openAdvice();
    const QStringList before = tablesAsText();
    dialogs->answerText(base);
    w->FormKeyDown(Qt::Key_F9);
    EXPECT_EQ(dialogs->lastMessage(),
        "File [" + base + ".Adt] was received before: GRA " + advice + " !!!");
    EXPECT_EQ(tablesAsText(), before);
    EXPECT_EQ(onHand("0002", "TV"), 10);
}

// Serial numbers are taken only for a serialised product: a file whose television line carries
// serial numbers is refused with a message, and nothing is captured or entered.
TEST_F(EdStockTransferTest, SerialNumbersOfAProductWithoutThemAreRefused)
{
    const QString base = sendTransfer(100);
    unitsLeaveWithTheTransfer();
    changeFile(base + ".Adt",
        {"Update TempItems Set SERIALNO = 700, TOSERIALNO = 704 Where PROD_CODE = 'TV'"});
    openAdvice();
    test::showActive(*w);
    const QStringList before = tablesAsText();
    dialogs->answerText(base);
    QTest::keyClick(w->txtItem, Qt::Key_F9);
    EXPECT_EQ(dialogs->lastMessage(),
        "File [" + base + ".Adt]: TV is not serialised; its serial numbers are not taken !!!");
    EXPECT_TRUE(dmRivex->taOrders.isEmpty());
    EXPECT_EQ(value("Select Count(*) From RvSerialno").toInt(), 0);
    EXPECT_EQ(tablesAsText(), before);
}

// A transfer file is received only into the warehouse it is addressed to: in an advice for the
// depot, F9 with Westlands' file is refused naming both warehouses and writes nothing; the advice
// started again in Westlands takes it.
TEST_F(EdStockTransferTest, ATransferFileIsReceivedOnlyWhereItIsAddressed)
{
    const QString base = sendTransfer(100);
    unitsLeaveWithTheTransfer();
    open("sbP6");
    test::showActive(*w);
    dialogs->answerModal(ui::mrCancel); // the first group's products, offered with the source
    test::chooseByClick(w->cbFrom, "Depot");
    const QStringList before = tablesAsText();
    const size_t from = dialogs->shown().size();
    dialogs->answerText(base);
    QTest::keyClick(w->txtItem, Qt::Key_F9);
    EXPECT_EQ(messagesSince(from),
        QStringList {"File [" + base
            + ".Adt] is addressed to warehouse 0002, not to warehouse "
              "0005 !!!"});
    EXPECT_TRUE(dmRivex->taOrders.isEmpty());
    EXPECT_EQ(value("Select Count(*) From RvSerialno").toInt(), 0);
    EXPECT_EQ(tablesAsText(), before);

    dialogs->answerModal(ui::mrCancel);
    test::chooseByClick(w->cbFrom, "Westlands");
    dialogs->answerText(base);
    QTest::keyClick(w->txtItem, Qt::Key_F9);
    ASSERT_EQ(dmRivex->taOrders.recordCount(), 2);
    dialogs->answerModal(ui::mrNo); // no advice printed
    test::click(w->bbSave);
    EXPECT_EQ(posted().mid(posted().size() - 2), QStringList({"0002:TV:5:", "0002:SET:2:"}));
    EXPECT_EQ(onHand("0005", "TV"), 15);
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// F9 shows a bar while the received file's lines are written: it counts them up to their
// number, standing in the window meanwhile, and is hidden once they are all in.
TEST_F(EdStockTransferTest, AReceivedFileShowsItsLinesOnABarWhileTheyAreWritten)
{
    const QString base = sendTransfer(100);
    unitsLeaveWithTheTransfer();

    openAdvice();
    test::showActive(*w);
    dialogs->answerModal(ui::mrCancel); // the first group's products, offered with the source
    test::chooseByClick(w->cbFrom, "Westlands");
    EXPECT_TRUE(w->pbImport->isHidden());
    QList<int> shown;
    QList<bool> visible;
    QObject::connect(w->pbImport, &QProgressBar::valueChanged, [&](int v) {
        shown << v;
        visible << w->pbImport->isVisible();
    });
    dialogs->answerText(base);
    QTest::keyClick(w->txtItem, Qt::Key_F9);
    ASSERT_EQ(dmRivex->taOrders.recordCount(), 2);
    EXPECT_EQ(shown, (QList<int> {0, 1, 2}));
    EXPECT_EQ(visible, (QList<bool> {true, true, true}));
    EXPECT_EQ(w->pbImport->maximum(), 2);
    EXPECT_TRUE(w->pbImport->isHidden());

    // Refused, the file writes nothing and the bar is gone again.
    shown.clear();
    dialogs->answerText(base);
    QTest::keyClick(w->txtItem, Qt::Key_F9);
    EXPECT_EQ(dialogs->lastMessage(), "File [" + base + ".Adt] is already in this document !!!");
    EXPECT_EQ(dmRivex->taOrders.recordCount(), 2);
    EXPECT_EQ(shown, QList<int> {0});
    EXPECT_TRUE(w->pbImport->isHidden());
}

// A transfer is known by the warehouse that sent it, its number and its date: another branch's
// transfer of the same number, or one of another date, is received beside it; the same transfer
// again is refused, also from a file of another name, and once the advice is saved.
TEST_F(EdStockTransferTest, ATransferIsKnownByItsSenderNumberAndDate)
{
    open("sbP9");
    enter("TV", 3);
    dialogs->answerModal(ui::mrCancel);
    dialogs->answerYes().answerNo(); // upload, no disk
    dialogs->answerModal(ui::mrNo);
    w->bbSaveClick();
    const QString number = lastDocument();
    const QString base = "0002TRN" + number;
    w->bbCloseClick();
    const QString sent = shiftFiles() + "/" + base + ".Adt";
    ASSERT_TRUE(QFile::copy(sent, shiftFiles() + "/OTHER.Adt"));
    changeFile("OTHER.Adt", {"Update TempItems Set WHOUSE2 = '0009'"}); // another branch's
    ASSERT_TRUE(QFile::copy(sent, shiftFiles() + "/LATER.Adt"));
    changeFile("LATER.Adt", {"Update TempItems Set INV_DATE = '2001-02-03'"});
    ASSERT_TRUE(QFile::copy(sent, shiftFiles() + "/AGAIN.Adt"));

    openAdvice();
    const auto f9 = [this](const QString &file) {
        dialogs->answerText(file);
        w->FormKeyDown(Qt::Key_F9);
    };
    for (const QString &file : {base, QStringLiteral("OTHER"), QStringLiteral("LATER")}) {
        SCOPED_TRACE(file.toStdString());
        const size_t from = dialogs->shown().size();
        f9(file);
        EXPECT_EQ(messagesSince(from), QStringList());
    }
    db::Table &lines = dmRivex->taOrders;
    ASSERT_EQ(lines.recordCount(), 3);
    for (lines.first(); !lines.eof(); lines.next())
        EXPECT_EQ(lines.fieldByName(u"ORDER_NO")->asString(), number);
    f9("AGAIN");
    EXPECT_EQ(dialogs->lastMessage(), "File [AGAIN.Adt] is already in this document !!!");
    EXPECT_EQ(lines.recordCount(), 3);

    dialogs->answerModal(ui::mrNo); // no advice printed
    w->bbSaveClick();
    const QString advice = lastDocument();
    EXPECT_EQ(onHand("0002", "TV"), 3 + 9);
    EXPECT_EQ(onHand("0005", "TV"), 17);
    const QStringList saved = tablesAsText();
    for (const QString &file : {base, QStringLiteral("OTHER"), QStringLiteral("AGAIN")}) {
        f9(file);
        EXPECT_EQ(dialogs->lastMessage(),
            "File [" + file + ".Adt] was received before: GRA " + advice + " !!!");
    }
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(tablesAsText(), saved);
}

// A serial unit already on hand in any warehouse is not received again: the file is refused,
// naming the units and where they are, and nothing is written.
TEST_F(EdStockTransferTest, AUnitOnHandIsNotReceivedAgain)
{
    open("sbP9");
    enter("SET", 2, 501);
    dialogs->answerModal(ui::mrCancel);
    dialogs->answerYes().answerNo(); // upload, no disk
    dialogs->answerModal(ui::mrNo);
    w->bbSaveClick();
    const QString base = "0002TRN" + lastDocument();
    w->bbCloseClick();
    unitsLeaveWithTheTransfer();

    openAdvice();
    // The units the file brings, on hand here: one at the depot, one in Westlands.
    const auto onHandUnits = [this] {
        for (const char *where : {"0005", "0002"})
            set(dmRivex->taBatch,
                {{"Transtype", "GRN"}, {"Serialno", QString(where) == "0005" ? 501 : 502},
                    {"WHOUSE", where}, {"Status", "A"}, {"Prod_Code", "SET"}});
    };
    onHandUnits();
    const QStringList before = tablesAsText();
    dialogs->answerText(base);
    w->FormKeyDown(Qt::Key_F9);
    EXPECT_EQ(dialogs->lastMessage(),
        "File [" + base
            + ".Adt]: serial numbers of SET already on hand: 501 at 0005, 502 at "
              "0002 !!!");
    EXPECT_TRUE(dmRivex->taOrders.isEmpty());
    EXPECT_EQ(tablesAsText(), before);
    // Sold, they are no longer on hand: the file is received.
    {
        db::Query sold(&dmRivex->dbRivex);
        sold.setSql("Update RvBatch Set Status = 'S' Where Prod_Code = 'SET' And Serialno In "
                    "(501, 502)");
        sold.execSql();
    }
    posting::refreshIfBrowsing(dmRivex->taBatch);
    dialogs->answerText(base);
    w->FormKeyDown(Qt::Key_F9);
    EXPECT_EQ(dmRivex->taOrders.recordCount(), 1);
}

// Without a removable folder the copy is refused and no completion is claimed; the file itself
// is written.
TEST_F(EdStockTransferTest, ExportWithoutRemovableFolderSaysSo)
{
    open("sbP9");
    enter("TV", 2);
    dialogs->answerModal(ui::mrCancel);
    dialogs->answerYes().answerYes();
    dialogs->answerModal(ui::mrNo);
    const size_t from = dialogs->shown().size();
    w->bbSaveClick();
    const QStringList said = messagesSince(from);
    EXPECT_TRUE(said.contains("No folder stands for Drive A: the files were not copied !!!"));
    EXPECT_FALSE(said.contains(Completed));
    EXPECT_TRUE(QFileInfo::exists(shiftFiles() + "/0002TRN" + lastDocument() + ".Adt"));
}

// F9 refuses a missing file, a name reaching outside ShiftFiles, and a file with a faulty row,
// before anything is written.
TEST_F(EdStockTransferTest, ImportRefusesBadNamesAndRows)
{
    open("sbP6");
    struct Case
    {
        const char *typed, *message;
    };
    for (const Case c : {Case {"x", "File [x.Adt] does not exist !!!"},
             Case {"../x", "File [../x.Adt] is not a file name of ShiftFiles !!!"},
             Case {"a/b", "File [a/b.Adt] is not a file name of ShiftFiles !!!"}}) {
        dialogs->answerText(c.typed);
        w->FormKeyDown(Qt::Key_F9);
        EXPECT_EQ(dialogs->lastMessage(), c.message);
    }
    // A FIFO at the name is refused at once, never read (which would wait for a writer).
    QDir().mkpath(shiftFiles());
    ASSERT_EQ(::mkfifo(QFile::encodeName(shiftFiles() + "/FIFO.Adt").constData(), 0600), 0);
    dialogs->answerText("FIFO");
    ui::handled([this] { w->FormKeyDown(Qt::Key_F9); });
    EXPECT_EQ(dialogs->lastMessage(), "Nothing was imported: FIFO.Adt is not a regular file.");
    EXPECT_TRUE(dmRivex->taOrders.isEmpty());
    // A good row first (two units, each named), then a line of a billion units with their
    // billion serial numbers.
    {
        db::Connection con;
        con.setConnectPath(shiftFiles());
        con.setFileName("BAD.Adt");
        con.setEncrypted(false);
        con.createMissingTables({exchange::transferTable()});
        db::Table t(&con, "TempItems");
        t.open();
        for (const double last : {0.0, 1.0e9}) {
            t.append();
            t.fieldByName(u"INV_NO")->setValue("7");
            t.fieldByName(u"PROD_CODE")->setValue("SET");
            t.fieldByName(u"WHOUSE")->setValue("0005");
            t.fieldByName(u"UNIT_PRICE")->setValue(40.0);
            t.fieldByName(u"QUANTITY")->setValue(last > 0 ? last : 2.0);
            t.fieldByName(u"SERIALNO")->setValue(1.0);
            t.fieldByName(u"TOSERIALNO")->setValue(last > 0 ? last : 2.0);
            t.post();
        }
    }
    dialogs->answerText("BAD");
    ui::handled([this] { w->FormKeyDown(Qt::Key_F9); });
    EXPECT_TRUE(dialogs->lastMessage().contains("Nothing was imported: row 2 of BAD.Adt"));
    EXPECT_TRUE(dmRivex->taOrders.isEmpty());
    EXPECT_EQ(value("Select Count(*) From RvSerialno").toInt(), 0);

    // A quantity in words, which the typed field would read as 0.
    {
        db::Connection con;
        con.setConnectPath(shiftFiles());
        con.setFileName("BAD.Adt");
        con.setEncrypted(false);
        db::Query q(&con);
        q.setSql("Update TempItems Set QUANTITY = 'abc', SERIALNO = 0, TOSERIALNO = 0");
        q.execSql();
    }
    dialogs->answerText("BAD");
    ui::handled([this] { w->FormKeyDown(Qt::Key_F9); });
    EXPECT_TRUE(dialogs->lastMessage().contains(
        "Nothing was imported: row 1 of BAD.Adt: QUANTITY is not a number"))
        << dialogs->lastMessage().toStdString();
    EXPECT_TRUE(dmRivex->taOrders.isEmpty());
}

// A transfer file as the sending window wrote it, then changed as a damaged or hostile file
// would be: F9 refuses each whole, naming the file and the row, and writes nothing; the file as
// written still imports.
TEST_F(EdStockTransferTest, AFaultyTransferFileIsRefusedWholeAndWritesNothing)
{
    open("sbP9");
    enter("TV", 5);
    enter("SET", 2, 100);
    dialogs->answerModal(ui::mrCancel);
    dialogs->answerYes().answerNo(); // upload, no disk
    dialogs->answerModal(ui::mrNo);
    w->bbSaveClick();
    const QString written = shiftFiles() + "/0002TRN" + lastDocument() + ".Adt";
    ASSERT_TRUE(QFileInfo::exists(written));
    w->bbCloseClick();
    unitsLeaveWithTheTransfer();
    openAdvice();

    const QString columns = "TRANSTYPE, INV_NO, LINENO, VSP, INV_DATE, WHOUSE, WHOUSE2, "
                            "PROD_CODE, ITEM_MEMO, SERIALNO, TOSERIALNO, CUSTNO, QUANTITY, %1"
                            "DISC, VAT, SERVICE, LEVY, COST_PRICE, COMMENTS, ORDER_NO, UPDATED";
    struct Case
    {
        const char *what;
        QStringList sql;
        QString fault;
    };
    const std::vector<Case> cases = {
        {"a line without its transfer number",
            {"Update TempItems Set INV_NO = NULL Where PROD_CODE = 'SET'"},
            "row 2 of CASE.Adt: the line carries no transfer number"},
        {"a blank transfer number", {"Update TempItems Set INV_NO = '  '"},
            "row 1 of CASE.Adt: the line carries no transfer number"},
        // A few bytes standing for millions of rows, or statements of the file's own.
        {"a view of three million rows in the table's place",
            {"Alter Table TempItems Rename To Kept",
                "Create View TempItems As With Recursive n(i) As (Select 1 Union All Select i "
                "+ 1 From n Where i < 3000000) Select Kept.* From Kept, n"},
            "CASE.Adt holds the view TempItems, which no exchange file has."},
        {"a trigger",
            {"Create Trigger Wipe After Insert On TempItems Begin Delete From TempItems; End"},
            "CASE.Adt holds the trigger Wipe, which no exchange file has."},
        {"an unknown warehouse", {"Update TempItems Set WHOUSE = '9999'"},
            "row 1 of CASE.Adt: warehouse 9999 is not on file"},
        {"no UNIT_PRICE column",
            {"Create Table Other As Select RECNO, " + columns.arg("") + " From TempItems",
                "Drop Table TempItems", "Alter Table Other Rename To TempItems"},
            "CASE.Adt has no UNIT_PRICE column"},
        {"a NULL quantity", {"Update TempItems Set QUANTITY = NULL Where PROD_CODE = 'TV'"},
            "of CASE.Adt: QUANTITY is missing"},
        {"a quantity of 1e300", {"Update TempItems Set QUANTITY = 1e300 Where PROD_CODE = 'TV'"},
            "of CASE.Adt: QUANTITY 1e+300 is beyond 1e+09"},
        {"a negative price", {"Update TempItems Set UNIT_PRICE = -5 Where PROD_CODE = 'TV'"},
            "of CASE.Adt: UNIT_PRICE -5 is negative"},
        {"every line duplicated",
            {"Insert Into TempItems (" + columns.arg("UNIT_PRICE, ") + ") Select "
                + columns.arg("UNIT_PRICE, ") + " From TempItems"},
            "row 3 of CASE.Adt: the line repeats row 1"},
        {"a receiver's code reaching outside", {"Update TempItems Set CUSTNO = '../../x'"},
            "row 1 of CASE.Adt: CUSTNO is longer than 6 characters"},
        // Each unit a serialised line moves is named.
        {"a serialised line whose units do not count its quantity",
            {"Update TempItems Set TOSERIALNO = SERIALNO Where PROD_CODE = 'SET'"},
            "row 2 of CASE.Adt: the serial numbers 100 to 100 of the serialised product SET are "
            "1 unit(s), not its quantity 2"},
        // Each line within its own bound, the whole file beyond what a transfer carries.
        {"two more lines of 100000 serial numbers each",
            {"Insert Into TempItems (" + columns.arg("UNIT_PRICE, ") + ") With Recursive n(i) "
                + "As (Select 1 Union All Select i + 1 From n Where i < 2) Select "
                + columns.arg("UNIT_PRICE, ")
                      .replace("SERIALNO, TOSERIALNO", "i * 1000000, i * 1000000 + 99999")
                      .replace("QUANTITY", "100000")
                + " From TempItems, n Where PROD_CODE = 'SET'"},
            "row 3 of CASE.Adt: the file carries more than 100000 serial numbers"},
        {"ten thousand more lines",
            {"Insert Into TempItems (" + columns.arg("UNIT_PRICE, ") + ") With Recursive n(i) "
                + "As (Select 1 Union All Select i + 1 From n Where i < 10000) Select "
                + columns.arg("UNIT_PRICE, ").replace("QUANTITY", "1000 + i")
                + " From TempItems, n Where PROD_CODE = 'TV'"},
            "row 10001 of CASE.Adt: the file carries more than 10000 lines"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString crafted = shiftFiles() + "/CASE.Adt";
        QFile::remove(crafted);
        ASSERT_TRUE(QFile::copy(written, crafted));
        {
            db::Connection con;
            con.setConnectPath(shiftFiles());
            con.setFileName("CASE.Adt");
            con.setEncrypted(false);
            con.open();
            for (const QString &sql : c.sql)
                con.database().exec(sql);
        }
        const QStringList before = tablesAsText();
        dialogs->clear();
        dialogs->answerText("CASE");
        ui::handled([this] { w->FormKeyDown(Qt::Key_F9); });
        ASSERT_EQ(dialogs->messages().size(), 1);
        EXPECT_TRUE(dialogs->lastMessage().startsWith("Nothing was imported: "));
        EXPECT_TRUE(dialogs->lastMessage().contains(c.fault))
            << dialogs->lastMessage().toStdString();
        EXPECT_TRUE(dmRivex->taOrders.isEmpty());
        EXPECT_EQ(tablesAsText(), before);
    }
    dialogs->answerText(QFileInfo(written).completeBaseName());
    w->FormKeyDown(Qt::Key_F9);
    EXPECT_EQ(dmRivex->taOrders.recordCount(), 2);
}

// A memo written by a branch whose program keeps Latin-1 comes in as the letters it meant; one
// in UTF-8 as it is.
TEST_F(EdStockTransferTest, ALatin1MemoIsReadAsTheLettersItMeant)
{
    open("sbP9");
    enter("TV", 5);
    enter("SET", 2, 100);
    dialogs->answerModal(ui::mrCancel);
    dialogs->answerYes().answerNo(); // upload, no disk
    dialogs->answerModal(ui::mrNo);
    w->bbSaveClick();
    const QString written = shiftFiles() + "/0002TRN" + lastDocument() + ".Adt";
    ASSERT_TRUE(QFileInfo::exists(written));
    w->bbCloseClick();
    unitsLeaveWithTheTransfer();
    {
        db::Connection con;
        con.setConnectPath(shiftFiles());
        con.setFileName(QFileInfo(written).fileName());
        con.setEncrypted(false);
        con.open();
        // "Caf" and an e acute as one Latin-1 byte; "Na", an i diaeresis in UTF-8, "ve".
        con.database().exec(
            "Update TempItems Set ITEM_MEMO = Cast(X'436166E9' As Text) Where PROD_CODE = 'TV'");
        con.database().exec("Update TempItems Set ITEM_MEMO = Cast(X'4E61C3AF7665' As Text) "
                            "Where PROD_CODE = 'SET'");
    }

    openAdvice();
    dialogs->answerText(QFileInfo(written).completeBaseName());
    w->FormKeyDown(Qt::Key_F9);
    db::Table &lines = dmRivex->taOrders;
    ASSERT_EQ(lines.recordCount(), 2) << dialogs->messages().join('|').toStdString();
    QStringList memos;
    for (lines.first(); !lines.eof(); lines.next())
        memos << lines.fieldByName(u"PROD_CODE")->asString().trimmed() + ":"
                + lines.fieldByName(u"ITEM_MEMO")->asString();
    memos.sort();
    EXPECT_EQ(
        memos, QStringList({QStringLiteral("SET:Na\u00efve"), QStringLiteral("TV:Caf\u00e9")}));
}

// The chooser lists every employee and Assign makes the chosen one current.
TEST_F(EdStockTransferTest, TheChooserListsTheEmployees)
{
    fmEdSalesman->FormActivate();
    ASSERT_EQ(fmEdSalesman->DBComboBox1->count(), 2);
    EXPECT_EQ(fmEdSalesman->DBComboBox1->itemText(1), "Bob Porter");
    fmEdSalesman->DBComboBox1->setCurrentIndex(1);
    fmEdSalesman->BitBtn1Click();
    EXPECT_EQ(dmRivex->taEmployees.fieldByName(u"CODE")->asString(), "E2");
}

// Enter in the chooser assigns the employee shown, and the chooser is wide enough for its
// caption.
TEST_F(EdStockTransferTest, TheChooserTakesEnter)
{
    test::showActive(*fmEdSalesman);
    fmEdSalesman->DBComboBox1->setFocus();
    QTest::keyClick(fmEdSalesman->DBComboBox1, Qt::Key_Down);
    QTest::keyClick(fmEdSalesman->DBComboBox1, Qt::Key_Return);
    EXPECT_EQ(fmEdSalesman->result(), ui::mrOk);
    EXPECT_FALSE(fmEdSalesman->isVisible());
    EXPECT_EQ(dmRivex->taEmployees.fieldByName(u"CODE")->asString(), "E2");
    EXPECT_GT(fmEdSalesman->minimumWidth(),
        fmEdSalesman->fontMetrics().horizontalAdvance(fmEdSalesman->windowTitle()));
}

// Escape and Close ask before they drop the lines typed, as the journal does: No keeps the window
// and its lines, Yes closes it without them.
TEST_F(EdStockTransferTest, EscapeAndCloseAskBeforeDroppingTheLines)
{
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "Close");
        open("sbP9");
        test::showActive(*w);
        w->SelectFromWarehouse(w->FindFromWarehouse("Depot"));
        w->cbFromExit();
        w->cbToEnter();
        w->cbTo->setCurrentIndex(w->cbTo->findText("Westlands"));
        w->cbToExit();
        enter("TV", 5);
        ASSERT_FALSE(dmRivex->taOrders.isEmpty());
        for (const bool yes : {false, true}) {
            yes ? dialogs->answerYes() : dialogs->answerNo();
            if (escape)
                QTest::keyClick(w->txtItem, Qt::Key_Escape);
            else
                test::click(w->bbClose);
            EXPECT_EQ(dialogs->shown().back().text,
                "Cancel Transaction being inserted and delete all line items?");
            EXPECT_EQ(w->isVisible(), !yes);
            EXPECT_EQ(dmRivex->taOrders.isEmpty(), yes);
        }
    }
    EXPECT_TRUE(posted().isEmpty());
}

} // namespace
