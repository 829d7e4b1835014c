#pragma once
// The whole program as a new shop meets it: started on an empty data directory in a folder of
// its own, logged in by keys, its Back Office menus opened by clicks, and the helpers its
// whole-shop tests share.
#include "apps/vendra/Program.h"

#include "backoffice/EdCashbook.h"
#include "backoffice/EdInvoice2.h"

#include "backoffice/BackOffice.h"
#include "backoffice/EdLocalSetup.h"
#include "backoffice/EdProduct.h"
#include "data/Data.h"
#include "platform/db/DbFixture.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbLookupComboBox.h"
#include "pos/EdCalc.h"
#include "pos/EdPassWord.h"
#include "pos/Logform.h"
#include "pos/VendraMain.h"
#include "reports/EdReports.h"
#include "reports/RptProLoss.h"
#include "support/DialogsFixture.h"
#include "support/ReportRows.h"
#include "support/StationRow.h"
#include "support/WidgetDriving.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>

#include <functional>
#include <vector>

namespace test {

inline const QString OwnerPassword = QStringLiteral("OWNER7");

// A product of the shop: its code, name and VAT-inclusive price, and its cost when given.
struct ShopProduct
{
    const char *code, *name, *price, *cost = nullptr;
};

// A line of a document: the product's code and the quantity typed.
struct Sold
{
    const char *code, *quantity;
};
inline const QString CashierPassword = QStringLiteral("TILL42");

class NewShopFixture : public test::DialogsFixture
{
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        ASSERT_TRUE(tmp.isValid());
        test::enterStation(tmp.path(), oldDir);
        QDir().mkpath(tmp.path() + "/run");
        qputenv("XDG_RUNTIME_DIR", (tmp.path() + "/run").toUtf8());
        NewStationWindow() = [] { return fmLocalSetup->NewStation(); };
    }
    void TearDown() override
    {
        stop();
        NewStationWindow() = nullptr;
        QDir::setCurrent(oldDir);
        DialogsFixture::TearDown();
    }

    // The program started, `first` scripting what comes before the login (the company's
    // questions of a first start), the login typed as a user does.
    void start(
        const QString &user, const QString &password, const std::function<void()> &first = [] {})
    {
        dialogs->answerNo(); // "Maximise Screen ?"
        first();
        dialogs->answerModal(ui::mrOk, [user, password](QDialog &) {
            test::showActive(*Logform);
            test::click(Logform->Logname);
            QTest::keyClick(Logform->Logname, Qt::Key_A, Qt::ControlModifier);
            test::typeInto(Logform->Logname, user);
            test::click(Logform->Password);
            test::typeInto(Logform->Password, password);
            test::click(Logform->OKBtn);
        });
        ASSERT_TRUE(VendraStartup(ProgramWindows()))
            << dialogs->messages().join('|').toStdString();
        ConnectProgram();
        running = true;
        test::showActive(*VendraMain);
    }
    void stop()
    {
        if (!running)
            return;
        DisconnectProgram();
        VendraShutdown();
        running = false;
    }

    // The Back Office page, one of its menus opened (its gate answered as scripted before).
    static void openMenu(QPushButton *menu)
    {
        QTabBar *tabs = VendraMain->MPages->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        ASSERT_EQ(VendraMain->MPages->currentIndex(), 1);
        test::click(menu);
    }
    // The till's page, clicked on its tab.
    static void tillPage()
    {
        QTabBar *tabs = VendraMain->MPages->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        ASSERT_EQ(VendraMain->MPages->currentIndex(), 0);
    }
    void typePassword(const QString &password)
    {
        dialogs->answerModal(ui::mrOk, [password](QDialog &) {
            test::typeInto(fmPassword->Password, password, Qt::Key_Return);
        });
    }
    // A control's own text selected and typed over.
    static void typeOver(QWidget *control, const QString &text)
    {
        ASSERT_TRUE(control);
        test::click(control);
        QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
        test::typeInto(control, text);
    }
    // Local Setup, opened from the Setup menu behind its gate: the till's series of cash-sale
    // numbers 1 and a drawer limit above a day's takings, saved.
    void setUpTill()
    {
        typePassword(OwnerPassword); // the setup gate
        dialogs->answerModal(ui::mrOk, [](QDialog &) {
            test::showActive(*fmLocalSetup);
            typeOver(fmLocalSetup->controlFor("CSLCAT"), "1");
            typeOver(fmLocalSetup->controlFor("DRAWLIMIT"), "20000");
            test::click(fmLocalSetup->BitBtn2);
        });
        openMenu(BackOffice->sbSetup);
        test::click(BackOffice->button("sbS3"));
    }
    // "Bar Soap", code SOAP, at 116 under the first VAT code, added in Add/Edit Items.
    void addBarSoap()
    {
        dialogs->answerModal(ui::mrOk, [](QDialog &) {
            TfmEdProduct &w = *fmEdProduct;
            test::showActive(w);
            test::click(w.bbAdd);
            test::typeInto(w.DBEdit1, "soap");
            typeOver(w.findChild<QWidget *>("dbPROD_NAME"), "Bar Soap");
            typeOver(w.findChild<QWidget *>("dbUNIT_PRICEINCL"), "116");
            test::click(w.bbSave);
            test::click(w.bbClose);
        });
        openMenu(BackOffice->sbStocks);
        test::click(BackOffice->button("sbP2"));
    }
    // One bar of soap sold by the till's keys: its quantity in the keypad, its code, F2 and 200
    // tendered.
    void sellBarSoap()
    {
        dialogs->answerModal(ui::mrOk, [](QDialog &d) {
            test::showActive(d); // the quantity
            eraseAndType(fmEdCalc->txtQuantity, "1");
            d.hide();
        });
        test::typeInto(VendraMain->txtItem, "SOAP", Qt::Key_Return);
        dialogs->answerModal(ui::mrOk, [](QDialog &d) {
            test::showActive(d); // the amount tendered
            eraseAndType(fmEdCalc->txtQuantity, "200");
            d.hide();
        });
        QTest::keyClick(VendraMain->txtItem, Qt::Key_F2);
    }
    // The products added in Add/Edit Items under VAT code A (at 16 %), opened from the Stock
    // menu.
    void addProducts(const std::vector<ShopProduct> &products)
    {
        dialogs->answerModal(ui::mrOk, [&products](QDialog &) {
            TfmEdProduct &w = *fmEdProduct;
            test::showActive(w);
            for (const ShopProduct &p : products) {
                test::click(w.bbAdd);
                test::typeInto(w.DBEdit1, QLatin1String(p.code));
                typeOver(w.findChild<QWidget *>("dbPROD_NAME"), QLatin1String(p.name));
                if (p.cost)
                    typeOver(w.findChild<QWidget *>("dbCURR_COST"), QLatin1String(p.cost));
                typeOver(w.findChild<QWidget *>("dbUNIT_PRICEINCL"), QLatin1String(p.price));
                QComboBox *vat = w.DBLookupComboBox2;
                for (int i = 0; i < vat->count(); ++i)
                    if (vat->itemText(i).contains("16.00"))
                        test::chooseByClick(vat, vat->itemText(i));
                test::click(w.bbSave);
            }
            test::click(w.bbClose);
        });
        openMenu(BackOffice->sbStocks);
        test::click(BackOffice->button("sbP2"));
    }
    // The first start of a new shop, "Corner Shop", its owner's password typed twice, the owner
    // logged in; its till set up and VAT code A at 16 %.
    void openNewShop()
    {
        start("ADMIN", OwnerPassword, [this] {
            dialogs->answerText("Corner Shop").answerText(OwnerPassword).answerText(OwnerPassword);
        });
        setUpTill();
        setVatRateA("16");
    }
    // The quantity keypad's next question answered: its text erased and the quantity typed.
    void answerQuantity(const QString &quantity)
    {
        dialogs->answerModal(ui::mrOk, [quantity](QDialog &d) {
            test::showActive(d);
            eraseAndType(fmEdCalc->txtQuantity, quantity);
            d.hide();
        });
    }
    // A sales document of the back office in the invoice window that `open` opens: the cash
    // customer, each product's quantity and code (and the price proposed, kept, when the
    // document asks it), Save with Yes to its question and no print; then Escape.
    void officeDocumentIn(
        const std::function<void()> &open, std::initializer_list<Sold> lines, bool asksPrice)
    {
        dialogs->answerModal(ui::mrOk, [this, lines, asksPrice](QDialog &window) {
            TfmEdInvoice2 &w = *fmEdInvoice2;
            test::showActive(w);
            test::click(w.bbAdd);
            test::chooseByClick(w.dbCustLook, "Cash Sales");
            test::click(w.txtItem);
            for (const Sold &s : lines) {
                answerQuantity(QLatin1String(s.quantity));
                if (asksPrice)
                    dialogs->answerModal(ui::mrCancel);
                test::typeInto(w.txtItem, QLatin1String(s.code), Qt::Key_Return);
            }
            dialogs->answerYes(); // "You have selected to SAVE !!! Do you wish to Continue"
            dialogs->answerNo(); // the printer question
            test::click(w.bbSave);
            QTest::keyClick(&window, Qt::Key_Escape);
        });
        open();
    }
    // Rent paid from the bank, typed into the Cashbook Payment window on show under the number
    // given: the landlord as payee, the bank, one line on account 6000 picked by its ellipsis,
    // Save.
    void typeRentPayment(const QString &number, const QString &amount)
    {
        TfmEdCashbook &w = *fmEdCashbook;
        test::showActive(w);
        test::click(w.txtTransNo);
        test::typeInto(w.txtTransNo, number, Qt::Key_Return);
        typeOver(w.dbName, "Landlord");
        test::chooseByClick(w.dbLookBank, "Bank");
        typeOver(w.DBEdit2, "Rent");
        QTest::mouseClick(
            w.Gitems->viewport(), Qt::LeftButton, {}, {5, w.Gitems->viewport()->height() - 5});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        dialogs->answerModal(ui::mrOk,
            [](QDialog &) { ASSERT_TRUE(dmRivex->taAccCharts.locate("ACCOUNTNO", {"6000"})); });
        const QRect ellipsis = w.Gitems->editButtonRect(w.Gitems->currentIndex());
        ASSERT_FALSE(ellipsis.isEmpty());
        QTest::mouseClick(w.Gitems->viewport(), Qt::LeftButton, {}, ellipsis.center());
        test::typeCell(*w.Gitems, amount);
        test::typeCell(*w.Gitems, "Rent");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        test::click(w.bbSave);
    }
    // VAT code A's rate typed into VAT Update, opened from the Manager menu behind its gate.
    void setVatRateA(const QString &rate)
    {
        typePassword(OwnerPassword);
        dialogs->answerModal(ui::mrOk, [rate](QDialog &d) {
            test::showActive(d);
            typeOver(d.findChild<QWidget *>("dbVATA"), rate);
            test::click(d.findChild<QPushButton *>("bbSave"));
        });
        openMenu(BackOffice->sbManager);
        test::click(BackOffice->button("sbM9"));
    }
    // The owner's statements as Financial Reports previews them, opened from the Back Office
    // menu behind the manager's and the accounting gates: the band rows of each item named, for
    // the whole of time in the local currency.
    QMap<QString, QStringList> previewStatements(const QStringList &items)
    {
        QMap<QString, QStringList> statements;
        typePassword(OwnerPassword); // the manager's gate
        typePassword(OwnerPassword); // the accounting gate
        dialogs->answerModal(ui::mrCancel, [&statements, &items](QDialog &) {
            TfmRepForm &f = *fmRepForm;
            test::showActive(f);
            QTabBar *tabs = f.PageControl1->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
            typeOver(f.txtFromDate, "01/01/2000");
            typeOver(f.txttoDate, "31/12/2099");
            typeOver(f.txtCurrency, "LOC");
            typeOver(f.txtrate, "1");
            for (const QString &item : items) {
                for (int i = 0; i < f.Financial.count(); ++i)
                    if (f.Financial.item(i) == item) {
                        QAbstractButton *b = f.Financial.group->button(i);
                        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
                    }
                test::click(f.bbPreview);
                statements[item] = test::bandRows(fmProLoss->Report);
            }
            test::click(f.bbClose);
        });
        for (qsizetype n = 0; n < items.size(); ++n)
            dialogs->answerModal(ui::mrOk); // each statement's preview
        openMenu(BackOffice->sbManager);
        test::click(BackOffice->button("sbM8"));
        test::click(BackOffice->button("sbA11"));
        return statements;
    }
    // A field's text erased with the keys and typed anew.
    static void eraseAndType(QLineEdit *field, const QString &text)
    {
        QTest::keyClick(field, Qt::Key_End);
        for (qsizetype n = field->text().size(); n > 0; --n)
            QTest::keyClick(field, Qt::Key_Backspace);
        test::typeInto(field, text);
    }
    static QString stationFile(const QString &name)
    {
        QFile f(QDir::current().filePath(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    // The one receipt file "RCT<number>.txt" of the working directory, empty when there is
    // none or more than one.
    static QString receiptFile()
    {
        const QStringList files = QDir::current().entryList({"RCT*.txt"}, QDir::Files);
        EXPECT_EQ(files.size(), 1) << files.join(' ').toStdString();
        return files.size() == 1 ? stationFile(files.front()) : QString();
    }

    QTemporaryDir tmp;
    QString oldDir;
    bool running = false;
};

} // namespace test
