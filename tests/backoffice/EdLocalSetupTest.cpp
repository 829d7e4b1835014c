#include "backoffice/EdLocalSetup.h"
#include "backoffice/EdProduct.h"
#include "data/Invoice2.h"

#include "BackofficeTestSupport.h"
#include "platform/devices/SingleInstance.h"
#include "platform/report/Layout.h"
#include "platform/report/Preview.h"
#include "platform/ui/DbCheckBox.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupComboBox.h"
#include "pos/EdCalc.h"
#include "pos/EdPassWord.h"
#include "pos/PrintDlg.h"
#include "pos/Qproducts.h"
#include "pos/ReceiptPrinting.h"
#include "pos/Startup.h"
#include "pos/TillServices.h"
#include "pos/VendraMain.h"
#include "support/LedgerCheck.h"
#include "support/StationRow.h"
#include "support/TestDatabase.h"
#include "support/WidgetDriving.h"
#include "till/CashServices.h"
#include "till/QShifts.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>

namespace {

class EdLocalSetupTest : public test::PosFixture
{
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        test::setTill(*dmRivex, "02");
        test::setWarehouse(*dmRivex, "0001");
        w = std::make_unique<TfmLocalSetup>();
    }
    void TearDown() override
    {
        w.reset();
        PosFixture::TearDown();
    }
    std::unique_ptr<TfmLocalSetup> w;
};

TEST_F(EdLocalSetupTest, SaveReloadsTheStationSettingsAtOnce)
{
    db::Table &s = dmRivex->taLastno;
    s.edit();
    s.fieldByName(u"TILLNO")->setValue("07");
    s.fieldByName(u"WHOUSE")->setValue("0002");
    s.fieldByName(u"ASKPRICE")->setValue(true);
    s.fieldByName(u"AUTOPRN")->setValue(true);
    s.fieldByName(u"FCourt")->setValue(true);
    s.fieldByName(u"POS")->setValue(false);
    w->BitBtn2Click();
    EXPECT_EQ(s.state(), db::DataSetState::Browse);
    EXPECT_EQ(dmRivex->Station.tillNo, "07");
    EXPECT_EQ(dmRivex->Station.warehouse, "0002");
    EXPECT_TRUE(dmRivex->Station.askPrice);
    EXPECT_TRUE(dmRivex->Station.printing.autoPrint);
    EXPECT_TRUE(dmRivex->Station.printing.fiscalPrinter);
    EXPECT_FALSE(dmRivex->Station.posPage);
    EXPECT_TRUE(dmRivex->Station.officePage);
    db::Table file(&dmRivex->AdsCon, "RvLastno");
    file.open();
    EXPECT_EQ(file.fieldByName(u"TILLNO")->asString(), "07");
}

TEST_F(EdLocalSetupTest, CloseDropsWhatWasTyped)
{
    db::Table &s = dmRivex->taLastno;
    s.edit();
    s.fieldByName(u"TILLNO")->setValue("09");
    w->BitBtn1Click();
    EXPECT_EQ(s.state(), db::DataSetState::Browse);
    EXPECT_EQ(s.fieldByName(u"TILLNO")->asString(), "02");
    EXPECT_EQ(dmRivex->Station.tillNo, "02");
}

// The captions name settings by their meaning here; the table of captions binds.
TEST_F(EdLocalSetupTest, CaptionsAreBoundToTheirFields)
{
    EXPECT_EQ(w->cbOpenDrawer->dataField(), "TILLOPEN");
    EXPECT_EQ(w->cbDisableDrawer->dataField(), "TILLOPEN");
    const std::pair<const char *, const char *> boxes[] = {{"Enable Rounding", "CLOCKPRN"},
        {"Auto Print Receipt ?", "RECDET"}, {"CR Printing ", "AUTOPRN"},
        {"Enable Extended Price Edit", "AUTOAUTH"}, {"ForeCourt", "FCourt"}};
    for (const auto &[caption, field] : boxes) {
        auto *box = qobject_cast<ui::DbCheckBox *>(w->controlFor(field));
        ASSERT_TRUE(box) << field;
        EXPECT_EQ(box->text(), caption);
    }
    ASSERT_TRUE(w->controlFor("GST"));
    ASSERT_TRUE(w->controlFor("CSLCAT"));
    // One field behind both drawer boxes: ticking one ticks the other.
    w->cbOpenDrawer->click();
    EXPECT_TRUE(w->cbDisableDrawer->isChecked());
    // The columns follow PRNSIZE both ways.
    w->rgColumns->button(40)->click();
    EXPECT_EQ(dmRivex->taLastno.fieldByName(u"PRNSIZE")->asInteger(), 40);
    w->BitBtn1Click();
    EXPECT_FALSE(w->rgColumns->button(40)->isChecked());
    EXPECT_FALSE(w->cbDisableDrawer->isChecked());
}

// A device setting is stored as chosen; only the port map opens devices.
TEST_F(EdLocalSetupTest, DeviceSettingsAreStoredAsTyped)
{
    db::Table &s = dmRivex->taLastno;
    s.edit();
    s.fieldByName(u"PRNPORT")->setValue("COM2");
    s.fieldByName(u"DRAWTYPE")->setValue("5-Epson Slip Printer");
    w->BitBtn2Click();
    db::Table file(&dmRivex->AdsCon, "RvLastno");
    file.open();
    EXPECT_EQ(file.fieldByName(u"PRNPORT")->asString(), "COM2");
    EXPECT_EQ(file.fieldByName(u"DRAWTYPE")->asString(), "5-Epson Slip Printer");
}

// On a 1024 x 768 desktop, under a window manager's title bar and panel, the whole window shows,
// Save and Close included: it never asks for more than that leaves.
TEST_F(EdLocalSetupTest, TheWindowFitsTheSmallestScreen)
{
    const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
    EXPECT_LE(least.width(), 1024);
    EXPECT_LE(least.height(), 700) << least.height();
}

// A second workstation's first start on a data directory that has a till: the program as it
// starts, with the station setup window behind the setup gate.
class NewStationTest : public test::DialogsFixture
{
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        ASSERT_TRUE(tmp.isValid());
        dataDir = test::enterStation(tmp.path(), oldDir);
        QDir().mkpath(tmp.path() + "/run");
        qputenv("XDG_RUNTIME_DIR", (tmp.path() + "/run").toUtf8());
        NewStationWindow() = [] { return fmLocalSetup->NewStation(); };
        firstTill();
        QDir().mkpath(tmp.path() + "/second");
        QDir::setCurrent(tmp.path() + "/second");
    }
    void TearDown() override
    {
        VendraShutdown();
        NewStationWindow() = nullptr;
        QDir::setCurrent(oldDir);
        DialogsFixture::TearDown();
    }
    static std::vector<Creation> more() { return {window("TfmLocalSetup", fmLocalSetup)}; }

    // The first till of the installation: the program's first start on the empty data
    // directory, its company's questions answered (the administrator's password is the setup
    // password), then its warehouse, its series of cash-sale numbers and a drawer that holds
    // enough for a day chosen in the local setup, and a product to sell.
    void firstTill()
    {
        dialogs->answerNo(); // "Maximise Screen ?"
        dialogs->answerText("Corner Shop").answerText("setup").answerText("setup");
        dialogs->answerModal(ui::mrOk, [](QDialog &) { gLoginOk = true; });
        ASSERT_TRUE(VendraStartup(more()));
        EXPECT_EQ(dmRivex->taLastno.fieldByName(u"TILLNO")->asString(), "01");
        dialogs->answerModal(ui::mrOk, [](QDialog &) {
            test::showActive(*fmLocalSetup);
            test::chooseByClick(
                qobject_cast<QComboBox *>(fmLocalSetup->controlFor("WHOUSE")), "Main Store");
            for (const auto &[field, value] :
                {std::pair {"CSLCAT", "1"}, std::pair {"DRAWLIMIT", "20000"}}) {
                QWidget *control = fmLocalSetup->controlFor(field);
                test::click(control);
                QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
                test::typeInto(control, value);
            }
            test::click(fmLocalSetup->BitBtn2);
        });
        ui::dialogs().showModal(*fmLocalSetup); // as the Back Office page's "Local Setup"
        EXPECT_EQ(dmRivex->taLastno.fieldByName(u"WHOUSE")->asString(), "0000");
        EXPECT_EQ(dmRivex->taLastno.fieldByName(u"CSLCAT")->asInteger(), 1);
        db::Table &stock = dmRivex->taStocks;
        stock.append();
        for (const auto &[field, value] :
            std::initializer_list<std::pair<QString, QVariant>> {{"PROD_CODE", "BREAD"},
                {"WHOUSE", "0000"}, {"PROD_NAME", "White Bread"}, {"UNIT_PRICEINCL", 100.0},
                {"ON_HAND", 10.0}, {"CURR_COST", 50.0}, {"ASKQUANTITY", false}})
            stock.fieldByName(field)->setValue(value);
        stock.post();
        VendraShutdown();
        dialogs->clear();
    }
    // The program started in the working directory `folder` of tmp, the login accepted.
    void startIn(const QString &folder)
    {
        QDir::setCurrent(tmp.path() + "/" + folder);
        dialogs->answerNo(); // "Maximise Screen ?"
        dialogs->answerModal(ui::mrOk, [](QDialog &) { login(); });
        ASSERT_TRUE(VendraStartup(more())) << [this] {
            std::string out;
            for (const auto &shown : dialogs->shown())
                out += shown.text.toStdString() + " | ";
            return out + dialogs->faults().join(" ; ").toStdString();
        }();
    }
    static void login()
    {
        gLoginOk = true;
        gUserCode = "CLERK";
        gUserName = "Clerk One";
        gUserCategory = "A";
        gUserLevel = 5;
    }
    // A bread sold by the keys on the running till, 200 tendered in cash.
    void sellBread()
    {
        test::showActive(*VendraMain);
        VendraMain->FormActivate();
        ASSERT_EQ(QApplication::focusWidget(), VendraMain->txtItem);
        test::typeInto(VendraMain->txtItem, "BREAD", Qt::Key_Return);
        // The amount due is proposed; the cashier rubs it out and types the amount tendered.
        dialogs->answerModal(ui::mrOk, [](QDialog &) {
            QTest::keyClick(fmEdCalc->txtQuantity, Qt::Key_End);
            for (int n = 0; n < 20 && !fmEdCalc->txtQuantity->text().isEmpty(); ++n)
                QTest::keyClick(fmEdCalc->txtQuantity, Qt::Key_Backspace);
            test::typeInto(fmEdCalc->txtQuantity, "200");
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        EXPECT_EQ(dialogs->lastMessage(), "Please Give the Change ");
        EXPECT_TRUE(dmQuery->taTemp.isEmpty());
    }
    // A value of the newest cash sale's header and line, as a statement reads it back.
    static QVariant newestSale(const QString &column)
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql("Select " + column
            + " From RvSales a Join RvItems c On c.Inv_no = a.TransNo"
              " And c.Transtype = a.Transtype And c.Lineno = a.Lineno"
              " Where a.TRANSTYPE = 'CSL' Order By a.LINENO Desc");
        q.open();
        return q.isEmpty() ? QVariant() : q.fieldByName(column.mid(2))->value();
    }
    // The running till's shift button: the manager's password, the shift chosen to print
    // (`past` rows down the list of shifts, or none chosen), the report to its file, no sales
    // mail, then the shift closed or kept.
    void shiftButton(int past, bool close)
    {
        dialogs->answerModal(
            ui::mrOk, [](QDialog &) { test::typeInto(fmPassword->Password, "SETUP"); });
        if (past > 0)
            dialogs->answerModal(ui::mrYes, [past](QDialog &) {
                for (int n = 0; n < past; ++n)
                    fmQShifts->Query1.next();
            });
        else
            dialogs->answerModal(ui::mrCancel);
        dialogs->answerModal(ui::mrNo); // "Print Shift Report ?": the shift's file
        dialogs->answerNo(); // "Send Daily Sales Report ?"
        dialogs->answerConfirm(close);
        test::click(VendraMain->bbCashier);
        test::click(VendraMain->bbShift);
        test::click(VendraMain->bbCancel);
    }
    void typeSetupPassword(const QString &password)
    {
        dialogs->answerModal(
            ui::mrOk, [password](QDialog &) { test::typeInto(fmPassword->Password, password); });
    }
    // The window shown as the modal run shows it, the till code clicked into and typed.
    static void typeTillCode(const QString &till)
    {
        test::showActive(*fmLocalSetup);
        QWidget *code = fmLocalSetup->controlFor("TILLNO");
        test::click(code);
        test::typeInto(code, till);
    }
    // The station's settings typed and chosen in the window (`more`: other fields' text typed
    // over theirs), then Save or Close clicked.
    void fillStation(const QString &till, const QString &warehouse, bool save,
        const QMap<QString, QString> &more = {})
    {
        dialogs->answerModal(save ? ui::mrOk : ui::mrCancel, [=](QDialog &) {
            typeTillCode(till);
            if (!warehouse.isEmpty())
                test::chooseByClick(
                    qobject_cast<QComboBox *>(fmLocalSetup->controlFor("WHOUSE")), warehouse);
            for (auto it = more.cbegin(); it != more.cend(); ++it) {
                QWidget *control = fmLocalSetup->controlFor(it.key());
                test::click(control);
                QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
                test::typeInto(control, it.value());
            }
            test::click(save ? fmLocalSetup->BitBtn2 : fmLocalSetup->BitBtn1);
        });
    }
    // The refusal of a code another till holds, naming that till as its row has it.
    static QString codeTaken(const QString &till)
    {
        db::Connection shared;
        shared.setAliasName("Rivex");
        shared.open();
        db::Query row(&shared);
        row.setSql("Select Shiftno, Startdate From RvTills Where Code = :till");
        row.setParam("till", till);
        row.open();
        EXPECT_FALSE(row.isEmpty()) << till.toStdString();
        return QString("Till Code already exists !!!\rTill %1 is held by another station, at work "
                       "since %2 (shift %3): the till folder that keeps its station.id.")
            .arg(till, row.fieldByName(u"Startdate")->asDate().toString("dd/MM/yyyy"),
                QString::number(row.fieldByName(u"Shiftno")->asInteger()));
    }
    int stationsMade() const
    {
        if (test::onServer())
            return test::serverStations(dataDir);
        return (QFileInfo::exists(tmp.path() + "/station/station.db") ? 1 : 0)
            + (QFileInfo::exists(tmp.path() + "/second/station.db") ? 1 : 0);
    }

    QTemporaryDir tmp;
    QString dataDir, oldDir;
};

TEST_F(NewStationTest, TheSetupWindowMakesTheStationThatThenSells)
{
    dialogs->answerNo(); // "Maximise Screen ?"
    typeSetupPassword("SETUP");
    fillStation("02", "Main Store", true);
    dialogs->answerModal(ui::mrOk, [](QDialog &) { gLoginOk = true; });
    ASSERT_TRUE(VendraStartup(more()));
    EXPECT_EQ(stationsMade(), 2);
    db::Table &station = dmRivex->taLastno;
    ASSERT_EQ(station.recordCount(), 1);
    EXPECT_EQ(station.fieldByName(u"TILLNO")->asString(), "02");
    EXPECT_EQ(station.fieldByName(u"WHOUSE")->asString(), "0000");
    EXPECT_TRUE(station.fieldByName(u"POS")->asBoolean()); // the new row's defaults
    EXPECT_FALSE(station.fieldByName(u"BOffice")->asBoolean());
    EXPECT_EQ(dmRivex->Station.tillNo, "02");
    EXPECT_TRUE(dmRivex->taTills.locate("Code", {"02"})) << "the till is at work";
    EXPECT_TRUE(VendraMain->isVisible());

    // The next start goes straight to the login.
    VendraShutdown();
    dialogs->clear();
    dialogs->answerNo().answerModal(ui::mrOk, [](QDialog &) { gLoginOk = true; });
    ASSERT_TRUE(VendraStartup(more()));
    EXPECT_EQ(dmRivex->taLastno.fieldByName(u"TILLNO")->asString(), "02");
    EXPECT_EQ(dialogs->shown().size(), 2u);
}

// The new till sells beside the first, the two started in turn on one machine: each sale is
// its own till's, on the one stock, every ledger reference balanced.
TEST_F(NewStationTest, TheSecondTillSellsBesideTheFirst)
{
    dialogs->answerNo(); // "Maximise Screen ?"
    typeSetupPassword("SETUP");
    fillStation("02", "Main Store", true, {{"CSLCAT", "1"}, {"DRAWLIMIT", "20000"}});
    dialogs->answerModal(ui::mrOk, [](QDialog &) { login(); });
    ASSERT_TRUE(VendraStartup(more()));
    sellBread();
    for (const char *folder : {"station", "second"}) {
        VendraShutdown();
        startIn(folder);
        sellBread();
    }

    db::Query sales(&dmRivex->dbRivex);
    sales.setSql("Select TILLNO From RvSales Where TRANSTYPE = 'CSL' Order By TILLNO, LINENO");
    sales.open();
    QStringList tills;
    for (sales.first(); !sales.eof(); sales.next())
        tills << sales.fieldByName(u"TILLNO")->asString();
    EXPECT_EQ(tills, (QStringList {"01", "02", "02"}));
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
    dmRivex->taStocks.refresh();
    ASSERT_TRUE(dmRivex->taStocks.locate("PROD_CODE", {"BREAD"}));
    EXPECT_EQ(dmRivex->taStocks.fieldByName(u"ON_HAND")->asFloat(), 7.0);
}

// Till 02 set up with a cash-sale series of its own beside till 01's: the tills sell in turn and
// no cash sale takes a number another holds, though each series starts at 1.
TEST_F(NewStationTest, TillsOfTwoSeriesNeverRepeatACashSaleNumber)
{
    dialogs->answerNo(); // "Maximise Screen ?"
    typeSetupPassword("SETUP");
    fillStation("02", "Main Store", true, {{"CSLCAT", "2"}, {"DRAWLIMIT", "20000"}});
    dialogs->answerModal(ui::mrOk, [](QDialog &) { login(); });
    ASSERT_TRUE(VendraStartup(more()));
    EXPECT_EQ(dmRivex->taLastno.fieldByName(u"CSLCAT")->asInteger(), 2);
    sellBread();
    for (const char *folder : {"station", "second", "station"}) {
        VendraShutdown();
        startIn(folder);
        sellBread();
    }

    db::Query sales(&dmRivex->dbRivex);
    sales.setSql("Select TILLNO, TRANSNO From RvSales Where TRANSTYPE = 'CSL' Order By LINENO");
    sales.open();
    QStringList sold;
    for (sales.first(); !sales.eof(); sales.next())
        sold << sales.fieldByName(u"TILLNO")->asString() + ":"
                + sales.fieldByName(u"TRANSNO")->asString();
    EXPECT_EQ(sold, (QStringList {"02:1", "01:2", "02:3", "01:4"}));
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// Another machine whose working directory has the same name and path as till 01's (cloned till
// PCs) is a station of its own: its first start asks the setup password and sets up a new till,
// and till 01, back on its own machine, has its station as it left it.
TEST_F(NewStationTest, AnotherMachineWithTheSameFolderIsAStationOfItsOwn)
{
    const QString folder = tmp.path() + "/station", firstMachine = tmp.path() + "/aside";
    QDir().mkpath(firstMachine);
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    ASSERT_TRUE(files.contains("station.id"));
    for (const QString &f : files)
        ASSERT_TRUE(QFile::rename(folder + '/' + f, firstMachine + '/' + f));

    QDir::setCurrent(folder);
    dialogs->answerNo(); // "Maximise Screen ?"
    typeSetupPassword("SETUP");
    fillStation("02", "Main Store", true);
    dialogs->answerModal(ui::mrOk, [](QDialog &) { gLoginOk = true; });
    ASSERT_TRUE(VendraStartup(more()));
    EXPECT_EQ(dmRivex->taLastno.fieldByName(u"TILLNO")->asString(), "02");
    if (test::onServer()) {
        EXPECT_EQ(test::serverStations(dataDir), 2);
    }
    VendraShutdown();

    for (const QString &f : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        ASSERT_TRUE(QFile::remove(folder + '/' + f));
    for (const QString &f : files)
        ASSERT_TRUE(QFile::rename(firstMachine + '/' + f, folder + '/' + f));
    dialogs->clear();
    startIn("station");
    EXPECT_EQ(dmRivex->taLastno.fieldByName(u"TILLNO")->asString(), "01");
    EXPECT_EQ(dialogs->shown().size(), 2u); // no setup asked
}

// Saved again later, a station keeps its own code or takes a free one, never another till's.
TEST_F(NewStationTest, ASavedStationKeepsItsOwnCodeButNeverTakesAnothers)
{
    dialogs->answerNo(); // "Maximise Screen ?"
    typeSetupPassword("SETUP");
    fillStation("02", "Main Store", true);
    dialogs->answerModal(ui::mrOk, [](QDialog &) { gLoginOk = true; });
    ASSERT_TRUE(VendraStartup(more()));
    const struct
    {
        const char *typed;
        bool refused;
        const char *saved;
    } cases[] = {{"01", true, "02"}, {"02", false, "02"}, {"05", false, "05"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs->clear();
        test::showActive(*fmLocalSetup);
        QWidget *code = fmLocalSetup->controlFor("TILLNO");
        test::click(code);
        QTest::keyClick(code, Qt::Key_A, Qt::ControlModifier);
        test::typeInto(code, c.typed);
        test::click(fmLocalSetup->BitBtn2);
        EXPECT_EQ(dialogs->messages(), c.refused ? QStringList {codeTaken("01")} : QStringList());
        test::click(fmLocalSetup->BitBtn1);
        db::Table file(&dmRivex->AdsCon, "RvLastno");
        file.open();
        EXPECT_EQ(file.fieldByName(u"TILLNO")->asString(), c.saved);
        EXPECT_EQ(dmRivex->Station.tillNo, c.saved);
    }
}

// A wrong setup password, a blank till code or another till's, a warehouse not chosen or the
// window closed: no station is made and the program ends with the refusal.
TEST_F(NewStationTest, NoStationIsMadeUnlessTheWindowSavesOne)
{
    const QString refusal = "This workstation has no till code. Give it one (TILLNO of "
                            "RvLastno) before starting Vendra here.";
    struct Case
    {
        const char *name;
        std::function<void()> script;
        QStringList said;
    };
    const Case cases[] = {
        {"wrong password", [this] { typeSetupPassword("WRONG"); },
            {"You do not have Enough Access Rights for this Option !!", refusal}},
        {"closed",
            [this] {
                typeSetupPassword("SETUP");
                fillStation("03", "Main Store", false);
            },
            {refusal}},
        {"blank till code",
            [this] {
                typeSetupPassword("SETUP");
                dialogs->answerModal(ui::mrCancel, [](QDialog &) {
                    typeTillCode("  ");
                    test::click(fmLocalSetup->BitBtn2);
                    test::click(fmLocalSetup->BitBtn1);
                });
            },
            {"Till Code cannot be Blank !!!", refusal}},
        {"another till's code",
            [this] {
                typeSetupPassword("SETUP");
                dialogs->answerModal(ui::mrCancel, [](QDialog &) {
                    typeTillCode("01");
                    test::chooseByClick(
                        qobject_cast<QComboBox *>(fmLocalSetup->controlFor("WHOUSE")),
                        "Main Store");
                    test::click(fmLocalSetup->BitBtn2);
                    test::click(fmLocalSetup->BitBtn1);
                });
            },
            {codeTaken("01"), refusal}},
        {"no warehouse",
            [this] {
                typeSetupPassword("SETUP");
                dialogs->answerModal(ui::mrCancel, [](QDialog &) {
                    typeTillCode("04");
                    test::click(fmLocalSetup->BitBtn2);
                    test::click(fmLocalSetup->BitBtn1);
                });
            },
            {"Warehouse not on File !!!", refusal}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->clear();
        dialogs->answerNo(); // "Maximise Screen ?"
        c.script();
        EXPECT_FALSE(VendraStartup(more()));
        EXPECT_EQ(dialogs->messages(), c.said);
        EXPECT_EQ(dmRivex, nullptr);
        EXPECT_EQ(stationsMade(), 1);
        EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/second/station.id"));
    }
}

// The one-copy lock is the station's: a till running in another working directory of this
// user does not stop this one.
TEST_F(NewStationTest, ATillInAnotherFolderDoesNotStopThisOne)
{
    devices::SingleInstance first;
    ASSERT_TRUE(first.tryAcquireIn(tmp.path() + "/station", "vendra"));
    dialogs->answerNo();
    typeSetupPassword("SETUP");
    fillStation("02", "Main Store", true);
    dialogs->answerModal(ui::mrOk, [](QDialog &) { gLoginOk = true; });
    EXPECT_TRUE(VendraStartup(more()));
}

// On a new shop's till, a product added through "Add/Edit Items" and the receipt printer
// switched off in the local setup by a click ("CR Printing "): the very next sale shows its A4
// document instead, the product's line with its code and name.
TEST_F(NewStationTest, TheA4DocumentChosenInTheSetupShowsForTheNextSale)
{
    startIn("station");
    gUserLevel = 9;
    TfmEdProduct product;
    dialogs->answerModal(ui::mrOk, [&product](QDialog &) {
        test::showActive(product);
        test::click(product.bbAdd);
        QTest::keyClicks(product.DBEdit1, "ROLL");
        for (const auto &[field, text] :
            {std::pair {"PROD_NAME", "Bread Roll"}, std::pair {"UNIT_PRICEINCL", "50"}}) {
            QWidget *box = product.findChild<QWidget *>(QString("db") + field);
            test::click(box);
            QTest::keyClicks(box, text);
        }
        test::click(product.bbSave);
        test::click(product.bbClose);
    });
    ui::dialogs().showModal(product); // as the Back Office page's "Add/Edit Items"
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
    EXPECT_TRUE(dmRivex->Station.printing.receipts);
    EXPECT_TRUE(dmRivex->Station.printing.autoPrint);

    dialogs->answerModal(ui::mrOk, [](QDialog &) {
        test::showActive(*fmLocalSetup);
        auto *printer = qobject_cast<ui::DbCheckBox *>(fmLocalSetup->controlFor("AUTOPRN"));
        ASSERT_EQ(printer->text(), "CR Printing ");
        // On its box: the short caption leaves the middle of the row empty.
        QTest::mouseClick(printer, Qt::LeftButton, {}, QPoint(8, printer->height() / 2));
        test::click(fmLocalSetup->BitBtn2);
    });
    ui::dialogs().showModal(*fmLocalSetup); // as the Back Office page's "Local Setup"
    EXPECT_TRUE(dmRivex->Station.printing.receipts);
    EXPECT_FALSE(dmRivex->Station.printing.autoPrint);

    // The sale is made on the till as it stands, without its window being activated again.
    QStringList lines;
    dialogs->answerModal(ui::mrOk, [](QDialog &) { test::typeInto(fmEdCalc->txtQuantity, "1"); })
        .answerModal(ui::mrOk, [](QDialog &) { test::typeInto(fmEdCalc->txtQuantity, "100"); })
        .answerModal(ui::mrCancel, [](QDialog &) {}) // the cash drop reminder
        .answerModal(ui::mrOk, [&lines](QDialog &d) {
            ASSERT_TRUE(dynamic_cast<report::PreviewWindow *>(&d));
            auto pages = fmInvoice2->QuickRep1.layout();
            pages->finish();
            for (int p = 0; p < pages->pagesReady(); ++p)
                for (const report::Row &row : pages->page(p).rows) {
                    QStringList texts;
                    for (const report::Cell &c : row.cells)
                        texts << c.text;
                    if (row.band == report::BandType::SubDetail)
                        lines << texts.join('|');
                }
        });
    test::showActive(*VendraMain);
    VendraMain->txtItem->setFocus();
    test::typeInto(VendraMain->txtItem, "ROLL", Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    EXPECT_EQ(dialogs->lastMessage(), "Please Give the Change ");
    EXPECT_EQ(lines, QStringList {"ROLL|Bread Roll|1.00|50.00|50.00|E"});
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

} // namespace

// The rounding and the warehouse changed in the local setup count for the very next sale of the
// running till: its line is sold from the new warehouse and its total rounded to five cents.
TEST_F(NewStationTest, RoundingAndWarehouseSavedInTheSetupCountForTheNextSale)
{
    startIn("station");
    db::Table &warehouses = dmRivex->taWhouse;
    warehouses.append();
    warehouses.fieldByName(u"CODE")->setValue("0001");
    warehouses.fieldByName(u"DESCRIPTION")->setValue("Town Branch");
    warehouses.post();
    db::Table &stock = dmRivex->taStocks;
    stock.setFiltered(false);
    stock.append();
    for (const auto &[field, value] :
        std::initializer_list<std::pair<QString, QVariant>> {{"PROD_CODE", "BREAD"},
            {"WHOUSE", "0001"}, {"PROD_NAME", "White Bread"}, {"UNIT_PRICEINCL", 99.98},
            {"ON_HAND", 10.0}, {"CURR_COST", 50.0}, {"ASKQUANTITY", false}})
        stock.fieldByName(field)->setValue(value);
    stock.post();

    dialogs->answerModal(ui::mrOk, [](QDialog &) {
        test::showActive(*fmLocalSetup);
        test::chooseByClick(
            qobject_cast<QComboBox *>(fmLocalSetup->controlFor("WHOUSE")), "Town Branch");
        auto *rounding = qobject_cast<ui::DbCheckBox *>(fmLocalSetup->controlFor("CLOCKPRN"));
        ASSERT_FALSE(rounding->isChecked());
        test::click(rounding);
        test::click(fmLocalSetup->BitBtn2);
    });
    ui::dialogs().showModal(*fmLocalSetup); // as the Back Office page's "Local Setup"
    EXPECT_EQ(dmRivex->Station.warehouse, "0001");
    EXPECT_TRUE(dmRivex->Station.roundsCash);

    sellBread();
    EXPECT_EQ(newestSale("c.WHOUSE").toString(), "0001");
    EXPECT_DOUBLE_EQ(newestSale("a.TRANSNET").toDouble(), 100.0);
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// A shift closed by the till's shift button moves the next sale to the new shift; printing the
// report of a past shift afterwards leaves the till in its own shift.
TEST_F(NewStationTest, ASaleAfterTheShiftButtonBooksToTheNewShiftWhateverShiftWasPrinted)
{
    startIn("station");
    // The cash-control windows, as the program makes them.
    CreateCashControlWindows();
    InstallCashControlServices();
    const auto cashWindows = qScopeGuard([] {
        tillServices() = {};
        FreeCashControlWindows();
    });
    const qint32 first = dmRivex->Station.shiftNo;
    sellBread();
    EXPECT_EQ(newestSale("a.SHIFTNO").toInt(), first);

    shiftButton(0, true);
    EXPECT_EQ(dialogs->lastMessage(), "Shift Change Successfully completed !!!");
    EXPECT_EQ(dmRivex->Station.shiftNo, first + 1);
    sellBread();
    EXPECT_EQ(newestSale("a.SHIFTNO").toInt(), first + 1);

    // The past shift's report, the shift kept open.
    QFile::remove(QString("SHIFT%1.txt").arg(first));
    shiftButton(1, false);
    EXPECT_TRUE(QFileInfo::exists(QString("SHIFT%1.txt").arg(first)));
    EXPECT_EQ(dmRivex->Station.shiftNo, first + 1);
    sellBread();
    EXPECT_EQ(newestSale("a.SHIFTNO").toInt(), first + 1);
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// The warehouse changed in the local setup counts at once for "Find an Item" (F3): it lists the
// new warehouse's products, and the one picked is sold from there, with no other window opened
// and closed in between.
TEST_F(NewStationTest, FindAnItemShowsTheWarehouseSavedInTheSetupAtOnce)
{
    startIn("station");
    db::Table &warehouses = dmRivex->taWhouse;
    warehouses.append();
    warehouses.fieldByName(u"CODE")->setValue("0001");
    warehouses.fieldByName(u"DESCRIPTION")->setValue("Town Branch");
    warehouses.post();
    TfmEdProduct product;
    gUserLevel = 9;
    dialogs->answerModal(ui::mrOk, [&product](QDialog &) {
        test::showActive(product);
        test::click(product.bbAdd);
        QTest::keyClicks(product.DBEdit1, "ROLL");
        test::chooseByClick(product.findChild<QComboBox *>("dbWHOUSE"), "Town Branch");
        for (const auto &[field, text] :
            {std::pair {"PROD_NAME", "Bread Roll"}, std::pair {"UNIT_PRICEINCL", "50"}}) {
            QWidget *box = product.findChild<QWidget *>(QString("db") + field);
            test::click(box);
            QTest::keyClicks(box, text);
        }
        test::click(product.bbSave);
        test::click(product.bbClose);
    });
    ui::dialogs().showModal(product); // as the Back Office page's "Add/Edit Items"
    ASSERT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();

    dialogs->answerModal(ui::mrOk, [](QDialog &) {
        test::showActive(*fmLocalSetup);
        test::chooseByClick(
            qobject_cast<QComboBox *>(fmLocalSetup->controlFor("WHOUSE")), "Town Branch");
        test::click(fmLocalSetup->BitBtn2);
    });
    ui::dialogs().showModal(*fmLocalSetup); // as the Back Office page's "Local Setup"

    QStringList listed;
    dialogs->answerModal(ui::mrOk, [&listed](QDialog &) {
        db::Query &found = dmQuery->QProducts;
        for (found.first(); !found.eof(); found.next())
            listed << found.fieldByName(u"PROD_CODE")->asString();
        found.first();
        test::click(fmQproducts->bbSelect);
    });
    dialogs->answerModal(ui::mrOk, [](QDialog &) { test::typeInto(fmEdCalc->txtQuantity, "1"); });
    test::showActive(*VendraMain);
    VendraMain->txtItem->setFocus();
    QTest::keyClick(VendraMain->txtItem, Qt::Key_F3);
    EXPECT_EQ(listed, QStringList {"ROLL"});
    ASSERT_EQ(dmQuery->taTemp.recordCount(), 1);
    EXPECT_EQ(dmQuery->taTemp.fieldByName(u"PROD_CODE")->asString(), "ROLL");
    EXPECT_EQ(dmQuery->taTemp.fieldByName(u"WHOUSE")->asString(), "0001");
    EXPECT_TRUE(dialogs->faults().isEmpty()) << dialogs->faults().join('|').toStdString();
}

// The receipt settings saved in the local setup count for the very next sale of the running
// till. A new shop's till writes its receipts as 40-column text to the working directory (no
// printer on a port), headed by the company; with 3 typed under "Stack" the next receipt ends in
// three feed lines.
TEST_F(NewStationTest, ReceiptSettingsSavedInTheSetupCountForTheNextReceipt)
{
    startIn("station");
    const auto receiptOfNewestSale = [this] {
        const QString number = newestSale("a.TRANSNO").toString();
        QFile receipt(ReceiptFileName("CSL", number));
        EXPECT_TRUE(receipt.open(QIODevice::ReadOnly)) << receipt.fileName().toStdString();
        const QStringList lines = QString::fromLatin1(receipt.readAll()).split("\r\n");
        EXPECT_TRUE(lines.contains(QString::fromLatin1("\x1d\x21\x02") + "Corner Shop"
            + QString::fromLatin1("\x1d\x21\x00", 3)))
            << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.contains("Cash Sale No. : " + number)) << number.toStdString();
        return lines;
    };
    const auto widest = [](const QStringList &lines) {
        qsizetype width = 0;
        for (const QString &line : lines)
            if (line.startsWith("Item "))
                width = std::max(width, line.size());
        return width;
    };
    sellBread();
    const QStringList before = receiptOfNewestSale();
    EXPECT_EQ(widest(before), 40);
    // The last line ends like the others: an empty piece after it.
    EXPECT_EQ(before.mid(before.size() - 3), QStringList({"\x1b@", "\x1b!", ""}));

    dialogs->answerModal(ui::mrOk, [](QDialog &) {
        test::showActive(*fmLocalSetup);
        QWidget *stack = fmLocalSetup->controlFor("STACK");
        test::click(stack);
        QTest::keyClick(stack, Qt::Key_A, Qt::ControlModifier);
        test::typeInto(stack, "3");
        test::click(fmLocalSetup->BitBtn2);
    });
    ui::dialogs().showModal(*fmLocalSetup); // as the Back Office page's "Local Setup"
    EXPECT_EQ(dmRivex->Station.printing.feedLines, 3);

    sellBread();
    const QStringList after = receiptOfNewestSale();
    EXPECT_EQ(widest(after), 40);
    EXPECT_EQ(after.mid(after.size() - 6),
        QStringList({"\x1b\r", "\x1b\r", "\x1b\r", "\x1b@", "\x1b!", ""}));
    EXPECT_EQ(after.size(), before.size() + 3);
    EXPECT_TRUE(dialogs->faults().isEmpty()) << dialogs->faults().join('|').toStdString();
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}
