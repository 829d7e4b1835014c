#include "AccountWindowFixture.h"
#include "LedgerEntryFixture.h"
#include "support/WidgetDriving.h"

#include "backoffice/EdBank.h"
#include "backoffice/EdPurchases.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbNavigator.h"
#include "reports/RptPurchases.h"
#include "support/FaultVfs.h"
#include "support/RealMessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolButton>

namespace test {
namespace {

const QString NothingLeft
    = "Item NOT Found or No more Amount left to Allocate!!!\r\rPlease Confirm Entry.";

class EdReceiptsTest : public AccountWindowFixture
{
protected:
    TfmEdReceipts &w() { return *fmEdReceipts; }

    // "Receipt Entry": a new receipt of the amount from C001 by cheque into bank B01.
    void startReceipt(double amount, int payType = 2)
    {
        launch("sbD4");
        w().bbAddClick();
        enterCustomerAndAmount("C001", amount);
        w().dbModeItems->button(payType)->click();
    }
    // Add pressed and the customer's code typed, as a clerk starts a receipt in the window.
    void addByKeys(QDialog &window, const QString &customer)
    {
        test::showActive(window);
        test::click(w().bbAdd);
        test::click(w().DBEdit2);
        test::typeInto(w().DBEdit2, customer, Qt::Key_Tab);
    }
    void enterCustomerAndAmount(const QString &customer, double amount)
    {
        db::DataSet &t = *w().ActiveSource.dataSet();
        t.fieldByName(u"CUSTNO")->setValue(customer);
        w().DBEdit2Exit();
        w().DBEdit8Enter();
        t.fieldByName(u"TRANSNET")->setValue(amount);
        w().DBEdit8Exit();
        dmRivex->taCashbook.fieldByName(u"BANK")->setValue("B01");
    }
    void allocate(const QString &number)
    {
        w().txtBalance->setText(number);
        w().txtBalanceKeyPress();
    }
    QStringList gridRow(int row)
    {
        QStringList cells;
        for (int c = 0; c < 6; ++c)
            cells << (w().QItems->item(row, c) ? w().QItems->item(row, c)->text() : QString());
        return cells;
    }
    QString lastReceipt() { return dmRivex->taSales.fieldByName(u"TRANSNO")->asString(); }
};

TEST_F(EdReceiptsTest, AReceiptAllocatedInFullSettlesItsItemsAndRaisesTheShift)
{
    document("RvSales", "INV", "I1", 60);
    document("RvSales", "INV", "I2", 50);
    const double before = shiftCash(2);
    startReceipt(100);
    EXPECT_EQ(w().txtName->text(), "Acme Traders");
    allocate("I1");
    allocate("I2");
    EXPECT_EQ(gridRow(0).mid(1), QStringList({"INV", "I1", "60.00", "60.00", "0.00"}));
    EXPECT_EQ(gridRow(1).mid(1), QStringList({"INV", "I2", "50.00", "40.00", "10.00"}));
    EXPECT_NEAR(w().amountLeft(), 0, 1e-9);
    w().bbSaveClick();
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
    const QString rct = lastReceipt();
    ASSERT_FALSE(rct.isEmpty());
    EXPECT_EQ(field("RvSales", "RCT", rct, "TRANSST").toString(), "PD");
    EXPECT_DOUBLE_EQ(field("RvSales", "RCT", rct, "AMOUNTPAID").toDouble(), 100);
    EXPECT_EQ(field("RvSales", "INV", "I1", "TRANSST").toString(), "PD");
    EXPECT_EQ(field("RvSales", "INV", "I2", "TRANSST").toString(), "PP");
    EXPECT_DOUBLE_EQ(field("RvSales", "INV", "I2", "AMOUNTPAID").toDouble(), 40);
    EXPECT_DOUBLE_EQ(shiftCash(2) - before, 100);
    const auto [sum, rows] = ledger("RvSales", "RCT", rct);
    EXPECT_EQ(rows, 2);
    EXPECT_NEAR(sum, 0, 0.005);
    EXPECT_TRUE(w().allocations().empty());
}

TEST_F(EdReceiptsTest, AnItemEnteredTwiceIsOfferedOnlyWhatIsLeftOfIt)
{
    document("RvSales", "INV", "I1", 60);
    startReceipt(100);
    allocate("I1");
    allocate("I1");
    EXPECT_EQ(dialogs->messages(), QStringList({NothingLeft}));
    ASSERT_EQ(w().allocations().size(), 1u);
    EXPECT_NEAR(w().amountLeft(), 40, 1e-9);
    // An item not among the open ones is refused by its own message on Enter, and on leaving.
    allocate("NOPE");
    w().txtBalance->setText("NONE");
    w().txtBalanceExit();
    EXPECT_EQ(dialogs->messages().mid(1),
        QStringList({"Invoice NOT Found !!!\r\rPlease Confirm Number.", NothingLeft}));
    EXPECT_EQ(w().allocations().size(), 1u);
}

// Two cash sales of one customer may share a number (the till's and the office's series): the
// number typed twice allocates each in turn, and each is settled by its own line number.
TEST_F(EdReceiptsTest, ItemsSharingANumberAreAllocatedEachByItsOwnLine)
{
    document("RvSales", "CSL", "S7", 30);
    document("RvSales", "CSL", "S7", 45);
    startReceipt(60);
    allocate("S7");
    allocate("S7");
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
    EXPECT_EQ(gridRow(0).mid(1), QStringList({"CSL", "S7", "30.00", "30.00", "0.00"}));
    EXPECT_EQ(gridRow(1).mid(1), QStringList({"CSL", "S7", "45.00", "30.00", "15.00"}));
    w().bbSaveClick();
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
    db::Query q(&dmRivex->dbRivex);
    q.setSql("Select TRANSST, AMOUNTPAID From RvSales Where TRANSTYPE = 'CSL' Order By LINENO");
    q.open();
    QStringList settled;
    for (q.first(); !q.eof(); q.next())
        settled << q.fieldByName(u"TRANSST")->asString() + " "
                + QString::number(q.fieldByName(u"AMOUNTPAID")->asFloat());
    EXPECT_EQ(settled, QStringList({"PD 30", "PP 30"}));
}

TEST_F(EdReceiptsTest, CentsAddUpWithinHalfACent)
{
    document("RvSales", "INV", "I1", 0.30);
    for (const double part : {0.10, 0.20}) {
        startReceipt(part);
        allocate("I1");
        w().bbSaveClick();
        EXPECT_EQ(field("RvSales", "RCT", lastReceipt(), "TRANSST").toString(), "PD");
    }
    EXPECT_EQ(field("RvSales", "INV", "I1", "TRANSST").toString(), "PD");
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

TEST_F(EdReceiptsTest, APartAllocatedSaveWritesNothingAndSaysSo)
{
    document("RvSales", "INV", "I1", 60);
    document("RvSales", "INV", "I2", 50);
    const double before = shiftCash(2);
    startReceipt(100);
    allocate("I1");
    w().bbSaveClick();
    EXPECT_EQ(dialogs->messages(),
        QStringList({"The Amount is NOT fully Allocated !!!\r\rNothing has been Saved."}));
    EXPECT_EQ(count("RvSales", "RCT"), 0);
    EXPECT_EQ(field("RvSales", "INV", "I1", "TRANSST").toString(), "NP");
    EXPECT_DOUBLE_EQ(shiftCash(2), before);
    // The rest allocated, the same entry is saved once.
    allocate("I2");
    w().bbSaveClick();
    EXPECT_EQ(count("RvSales", "RCT"), 1);
    EXPECT_DOUBLE_EQ(shiftCash(2) - before, 100);
}

TEST_F(EdReceiptsTest, UnallocatedAndZeroReceipts)
{
    const struct
    {
        double amount;
        const char *status;
        double paid;
    } cases[] = {{100, "NP", 0}, {0, "PD", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.amount);
        const double before = shiftCash(3);
        startReceipt(c.amount, 3);
        w().bbSaveClick();
        const QString rct = lastReceipt();
        EXPECT_EQ(field("RvSales", "RCT", rct, "TRANSST").toString(), c.status);
        EXPECT_DOUBLE_EQ(field("RvSales", "RCT", rct, "AMOUNTPAID").toDouble(), c.paid);
        EXPECT_DOUBLE_EQ(shiftCash(3) - before, c.amount);
        EXPECT_NEAR(ledger("RvSales", "RCT", rct).first, 0, 0.005);
    }
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

TEST_F(EdReceiptsTest, ABankAndACustomerAreRequired)
{
    startReceipt(100);
    dmRivex->taCashbook.fieldByName(u"BANK")->setValue("");
    w().bbSaveClick();
    EXPECT_EQ(dialogs->messages(),
        QStringList(
            {"A required field has been left Blank !!!\rBank\rPlease Check and rectify !"}));
    EXPECT_EQ(count("RvSales", "RCT"), 0);
    w().bbCancelClick();
    EXPECT_EQ(dmRivex->taCashbook.state(), db::DataSetState::Browse);
    EXPECT_EQ(dmRivex->taSales.state(), db::DataSetState::Browse);
}

TEST_F(EdReceiptsTest, AFullGridRefusesAFurtherAllocation)
{
    for (int i = 1; i <= TfmEdReceipts::ItemRows + 1; ++i)
        document("RvSales", "INV", QString("I%1").arg(i), 1);
    startReceipt(60);
    for (int i = 1; i <= TfmEdReceipts::ItemRows + 1; ++i)
        allocate(QString("I%1").arg(i));
    EXPECT_EQ(dialogs->messages(),
        QStringList(
            {"No more rows left for Allocation !!!\r\rPlease Save or Cancel this Entry."}));
    EXPECT_EQ(int(w().allocations().size()), TfmEdReceipts::ItemRows);
}

TEST_F(EdReceiptsTest, APaymentSettlesGoodsReceivedAndItsNumberIsTakenOnce)
{
    document("RvPurchases", "GRN", "G1", 100, "S001", 0, 1);
    document("RvPurchases", "GRN", "G2", 300, "S001", 0, 1);
    launch("sbC2");
    EXPECT_EQ(w().windowTitle(), "Creditors Payment Entry");
    w().txtChequeno->setText("CHQ1");
    w().txtChequenoExit();
    ASSERT_EQ(dmRivex->taPurchases.state(), db::DataSetState::Insert);
    enterCustomerAndAmount("S001", 250);
    allocate("G1");
    allocate("G2");
    w().bbSaveClick();
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
    EXPECT_EQ(field("RvPurchases", "PMT", "CHQ1", "TRANSST").toString(), "PD");
    EXPECT_DOUBLE_EQ(field("RvPurchases", "PMT", "CHQ1", "AMOUNTPAID").toDouble(), 250);
    EXPECT_EQ(field("RvPurchases", "GRN", "G1", "TRANSST").toString(), "PD");
    EXPECT_EQ(field("RvPurchases", "GRN", "G2", "TRANSST").toString(), "PP");
    EXPECT_DOUBLE_EQ(field("RvPurchases", "GRN", "G2", "AMOUNTPAID").toDouble(), 150);
    const auto [sum, rows] = ledger("RvPurchases", "PMT", "CHQ1");
    EXPECT_EQ(rows, 2);
    EXPECT_NEAR(sum, 0, 0.005);

    w().txtChequeno->setText("CHQ1");
    w().txtChequenoExit();
    EXPECT_EQ(dialogs->messages(), QStringList({"Payment Already Posted !!"}));
    EXPECT_FALSE(w().Panel1->isEnabled());
    EXPECT_EQ(dmRivex->taPurchases.state(), db::DataSetState::Browse);
}

// A payment by mouse after its number: the number typed, a click on the account field, still
// shut, checks the number and opens the fields as Tab does; a used number is refused and the
// fields stay shut.
TEST_F(EdReceiptsTest, AClickAfterThePaymentNumberOpensTheFields)
{
    document("RvPurchases", "PMT", "CHQ0", 10, "S001", 10, 1, "PD");
    test::showActive(*main);
    test::click(page->sbCreditors);
    dialogs->answerModal(ui::mrOk, [&](QDialog &window) {
        test::showActive(window);
        ASSERT_TRUE(w().txtChequeno->isVisible());
        for (const char *number : {"CHQ0", "CHQ9"}) {
            test::click(w().txtChequeno);
            w().txtChequeno->selectAll();
            test::typeInto(w().txtChequeno, number);
            ASSERT_FALSE(w().DBEdit2->isEnabled());
            test::click(w().DBEdit2);
        }
        EXPECT_EQ(dmRivex->taPurchases.state(), db::DataSetState::Insert);
        EXPECT_TRUE(w().Panel1->isEnabled());
        test::click(w().DBEdit2);
        EXPECT_EQ(QApplication::focusWidget(), w().DBEdit2);
        test::typeInto(w().DBEdit2, "s001", Qt::Key_Tab);
        EXPECT_EQ(w().txtName->text(), "Mills Ltd");
        test::click(w().bbCancel);
        window.hide();
    });
    test::click(page->button("sbC2"));
    EXPECT_EQ(dialogs->messages(), QStringList({"Payment Already Posted !!"}));
}

// A payment by keys: the window opens at the number; Tab after a used number keeps it for
// mending, after a new one opens the fields and goes on to the date; Cancel gives the number up
// and comes back to it.
TEST_F(EdReceiptsTest, APaymentOpensAtItsNumberAndTabGoesOnToTheDate)
{
    document("RvPurchases", "PMT", "CHQ0", 10, "S001", 10, 1, "PD");
    test::showActive(*main);
    test::click(page->sbCreditors);
    dialogs->answerModal(ui::mrOk, [&](QDialog &window) {
        test::showActive(window);
        EXPECT_EQ(QApplication::focusWidget(), w().txtChequeno);
        test::typeInto(w().txtChequeno, "CHQ0", Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), w().txtChequeno);
        EXPECT_EQ(dmRivex->taPurchases.state(), db::DataSetState::Browse);
        w().txtChequeno->selectAll();
        test::typeInto(w().txtChequeno, "CHQ9", Qt::Key_Tab);
        EXPECT_EQ(dmRivex->taPurchases.state(), db::DataSetState::Insert);
        EXPECT_EQ(QApplication::focusWidget(), w().DBEdit1);
        QTest::keyClick(w().DBEdit1, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), w().DBEdit2);
        test::click(w().bbCancel);
        EXPECT_EQ(QApplication::focusWidget(), w().txtChequeno);
        EXPECT_TRUE(w().txtChequeno->text().isEmpty());
        window.hide();
    });
    test::click(page->button("sbC2"));
    EXPECT_EQ(dialogs->messages(), QStringList({"Payment Already Posted !!"}));
    EXPECT_EQ(dmRivex->taPurchases.state(), db::DataSetState::Browse);
}

// By keys: Tab passes by the boxes only shown; a refused item number is selected, so the next
// one typed replaces it; the amount's "0" is selected as the keyboard reaches it.
TEST_F(EdReceiptsTest, TheKeyboardMeetsOnlyWhatItCanTypeAndReplacesWhatWasThere)
{
    document("RvSales", "INV", "I1", 60);
    test::showActive(*main);
    test::click(page->sbDebtors);
    QStringList readOnly;
    bool reachedSave = false;
    dialogs->answerModal(ui::mrOk, [&](QDialog &window) {
        test::showActive(window);
        test::click(w().bbAdd);
        ASSERT_EQ(QApplication::focusWidget(), w().DBEdit1);
        for (int i = 0; i < 40 && QApplication::focusWidget() != w().bbSave; ++i) {
            QWidget *stop = QApplication::focusWidget();
            ASSERT_TRUE(stop);
            if (const auto *box = qobject_cast<QLineEdit *>(stop); box && box->isReadOnly())
                readOnly << box->text();
            QTest::keyClick(stop, Qt::Key_Tab);
        }
        reachedSave = QApplication::focusWidget() == w().bbSave;
        w().DBEdit2->setFocus();
        test::typeInto(w().DBEdit2, "c001", Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), w().DBEdit8);
        EXPECT_FALSE(w().DBEdit8->text().isEmpty());
        EXPECT_EQ(w().DBEdit8->selectedText(), w().DBEdit8->text());
        test::typeInto(w().DBEdit8, "100");
        EXPECT_EQ(w().DBEdit8->text(), "100");
        QTest::keyClick(w().DBEdit8, Qt::Key_Tab);
        test::click(w().txtBalance);
        test::typeInto(w().txtBalance, "2", Qt::Key_Return);
        EXPECT_EQ(w().txtBalance->selectedText(), "2");
        test::typeInto(w().txtBalance, "I1", Qt::Key_Return);
        EXPECT_EQ(gridRow(0).at(2), "I1");
        test::click(w().bbCancel);
        window.hide();
    });
    test::click(page->button("sbD4"));
    EXPECT_EQ(
        dialogs->messages(), QStringList({"Invoice NOT Found !!!\r\rPlease Confirm Number."}));
    EXPECT_TRUE(reachedSave);
    EXPECT_TRUE(readOnly.isEmpty()) << readOnly.join('|').toStdString();
}

TEST_F(EdReceiptsTest, TheOpenItemsListHandsBackTheChosenNumber)
{
    document("RvSales", "INV", "I1", 60, "C001", 20);
    startReceipt(100);
    dialogs->answerModal(ui::mrOk);
    w().SpeedButton2Click();
    EXPECT_EQ(w().txtBalance->text(), "I1");
    EXPECT_DOUBLE_EQ(fmQSales->Balance(), 40);
}

// The open items, listed from the receipt's "..." button, show every type, number, date and
// balance on view whole.
TEST_F(EdReceiptsTest, TheOpenItemsShowEveryValueWhole)
{
    document("RvSales", "INV", "I1", 1234567.5);
    document("RvSales", "CSL", "WWWWWWWWWW", 60);
    startReceipt(100);
    dialogs->answerModal(ui::mrOk, [](QDialog &list) {
        test::showActive(list);
        test::expectCellsShownWhole(*fmQSales->dbItems);
        list.hide();
    });
    w().SpeedButton2Click();
    EXPECT_TRUE(dialogs->faults().isEmpty());
}

TEST_F(EdReceiptsTest, ClosingDropsTheEntryAndTheFilter)
{
    startReceipt(100);
    w().FormCloseQuery();
    EXPECT_EQ(dmRivex->taSales.state(), db::DataSetState::Browse);
    EXPECT_EQ(dmRivex->taCashbook.state(), db::DataSetState::Browse);
    EXPECT_FALSE(dmRivex->taSales.filtered());
    EXPECT_EQ(count("RvSales", "RCT"), 0);
}

TEST_F(EdReceiptsTest, TheAccountWindowsOpenFromTheirButtons)
{
    page->ApplyMenuRights();
    for (const char *b : {"sbD3", "sbD4", "sbD5", "sbDR9", "sbC2", "sbC3"})
        EXPECT_TRUE(page->CommandBuilt(b)) << b;
    page->sbDebtorsClick();
    dialogs->answerModal(ui::mrOk);
    page->button("sbD4")->click();
    EXPECT_EQ(w().windowTitle(), "Debtors Receipt Entry");
    EXPECT_EQ(w().Label1->text(), "Receipt No.");
    EXPECT_EQ(w().ActiveSource.dataSet(), &dmRivex->taSales);
    EXPECT_EQ(w().document().transType, "RCT");
}

// Opened from its button, the window shows its allocation grid whole, "Allocated" and
// "Balance" included.
TEST_F(EdReceiptsTest, TheAllocationGridShowsEveryColumn)
{
    page->sbDebtorsClick();
    dialogs->answerModal(ui::mrOk, [&](QDialog &window) {
        test::showActive(window);
        test::expectAllColumnsShown(*w().QItems);
        window.hide();
    });
    test::click(page->button("sbD4"));
    EXPECT_TRUE(dialogs->faults().isEmpty());
}

// A receipt entered as a user does: "Receipt Entry" clicked on the Debtors menu, Add, the
// customer and amount typed, the mode and the bank chosen with the mouse, two items allocated by
// their numbers and Enter, Save clicked. At the till's station the bank is proposed and only a
// user above level 7 may choose another, so the drop-down opens for such a user alone.
TEST_F(EdReceiptsTest, AReceiptIsTypedAllocatedAndSavedThroughItsControls)
{
    set(dmRivex->taBanks,
        {{"CODE", "B02"}, {"BANK", "Second Bank"}, {"NACC", "1200"}, {"TCURRENCY", "LOC"}});
    const int level = std::exchange(gUserLevel, 8);
    document("RvSales", "INV", "I1", 60);
    document("RvSales", "INV", "I2", 50);
    const double before = shiftCash(2);
    test::showActive(*main);
    test::click(page->sbDebtors);
    dialogs->answerModal(ui::mrOk, [&](QDialog &window) {
        ASSERT_TRUE(w().document().till); // a debtor receipt is the till's own
        addByKeys(window, "c001");
        EXPECT_EQ(w().txtName->text(), "Acme Traders");
        ASSERT_EQ(QApplication::focusWidget(), w().DBEdit8);
        test::typeInto(w().DBEdit8, "100", Qt::Key_Tab);
        // "Cheque", clicked on its round button.
        QAbstractButton *cheque = w().dbModeItems->button(2);
        QTest::mouseClick(cheque, Qt::LeftButton, {}, {8, cheque->height() / 2});
        ASSERT_TRUE(cheque->isChecked());
        ASSERT_TRUE(w().cbBank->isEnabled());
        test::chooseByClick(w().cbBank, "Second Bank");
        test::chooseByClick(w().cbBank, "First Bank");
        test::click(w().txtBalance);
        test::typeInto(w().txtBalance, "I1", Qt::Key_Return);
        test::typeInto(w().txtBalance, "I2", Qt::Key_Return);
        EXPECT_EQ(gridRow(1).mid(1), QStringList({"INV", "I2", "50.00", "40.00", "10.00"}));
        test::click(w().bbSave);
    });
    test::click(page->button("sbD4"));
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
    const QString rct = lastReceipt();
    ASSERT_FALSE(rct.isEmpty());
    EXPECT_EQ(field("RvSales", "RCT", rct, "CUSTNO").toString(), "C001");
    EXPECT_EQ(field("RvSales", "RCT", rct, "PAYTYPE").toInt(), 2);
    EXPECT_EQ(field("RvSales", "INV", "I1", "TRANSST").toString(), "PD");
    EXPECT_DOUBLE_EQ(field("RvSales", "INV", "I2", "AMOUNTPAID").toDouble(), 40);
    EXPECT_DOUBLE_EQ(shiftCash(2) - before, 100);
    const auto [sum, rows] = ledger("RvSales", "RCT", rct);
    EXPECT_EQ(rows, 2);
    EXPECT_NEAR(sum, 0, 0.005);
    db::Query bank(&dmRivex->dbRivex);
    bank.setSql("Select Sum(TRNSAMOUNT) As S From RvGeneral Where ACCOUNTNO = '1210'");
    bank.open();
    EXPECT_NEAR(bank.fieldByName(u"S")->asFloat(), 100, 0.005); // the bank chosen
    gUserLevel = level;
}

// A receipt is proposed the till's own bank ("Default Bank" of its setup), not the bank the
// Banks window was last left on.
TEST_F(EdReceiptsTest, AReceiptIsProposedTheTillsBankNotTheOneLastShown)
{
    set(dmRivex->taBanks,
        {{"CODE", "B02"}, {"BANK", "Second Bank"}, {"NACC", "1200"}, {"TCURRENCY", "LOC"}});
    dmRivex->taLastno.edit();
    dmRivex->taLastno.fieldByName(u"GST")->setValue("B01");
    dmRivex->taLastno.post();
    {
        TfmEdBank banks;
        test::showActive(banks);
        test::click(banks.Navigator->button(ui::DbNavigator::Last));
        ASSERT_EQ(banks.dbCode->text(), "B02");
        test::click(banks.bbClose);
    }
    test::showActive(*main);
    test::click(page->sbDebtors);
    dialogs->answerModal(ui::mrOk, [&](QDialog &window) {
        addByKeys(window, "c001");
        EXPECT_EQ(w().cbBank->currentText(), "First Bank");
        test::click(w().bbCancel);
    });
    test::click(page->button("sbD4"));
}

// Add, pressed from the keyboard, leaves the keyboard at the date; Tab goes on to the account.
TEST_F(EdReceiptsTest, AddLeavesTheKeyboardAtTheDate)
{
    test::showActive(*main);
    test::click(page->sbDebtors);
    QWidget *afterAdd = nullptr, *afterTab = nullptr;
    dialogs->answerModal(ui::mrOk, [&](QDialog &window) {
        test::showActive(window);
        w().bbAdd->setFocus();
        QTest::keyClick(w().bbAdd, Qt::Key_Space);
        afterAdd = QApplication::focusWidget();
        QTest::keyClick(afterAdd, Qt::Key_Tab);
        afterTab = QApplication::focusWidget();
        test::click(w().bbCancel);
        window.hide();
    });
    test::click(page->button("sbD4"));
    EXPECT_EQ(afterAdd, w().DBEdit1);
    EXPECT_EQ(afterTab, w().DBEdit2);
}

// A receipt by keys alone, with real message boxes and no window manager: Alt+A, the account
// and the amount typed, Tab on to the item number; a number that is no open item is refused by
// one message only, though the message box takes the keyboard from the field; the grid, one
// stop, is left by Tab and Shift+Tab and shows the rows being allocated however it was
// scrolled; Alt+S saves and Alt+C cancels, each leaving the keyboard at Add.
TEST_F(EdReceiptsTest, AReceiptIsEnteredByKeysAlone)
{
    document("RvSales", "INV", "I1", 60);
    document("RvSales", "INV", "I2", 50);
    test::showActive(*main);
    test::click(page->sbDebtors);
    const auto press = [](int key, Qt::KeyboardModifiers with = {}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), with);
    };
    // An Alt key presses its button as the button shows it pressed, a moment later.
    const auto alt = [](int key, QAbstractButton *button) {
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return clicked.count() == 1; }))
            << button->objectName().toStdString();
    };
    const auto rowShown = [this](int row) {
        const QRect cell = w().QItems->visualItemRect(w().QItems->item(row, 2));
        return w().QItems->viewport()->rect().contains(cell);
    };
    RealMessages *messages = nullptr;
    QStringList refused;
    QWidget *afterSave = nullptr, *afterCancel = nullptr;
    dialogs->answerModal(ui::mrOk, [&](QDialog &window) {
        test::showActive(window);
        alt(Qt::Key_A, w().bbAdd);
        ASSERT_EQ(QApplication::focusWidget(), w().DBEdit1);
        press(Qt::Key_Tab);
        test::typeInto(w().DBEdit2, "c001", Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), w().DBEdit8);
        test::typeInto(w().DBEdit8, "100");
        const QStringList walked = test::tabWalk(w().txtBalance);
        ASSERT_EQ(walked.back(), w().txtBalance->objectName()) << walked.join('|').toStdString();
        messages = new RealMessages;
        test::typeInto(w().txtBalance, "99", Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return messages->answered == 1 && QApplication::activeWindow() == &window; }));
        QApplication::processEvents();
        refused = messages->shown;
        RealMessages::remove(messages);
        ASSERT_EQ(QApplication::focusWidget(), w().txtBalance);
        w().txtBalance->selectAll();
        test::typeInto(w().txtBalance, "I1", Qt::Key_Return);
        // Into the grid and to its last row, then back to the item field.
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), w().QItems);
        press(Qt::Key_End, Qt::ControlModifier);
        EXPECT_FALSE(rowShown(0));
        press(Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), w().QItems);
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), w().QItems);
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), w().txtBalance);
        test::typeInto(w().txtBalance, "I2", Qt::Key_Return);
        EXPECT_TRUE(rowShown(1));
        alt(Qt::Key_S, w().bbSave);
        afterSave = QApplication::focusWidget();
        alt(Qt::Key_A, w().bbAdd);
        alt(Qt::Key_C, w().bbCancel);
        afterCancel = QApplication::focusWidget();
        window.hide();
    });
    test::click(page->button("sbD4"));
    if (messages)
        RealMessages::remove(messages);
    EXPECT_EQ(refused, QStringList({"Invoice NOT Found !!!\r\rPlease Confirm Number."}));
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
    EXPECT_EQ(afterSave, w().bbAdd);
    EXPECT_EQ(afterCancel, w().bbAdd);
    EXPECT_EQ(count("RvSales", "RCT"), 1);
    EXPECT_EQ(field("RvSales", "INV", "I1", "TRANSST").toString(), "PD");
    EXPECT_DOUBLE_EQ(field("RvSales", "INV", "I2", "AMOUNTPAID").toDouble(), 40);
    const auto [sum, rows] = ledger("RvSales", "RCT", lastReceipt());
    EXPECT_EQ(rows, 2);
    EXPECT_NEAR(sum, 0, 0.005);
}

// Amounts of a thousand and more look alike in the allocation grid and in the control balance
// beside it: thousands separated, two decimals.
TEST_F(EdReceiptsTest, TheGridAndTheControlBalanceShowMoneyAlike)
{
    document("RvSales", "INV", "I1", 1020);
    test::showActive(*main);
    test::click(page->sbDebtors);
    dialogs->answerModal(ui::mrOk, [&](QDialog &window) {
        addByKeys(window, "c001");
        ASSERT_EQ(QApplication::focusWidget(), w().DBEdit8);
        EXPECT_EQ(w().txtLimit->text(), "0.00");
        test::typeInto(w().DBEdit8, "2500", Qt::Key_Tab);
        EXPECT_EQ(w().txtLimit->text(), "2,500.00");
        test::click(w().txtBalance);
        test::typeInto(w().txtBalance, "I1", Qt::Key_Return);
        EXPECT_EQ(gridRow(0).mid(1), QStringList({"INV", "I1", "1,020.00", "1,020.00", "0.00"}));
        EXPECT_EQ(w().txtLimit->text(), "1,480.00");
        test::click(w().bbCancel);
        EXPECT_EQ(w().txtLimit->text(), "0.00");
        window.hide();
    });
    test::click(page->button("sbD4"));
}

// A settlement discount on a receipt or a payment: the control account is settled by the
// full amount, the bank moves by the amount less the discount and the discount is booked to
// sales (allowed) or purchases (received) under the same reference, which balances; a
// receipt books no VAT again. The
// window has no field of its own for the discount: the document carries it as its totals give
// it (the receipt's header, the payment's document discount).
TEST_F(EdReceiptsTest, ASettlementDiscountSettlesTheAccountInFull)
{
    setChartedLedgerAccounts(*dmRivex, {{"PURCHASES", "5000"}});
    document("RvSales", "INV", "I1", 100);
    document("RvPurchases", "GRN", "G1", 200, "S001", 0, 1);
    const struct
    {
        const char *table, *type;
        QStringList rows;
    } cases[] = {
        {"RvSales", "RCT", {"1100 -100 CR", "1210 95 DR", "4000 5 DR"}},
        {"RvPurchases", "PMT", {"2100 200 DR", "1210 -192 CR", "5000 -8 CR"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        const bool receipt = QString(c.type) == "RCT";
        QString number = "CHQ1";
        if (receipt) {
            startReceipt(100);
            allocate("I1");
            dmRivex->taSales.fieldByName(u"TRANSDISC")->setValue(5.0);
            // The VAT of the invoice it settles was booked by the invoice.
            dmRivex->taSales.fieldByName(u"TRANSVAT")->setValue(13.79);
        } else {
            launch("sbC2");
            w().txtChequeno->setText(number);
            w().txtChequenoExit();
            enterCustomerAndAmount("S001", 200);
            allocate("G1");
            dmRivex->taPurchases.fieldByName(u"TRANSDISC")->setValue(8.0);
        }
        w().bbSaveClick();
        EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
        if (receipt)
            number = lastReceipt();
        const QString ref = field(c.table, c.type, number, "REF_NO").toString();
        ASSERT_FALSE(ref.isEmpty());
        EXPECT_EQ(test::ledgerRows(dmRivex->dbRivex, ref, "TRANSTYPE"), c.rows);
    }
    EXPECT_EQ(field("RvSales", "INV", "I1", "TRANSST").toString(), "PD");
    EXPECT_EQ(field("RvPurchases", "GRN", "G1", "TRANSST").toString(), "PD");
}

// Goods received in Stock Purchases, then paid in Payment Entry as a clerk types it: the
// payment number, the account, the amount and the note's number with Enter. The payment is
// proposed the bank a receipt is, so it saves at once. A Save refused for a blank account or
// bank names the field and gives it the keyboard; the account typed again, the amount passed
// through and the bank chosen keep the allocation, and the next Save stores it whole.
class PaymentEntryTest : public EdReceiptsTest
{
protected:
    void SetUp() override
    {
        EdReceiptsTest::SetUp();
        fmRptPurchases = new TfmRptPurchases;
        fmEdPurchases = new TfmEdPurchases;
        RegisterBackOfficeWindow(
            "TfmEdPurchases", [] { ui::dialogs().showModal(*fmEdPurchases); });
        test::showActive(*main);
    }
    void TearDown() override
    {
        RegisterBackOfficeWindow("TfmEdPurchases", static_cast<LaunchTarget *>(nullptr));
        test::dropGlobals(fmEdPurchases, fmRptPurchases);
        EdReceiptsTest::TearDown();
    }
    // Ten bags of rice at 100 including VAT from the supplier, under the note's number.
    void receiveGoods(const QString &grn)
    {
        TfmEdPurchases &p = *fmEdPurchases;
        test::click(page->sbStocks);
        dialogs->answerModal(ui::mrOk, [&](QDialog &) {
            test::showActive(p);
            test::click(p.txtInvno);
            test::typeInto(p.txtInvno, grn, Qt::Key_Tab);
            test::chooseByClick(p.luSupplier, "Mills Ltd");
            test::click(p.txtCode);
            test::typeInto(p.txtCode, "6003", Qt::Key_Return);
            test::typeInto(p.txtQuantity, "10", Qt::Key_Return);
            QTest::keyClick(p.txtValueInc, Qt::Key_A, Qt::ControlModifier);
            test::typeInto(p.txtValueInc, "100", Qt::Key_Return);
            test::click(p.bbInsert);
            dialogs->answerModal(ui::mrNo); // "Print Advice ?"
            test::click(p.bbSave);
            p.hide();
        });
        test::click(page->button("sbP4"));
        ASSERT_NEAR(field("RvPurchases", "GRN", grn, "TRANSNET").toDouble(), 1000, 0.005);
    }
    static void retype(QWidget *box, const QString &text)
    {
        test::click(box);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(box, Qt::Key_Backspace);
        else
            test::typeInto(box, text, Qt::Key_Tab);
    }
};

TEST_F(PaymentEntryTest, ARefusedSaveKeepsTheAllocation)
{
    const QString blank
        = "A required field has been left Blank !!!\r%1\rPlease Check and rectify !";
    const struct
    {
        const char *what, *grn, *payment;
        QString missing; // the field left blank before the first Save, or none
    } cases[] = {
        {"the bank proposed", "G-1", "P-1", {}},
        {"the account cleared", "G-2", "P-2", "Account"},
        {"no bank proposed", "G-3", "P-3", "Bank"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        receiveGoods(c.grn);
        dialogs->clear();
        QStringList gridAfterRefusal;
        QWidget *focusAfterRefusal = nullptr;
        test::click(page->sbCreditors);
        dialogs->answerModal(ui::mrOk, [&](QDialog &window) {
            test::showActive(window);
            test::click(w().txtChequeno);
            test::typeInto(w().txtChequeno, c.payment, Qt::Key_Tab);
            ASSERT_EQ(dmRivex->taPurchases.state(), db::DataSetState::Insert);
            EXPECT_EQ(w().cbBank->currentText(), "First Bank");
            test::click(w().DBEdit2);
            test::typeInto(w().DBEdit2, "s001", Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), w().DBEdit8);
            test::typeInto(w().DBEdit8, "1000", Qt::Key_Tab);
            test::click(w().txtBalance);
            test::typeInto(w().txtBalance, c.grn, Qt::Key_Return);
            const QStringList allocated = gridRow(0).mid(1);
            EXPECT_EQ(allocated, QStringList({"GRN", c.grn, "1,000.00", "1,000.00", "0.00"}));
            if (c.missing == "Account") {
                retype(w().DBEdit2, QString());
            } else if (c.missing == "Bank") {
                // As on a station whose bank is not on file: nothing is proposed.
                dmRivex->taCashbook.fieldByName(u"BANK")->setValue(QString());
            }
            if (!c.missing.isEmpty()) {
                test::click(w().bbSave);
                focusAfterRefusal = QApplication::focusWidget();
                // The account typed again and left, the amount passed through unchanged.
                retype(w().DBEdit2, "s001");
                retype(w().DBEdit8, "1000");
                if (c.missing == "Bank")
                    test::chooseByClick(w().cbBank, "First Bank");
                gridAfterRefusal = gridRow(0).mid(1);
            }
            test::click(w().bbSave);
            window.hide();
        });
        test::click(page->button("sbC2"));
        if (c.missing.isEmpty()) {
            EXPECT_TRUE(dialogs->messages().isEmpty())
                << dialogs->messages().join('|').toStdString();
        } else {
            EXPECT_EQ(dialogs->messages(), QStringList({blank.arg(c.missing)}));
            EXPECT_EQ(focusAfterRefusal,
                c.missing == "Bank" ? static_cast<QWidget *>(w().cbBank) : w().DBEdit2);
            EXPECT_EQ(
                gridAfterRefusal, QStringList({"GRN", c.grn, "1,000.00", "1,000.00", "0.00"}));
        }
        EXPECT_DOUBLE_EQ(field("RvPurchases", "PMT", c.payment, "AMOUNTPAID").toDouble(), 1000);
        EXPECT_EQ(field("RvCashbook", "PMT", c.payment, "BANK").toString(), "B01");
        EXPECT_EQ(field("RvPurchases", "GRN", c.grn, "TRANSST").toString(), "PD");
        EXPECT_DOUBLE_EQ(field("RvPurchases", "GRN", c.grn, "AMOUNTPAID").toDouble(), 1000);
        const auto [sum, rows] = ledger("RvPurchases", "PMT", c.payment);
        EXPECT_EQ(rows, 2);
        EXPECT_NEAR(sum, 0, 0.005);
    }
}

// A payment number is one payment's: a cash-book payment's number is refused to a creditor
// payment, naming the payment that holds it; nothing is started.
TEST_F(PaymentEntryTest, ANumberOfTheCashBookIsRefusedNamingItsPayment)
{
    // The payment as the cash-book window enters and posts it.
    PostingDocument payment;
    payment.transType = "PMT";
    payment.module = ModuleCode::CashBook;
    payment.title = "CashBook Payment";
    payment.number = "500";
    payment.bank = "B01";
    std::optional<DocumentEntry> entry(std::in_place, *dmRivex, payment);
    ASSERT_TRUE(dmRivex->taBanks.locate("CODE", {"B01"}));
    dmRivex->taCashbook.append();
    dmRivex->taCashbook.fieldByName(u"BANK")->setValue("B01");
    dmRivex->taGrlLine.append();
    dmRivex->taGrlLine.fieldByName(u"ACCOUNTNO")->setValue("4000");
    dmRivex->taGrlLine.fieldByName(u"TRANSAMOUNT")->setValue(75.0);
    dmRivex->taGrlLine.post();
    dmRivex->PostDocument(dmRivex->taCashbook, payment);
    entry.reset();
    ASSERT_EQ(count("RvCashbook", "PMT"), 1);
    dialogs->clear();
    bool panelEnabled = true;
    test::click(page->sbCreditors);
    dialogs->answerModal(ui::mrOk, [&](QDialog &window) {
        test::showActive(window);
        test::click(w().txtChequeno);
        test::typeInto(w().txtChequeno, "500", Qt::Key_Tab);
        panelEnabled = w().Panel1->isEnabled();
        window.hide();
    });
    test::click(page->button("sbC2"));
    EXPECT_EQ(dialogs->messages(),
        QStringList({"Payment Already Posted !!\rCashBook Payment No : 500"}));
    EXPECT_FALSE(panelEnabled);
    EXPECT_EQ(count("RvPurchases", "PMT"), 0);
    EXPECT_EQ(count("RvCashbook", "PMT"), 1);
}

class EdReceiptsFaultTest : public EdReceiptsTest
{
protected:
    void SetUp() override
    {
        FaultVfs::install();
        EdReceiptsTest::SetUp();
    }
    void TearDown() override
    {
        FaultVfs::disarm();
        EdReceiptsTest::TearDown();
    }
};

TEST_F(EdReceiptsFaultTest, AFailedSaveWritesNothingAndKeepsTheEntry)
{
    document("RvSales", "INV", "I1", 60);
    document("RvSales", "INV", "I2", 50);
    const double before = shiftCash(2);
    startReceipt(100);
    allocate("I1");
    allocate("I2");
    FaultVfs::arm(tmp.path(), 1, 13 /* the disk is full */);
    ui::handled([&] { w().bbSaveClick(); });
    FaultVfs::disarm();
    EXPECT_EQ(dialogs->messages().size(), 1);
    EXPECT_EQ(count("RvSales", "RCT"), 0);
    EXPECT_EQ(count("RvCashbook", "RCT"), 0);
    EXPECT_EQ(field("RvSales", "INV", "I1", "TRANSST").toString(), "NP");
    EXPECT_DOUBLE_EQ(shiftCash(2), before);
    EXPECT_EQ(w().allocations().size(), 2u);
    EXPECT_EQ(dmRivex->taSales.state(), db::DataSetState::Insert);
    // Saved again, it is written once, whole.
    w().bbSaveClick();
    EXPECT_EQ(dialogs->messages().size(), 1);
    EXPECT_EQ(count("RvSales", "RCT"), 1);
    EXPECT_EQ(field("RvSales", "INV", "I1", "TRANSST").toString(), "PD");
    EXPECT_DOUBLE_EQ(shiftCash(2) - before, 100);
}

} // namespace
} // namespace test
