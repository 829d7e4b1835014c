/*
 * Tests the debtor account window against two seeded customers: SetUp writes them into taClients,
 * creates the global lookup window and the pad, and switches tender entry on, and TearDown drops
 * both globals and resets the flags. Find is driven by queueing a modal answer before the click,
 * and its callback moves the client table to the customer the lookup should pick. Codes typed by
 * hand are checked for case, for unknown codes and for a name left over from an earlier Find.
 */
#include "pos/pnDebtors.h"

#include "pos/QClients.h"

#include "PosFixture.h"

#include "KeypadTestSupport.h"
#include "support/GlobalWindows.h"
#include "support/WidgetDriving.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class DebtorsKeypadTest : public test::PosFixture
{
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        set(dmRivex->taClients, {{"CUSTNO", "C001"}, {"CUSTNAME", "Acme Hardware"}});
        set(dmRivex->taClients, {{"CUSTNO", "C002"}, {"CUSTNAME", "Baraka Traders"}});
        // Both windows live in globals that TearDown drops; pad is the same object as fmpnDebtors.
        fmQClients = new TfmQClients;
        fmpnDebtors = new TfmpnDebtors;
        pad = fmpnDebtors;
        // Every test runs as in tender entry; TearDown clears this and gSerialised, which one test
        // sets.
        gTenderEntry = true;
    }
    void TearDown() override
    {
        test::dropGlobals(fmpnDebtors, fmQClients);
        gTenderEntry = gSerialised = false;
        PosFixture::TearDown();
    }
    // The lookup closes with the result, standing on the customer given.
    void lookupAnswers(int result, const QString &custNo)
    {
        // The callback runs while the lookup is open, so Find finds taClients on custNo's row, and
        // the tests expect the code and name to come from that row.
        dialogs->answerModal(result, [custNo](QDialog &) {
            dmRivex->taClients.locate(QStringLiteral("CUSTNO"), {custNo});
        });
    }
    // result() keeps whatever the window last set, so a test that needs to tell a window that
    // stayed open from an earlier result sets it to -1 first.
    int accept()
    {
        pad->bbOk->click();
        return pad->result();
    }

    TfmpnDebtors *pad = nullptr;
};

TEST_F(DebtorsKeypadTest, Design)
{
    EXPECT_EQ(pad->windowTitle(), "Invoice on Account");
    EXPECT_EQ(pad->Label5->text(), "Account Code : ");
    EXPECT_EQ(pad->Label6->text(), "Account Name : ");
    EXPECT_EQ(pad->Label7->text(), "Order No. : ");
    EXPECT_EQ(pad->Label8->text(), "Registration No.  : ");
    EXPECT_EQ(pad->bbFind->text(), "Find");
    EXPECT_TRUE(pad->txtDrawer->isReadOnly());
    EXPECT_EQ(pad->txtDrawer->focusPolicy(), Qt::ClickFocus);
}

TEST_F(DebtorsKeypadTest, FindFillsCodeAndNameAndMovesToTheOrderNumber)
{
    test::showWithFocus(*pad, nullptr);
    lookupAnswers(ui::mrOk, QStringLiteral("C002"));
    pad->bbFind->click();
    // The dialogs stub records the modal lookup under its class name.
    EXPECT_EQ(dialogs->shown().back().text, "TfmQClients");
    EXPECT_EQ(pad->txtQuantity->text(), "C002");
    EXPECT_EQ(pad->txtDrawer->text(), "Baraka Traders");
    EXPECT_TRUE(pad->txtBatch->hasFocus());

    pad->txtBatch->setText(QStringLiteral("LPO-9"));
    EXPECT_EQ(accept(), ui::mrOk);
    EXPECT_EQ(pad->txtQuantity->text(), "C002");
    EXPECT_EQ(pad->txtBatch->text(), "LPO-9");
}

TEST_F(DebtorsKeypadTest, FindCancelledChangesNothing)
{
    test::showWithFocus(*pad, nullptr);
    // A partial code typed before a cancelled Find must survive it, and the name stays empty.
    pad->txtQuantity->setText(QStringLiteral("C0"));
    lookupAnswers(ui::mrCancel, QStringLiteral("C001"));
    pad->bbFind->click();
    EXPECT_EQ(pad->txtQuantity->text(), "C0");
    EXPECT_EQ(pad->txtDrawer->text(), "");
}

// A code typed by hand is taken with its customer's name, whatever its case; one that is no
// customer's is told and the window stays for it to be typed again.
TEST_F(DebtorsKeypadTest, ATypedAccountIsTakenWithItsNameAndAnUnknownOneIsTold)
{
    // "c002" is upper-cased and accepted, while "C009" leaves the result at -1, keeps the window
    // visible and raises exactly one message.
    const struct
    {
        const char *typed;
        int result; // -1: the window stays open
        const char *code, *name;
    } cases[] = {{"C001", ui::mrOk, "C001", "Acme Hardware"},
        {"c002", ui::mrOk, "C002", "Baraka Traders"}, {"C009", -1, "C009", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs->clear();
        test::showWithFocus(*pad, pad->txtQuantity);
        test::typeText(pad->txtQuantity, QString::fromLatin1(c.typed));
        // With -1 here, a refused OK shows as -1 rather than the result of the previous case.
        pad->setResult(-1);
        test::click(pad->bbOk);
        EXPECT_EQ(pad->result(), c.result);
        EXPECT_EQ(pad->isVisible(), c.result == -1);
        EXPECT_EQ(pad->txtQuantity->text(), c.code);
        EXPECT_EQ(pad->txtDrawer->text(), c.name);
        EXPECT_EQ(dialogs->messages(),
            c.result == -1 ? QStringList {"Account Code not on File !!!"} : QStringList {});
        pad->hide();
    }

    // A code changed after Find loses the name it no longer belongs to, and takes its own.
    test::showWithFocus(*pad, nullptr);
    lookupAnswers(ui::mrOk, QStringLiteral("C001"));
    pad->bbFind->click();
    test::showWithFocus(*pad, pad->txtQuantity);
    // With the cursor after "C001", a backspace and "2" give "C002", and the edit empties the name
    // at once; OK then fills in Baraka Traders.
    pad->txtQuantity->setCursorPosition(4);
    test::typeText(pad->txtQuantity, QStringLiteral("\b2"));
    EXPECT_EQ(pad->txtQuantity->text(), "C002");
    EXPECT_EQ(pad->txtDrawer->text(), "");
    EXPECT_EQ(accept(), ui::mrOk);
    EXPECT_EQ(pad->txtDrawer->text(), "Baraka Traders");
}

TEST_F(DebtorsKeypadTest, TheAccountNameTakesNoKeys)
{
    test::showWithFocus(*pad, nullptr);
    lookupAnswers(ui::mrOk, QStringLiteral("C001"));
    pad->bbFind->click();
    test::showWithFocus(*pad, pad->txtDrawer);
    ASSERT_TRUE(pad->txtDrawer->hasFocus());
    // On-screen keys, the Back button and real key presses (including a backspace) all fail to
    // change the read-only name.
    for (QChar c : QStringLiteral("XY"))
        pad->keyButton(c)->click();
    pad->bbBack->click();
    test::typeText(pad->txtDrawer, QStringLiteral("Z\b"));
    EXPECT_EQ(pad->txtDrawer->text(), "Acme Hardware");
}

TEST_F(DebtorsKeypadTest, ActivationBindsTheLookupToCustomersAndAlwaysClearsTheCode)
{
    // The lookup is first bound to suppliers so that activation's rebinding to taClients can be
    // seen; even with gSerialised set, the code is still cleared.
    fmQClients->QSource.setDataSet(&dmRivex->taSuppliers);
    gSerialised = true;
    pad->txtQuantity->setText(QStringLiteral("C001"));
    pad->FormActivate();
    EXPECT_EQ(fmQClients->QSource.dataSet(), &dmRivex->taClients);
    EXPECT_EQ(pad->txtQuantity->text(), "");
    EXPECT_TRUE(pad->bbOk->isEnabled());
}

TEST_F(DebtorsKeypadTest, EndTenderEmptiesAllFourFields)
{
    lookupAnswers(ui::mrOk, QStringLiteral("C001"));
    pad->bbFind->click();
    // EndTender empties the two fields filled by Find and the two typed fields, all four of them.
    pad->txtBatch->setText(QStringLiteral("7"));
    pad->txtRegno->setText(QStringLiteral("KAA 1"));
    pad->EndTender();
    for (QLineEdit *f : {pad->txtQuantity, pad->txtDrawer, pad->txtBatch, pad->txtRegno})
        EXPECT_EQ(f->text(), "") << f->objectName().toStdString();
}

} // namespace
