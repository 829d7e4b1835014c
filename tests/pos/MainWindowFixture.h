/*
 * Builds the till's main window on PosFixture's world. SetUp creates the dialog globals, seeds the
 * VAT rate, four products, the company password and the ledger accounts, then queues the answer to
 * the window's first question before building and activating the window. The helpers then drive
 * the window: they type an entry and fire its handler, queue modal answers that fill the
 * calculator or password field, and read the open sale back from taTemp. TearDown destroys the
 * window before the globals it may still reference.
 */
#pragma once

#include "PosFixture.h"

#include "platform/db/Passwords.h"
#include "pos/EdCalc.h"
#include "pos/EdPassWord.h"
#include "pos/EdSerialno.h"
#include "pos/QItems.h"
#include "pos/QOrderItems.h"
#include "pos/QOrders.h"
#include "pos/QSerialno.h"
#include "pos/Qproducts.h"
#include "pos/VendraMain.h"
#include "pos/pnCashDrop.h"
#include "pos/pnChange.h"
#include "pos/pnDebtors.h"
#include "pos/pnKeyPad.h"
#include "support/LedgerAccountsRow.h"
#include "support/WidgetDriving.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace test {

// The till's main window with its dialogs, on a world of four products: bread and milk sold
// one at a time, rice asking its quantity, and a serialised phone. Company password "SECRET";
// its control accounts (debtors 1100, creditors 2100, cash book 1200, VAT 2200, levy 2300,
// sales 4000, cash sales 4100, purchases 5000) in the chart.
class MainWindowFixture : public PosFixture
{
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        // These dialog globals exist before the window is built, and the base SetUp has already
        // opened the data modules.
        fmEdCalc = new TfmEdCalc;
        fmQproducts = new TfmQproducts;
        fmPassword = new TfmPassword;
        fmEdSerialno = new TfmEdSerialno;
        fmQItems = new TfmQItems;
        fmQSerialno = new TfmQSerialno;
        fmQOrders = new TfmQOrders;
        fmQOrderItems = new TfmQOrderItems;
        fmpnDropCash = new TfmpnDropCash;
        fmpnChange = new TfmpnChange;
        fmpnKeyPad = new TfmpnKeyPad;
        fmpnDebtors = new TfmpnDebtors;
        set(dmRivex->taVatRates, {{"Code", "A"}, {"Rate", 16.0}});
        // Bread's price of 116 includes 16% VAT on a net 100; its cost becomes 58.
        product("BREAD", "6001", "White Bread", 116, 10);
        // The empty VAT_CODE overrides the default "A", so milk carries no VAT rate.
        product("MILK", "6002", "Milk", 50, 2, {{"VAT_CODE", ""}});
        product("RICE", "6003", "Rice", 100, 50, {{"ASKQUANTITY", true}});
        product("PHONE", "6004", "Phone", 1160, 5, {{"Serialised", true}, {"ASKQUANTITY", true}});
        dmRivex->taSystemId.edit();
        dmRivex->taSystemId.fieldByName(u"PASSWORD")->setValue(db::hashPassword("SECRET"));
        dmRivex->taSystemId.fieldByName(u"SERVICE")->setValue(5.0);
        dmRivex->taSystemId.post();
        setChartedLedgerAccounts(*dmRivex,
            {{"DEBTORS", "1100"}, {"CREDITORS", "2100"}, {"CASHBOOK", "1200"}, {"VAT", "2200"},
                {"CLEVY", "2300"}, {"SALES", "4000"}, {"CASHSALES", "4100"},
                {"PURCHASES", "5000"}});
        // The answer is queued before the window exists, so it is ready when construction or
        // activation asks the question.
        dialogs->answerNo(); // "Maximise Screen ?"
        main = std::make_unique<TVendraMain>();
        main->FormActivate();
    }
    void TearDown() override
    {
        // The window goes first, so no dialog global is dropped while it still lives.
        main.reset();
        test::dropGlobals(fmEdCalc, fmQproducts, fmPassword, fmEdSerialno, fmQItems, fmQSerialno,
            fmpnDropCash, fmpnChange, fmpnKeyPad, fmpnDebtors, fmQOrders, fmQOrderItems);
        PosFixture::TearDown();
    }

    void product(const QString &code, const QString &barcode, const QString &name, double price,
        double onHand, QVariantMap more = {})
    {
        QVariantMap row {{"PROD_CODE", code}, {"WHOUSE", "0001"}, {"BARCODE", barcode},
            {"PROD_NAME", name}, {"UNIT_PRICEINCL", price}, {"VAT_CODE", "A"}, {"ON_HAND", onHand},
            {"CURR_COST", price / 2},
            {"ASKQUANTITY", false}}; // a new product asks its quantity otherwise
        // The caller's entries replace the defaults key by key, e.g. {"VAT_CODE", ""} for milk.
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            row[it.key()] = it.value();
        set(dmRivex->taStocks, row);
    }
    void enter(const QString &text)
    {
        main->txtItem->setText(text);
        // The text is set first and the handler then processes it, as a cashier confirming an
        // entry would.
        main->sbHidenClick();
    }
    QStringList lines()
    {
        QStringList out;
        db::Table &t = dmQuery->taTemp;
        // Each open-sale row becomes e.g. "BREAD x1 = 116".
        for (t.first(); !t.eof(); t.next())
            out << QStringLiteral("%1 x%2 = %3")
                       .arg(t.fieldByName(u"Prod_code")->asString())
                       .arg(t.fieldByName(u"Quantity")->asFloat())
                       .arg(t.fieldByName(u"AmountIncl")->asFloat());
        return out;
    }
    // The window shown with the keyboard and the tab of its page clicked: 0 the till, 1 the
    // back office.
    void clickPage(int index)
    {
        test::showActive(*main);
        QTabBar *tabs = main->MPages->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        // ASSERT_EQ here only leaves this helper; a caller must check HasFatalFailure() to stop.
        ASSERT_EQ(main->MPages->currentIndex(), index);
    }
    void typeValue(const QString &value)
    {
        // This must be queued before the action that opens the calculator; on show, the lambda
        // fills the quantity and the dialog closes with OK.
        dialogs->answerModal(
            ui::mrOk, [value](QDialog &) { fmEdCalc->txtQuantity->setText(value); });
    }
    void typePassword(const QString &password)
    {
        dialogs->answerModal(
            ui::mrOk, [password](QDialog &) { fmPassword->Password->setText(password); });
    }
    int rows(db::Table &t)
    {
        // refresh() is needed so the count includes rows written through other handles of the
        // table.
        t.refresh();
        return t.recordCount();
    }

    std::unique_ptr<TVendraMain> main;
};

} // namespace test
