/*
 * Drives the pay-out and pay-in window through its widgets and checks what Accept does to the
 * shift row, the RvPayout table, the voucher file and the port files. The fixture gives the
 * current cashier 100.00 of available cash and puts a second cashier with far more cash on the
 * same till and shift, so the tests show that only the current cashier's own row counts. Every
 * test opens the window through open() before typing, because opening sets gPayIn and clears the
 * entry. The amount field is checked as the keys arrive, so a modal answer is queued before typing
 * whenever a warning is expected.
 */
#include "till/EdPayout.h"

#include "CashFixture.h"

#include "data/Routines.h"
#include "platform/db/Error.h"
#include "pos/KeypadBase.h"
#include "pos/KeypadTestSupport.h"
#include "support/GlobalWindows.h"
#include "support/StationRow.h"
#include "till/CashMovements.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The pay-out window over the cashier MARY's shift row of till 02, with 100.00 available in cash
// (takings 150, voids 20, pay-outs 10, drops 20).
class PayoutTest : public test::CashFixture
{
protected:
    void SetUp() override
    {
        CashFixture::SetUp();
        insertRow("Rvusers", {{"USER", "MARY"}, {"NAME", "Mary Wanjiru"}});
        // Shift 7 of till 02: the available cash works out as 150 less 20, 10 and 20, which is
        // 100.00.
        shiftRow(7, "MARY", "02",
            {{"Cash1", 150.0}, {"Void1", 20.0}, {"Payout1", 10.0}, {"Amount1", 20.0}});
        // Another cashier's row of the same till and shift, with plenty of cash.
        shiftRow(7, "CLERK", "02", {{"Cash1", 5000.0}});
        // The window is held in the global pointer the production code reads and also in w for
        // short access; TearDown drops the global before the fixture's own teardown.
        fmEdPayout = new TfmEdPayout;
        w = fmEdPayout;
    }
    void TearDown() override
    {
        test::dropGlobal(fmEdPayout);
        CashFixture::TearDown();
    }

    // Opens the window as the cashier panel does, for a pay-in or a pay-out.
    void open(bool payIn)
    {
        // Hiding first makes the following show a fresh activation, which is what clears the three
        // fields and puts focus back on the description.
        if (w->isVisible())
            w->hide();
        // The pay-in flag is set before the window is shown, as the cashier panel does; it decides
        // whether the amount has an upper limit and which shift column Accept adds to.
        gPayIn = payIn;
        w->setWindowTitle(payIn ? "Pay-In Screen (Receive Cash)" : "Payout Screen");
        test::showWithFocus(*w, nullptr);
    }
    // Types the entry: description, document number, amount.
    void enter(const QString &description, const QString &document, const QString &amount)
    {
        // Each field takes focus before its keys, so typeText reaches the field a cashier would be
        // typing in.
        w->txtBatch->setFocus();
        test::typeText(w->txtBatch, description);
        w->txtRegno->setFocus();
        test::typeText(w->txtRegno, document);
        w->txtAmount->setFocus();
        test::typeText(w->txtAmount, amount);
    }
    // Reads one column, such as Payout1 or Cash1, of the fixture cashier's shift row straight from
    // the database.
    double mary(const char *field) const { return shiftValue(7, "MARY", "02", field); }

    TfmEdPayout *w = nullptr;
};

TEST_F(PayoutTest, Design)
{
    EXPECT_EQ(w->Label1->text(), "Date : ");
    EXPECT_EQ(w->Label2->text(), "Time : ");
    EXPECT_EQ(w->Label3->text(), "Description : ");
    EXPECT_EQ(w->Label4->text(), "Document No.  : ");
    EXPECT_EQ(w->Label5->text(), "Amount : ");
    EXPECT_TRUE(w->txtQuantity->isReadOnly());
    EXPECT_TRUE(w->txtDrawer->isReadOnly());
    EXPECT_EQ(w->bbOk->text(), "Accept");
    EXPECT_EQ(w->bbBack->text(), "Back");
    EXPECT_NE(w->sbQ, nullptr);
    EXPECT_EQ(w->sbSpace->text(), "SPACE");
}

TEST_F(PayoutTest, ActivationClearsTheEntryAndShowsTheDateAndTime)
{
    open(false);
    enter("Fuel", "D1", "5");
    // Text is typed and then the window is reopened, so the empty fields show that activation
    // clears them, not merely that they start empty.
    open(false);
    EXPECT_EQ(w->txtBatch->text(), "");
    EXPECT_EQ(w->txtRegno->text(), "");
    EXPECT_EQ(w->txtAmount->text(), "");
    EXPECT_TRUE(w->txtBatch->hasFocus());
    EXPECT_EQ(w->txtQuantity->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_FALSE(w->bbOk->isEnabled());
}

// Accept follows the amount against the cashier's own available cash, with half a cent of
// tolerance, whatever gTenderEntry holds; a pay-in has no upper limit.
TEST_F(PayoutTest, AcceptFollowsTheAvailableCash)
{
    struct Case
    {
        bool payIn;
        const char *amount;
        bool enabled;
        bool warned;
    };
    // Each row gives the pay-in flag, the typed amount, whether Accept ends enabled and whether
    // the no-cash warning appears. 100.004 is within half a cent of 100.00 and passes, while
    // 100.01 is past it and warns; 0, 0.004 and a lone point only disable Accept; pay-ins pass any
    // positive amount.
    const Case cases[] = {
        {false, "100", true, false},
        {false, "100.004", true, false},
        {false, "100.01", false, true},
        {false, "0", false, false},
        {false, "0.004", false, false},
        {false, ".", false, false},
        {true, "100.01", true, false},
        {true, "99999", true, false},
        {true, "0", false, false},
    };
    // Every case runs with gTenderEntry off and then on, which shows the flag has no effect on the
    // limit.
    for (bool tender : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(
                std::string(c.amount) + (c.payIn ? " in" : " out") + (tender ? " tender" : ""));
            gTenderEntry = tender;
            open(c.payIn);
            w->txtAmount->setFocus();
            // The warning is modal, so its answer is queued before the keys that raise it.
            if (c.warned)
                dialogs->answerModal(ui::mrOk);
            test::typeText(w->txtAmount, c.amount);
            EXPECT_EQ(w->bbOk->isEnabled(), c.enabled);
            if (c.warned) {
                EXPECT_EQ(dialogs->shown().back().text, "TfmpnDropCash");
                EXPECT_EQ(fmpnDropCash->Label1->text(), "No Cash Available to pay !!");
            }
            // The available cash is still 100.00 after every case, so typing an amount never
            // changes the shift row.
            EXPECT_DOUBLE_EQ(w->availableCash(), 100.0);
        }
    }
}

TEST_F(PayoutTest, APayoutStoresTheShiftRowTheVoucherAndPrintsTwice)
{
    // Vouchers 1 and 5 exist, so the next number is 6, the highest plus one; a count of the rows
    // plus one would give 3.
    insertRow("RvPayout", {{"Payoutno", 1}, {"Amount", 1.0}});
    insertRow("RvPayout", {{"Payoutno", 5}, {"Amount", 1.0}});
    // With DRAWTYPE set to 1, Accept also writes to the COM1 port file once the voucher is out.
    setStation({{"DRAWTYPE", "1"}});
    open(false);
    enter("Fuel for van", "INV 77", "99.5");
    ASSERT_TRUE(w->bbOk->isEnabled());
    w->bbOk->click();

    EXPECT_EQ(w->result(), ui::mrOk);
    EXPECT_FALSE(w->isVisible());
    // A pay-out adds to Payout1 (10 + 99.5 = 109.5) and leaves both Cash1 and the other cashier's
    // row unchanged.
    EXPECT_DOUBLE_EQ(mary("Payout1"), 109.5);
    EXPECT_DOUBLE_EQ(mary("Cash1"), 150.0);
    EXPECT_DOUBLE_EQ(shiftValue(7, "CLERK", "02", "Payout1"), 0.0);
    // The highest number plus one, not the number of rows plus one.
    ASSERT_TRUE(dmRivex->taPayout.locate("Payoutno", {6}));
    const db::Table &p = dmRivex->taPayout;
    EXPECT_EQ(p.fieldByName(u"Shiftno")->asInteger(), 7);
    EXPECT_EQ(p.fieldByName(u"Cashier")->asString(), "MARY");
    EXPECT_EQ(p.fieldByName(u"Tillno")->asString(), "02");
    EXPECT_EQ(p.fieldByName(u"Document")->asString(), "INV 77");
    EXPECT_EQ(p.fieldByName(u"Description")->asString(), "Fuel for van");
    EXPECT_DOUBLE_EQ(p.fieldByName(u"Amount")->asFloat(), 99.5);
    // A false Transtype marks a pay-out; the pay-in test expects true.
    EXPECT_FALSE(p.fieldByName(u"Transtype")->asBoolean());
    EXPECT_EQ(p.fieldByName(u"Date")->asDate(), QDate::currentDate());

    // The date and time are read back from the stored row, so the comparison does not depend on
    // the clock when the check runs.
    const QString date = p.fieldByName(u"Date")->asDate().toString("dd/MM/yyyy");
    const QString time = p.fieldByName(u"Time")->asTime().toString("HH:mm:ss");
    // bytesOf turns these lines into the bytes the file must hold. The cashier's name is padded to
    // 40 characters: 12 letters plus 28 spaces here, and 40 spaces when the cashier has no user
    // row.
    const QStringList expected {
        QString::fromLatin1("\x1b\x21\x00", 3),
        QString::fromLatin1("\x1d\x21\x02") + "Test Stores Ltd"
            + QString::fromLatin1("\x1d\x21\x00", 3),
        "P.O. Box 100",
        "Nairobi",
        "",
        "Tel.: 020 555 100",
        "Fax : 020 555 101",
        "Email : info@teststores.example",
        QString::fromLatin1("\x1d\x21\x02") + "Front Counter"
            + QString::fromLatin1("\x1d\x21\x00", 3),
        QString::fromLatin1("\x1b\x0f") + "Tel. : 0722 000 111",
        QString::fromLatin1("\x1d\x21\x02") + "** P A Y O U T  R E C E I P T **"
            + QString::fromLatin1("\x1d\x21\x00", 3),
        "",
        "Voucher No. : 6",
        "Date : " + date + "     Time : " + time,
        "Branch  : 01             Till No.: 02",
        "PIN No. : P051234567X  VAT No.: 0123456V",
        "Shift No. : 7    ",
        "Cashier : Mary Wanjiru" + QString(28, ' '),
        "",
        "Document No. : INV 77",
        "Description  : Fuel for van",
        "Amount Paid  : 99.50",
        "(" + AmountInWords("Shilling", "Cents", 99.5) + ")",
        "",
        "Name :___________________________",
        "",
        "Sign :___________________________",
        QString::fromLatin1("\x1b\x0d"),
        QString::fromLatin1("\x1b\x0d"),
        QString::fromLatin1("\x1b\x0d"),
        QString::fromLatin1("\x1b\x0d"),
        QString::fromLatin1("\x1b\x40"),
        QString::fromLatin1("\x1b\x21"),
    };
    // A file keeps one copy; the drawer is kicked after.
    EXPECT_EQ(workFile("PayIn_Out6.txt").toStdString(), bytesOf(expected).toStdString());
    // The length 7 is passed so that the embedded zero byte is kept in the expected bytes.
    EXPECT_EQ(fileBytes(portFile("COM1")), QByteArray("\x1b\x70\x00\x30\x32\r\n", 7));
    // After a stored pay-out the document field is cleared.
    EXPECT_EQ(w->txtRegno->text(), "");
}

TEST_F(PayoutTest, APayInAddsToTheTakingsAndHasNoLimit)
{
    open(true);
    enter("Float", "", "2500");
    ASSERT_TRUE(w->bbOk->isEnabled());
    w->bbOk->click();
    EXPECT_EQ(w->result(), ui::mrOk);
    // A pay-in adds to Cash1 (150 + 2500 = 2650) and leaves Payout1 at 10.
    EXPECT_DOUBLE_EQ(mary("Cash1"), 2650.0);
    EXPECT_DOUBLE_EQ(mary("Payout1"), 10.0);
    // With no earlier vouchers, the first number is 1.
    ASSERT_TRUE(dmRivex->taPayout.locate("Payoutno", {1}));
    EXPECT_TRUE(dmRivex->taPayout.fieldByName(u"Transtype")->asBoolean());
    const QByteArray voucher = workFile("PayIn_Out1.txt");
    EXPECT_TRUE(voucher.contains("** P A Y - I N  R E C E I P T **"));
    EXPECT_TRUE(voucher.contains("Amount Received  : 2,500.00\r\n"));
    EXPECT_TRUE(voucher.contains("(Two Thousand Five Hundred Shilling)\r\n"));

    // The next pay-out sees the cash the pay-in brought.
    open(false);
    w->txtAmount->setFocus();
    test::typeText(w->txtAmount, "2600");
    // The available cash is now 2650 less 20, 10 and 20, so 2600 is exactly the limit and Accept
    // stays enabled.
    EXPECT_DOUBLE_EQ(w->availableCash(), 2600.0);
    EXPECT_TRUE(w->bbOk->isEnabled());
}

TEST_F(PayoutTest, NarrowPrinterAndNoStationLeaveTheirLinesOut)
{
    // With a 32-column printer and an empty station name and stack, the voucher starts directly on
    // the store heading and drops the station line. It ends after the signature with two of the
    // trailing sequences instead of the four of the full voucher.
    setStation({{"PRNSIZE", 32}, {"SYS_NAME", ""}, {"STACK", 0}});
    open(false);
    enter("Tea", "", "10");
    w->bbOk->click();
    const QByteArray voucher = workFile("PayIn_Out1.txt");
    EXPECT_TRUE(voucher.startsWith("\x1d\x21\x02Test Stores Ltd")) << voucher.toStdString();
    EXPECT_FALSE(voucher.contains("Front Counter"));
    EXPECT_TRUE(voucher.endsWith("Sign :___________________________\r\n\x1b\x0d\r\n\x1b\x0d\r\n"
                                 "\x1b\x40\r\n\x1b\x21\r\n"));
}

TEST_F(PayoutTest, AnEmptyDescriptionMakesAcceptACancel)
{
    open(false);
    enter("", "D", "50");
    // Accept is enabled by the amount alone; the empty description only takes effect on the click,
    // which returns mrCancel and stores nothing.
    ASSERT_TRUE(w->bbOk->isEnabled());
    w->bbOk->click();
    EXPECT_EQ(w->result(), ui::mrCancel);
    EXPECT_EQ(rowCount("RvPayout"), 0);
    EXPECT_DOUBLE_EQ(mary("Payout1"), 10.0);
}

TEST_F(PayoutTest, WithoutItsOwnShiftRowTheCashierIsToldAndNothingIsStored)
{
    test::setCashier(*dmRivex, "ANNE"); // no row, though the till's other rows have cash
    open(false);
    w->txtAmount->setFocus();
    // The answer is queued before typing because the first key already raises the no-cash warning:
    // this cashier has no shift row, so the available cash is 0 even though the till's other row
    // holds 5000.
    dialogs->answerModal(ui::mrOk);
    test::typeText(w->txtAmount, "5");
    EXPECT_DOUBLE_EQ(w->availableCash(), 0.0);
    EXPECT_FALSE(w->bbOk->isEnabled());

    // A pay-in has no limit, so Accept enables, but storing needs the cashier's own row. The click
    // shows NoShiftRowMessage, returns mrCancel and writes neither a voucher row nor the voucher
    // file.
    open(true);
    enter("Float", "", "5");
    ASSERT_TRUE(w->bbOk->isEnabled());
    dialogs->answerModal(ui::mrOk);
    w->bbOk->click();
    EXPECT_EQ(fmpnDropCash->Label1->text(), NoShiftRowMessage);
    EXPECT_EQ(w->result(), ui::mrCancel);
    EXPECT_EQ(rowCount("RvPayout"), 0);
    EXPECT_EQ(workFile("PayIn_Out1.txt"), "<none>");
}

TEST_F(PayoutTest, ARefusedPostWritesNothingAndKeepsTheEntry)
{
    // The last number of 32 bits is taken: the number cannot be drawn, the shift row stays.
    insertRow("RvPayout", {{"Payoutno", 2147483647}, {"Amount", 1.0}});
    open(false);
    enter("Tea", "D9", "10");
    // 2147483647 is the largest signed 32-bit integer, so the highest plus one cannot be drawn.
    // The window stays open with the entry as typed, both tables are back in Browse and no
    // transaction is left open.
    w->bbOk->click();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(dialogs->lastMessage().contains("reached its limit"))
        << dialogs->lastMessage().toStdString();
    EXPECT_DOUBLE_EQ(mary("Payout1"), 10.0);
    EXPECT_EQ(rowCount("RvPayout"), 1);
    EXPECT_EQ(w->txtBatch->text(), "Tea");
    EXPECT_EQ(w->txtAmount->text(), "10");
    EXPECT_EQ(dmRivex->taShifts.state(), db::DataSetState::Browse);
    EXPECT_EQ(dmRivex->taPayout.state(), db::DataSetState::Browse);
    EXPECT_FALSE(dmRivex->dbRivex.inTransaction());
}

TEST_F(PayoutTest, APrintFailureAfterTheStoreClosesTheWindowAndSaysSo)
{
    // The LPT9 port cannot be written, but the store happens first. The row and Payout1 (10 + 10 =
    // 20) remain, the window closes with mrOk and the message names the port.
    setStation({{"PRNTYPE", "1"}, {"PRNPORT", "LPT9"}, {"DRAWTYPE", "1"}});
    open(false);
    enter("Tea", "", "10");
    w->bbOk->click();
    EXPECT_EQ(w->result(), ui::mrOk);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(dialogs->lastMessage().contains("LPT9")) << dialogs->lastMessage().toStdString();
    EXPECT_EQ(rowCount("RvPayout"), 1);
    EXPECT_DOUBLE_EQ(mary("Payout1"), 20.0);
    EXPECT_EQ(fileBytes(portFile("COM1")), "<none>"); // no drawer after a failed voucher
}

TEST_F(PayoutTest, OnAPrinterPortTheVoucherGoesOutTwice)
{
    setStation({{"PRNTYPE", "1"}, {"PRNPORT", "LPT1"}});
    const QByteArray path = portFile("LPT1").toLocal8Bit();
    // LPT1's port file is made a FIFO, so everything the window writes to it can be read back
    // here.
    ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
    // Opening read-write and non-blocking means neither this open nor the window's open waits for
    // a peer. It also lets the read loop end on an error once the pipe is empty instead of
    // waiting.
    const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    open(false);
    enter("Tea", "", "10");
    w->bbOk->click();
    QByteArray got;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
        got.append(buf, n);
    ::close(fd);
    ASSERT_TRUE(dmRivex->taPayout.locate("Payoutno", {1}));
    // PayoutSlipLines builds one copy from the window's own query; the pipe must hold exactly two
    // copies, and no work file is written for a printer port.
    const QByteArray one = bytesOf(PayoutSlipLines(w->Query1));
    EXPECT_EQ(got.toStdString(), (one + one).toStdString());
    EXPECT_EQ(workFile("PayIn_Out1.txt"), "<none>");
}

TEST_F(PayoutTest, AVoucherOfACashierWithoutAUserRowStillPrintsTheRow)
{
    // The voucher still prints for a cashier with a shift row but no user row: voucher number 1
    // and the amount 12.25, with the name field left blank.
    test::setCashier(*dmRivex, "CLERK"); // has a shift row, no user row
    open(false);
    enter("Tea", "", "12.25");
    w->bbOk->click();
    const QByteArray voucher = workFile("PayIn_Out1.txt");
    EXPECT_TRUE(voucher.contains("Voucher No. : 1\r\n"));
    EXPECT_TRUE(voucher.contains("Cashier : " + QByteArray(40, ' ') + "\r\n"));
    EXPECT_TRUE(voucher.contains("Amount Paid  : 12.25\r\n"));
}

TEST_F(PayoutTest, TheCashierPanelCaptionsTheWindowByThePayInFlag)
{
    for (bool payIn : {true, false}) {
        gPayIn = payIn;
        dialogs->answerModal(ui::mrCancel);
        // The queued Cancel closes the modal window. The recorded caption must match gPayIn, and
        // the call leaves gPayIn as it was.
        ShowPayoutWindow();
        EXPECT_EQ(dialogs->shown().back().caption,
            payIn ? "Pay-In Screen (Receive Cash)" : "Payout Screen");
        EXPECT_EQ(gPayIn, payIn);
    }
}

} // namespace
