// The whole program as a new shop meets it: started on an empty data directory, set up by its
// owner through the windows, selling at the till and reporting, each step by keys and clicks.
#include "apps/vendra/Program.h"
#include "NewShopFixture.h"

#include "backoffice/BackOffice.h"
#include "backoffice/Backupfm.h"
#include "backoffice/EdLocalSetup.h"
#include "backoffice/EdProduct.h"
#include "backoffice/EdSetup.h"
#include "data/Data.h"
#include "data/Invoice2.h"
#include "data/Querys.h"
#include "data/VarGlobal.h"
#include "platform/db/DbFixture.h"
#include "platform/db/Query.h"
#include "platform/report/Preview.h"
#include "pos/EdCalc.h"
#include "pos/EdPassWord.h"
#include "pos/Logform.h"
#include "pos/VendraMain.h"
#include "reports/EdReports.h"
#include "reports/RptProLoss.h"
#include "support/DialogsFixture.h"
#include "support/LedgerCheck.h"
#include "support/ReportRows.h"
#include "support/WidgetDriving.h"
#include "till/pnDrops.h"

#include "backoffice/DbPasswordEdit.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupComboBox.h"
#include "support/StationRow.h"
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

using test::CashierPassword;
using test::OwnerPassword;

class NewShopTest : public test::NewShopFixture
{
protected:
    // A new shop whose owner set up its till and added its bar of soap, started again.
    void startSetUpShop()
    {
        start("ADMIN", OwnerPassword, [this] {
            dialogs->answerText("Corner Shop").answerText(OwnerPassword).answerText(OwnerPassword);
        });
        setUpTill();
        addBarSoap();
        stop();
        dialogs->clear();
        start("ADMIN", OwnerPassword);
    }
    // The shop's archive "shop.bck" in the folder given, made by the Backup window of the Setup
    // menu; its gates are scripted before.
    void makeArchive(const QString &archives)
    {
        dialogs->answerModal(ui::mrCancel, [&](QDialog &) {
            TfmBackup &w = *fmBackup;
            test::showActive(w);
            dialogs->answerText(TfmBackup::DataMask());
            test::click(w.Button4);
            dialogs->answerModal(ui::mrOk, [&archives](QDialog &d) {
                dynamic_cast<QFileDialog &>(d).selectFile(archives + "/shop.bck");
            });
            test::click(w.Button2);
            test::click(w.Button6);
        });
        openMenu(BackOffice->sbSetup);
        test::click(BackOffice->button("sbS5"));
    }
    // "shop.bck" of the folder "archives" beside the working directory's, restored to the
    // original path by the Backup window of the Setup menu; its gates are scripted before.
    // Gives what the restore said.
    QStringList restoreArchive()
    {
        QStringList restored;
        dialogs->answerModal(ui::mrCancel, [&](QDialog &) {
            TfmBackup &w = *fmBackup;
            test::showActive(w);
            QTabBar *tabs = w.PageControl1->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
            // The window stays in the folder it was last in.
            if (w.FileListBox1->findItems("shop.bck", Qt::MatchExactly).isEmpty())
                for (const char *folder : {"..", "archives"}) {
                    const auto items = w.DirectoryListBox1->findItems(folder, Qt::MatchExactly);
                    ASSERT_EQ(items.size(), 1) << folder;
                    QTest::mouseClick(w.DirectoryListBox1->viewport(), Qt::LeftButton, {},
                        w.DirectoryListBox1->visualItemRect(items[0]).center());
                    QTest::keyClick(w.DirectoryListBox1, Qt::Key_Return);
                }
            const auto archive = w.FileListBox1->findItems("shop.bck", Qt::MatchExactly);
            ASSERT_EQ(archive.size(), 1);
            QTest::mouseClick(w.FileListBox1->viewport(), Qt::LeftButton, {},
                w.FileListBox1->visualItemRect(archive[0]).center());
            ASSERT_TRUE(w.rbOrigpath->isChecked());
            const qsizetype before = dialogs->messages().size();
            test::click(w.Button3);
            restored = dialogs->messages().mid(before);
            test::click(w.Button6);
        });
        openMenu(BackOffice->sbSetup);
        test::click(BackOffice->button("sbS5"));
        return restored;
    }
};

// From an empty data directory to a shop that has sold: the first start's questions, the owner
// setting up the till, a VAT rate, a product and a cashier; the cashier's sale with change and
// its receipt, a cash drop and the shift report; the owner's profit and loss and balance sheet.
TEST_F(NewShopTest, AnEmptyDataDirectoryBecomesAShopThatSellsAndReports)
{
    // The first start: the company's name and the administrator's password, then the login.
    start("ADMIN", OwnerPassword, [this] {
        dialogs->answerText("Corner Shop").answerText(OwnerPassword).answerText(OwnerPassword);
    });
    EXPECT_EQ(gUserCode, "ADMIN");
    EXPECT_EQ(VendraMain->MPages->tabText(1), "Back Office");

    // Setup: the till's series of cash-sale numbers and its drawer limit; its receipts are
    // printed already.
    setUpTill();
    EXPECT_EQ(dmRivex->taLastno.fieldByName(u"CSLCAT")->asInteger(), 1);
    EXPECT_TRUE(dmRivex->taLastno.fieldByName(u"RECDET")->asBoolean());

    // Setup: the cashier in Company Setup's Users page.
    dialogs->answerModal(ui::mrOk, [](QDialog &) {
        test::showActive(*fmEdSetup);
        QTabBar *tabs = fmEdSetup->PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {},
            tabs->tabRect(fmEdSetup->PageControl1->indexOf(fmEdSetup->Users)).center());
        test::click(fmEdSetup->bbAdd);
        test::typeInto(fmEdSetup->dbUser, "mary");
        typeOver(fmEdSetup->dbUserName, "Mary Cashier");
        typeOver(fmEdSetup->dbPassword, CashierPassword);
        test::click(fmEdSetup->Save);
        test::click(fmEdSetup->CloseBtn);
    });
    test::click(BackOffice->button("sbS1"));

    // Manager: VAT code A at 16 %.
    setVatRateA("16");
    ASSERT_TRUE(dmRivex->taVatRates.locate("Code", {"A"}));
    EXPECT_EQ(dmRivex->taVatRates.fieldByName(u"Rate")->asFloat(), 16.0);

    // Stock: a product sold at 116 with VAT code A.
    dialogs->answerModal(ui::mrOk, [](QDialog &) {
        TfmEdProduct &w = *fmEdProduct;
        test::showActive(w);
        const auto control
            = [&w](const char *field) { return w.findChild<QWidget *>("db" + QString(field)); };
        test::click(w.bbAdd);
        test::typeInto(w.DBEdit1, "soap");
        typeOver(control("PROD_NAME"), "Bar Soap");
        typeOver(control("CURR_COST"), "60");
        typeOver(control("UNIT_PRICEINCL"), "116");
        QComboBox *vat = w.DBLookupComboBox2;
        int a16 = -1;
        for (int i = 0; i < vat->count(); ++i)
            if (vat->itemText(i).contains("16.00"))
                a16 = i;
        ASSERT_GE(a16, 0) << "the VAT code set in VAT Update is offered";
        test::chooseByClick(vat, vat->itemText(a16));
        test::click(w.bbSave);
        test::click(w.bbClose);
    });
    openMenu(BackOffice->sbStocks);
    test::click(BackOffice->button("sbP2"));
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
    stop();

    // The cashier's till: a sale with change, its receipt, a cash drop, the shift report.
    dialogs->clear();
    start("MARY", CashierPassword);
    EXPECT_EQ(gUserName, "Mary Cashier");
    ASSERT_EQ(QApplication::focusWidget(), VendraMain->txtItem);
    dialogs->answerModal(ui::mrOk, [](QDialog &d) {
        test::showActive(d); // the quantity a new product asks
        eraseAndType(fmEdCalc->txtQuantity, "1");
        d.hide();
    });
    test::typeInto(VendraMain->txtItem, "SOAP", Qt::Key_Return);
    dialogs->answerModal(ui::mrOk, [](QDialog &d) {
        test::showActive(d);
        EXPECT_EQ(fmEdCalc->txtQuantity->text(), "116"); // the amount due
        eraseAndType(fmEdCalc->txtQuantity, "200");
        d.hide();
    });
    ASSERT_EQ(dmQuery->taTemp.recordCount(), 1);
    QTest::keyClick(VendraMain->txtItem, Qt::Key_F2);
    // The receipt is written to its file, with no A4 document shown before the change.
    EXPECT_EQ(dialogs->messages(), QStringList {"Please Give the Change "});
    EXPECT_TRUE(dialogs->faults().isEmpty()) << dialogs->faults().join(" | ").toStdString();
    const QString receipt = receiptFile();
    for (const char *part : {"Corner Shop", "Bar Soap", "200.00"})
        EXPECT_TRUE(receipt.contains(QLatin1String(part))) << part << "\n"
                                                           << receipt.toStdString();

    dialogs->answerModal(ui::mrOk, [](QDialog &) {
        test::showActive(*fmpnDrops);
        QTableWidget *types = fmpnDrops->sgItems;
        ASSERT_EQ(types->item(0, 0)->text().trimmed().left(4), "Cash");
        QTest::mouseClick(types->viewport(), Qt::LeftButton, {},
            types->visualItemRect(types->item(0, 0)).center());
        fmpnDrops->txtRegno->setFocus();
        test::typeInto(fmpnDrops->txtRegno, "100");
        test::click(fmpnDrops->bbOk);
        test::click(fmpnDrops->bbCancel);
    });
    test::click(VendraMain->bbCashier);
    test::click(VendraMain->bbDrops);
    dmRivex->taDrops.refresh();
    ASSERT_EQ(dmRivex->taDrops.recordCount(), 1);
    EXPECT_EQ(dmRivex->taDrops.fieldByName(u"Amount")->asFloat(), 100.0);
    EXPECT_EQ(dmRivex->taDrops.fieldByName(u"Cashier")->asString(), "MARY");

    typePassword(OwnerPassword); // the manager's password, the owner's at first
    dialogs->answerModal(ui::mrCancel); // the shift chooser: this shift
    dialogs->answerModal(ui::mrNo); // "Print Shift Report ?": into its file
    dialogs->answerNo(); // "Send Daily Sales Report ?"
    dialogs->answerNo(); // "Do you wish to close the current SHIFT ???..."
    test::click(VendraMain->bbShift);
    const QString shift = stationFile(QStringLiteral("SHIFT%1.txt").arg(dmRivex->Station.shiftNo));
    for (const char *part :
        {"Corner Shop", "* Sales by Product *", "* Sales by Group *", "Bar Soap", "116.00"})
        EXPECT_TRUE(shift.contains(QLatin1String(part))) << part << "\n" << shift.toStdString();
    EXPECT_EQ(dialogs->messages(), QStringList {"Please Give the Change "});
    stop();

    // The owner's statements: the sale in the profit and loss statement and the balance sheet.
    dialogs->clear();
    start("ADMIN", OwnerPassword);
    const QMap<QString, QStringList> statements
        = previewStatements({"Profit / Loss Account", "Balance Sheet"});
    const QString profitLoss = statements.value("Profit / Loss Account").join('\n');
    EXPECT_TRUE(profitLoss.contains("Sales|100.00|100.00")) << profitLoss.toStdString();
    EXPECT_TRUE(profitLoss.contains("Net Profit / (Loss) |")) << profitLoss.toStdString();
    const QString balance = statements.value("Balance Sheet").join('\n');
    for (const char *line : {"1000|Cash Book|116.00|116.00", "2100|VAT|16.00|16.00",
             "Net Profit / (Loss) - Current Period|100.00|100.00"})
        EXPECT_TRUE(balance.contains(QLatin1String(line))) << line << "\n"
                                                           << balance.toStdString();
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// A product whose G/L code is blank (as an import without one leaves it), sold at the till of a
// new shop: its income is the company's cash sales, an income account, so the profit and loss
// statement shows it.
TEST_F(NewShopTest, TheIncomeOfAProductWithoutAnAccountIsInTheProfitAndLoss)
{
    start("ADMIN", OwnerPassword, [this] {
        dialogs->answerText("Corner Shop").answerText(OwnerPassword).answerText(OwnerPassword);
    });
    setUpTill();
    addBarSoap();
    db::Query::execute(dmRivex->dbRivex,
        QStringLiteral("Update RvStocks Set SL_NLCAT = '' Where PROD_CODE = 'SOAP'"), {});
    stop();
    dialogs->clear();
    start("ADMIN", OwnerPassword);
    sellBarSoap();
    EXPECT_EQ(dialogs->messages(), QStringList {"Please Give the Change "});
    stop();

    dialogs->clear();
    start("ADMIN", OwnerPassword);
    const QString profitLoss
        = previewStatements({"Profit / Loss Account"}).value("Profit / Loss Account").join('\n');
    EXPECT_TRUE(profitLoss.contains("Sales|116.00|116.00")) << profitLoss.toStdString();
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// The README's second till: a new, empty folder started with the same client configuration
// asks the setup password and opens "Local System Setup" on the new station; given its code,
// warehouse, series and drawer limit and saved, it sells by the till's keys and writes the
// sale's receipt to its file, with nothing said but the change.
TEST_F(NewShopTest, ASecondTillMadeAsTheReadmeSaysWritesItsReceipts)
{
    start("ADMIN", OwnerPassword, [this] {
        dialogs->answerText("Corner Shop").answerText(OwnerPassword).answerText(OwnerPassword);
    });
    addBarSoap();
    stop();

    dialogs->clear();
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "/till2"));
    ASSERT_TRUE(QDir::setCurrent(tmp.path() + "/till2"));
    start("ADMIN", OwnerPassword, [this] {
        typePassword(OwnerPassword); // the setup password
        dialogs->answerModal(ui::mrOk, [](QDialog &) {
            test::showActive(*fmLocalSetup);
            typeOver(fmLocalSetup->controlFor("TILLNO"), "02");
            test::chooseByClick(
                qobject_cast<QComboBox *>(fmLocalSetup->controlFor("WHOUSE")), "Main Store");
            typeOver(fmLocalSetup->controlFor("CSLCAT"), "2");
            typeOver(fmLocalSetup->controlFor("DRAWLIMIT"), "20000");
            test::click(fmLocalSetup->BitBtn2);
        });
    });
    ASSERT_EQ(dmRivex->Station.tillNo, "02");
    ASSERT_EQ(QApplication::focusWidget(), VendraMain->txtItem);
    sellBarSoap();
    EXPECT_EQ(dialogs->messages(), QStringList {"Please Give the Change "});
    EXPECT_TRUE(dialogs->faults().isEmpty()) << dialogs->faults().join(" | ").toStdString();
    const QString receipt = receiptFile();
    for (const char *part : {"Corner Shop", "Bar Soap", "Till No.: 02"})
        EXPECT_TRUE(receipt.contains(QLatin1String(part))) << part << "\n"
                                                           << receipt.toStdString();
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// The README's restore on a new machine: the shop's archive made by its Backup window, its
// client configuration and its till's folder kept; started in a new, empty folder on an empty
// data directory, the program makes a shop of its own, whose Backup window restores the archive
// over it. Started again in the till's folder, the till is the shop's: the owner's password, its
// product, the next cash-sale number, the books balanced.
TEST_F(NewShopTest, AShopRestoredAsTheReadmeSaysSellsOnFromWhereItWas)
{
    if (test::onServer())
        GTEST_SKIP() << "a new machine's empty data directory is a folder of files";
    const QString archives = tmp.path() + "/archives";
    ASSERT_TRUE(QDir().mkpath(archives));
    startSetUpShop();
    sellBarSoap();
    ASSERT_TRUE(stationFile("RCTCSL1.txt").contains("Cash Sale No. : 1"));

    // The archive, by the Backup window of the Setup menu.
    typePassword(OwnerPassword); // the backup password
    makeArchive(archives);
    ASSERT_TRUE(QFile::exists(archives + "/shop.bck"))
        << dialogs->messages().join('|').toStdString();
    stop();

    // The new machine: the same client configuration and till folder, an empty data directory,
    // and a new, empty folder to restore from.
    QDir data(tmp.path() + "/data");
    for (const QString &file : data.entryList(QDir::Files | QDir::Hidden))
        ASSERT_TRUE(data.remove(file)) << file.toStdString();
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "/restoring"));
    ASSERT_TRUE(QDir::setCurrent(tmp.path() + "/restoring"));
    dialogs->clear();
    start("ADMIN", "TEMP42",
        [this] { dialogs->answerText("Restoring").answerText("TEMP42").answerText("TEMP42"); });
    typePassword("TEMP42"); // the setup gate
    typePassword("TEMP42"); // the backup password
    EXPECT_EQ(
        restoreArchive(), QStringList {"Restore successfully finished, 1 files of 1 restored"});
    stop();

    // The shop again in the till's folder, as it was when it was backed up.
    ASSERT_TRUE(QDir::setCurrent(tmp.path() + "/station"));
    dialogs->clear();
    start("ADMIN", OwnerPassword);
    EXPECT_EQ(dmRivex->Station.tillNo, "01");
    sellBarSoap();
    EXPECT_TRUE(stationFile("RCTCSL2.txt").contains("Cash Sale No. : 2"))
        << QDir::current().entryList({"RCT*"}).join(' ').toStdString();
    EXPECT_TRUE(dialogs->faults().isEmpty()) << dialogs->faults().join(" | ").toStdString();
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// A restore over the data directory by the Backup window, from the archive the same window
// made, after any report the launcher was set to: every report window lets go of the files
// first, and the shop is restored.
TEST_F(NewShopTest, ARestoreAfterAnyReportWindowRestores)
{
    if (test::onServer())
        GTEST_SKIP() << "the files of a data directory";
    const QString archives = tmp.path() + "/archives";
    ASSERT_TRUE(QDir().mkpath(archives));
    startSetUpShop();
    typePassword(OwnerPassword); // the backup password
    makeArchive(archives);
    ASSERT_TRUE(QFile::exists(archives + "/shop.bck"))
        << dialogs->messages().join('|').toStdString();

    const auto restored = [this] {
        typePassword(OwnerPassword); // the setup gate
        typePassword(OwnerPassword); // the backup password
        ASSERT_EQ(restoreArchive(),
            QStringList {"Restore successfully finished, 1 files of 1 restored"});
        EXPECT_TRUE(dialogs->faults().isEmpty()) << dialogs->faults().join(" | ").toStdString();
    };

    // Manager › Reports › Pastel Link, its three files saved, then the restore.
    typePassword(OwnerPassword); // the manager's gate
    openMenu(BackOffice->sbManager);
    test::click(BackOffice->button("sbM10"));
    for (const char *file : {"/sales.csv", "/purchases.csv", "/cashbook.csv"})
        dialogs->answerModal(ui::mrOk, [&archives, file](QDialog &d) {
            dynamic_cast<QFileDialog &>(d).selectFile(archives + file);
        });
    test::click(BackOffice->bbPastel);
    restored();

    // Each item of each tab of the launcher, picked with the mouse, then the restore.
    const auto group = [](TfmRepForm &f, int tab) -> const ui::RadioGroup & {
        const ui::RadioGroup *groups[]
            = {&f.AuditItems, &f.tbLists, &f.tbAnalyse, &f.Financial, &f.Management};
        return *groups[tab];
    };
    QList<std::pair<int, QString>> items;
    for (int tab = 0; tab < 5; ++tab)
        for (int i = 0; i < group(*fmRepForm, tab).count(); ++i)
            if (group(*fmRepForm, tab).group->button(i)->isEnabled())
                items << std::pair {tab, group(*fmRepForm, tab).item(i)};
    ASSERT_GE(items.size(), 25);
    for (const auto &[tab, item] : items) {
        SCOPED_TRACE(item.toStdString());
        dialogs->clear();
        typePassword(OwnerPassword); // the manager's gate
        typePassword(OwnerPassword); // the accounting gate
        dialogs->answerModal(ui::mrCancel, [this, &group, tab, item](QDialog &) {
            TfmRepForm &f = *fmRepForm;
            test::showActive(f);
            QTabBar *tabs = f.PageControl1->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
            const ui::RadioGroup &g = group(f, tab);
            if (item == "Stock Variances")
                dialogs->answerNo(); // no stock update
            for (int i = 0; i < g.count(); ++i)
                if (g.item(i) == item) {
                    QAbstractButton *b = g.group->button(i);
                    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
                }
            test::click(f.bbClose);
        });
        openMenu(BackOffice->sbManager);
        test::click(BackOffice->button("sbM8"));
        test::click(BackOffice->button("sbA11"));
        test::click(BackOffice->button("sbA12")); // back from the accounting menu
        restored();
        if (HasFatalFailure())
            return;
    }
    // The restored shop sells on.
    tillPage();
    sellBarSoap();
    EXPECT_EQ(dialogs->lastMessage(), "Please Give the Change ");
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// The size a window opens at: the size it was given, else the one its contents ask, never
// below the least its layout allows.
QSize openingSize(const QWidget &w)
{
    const QSize asked = w.testAttribute(Qt::WA_Resized) ? w.size() : w.sizeHint();
    return asked.expandedTo(w.minimumSizeHint()).expandedTo(w.minimumSize());
}

// Every window the program makes opens whole on the smallest screen a till has, 1024 x 768,
// with room left for a window manager's title bar: its buttons are never off the screen.
TEST_F(NewShopTest, EveryWindowOpensWholeOnTheSmallestScreen)
{
    start("ADMIN", OwnerPassword, [this] {
        dialogs->answerText("Corner Shop").answerText(OwnerPassword).answerText(OwnerPassword);
    });
    int windows = 0;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->windowType() != Qt::Window && w->windowType() != Qt::Dialog)
            continue;
        ++windows;
        const QSize opening = openingSize(*w);
        const std::string name
            = (w->objectName() + QLatin1Char(' ') + w->windowTitle()).toStdString();
        EXPECT_LE(opening.width(), 1024) << name;
        EXPECT_LE(opening.height(), 740) << name;
    }
    EXPECT_GE(windows, 60) << windows; // the report windows make their previews when shown
}

} // namespace
