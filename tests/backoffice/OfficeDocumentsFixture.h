#pragma once

// The account windows with the office's invoice window beside the till, and the shop's day
// driven as its users drive it: a till sale by keys, office invoices and credit notes, debtor
// receipts and deposits typed and saved in their windows, reached from the Debtors menu.
#include "AccountWindowFixture.h"

#include "backoffice/EdInvoice2.h"
#include "backoffice/PopMemo.h"
#include "backoffice/SrchDlg.h"
#include "data/Invoice2.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbText.h"
#include "pos/EdPricing.h"
#include "support/GlobalWindows.h"
#include "support/WidgetDriving.h"

#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <functional>

namespace test {

class OfficeDocumentsFixture : public AccountWindowFixture
{
protected:
    void SetUp() override
    {
        AccountWindowFixture::SetUp();
        windows.make(xSearchDlg);
        makeInvoiceWindow(windows);
        windows.make(fmInvoice2);
        // Receipts of the station go to the bank B01.
        dmRivex->taLastno.first();
        dmRivex->taLastno.edit();
        dmRivex->taLastno.fieldByName(u"GST")->setValue("B01");
        dmRivex->taLastno.fieldByName(u"ASKPRICE")->setValue(false);
        dmRivex->taLastno.fieldByName(u"AUTOAUTH")->setValue(false);
        dmRivex->taLastno.post();
    }
    void TearDown() override
    {
        main->hide();
        windows.dropAll();
        AccountWindowFixture::TearDown();
    }

    // Shows the Back Office page with the left column free, the Debtors menu open.
    void showDebtorsMenu()
    {
        test::showActive(*main);
        showPage(1);
        if (!page->Panel10->isEnabled())
            test::click(page->button("sbA12"));
        test::click(page->sbDebtors);
    }
    // An office document of the Debtors menu ("sbD8" a sales invoice, "sbD7" a credit note)
    // for the customer of that name: a loaf typed in for each of `loaves`; a `lastLineTotal`
    // other than 0 is typed in for the last line through the grid's Price item. Saved with Yes
    // to its question and no print. Its number, as the window shows it once saved.
    QString documentByClicks(
        const char *button, const QString &customer, int loaves, double lastLineTotal = 0)
    {
        return enterDocument(
            [&] {
                showDebtorsMenu();
                test::click(page->button(button));
            },
            customer, loaves, lastLineTotal);
    }
    // The same, in the invoice window that `open` opens from its menu.
    QString enterDocument(const std::function<void()> &open, const QString &customer, int loaves,
        double lastLineTotal = 0)
    {
        QString number;
        dialogs->answerModal(ui::mrOk, [&](QDialog &window) {
            test::showActive(window);
            TfmEdInvoice2 &w = *fmEdInvoice2;
            test::click(w.bbAdd);
            ASSERT_TRUE(w.bbSave->isEnabled());
            test::chooseByClick(w.dbCustLook, customer);
            test::click(w.txtItem);
            for (int n = 0; n < loaves; ++n)
                test::typeInto(w.txtItem, "BREAD", Qt::Key_Return);
            if (lastLineTotal != 0) {
                dialogs->answerText(QString::number(lastLineTotal));
                test::chooseFromContextMenu(w.dbItems, "Price");
            }
            dialogs->answerYes(); // "You have selected to SAVE ..."
            dialogs->answerNo(); // the printer question
            test::click(w.bbSave);
            ASSERT_FALSE(w.bbSave->isEnabled()) << dialogs->messages().join('|').toStdString();
            number = w.DBText1->text();
            QTest::keyClick(&window, Qt::Key_Escape);
        });
        open();
        return number;
    }
    // A debtor receipt of the customer of that code, allocated to the document numbered
    // `allocatedTo` (up to its balance), or left unallocated when none is given.
    void receiptByClicks(const QString &custNo, double amount, const QString &allocatedTo = {})
    {
        dialogs->answerModal(ui::mrOk, [&](QDialog &window) {
            test::showActive(window);
            auto &w = *fmEdReceipts;
            test::click(w.bbAdd);
            test::click(w.DBEdit2);
            test::typeInto(w.DBEdit2, custNo.toLower(), Qt::Key_Tab);
            test::typeInto(w.DBEdit8, QString::number(amount), Qt::Key_Tab);
            if (!allocatedTo.isEmpty()) {
                test::click(w.txtBalance);
                test::typeInto(w.txtBalance, allocatedTo, Qt::Key_Return);
            }
            test::click(w.bbSave);
            QTest::keyClick(&window, Qt::Key_Escape);
        });
        showDebtorsMenu();
        test::click(page->button("sbD4"));
    }
    // A deposit of the customer of that code, typed into the deposit window and saved.
    void depositByClicks(const QString &custNo, double amount)
    {
        dialogs->answerModal(ui::mrOk, [&](QDialog &window) {
            test::showActive(window);
            auto &w = *fmEdDeposits;
            test::click(w.DBEdit2);
            test::typeInto(w.DBEdit2, custNo.toLower(), Qt::Key_Tab);
            test::click(w.DBEdit8);
            test::typeInto(w.DBEdit8, QString::number(amount), Qt::Key_Tab);
            test::click(w.bbSave);
            QTest::keyClick(&window, Qt::Key_Escape);
        });
        showDebtorsMenu();
        test::click(page->button("sbD3"));
    }

    GlobalWindows windows; // dropped by TearDown
};

} // namespace test
