/*
 * Tests the cash drop window as a cashier and as head office over five pay types and three shift
 * rows of shift 7. For a chosen pay type, the window's available cash is the row's Cash less Void,
 * Payout and Amount; for example, pay type 1 of the till-02 cashier gives 500 - 50 - 30 - 100 =
 * 320. Accepting a drop adds to Amount and Drop of that row, stores a numbered RvDrops row, writes
 * a slip file and refreshes the figures. The alert window from the fixture is answered ahead of
 * each step that raises it, and its label is checked afterwards.
 */
#include "till/pnDrops.h"

#include "CashFixture.h"

#include "data/Routines.h"
#include "platform/ui/DbGrid.h"
#include "pos/KeypadBase.h"
#include "pos/KeypadTestSupport.h"
#include "support/GlobalWindows.h"
#include "support/StationRow.h"
#include "till/CashMovements.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

// The drop window over five pay types and the shift rows of shift 7: MARY at till 02 (the
// cashier), CLERK at till 02 and ANNE at till 01.
class DropsTest : public test::CashFixture
{
protected:
    void SetUp() override
    {
        CashFixture::SetUp();
        insertRow("Rvusers", {{"USER", "MARY"}, {"NAME", "  Mary Wanjiru  "}});
        const char *types[] = {"Cash", "Cheques", "Credit Cards", "Vouchers", "On Account"};
        for (int i = 0; i < 5; ++i)
            insertRow("RvPaytypes", {{"CODE", i + 1}, {"DESCRIPTION", types[i]}});
        // Pay type 1 is left 320.00 available with one drop already made, pay type 3 has 250.00,
        // pay type 5 has 80.00 and pay type 2 has nothing.
        shiftRow(7, "MARY", "02",
            {{"Cash1", 500.0}, {"Void1", 50.0}, {"Payout1", 30.0}, {"Amount1", 100.0},
                {"Drop1", 1}, {"Cash3", 250.0}, {"Cash5", 80.0}});
        shiftRow(7, "CLERK", "02", {{"Cash1", 900.0}});
        shiftRow(7, "ANNE", "01", {{"Cash1", 40.0}, {"Amount1", 10.0}});
        // insertRow writes past the data module, so its open pay type table must be refreshed
        // before the window reads it.
        dmRivex->taPaytypes.refresh();
        fmpnDrops = new TfmpnDrops;
        w = fmpnDrops;
    }
    void TearDown() override
    {
        test::dropGlobal(fmpnDrops);
        CashFixture::TearDown();
    }

    void open(bool headOffice = false)
    {
        // A visible window is hidden first, so each call shows it afresh after PrepareFor has set
        // it up.
        if (w->isVisible())
            w->hide();
        w->PrepareFor(headOffice);
        test::showWithFocus(*w, w->txtRegno);
    }
    void type(const QString &amount)
    {
        w->txtRegno->setFocus();
        test::typeText(w->txtRegno, amount);
    }
    double mary(const QString &field) const { return shiftValue(7, "MARY", "02", field); }

    TfmpnDrops *w = nullptr;
};

TEST_F(DropsTest, Design)
{
    EXPECT_EQ(w->sgItems->horizontalHeaderItem(0)->text(), "Drop Type");
    EXPECT_EQ(w->sgItems->rowCount(), 9);
    EXPECT_EQ(w->Label1->text(), "Amount Available");
    EXPECT_EQ(w->Label2->text(), "Amount Droped");
    EXPECT_EQ(w->Label3->text(), "Drops Made");
    EXPECT_EQ(w->Label4->text(), "Drop Amount");
    // No quantity control exists, and the figures field is read-only, so amounts come only through
    // the typed entry field.
    EXPECT_EQ(w->sbQ, nullptr); // digits and the point only
    EXPECT_TRUE(w->txtQuantity->isReadOnly());
}

TEST_F(DropsTest, ActivationListsThePayTypesAndChoosesNone)
{
    open();
    EXPECT_EQ(w->sgItems->item(0, 0)->text(), "Cash");
    EXPECT_EQ(w->sgItems->item(4, 0)->text(), "On Account");
    // Only five pay types exist, so from row 5 onwards the nine grid rows stay blank.
    EXPECT_EQ(w->sgItems->item(5, 0)->text(), "");
    EXPECT_EQ(w->payType(), 0);
    EXPECT_TRUE(w->txtRegno->hasFocus());
    EXPECT_FALSE(w->gtotals->isVisible());
    EXPECT_FALSE(w->txtQuantity->isVisible());
    EXPECT_FALSE(w->txtDrawer->isVisible());
    EXPECT_TRUE(w->Label1->isVisible());
}

// Accept waits for a pay type, whatever the amount and gTenderEntry.
TEST_F(DropsTest, AcceptStaysDisabledUntilAPayTypeIsChosen)
{
    for (bool tender : {false, true}) {
        gTenderEntry = tender;
        open();
        type("5");
        EXPECT_FALSE(w->bbOk->isEnabled()) << tender;
        // Row 7 is one of the blank rows past the five pay types, so clicking it leaves the pay
        // type at 0.
        w->sgItemsClick(7); // an empty row is no pay type
        EXPECT_FALSE(w->bbOk->isEnabled()) << tender;
        w->sgItemsClick(1);
        EXPECT_TRUE(w->bbOk->isEnabled()) << tender;
    }
}

TEST_F(DropsTest, ChoosingAPayTypeShowsItsFigures)
{
    open(true);
    w->sgItemsClick(1);
    EXPECT_EQ(w->payType(), 1);
    // 500 cash less 50 void, 30 paid out and 100 already dropped; txtDrawer shows the 100 dropped
    // and txtBatch shows the one drop made.
    EXPECT_DOUBLE_EQ(w->availableCash(), 320.0);
    EXPECT_EQ(w->txtQuantity->text(), "320.00");
    EXPECT_EQ(w->txtDrawer->text(), "100.00");
    EXPECT_EQ(w->txtBatch->text(), "1");
    w->sgItemsClick(3);
    // Pay type 3 has only Cash3 set, so nothing is deducted and nothing has been dropped yet.
    EXPECT_DOUBLE_EQ(w->availableCash(), 250.0);
    EXPECT_EQ(w->txtDrawer->text(), "0.00");
    EXPECT_EQ(w->txtBatch->text(), "0");
}

// The limit of a drop: the pay type's available cash in the cashier's own row, half a cent of
// tolerance, and nothing at or below 0.
TEST_F(DropsTest, AcceptFollowsTheAvailableCashOfThePayType)
{
    struct Case
    {
        int payType;
        const char *amount;
        bool enabled;
        const char *warning; // the alert shown, or nullptr
    };
    const Case cases[] = {
        {1, "320", true, nullptr},
        {1, "320.004", true, nullptr},
        {1, "320.01", false, "Drop > Available !!\rAvailable : 320.00"},
        {1, "0", false, nullptr},
        {5, "80", true, nullptr},
        {5, "81", false, "Drop > Available !!\rAvailable : 80.00"},
        {2, "1", false, "Drop > Available !!\rAvailable : 0.00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.payType) + " " + c.amount);
        open();
        w->sgItemsClick(c.payType);
        // The alert is modal and comes up while typing, so its answer is queued before the amount
        // is typed.
        if (c.warning)
            dialogs->answerModal(ui::mrOk);
        type(c.amount);
        EXPECT_EQ(w->bbOk->isEnabled(), c.enabled);
        if (c.warning) {
            EXPECT_EQ(fmpnDropCash->Label1->text(), c.warning);
        }
    }
}

TEST_F(DropsTest, ADropOfAllTheAvailableCashIsStoredPrintedAndRefreshed)
{
    // An existing drop numbered 3 makes the new drop take number 4, which also names the slip file
    // Drop4.txt.
    insertRow("RvDrops", {{"Dropno", 3}, {"Droptype", 1}, {"Amount", 5.0}});
    // With DRAWTYPE "1", accepting a drop also writes the drawer bytes to the COM1 port file.
    setStation({{"DRAWTYPE", "1"}});
    open();
    w->sgItemsClick(1);
    type("320");
    w->bbOk->click();

    EXPECT_TRUE(w->isVisible()) << "a drop leaves the window open";
    // The previous 100 dropped plus 320 gives 420, and the drop count goes from 1 to 2; the other
    // cashier at the same till keeps 0.
    EXPECT_DOUBLE_EQ(mary("Amount1"), 420.0);
    EXPECT_DOUBLE_EQ(mary("Drop1"), 2.0);
    EXPECT_DOUBLE_EQ(shiftValue(7, "CLERK", "02", "Amount1"), 0.0);
    EXPECT_EQ(w->txtRegno->text(), "");
    EXPECT_FALSE(w->bbOk->isEnabled());
    EXPECT_DOUBLE_EQ(w->availableCash(), 0.0);
    EXPECT_EQ(w->txtQuantity->text(), "0.00");
    EXPECT_EQ(w->txtDrawer->text(), "420.00");
    EXPECT_EQ(w->txtBatch->text(), "2");

    ASSERT_TRUE(dmRivex->taDrops.locate("Dropno", {4}));
    const db::Table &d = dmRivex->taDrops;
    EXPECT_EQ(d.fieldByName(u"Droptype")->asInteger(), 1);
    EXPECT_EQ(d.fieldByName(u"Shiftno")->asInteger(), 7);
    EXPECT_EQ(d.fieldByName(u"Cashier")->asString(), "MARY");
    EXPECT_EQ(d.fieldByName(u"Tillno")->asString(), "02");
    EXPECT_DOUBLE_EQ(d.fieldByName(u"Amount")->asFloat(), 320.0);

    const QString date = d.fieldByName(u"Date")->asDate().toString("dd/MM/yyyy");
    const QString time = d.fieldByName(u"Time")->asTime().toString("HH:mm:ss");
    const QString dh = QString::fromLatin1("\x1d\x21\x02");
    const QString dhEnd = QString::fromLatin1("\x1d\x21\x00", 3);
    const QString feed = QString::fromLatin1("\x1b\x0d");
    // The company and cashier fields in the fixture carry extra spaces, so these lines show they
    // are trimmed; the cashier's name is padded to 40 characters.
    const QStringList expected {
        QString::fromLatin1("\x1b\x21\x00", 3),
        dh + "Test Stores Ltd" + dhEnd,
        "P.O. Box 100",
        "Nairobi",
        "",
        "Tel.: 020 555 100",
        "Fax : 020 555 101",
        "Email : info@teststores.example",
        dh + "Front Counter" + dhEnd,
        QString::fromLatin1("\x1b\x0f") + "Tel. : 0722 000 111",
        dh + "* * * D R O P  R E C E I P T * * *" + dhEnd,
        "",
        "Drop No. : 4      Drop Type : Cash           ",
        "Date : " + date + "     Time : " + time,
        "Branch  : 01           Till No.: 02",
        "PIN No. : P051234567X  VAT No.: 0123456V",
        "Shift No. : 7    ",
        "Cashier : Mary Wanjiru" + QString(28, ' '),
        "Amount Droped  : 320.00",
        "(" + AmountInWords("Shillings", "Cents", 320) + ")",
        "",
        "Droped By : ________________________",
        "",
        "Sign :______________________________",
        feed,
        feed,
        feed,
        feed,
        QString::fromLatin1("\x1b\x40"),
        QString::fromLatin1("\x1b\x21"),
    };
    EXPECT_EQ(workFile("Drop4.txt").toStdString(), bytesOf(expected).toStdString());
    EXPECT_EQ(fileBytes(portFile("COM1")), QByteArray("\x1b\x70\x00\x30\x32\r\n", 7));
}

TEST_F(DropsTest, TwoDropsInOneOpeningTakeConsecutiveNumbers)
{
    open();
    w->sgItemsClick(3);
    type("100");
    w->bbOk->click();
    type("50.5");
    w->bbOk->click();
    // Two drops of 100 and 50.5 add up to 150.5 within one opening, and each drop counts once.
    EXPECT_DOUBLE_EQ(mary("Amount3"), 150.5);
    EXPECT_DOUBLE_EQ(mary("Drop3"), 2.0);
    EXPECT_EQ(w->txtBatch->text(), "2");
    // With an empty RvDrops table, numbering starts at 1; pay type 3 prints as "Card".
    EXPECT_TRUE(workFile("Drop1.txt").contains("Drop No. : 1      Drop Type : Card "));
    EXPECT_TRUE(workFile("Drop2.txt").contains("Amount Droped  : 50.50\r\n"));
    EXPECT_EQ(rowCount("RvDrops"), 2);
}

TEST_F(DropsTest, TheDropRelocatesTheCashiersOwnRow)
{
    open();
    w->sgItemsClick(1);
    type("300");
    // Something else moves the shift table to another cashier's row meanwhile.
    ASSERT_TRUE(dmRivex->taShifts.locate("Shiftno;Cashier;Till", {7, "CLERK", "02"}));
    // Even though the shared shift table points at another row, the drop lands on the cashier's
    // own row: 100 + 300 = 400.
    w->bbOk->click();
    EXPECT_DOUBLE_EQ(mary("Amount1"), 400.0);
    EXPECT_DOUBLE_EQ(shiftValue(7, "CLERK", "02", "Amount1"), 0.0);
}

TEST_F(DropsTest, ADropAboveWhatTheRowHoldsWhenAcceptedIsRefused)
{
    open();
    w->sgItemsClick(1);
    type("300");
    // Another workstation's pay-out takes cash after the figures were shown.
    {
        db::Table s(&dmRivex->dbRivex, "RvShifts");
        s.open();
        ASSERT_TRUE(s.locate("Shiftno;Cashier;Till", {7, "MARY", "02"}));
        s.edit();
        // Payout1 goes from 30 to 130, so the available cash falls to 500 - 50 - 130 - 100 = 220,
        // below the 300 already typed.
        s.fieldByName(u"Payout1")->setValue(130.0);
        s.post();
    }
    dialogs->answerModal(ui::mrOk);
    w->bbOk->click();
    // The amount is checked again against the stored row when Accept is pressed; the drop is
    // refused with no row stored, and the figures are reloaded to 220.
    EXPECT_EQ(fmpnDropCash->Label1->text(), "Drop > Available !!\rAvailable : 220.00");
    EXPECT_DOUBLE_EQ(mary("Amount1"), 100.0);
    EXPECT_EQ(rowCount("RvDrops"), 0);
    EXPECT_DOUBLE_EQ(w->availableCash(), 220.0);
    EXPECT_FALSE(w->bbOk->isEnabled());
}

TEST_F(DropsTest, WithoutItsOwnShiftRowTheCashierIsToldAndCannotDrop)
{
    // The fixture's till is "02", so the cashier has no row of their own for this till.
    test::setCashier(*dmRivex, "ANNE"); // ANNE's row is of till 01
    open();
    // This answers the alert that choosing the pay type raises, which reports the missing shift
    // row.
    dialogs->answerModal(ui::mrOk);
    w->sgItemsClick(1);
    EXPECT_EQ(fmpnDropCash->Label1->text(), NoShiftRowMessage);
    EXPECT_DOUBLE_EQ(w->availableCash(), 0.0);
    EXPECT_EQ(w->txtQuantity->text(), "0.00");
    // This answers the alert raised by typing an amount against 0 available.
    dialogs->answerModal(ui::mrOk);
    type("1");
    EXPECT_FALSE(w->bbOk->isEnabled());
    // PostDrop itself refuses as well, not just the window.
    EXPECT_THROW(PostDrop(1, 1.0), CashRefused);
    EXPECT_EQ(rowCount("RvDrops"), 0);
}

TEST_F(DropsTest, HeadOfficeSeesEveryTillsRowForThePayType)
{
    open(true);
    EXPECT_TRUE(w->gtotals->isVisible());
    EXPECT_TRUE(w->txtQuantity->isVisible());
    w->sgItemsClick(1);
    ui::DbGridModel *m = w->gtotals->gridModel();
    // Head office sees every till: the till-01 row plus the two till-02 rows.
    ASSERT_EQ(m->rowCount(), 3);
    const auto cell = [m](int row, int column) { return m->index(row, column).data().toString(); };
    // Ordered by till: ANNE's row of till 01, then the two rows of till 02.
    EXPECT_EQ(cell(0, 0), "01");
    // For the till-01 row, 40 cash less 10 dropped leaves 30 available; column 2 shows the amount
    // dropped and column 3 the cash.
    EXPECT_EQ(cell(0, 1), "30.00");
    EXPECT_EQ(cell(0, 2), "10.00");
    EXPECT_EQ(cell(0, 3), "40.00");
    QStringList till02 {cell(1, 1), cell(2, 1)};
    till02.sort();
    // The two till-02 rows are sorted before comparing, so their order between themselves does not
    // matter.
    EXPECT_EQ(till02, QStringList({"320.00", "900.00"}));

    // A till sees only its own till's rows.
    open(false);
    w->sgItemsClick(1);
    // The same model object is reused after reopening as a till, and it now holds only the two
    // till-02 rows.
    EXPECT_EQ(m->rowCount(), 2);
}

TEST_F(DropsTest, CancelClosesAndAnEmptyAmountAcceptsAsCancel)
{
    open();
    w->bbCancel->click();
    EXPECT_EQ(w->result(), ui::mrCancel);
    EXPECT_FALSE(w->Query1.active());
    open();
    w->sgItemsClick(1);
    // With a pay type chosen but no amount typed, Accept closes the window as if Cancel were
    // pressed.
    w->bbOkClick();
    EXPECT_EQ(w->result(), ui::mrCancel);
    EXPECT_EQ(rowCount("RvDrops"), 0);
}

TEST_F(DropsTest, DropTypesPrintTheirFixedWords)
{
    const std::pair<int, const char *> words[] = {{1, "Cash"}, {2, "Cheque"}, {3, "Card"},
        {4, "Voucher"}, {5, "Debtor Account"}, {9, "Debtor Account"}};
    int number = 0;
    for (const auto &[type, word] : words) {
        insertRow("RvDrops",
            {{"Dropno", ++number}, {"Droptype", type}, {"Shiftno", 7}, {"Cashier", "MARY"},
                {"Tillno", "02"}, {"Amount", 1.0}});
        w->Query2.close();
        w->Query2.setParam("mtransno", number);
        w->Query2.setParam("mshiftno", 7);
        w->Query2.setParam("mtillno", "02");
        w->Query2.open();
        const QStringList lines = DropSlipLines(w->Query2);
        EXPECT_EQ(lines.value(12),
            QStringLiteral("Drop No. : %1 Drop Type : %2")
                .arg(QString::number(number).leftJustified(6), QString(word).leftJustified(15)));
    }
}

TEST_F(DropsTest, TheCashierPanelPreparesTheWindowForTheStation)
{
    // ShowCashDrops shows the window modally, so a cancel answer is queued before each call to let
    // it return.
    dialogs->answerModal(ui::mrCancel);
    ShowCashDrops(true);
    EXPECT_EQ(dialogs->shown().back().text, "TfmpnDrops");
    // For head office, Query1 has no till filter; the other call adds the filter and hides the
    // figure fields.
    EXPECT_FALSE(w->Query1.sql().contains("mtill"));
    EXPECT_FALSE(w->txtQuantity->isHidden());
    dialogs->answerModal(ui::mrCancel);
    ShowCashDrops(false);
    EXPECT_TRUE(w->Query1.sql().contains("And till = :mtill"));
    EXPECT_TRUE(w->txtQuantity->isHidden());
    EXPECT_TRUE(w->txtDrawer->isHidden());
}

} // namespace
