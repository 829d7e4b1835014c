/*
 * Tests the deposit and journal entry window that launcher buttons open on an account fixture.
 * Each test launches a button, fills the active data set's fields or types into its widgets, runs
 * the window's exit, save and close handlers, then reads the stored rows back through field, count
 * or stored. The station value GST, the default bank, is set before deposits are saved, because a
 * deposit's save depends on it. Messages and faults are gathered by the fixture's dialogs object,
 * and each test checks that it is empty or holds exactly the expected text.
 */
#include "AccountWindowFixture.h"
#include "support/StationRow.h"
#include "support/WidgetDriving.h"

#include <QLineEdit>

namespace test {
namespace {

class EdDepositsTest : public AccountWindowFixture
{
protected:
    // Dereferences fmEdDeposits, so the fixture must have created the window before any test calls
    // w().
    TfmEdDeposits &w() { return *fmEdDeposits; }

    // Launches the button's window and saves one entry of the amount on the account.
    void enter(const char *button, const QString &account, double amount)
    {
        // The launched window must already be in Insert; DBEdit2Exit runs after CUSTNO is set, as
        // leaving the account field would, which fills the account's name, limit and balance
        // before the amount is given.
        launch(button);
        db::DataSet &t = *w().ActiveSource.dataSet();
        ASSERT_EQ(t.state(), db::DataSetState::Insert);
        t.fieldByName(u"CUSTNO")->setValue(account);
        w().DBEdit2Exit();
        t.fieldByName(u"TRANSNET")->setValue(amount);
        t.fieldByName(u"COMMENTS")->setValue("ADVANCE");
        w().bbSaveClick();
    }
    // Read back after bbSaveClick; an empty TRANSNO means nothing was stored, which the loop
    // asserts against before checking any field.
    QString saved() { return w().ActiveSource.dataSet()->fieldByName(u"TRANSNO")->asString(); }
};

TEST_F(EdDepositsTest, DepositsAndJournalsAreStoredWithTheirAmount)
{
    // Each case names the button, the table it posts to, the type, the account, the amount entered
    // and the AMOUNTPAID expected: the RCT receipt of 1000 is stored fully paid, while the JRN of
    // -250 and the JRV of 75 keep 0 paid.
    const struct
    {
        const char *button, *table, *type, *account;
        double amount;
        double paid;
    } cases[] = {
        {"sbD3", "RvSales", "RCT", "C001", 1000, 1000},
        {"sbD5", "RvSales", "JRN", "C001", -250, 0},
        {"sbC3", "RvPurchases", "JRV", "S001", 75, 0},
    };
    // A deposit goes to the station's default bank.
    test::setStationValues(*dmRivex, {{"GST", "B01"}});
    for (const auto &c : cases) {
        // Tags every failure with the type, since one loop checks all three cases.
        SCOPED_TRACE(c.type);
        enter(c.button, c.account, c.amount);
        const QString number = saved();
        ASSERT_FALSE(number.isEmpty());
        EXPECT_DOUBLE_EQ(field(c.table, c.type, number, "TRANSNET").toDouble(), c.amount);
        EXPECT_DOUBLE_EQ(field(c.table, c.type, number, "AMOUNTPAID").toDouble(), c.paid);
        EXPECT_EQ(field(c.table, c.type, number, "TRANSST").toString(), "NP");
        EXPECT_EQ(field(c.table, c.type, number, "SHIFTNO").toInt(), dmRivex->Station.shiftNo);
        EXPECT_TRUE(field(c.table, c.type, number, "COMMENTS").toString().startsWith("ADVANCE"));
        // The window entered the document its launcher handed it, and leaves the till's alone.
        EXPECT_EQ(w().document().transType, c.type);
        EXPECT_EQ(w().document().module, "IN");
        // Each case is closed before the next button is launched.
        w().FormCloseQuery();
    }
    // The name of the last account entered, S001 in the JRV case.
    EXPECT_EQ(w().txtName->text(), "Mills Ltd");
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
}

TEST_F(EdDepositsTest, TheAccountIsShownAndAnEntryWithoutOneIsNotSaved)
{
    launch("sbD3");
    EXPECT_EQ(w().windowTitle(), "Debtor Deposits Entry");
    db::DataSet &t = *w().ActiveSource.dataSet();
    t.fieldByName(u"CUSTNO")->setValue("C001");
    w().DBEdit2Exit();
    EXPECT_EQ(w().txtName->text(), "Acme Traders");
    EXPECT_EQ(w().txtLimit->text(), "5,000.00");
    EXPECT_EQ(w().txtBalance->text(), "1,200.00");
    // With CUSTNO cleared, Save refuses and the set stays in Insert; after closing, no RCT row
    // exists and the sales and cashbook tables are back in Browse.
    t.fieldByName(u"CUSTNO")->setValue("");
    t.fieldByName(u"TRANSNET")->setValue(10.0);
    w().bbSaveClick();
    EXPECT_EQ(t.state(), db::DataSetState::Insert);
    w().FormCloseQuery();
    EXPECT_EQ(count("RvSales", "RCT"), 0);
    EXPECT_EQ(dmRivex->taSales.state(), db::DataSetState::Browse);
    EXPECT_EQ(dmRivex->taCashbook.state(), db::DataSetState::Browse);
}

// Shown before any launcher chose its ledger, the window has nothing to enter: it opens, its
// buttons do nothing harmful, and it closes.
TEST_F(EdDepositsTest, ShownWithoutALedgerTheWindowOpensAndCloses)
{
    test::showActive(w());
    EXPECT_TRUE(w().isVisible());
    EXPECT_FALSE(w().Panel1->isEnabled());
    EXPECT_FALSE(w().bbAdd->isEnabled());
    test::click(w().bbAdd);
    test::click(w().bbClose);
    EXPECT_FALSE(w().isVisible());
    EXPECT_TRUE(dialogs->faults().isEmpty()) << dialogs->faults().join('|').toStdString();
}

// A deposit needs a bank on file: without the station's default bank, or with one the bank
// table lacks, Save says so and nothing is posted; with it, the cash book names the bank.
// Without an account Save names the field left blank.
TEST_F(EdDepositsTest, ADepositWithoutABankOnFileOrAnAccountPostsNothing)
{
    // The callback drives the window while RunCommand shows it modally, so it is registered first:
    // it types the account (skipped when empty) and 500, then clicks Save, Cancel and Close.
    const auto typeDeposit = [this](const QString &account) {
        dialogs->answerModal(ui::mrOk, [&](QDialog &window) {
            test::showActive(window);
            if (!account.isEmpty()) {
                test::click(w().DBEdit2);
                test::typeInto(w().DBEdit2, account, Qt::Key_Tab);
            }
            test::click(w().DBEdit8);
            test::typeInto(w().DBEdit8, "500", Qt::Key_Tab);
            test::click(w().bbSave);
            test::click(w().bbCancel);
            test::click(w().bbClose);
        });
        ASSERT_TRUE(page->RunCommand(QStringLiteral("sbD3")));
    };
    const struct
    {
        const char *bank, *account, *message;
    } refused[] = {
        {"", "c001",
            "The deposit was not saved: this station's Default Bank is not on file.\rChoose one "
            "in Local System Setup first."},
        {"B99", "c001",
            "The deposit was not saved: this station's Default Bank (B99) is not on file.\r"
            "Choose one in Local System Setup first."},
        {"B01", "",
            "A required field has been left Blank !!!\rAccount\rPlease Check and rectify !"},
    };
    // The lower-case account c001 is typed on purpose; the bank cases fail on the bank, the last
    // on the blank account.
    for (const auto &r : refused) {
        SCOPED_TRACE(r.bank);
        // Cleared per case so that messages() holds only this case's refusal.
        dialogs->clear();
        test::setStationValues(*dmRivex, {{"GST", QString(r.bank)}});
        typeDeposit(r.account);
        EXPECT_EQ(dialogs->messages(), QStringList {r.message});
        EXPECT_EQ(count("RvSales", "RCT"), 0);
        EXPECT_EQ(count("RvCashbook", "RCT"), 0);
        EXPECT_EQ(count("RvGeneral", "DR"), 0);
    }
    // With the bank B01 on file, the same typing posts one RCT, and its cashbook row carries BANK
    // B01.
    dialogs->clear();
    test::setStationValues(*dmRivex, {{"GST", "B01"}});
    typeDeposit("c001");
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
    EXPECT_EQ(count("RvSales", "RCT"), 1);
    EXPECT_EQ(test::stored("RvCashbook", "TRANSTYPE", "RCT", "BANK").toString(), "B01");
}

} // namespace
} // namespace test
