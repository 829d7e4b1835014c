// The tenders end to end: open sale, payment, posted sale, drawer, new sale.
#include "MainWindowFixture.h"

#include "pos/KeypadBase.h"
#include "pos/PostSale.h"
#include "support/TestDatabase.h"
#include "support/WidgetDriving.h"

namespace {

class TenderTest : public test::MainWindowFixture
{
protected:
    int count(const char *type)
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql("Select count(*) as N from RvSales where TRANSTYPE = :t");
        q.setParam("t", type);
        q.open();
        return int(q.fieldByName(u"N")->asInteger());
    }
    QVariant header(const char *type, const char *field)
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql("Select * from RvSales where TRANSTYPE = :t");
        q.setParam("t", type);
        q.open();
        return q.fieldByName(QString::fromLatin1(field))->value();
    }
};

TEST_F(TenderTest, CashTakesThePaymentPostsAndStartsANewSale)
{
    enter("BREAD");
    typeValue("120");
    main->bbCashClick();
    EXPECT_EQ(dialogs->lastMessage(), "Please Give the Change ");
    EXPECT_EQ(count("CSL"), 1);
    EXPECT_EQ(count("RCT"), 1); // the automatic receipt
    EXPECT_EQ(header("CSL", "CUSTNO").toString(), "CASH01");
    EXPECT_DOUBLE_EQ(header("CSL", "AMOUNTPAID").toDouble(), 120.0);
    EXPECT_TRUE(dmQuery->taTemp.isEmpty());
    EXPECT_EQ(main->TotalValue->text(), "Total : 0.00");
    EXPECT_FALSE(gTenderEntry);
    EXPECT_EQ(main->Sale().transType, "CSL"); // the next sale is begun
}

// After a product that asked its quantity under its own name, the cash tender's keypad is
// captioned as itself, not by that product.
TEST_F(TenderTest, TheAmountTenderedIsAskedUnderTheKeypadsOwnCaption)
{
    test::showActive(*main);
    main->txtItem->setFocus();
    dialogs->answerModal(ui::mrOk, [](QDialog &) {
        EXPECT_EQ(fmEdCalc->windowTitle(), "Rice");
        test::typeInto(fmEdCalc->txtQuantity, "2");
    });
    test::typeInto(main->txtItem, "RICE", Qt::Key_Return);
    ASSERT_EQ(lines(), QStringList({"RICE x2 = 200"}));
    QString caption;
    dialogs->answerModal(ui::mrOk, [&](QDialog &) { caption = fmEdCalc->windowTitle(); });
    QTest::keyClick(main->txtItem, Qt::Key_F2);
    EXPECT_EQ(caption, "Input Value");
    EXPECT_EQ(dialogs->lastMessage(), "Please Give the Change ");
}

// From the tendered amount until the change has been given, the total panel is yellow with the
// change on it, whatever the window does when a dialog closes in between.
TEST_F(TenderTest, TheChangeStaysOnShowUntilItIsGiven)
{
    dmRivex->taSystemId.edit();
    dmRivex->taSystemId.fieldByName(u"SCHANGE")->setValue(true);
    dmRivex->taSystemId.post();
    main->FormActivate();
    enter("BREAD");
    const auto changeShown = [this](const char *when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(main->TotalValue->text(), "Change : 84.00");
        EXPECT_TRUE(main->TotalValue->styleSheet().contains("yellow"));
    };
    typeValue("200");
    dialogs->answerModal(ui::mrOk, [&](QDialog &) {
        main->FormActivate(); // the receipt question closed behind it
        changeShown("change breakdown");
    });
    QStringList messages;
    dialogs->onMessage = [&](const QString &text) {
        messages << text;
        changeShown("message");
    };
    main->bbCashClick();
    dialogs->onMessage = nullptr;
    EXPECT_EQ(messages, QStringList({"Please Give the Change "}));
    EXPECT_EQ(dialogs->shown().back().text, "Please Give the Change ");
    EXPECT_EQ(main->TotalValue->text(), "Total : 0.00");
    EXPECT_FALSE(main->TotalValue->styleSheet().contains("yellow"));
}

TEST_F(TenderTest, NothingToPayDoesNothing)
{
    main->bbCashClick();
    main->bbChequeClick();
    main->bbDebtorClick(); // no lines: refused too
    EXPECT_EQ(count("CSL") + count("INV"), 0);
    EXPECT_TRUE(dialogs->shown().size() == 1); // only the start's "Maximise Screen ?"
}

TEST_F(TenderTest, EachKeypadTenderBooksItsAccount)
{
    struct Case
    {
        void (TVendraMain::*tender)();
        qint16 payType;
        const char *account;
    };
    for (const Case &c : {Case {&TVendraMain::bbChequeClick, 2, "CASH02"},
             Case {&TVendraMain::bbCardClick, 3, "CASH03"},
             Case {&TVendraMain::bbVoucherClick, 4, "CASH04"}}) {
        enter("MILK");
        dialogs->answerModal(ui::mrOk, [](QDialog &) {
            fmpnKeyPad->txtQuantity->setText("123456");
            fmpnKeyPad->txtDrawer->setText("J Doe");
        });
        (main.get()->*c.tender)();
        EXPECT_EQ(dmRivex->taSales.fieldByName(u"PAYTYPE")->asInteger(), c.payType);
        EXPECT_EQ(gLastCustNo, c.account);
        EXPECT_TRUE(dmQuery->taTemp.isEmpty()) << c.account;
    }
    EXPECT_EQ(count("CSL"), 3);
}

TEST_F(TenderTest, InvoiceOnAccountIsUnpaid)
{
    set(dmRivex->taClients, {{"CUSTNO", "C1"}, {"CUSTNAME", "Alpha Stores"}});
    enter("BREAD");
    dialogs->answerModal(ui::mrOk, [](QDialog &) { fmpnDebtors->txtQuantity->setText("C1"); });
    main->bbDebtorClick();
    EXPECT_EQ(count("INV"), 1);
    EXPECT_EQ(header("INV", "TRANSST").toString(), "NP");
    EXPECT_EQ(header("INV", "CUSTNO").toString(), "C1");
    EXPECT_EQ(main->Sale().transType, "CSL"); // the next sale is a cash sale again
}

TEST_F(TenderTest, AboveTheDrawerLimitTheCashDropAlertShows)
{
    dmRivex->taLastno.edit();
    dmRivex->taLastno.fieldByName(u"DRAWLIMIT")->setValue(100.0);
    dmRivex->taLastno.post();
    enter("BREAD");
    typeValue("116");
    dialogs->answerModal(ui::mrOk); // the alert
    main->bbCashClick();
    EXPECT_EQ(dialogs->shown().back().text, "TfmpnDropCash");
    EXPECT_EQ(fmpnDropCash->Label1->text().isEmpty(), false);
}

TEST_F(TenderTest, AFailedPostingKeepsTheOpenSale)
{
    enter("BREAD");
    enter("MILK");
    // The delivery header fails halfway through the posting.
    test::failWrites(dataDir, "INSERT", "RvHeader", "disk is full");
    typeValue("200");
    main->bbCashClick();
    EXPECT_TRUE(dialogs->lastMessage().contains("disk is full"))
        << dialogs->lastMessage().toStdString();
    EXPECT_EQ(count("CSL"), 0);
    EXPECT_EQ(count("RCT"), 0);
    EXPECT_EQ(dmQuery->taTemp.recordCount(), 2); // the cashier can try again
    dmRivex->taStocks.refresh();
    ASSERT_TRUE(dmRivex->taStocks.locate("PROD_CODE", {"BREAD"}));
    EXPECT_EQ(dmRivex->taStocks.fieldByName(u"ON_HAND")->asFloat(), 10.0);
    EXPECT_EQ(main->TotalValue->text(), "Total : 166.00");
}

// A posting ended by a storage failure, driven as the cashier does: the two lines typed, the
// cash tendered; `fault` is in force during the first tender only. The failure is said once,
// the sale stays open and a second tender posts it.
class TenderFailureTest : public TenderTest
{
protected:
    void enterTwoItems()
    {
        test::showActive(*main);
        test::typeInto(main->txtItem, "BREAD", Qt::Key_Return);
        test::typeInto(main->txtItem, "MILK", Qt::Key_Return);
        ASSERT_EQ(dmQuery->taTemp.recordCount(), 2);
    }
    // `because`, when given: what the message says of the cause.
    void tenderFailsOnceThenPosts(const std::function<void()> &fault,
        const std::function<void()> &after, const QString &because = {})
    {
        const size_t before = dialogs->messages().size();
        typeValue("200");
        fault();
        test::click(main->bbCash);
        after();
        // The message closed gives the window back: that says nothing more.
        QEvent activation(QEvent::WindowActivate);
        QCoreApplication::sendEvent(main.get(), &activation);
        const QStringList said = dialogs->messages().mid(qsizetype(before));
        ASSERT_EQ(said.size(), 1) << said.join(" | ").toStdString();
        EXPECT_TRUE(said.front().startsWith("The sale was not posted"))
            << said.front().toStdString();
        if (!because.isEmpty()) {
            EXPECT_TRUE(said.front().contains(because)) << said.front().toStdString();
            EXPECT_FALSE(said.front().contains("storage failure")) << said.front().toStdString();
        }
        EXPECT_EQ(count("CSL"), 0);
        EXPECT_EQ(dmQuery->taTemp.recordCount(), 2);
        EXPECT_EQ(main->TotalValue->text(), "Total : 166.00");
        dmRivex->taStocks.refresh();
        ASSERT_TRUE(dmRivex->taStocks.locate("PROD_CODE", {"BREAD"}));
        EXPECT_EQ(dmRivex->taStocks.fieldByName(u"ON_HAND")->asFloat(), 10.0);

        typeValue("200");
        test::click(main->bbCash);
        EXPECT_EQ(dialogs->lastMessage(), "Please Give the Change ");
        EXPECT_EQ(count("CSL"), 1);
        EXPECT_TRUE(dmQuery->taTemp.isEmpty());
    }
};

TEST_F(TenderFailureTest, AStockTableHeldByAnotherTillEndsThePostingAndTheTillGoesOn)
{
    enterTwoItems();
    dmRivex->dbRivex.database().setBusyTimeout(50);
    std::unique_ptr<test::WriteLockHolder> other;
    tenderFailsOnceThenPosts(
        [&] { other = std::make_unique<test::WriteLockHolder>(dataDir, "RvStocks"); },
        [&] { other.reset(); }, "another workstation");
}

// Another till selling the same bread holds its stock row (`select ... for update`): the posting
// waits for it no longer than the lock timeout.
TEST_F(TenderFailureTest, AStockRowHeldByAnotherTillEndsThePostingAndTheTillGoesOn)
{
    if (!test::onServer())
        GTEST_SKIP() << "the data file's lock is the whole file's, held in the case above";
    enterTwoItems();
    dmRivex->dbRivex.database().setBusyTimeout(50);
    std::unique_ptr<test::WriteLockHolder> other;
    tenderFailsOnceThenPosts(
        [&] {
            other = std::make_unique<test::WriteLockHolder>(
                dataDir, "RvStocks", "PROD_CODE = 'BREAD'");
        },
        [&] { other.reset(); }, "another workstation");
}

TEST_F(TenderFailureTest, AConnectionCutWhileThePostingWritesLosesNothingAndTheTillGoesOn)
{
    if (!test::onServer())
        GTEST_SKIP() << "a connection to cut is the server's";
    enterTwoItems();
    // The delivery header's insert ends its own session, as a server killing it would.
    const auto cut = [this] {
        test::execElsewhere(dataDir,
            "CREATE FUNCTION vendra_cut() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN PERFORM "
            "pg_terminate_backend(pg_backend_pid()); RETURN NEW; END'; CREATE TRIGGER vendra_cut "
            "BEFORE INSERT ON RvHeader FOR EACH ROW EXECUTE FUNCTION vendra_cut()");
    };
    const auto mend
        = [this] { test::execElsewhere(dataDir, "DROP TRIGGER vendra_cut ON RvHeader"); };
    tenderFailsOnceThenPosts(cut, mend);
}

} // namespace
