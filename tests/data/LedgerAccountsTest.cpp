#include "DataModuleFixture.h"
#include "support/EnteredDocument.h"

#include "data/Codes.h"
#include "data/LedgerGuard.h"

namespace {

// The postings book to the company's accounts as its setup row holds them: read when the
// tables open, and again as soon as the setup is saved, whatever window ran before.
class LedgerAccountsTest : public test::DataModuleFixture
{
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        addAccountsAndBanks();
        // The other debtors accounts the setup is given below.
        for (const char *account : {"1150", "1160"})
            add(dm->taAccCharts, {{"ACCOUNTNO", account}, {"ACCOUNT", account}});
        add(dm->taClients, {{"CUSTNO", "C1"}, {"CUSTNAME", "Alpha Stores"}});
    }
    // A debtor receipt of 100 into bank B01, typed as the receipt window enters it.
    void enterReceipt()
    {
        test::enterType("RCT");
        test::enterTitle("Debtor Receipt");
        EXPECT_TRUE(dm->taBanks.locate("CODE", {"B01"}));
        dm->taSales.append();
        dm->taSales.fieldByName(u"CUSTNO")->setValue("C1");
        dm->taSales.fieldByName(u"TRANSNET")->setValue(100.0);
    }
    // The receipt, entered and posted as the receipt window posts it; gives its reference.
    QString receipt()
    {
        enterReceipt();
        dm->PostDocument(dm->taSales, dm->Posting());
        return dm->taSales.fieldByName(u"REF_NO")->asString();
    }
    // Posting the receipt entered is refused in these words, with no transaction left open.
    void expectRefused(const QString &refusal)
    {
        try {
            dm->PostDocument(dm->taSales, dm->Posting());
            ADD_FAILURE() << "the receipt was posted";
        } catch (const LedgerOutOfBalance &e) {
            EXPECT_EQ(QString::fromStdString(e.what()), refusal);
        }
        EXPECT_FALSE(dm->dbRivex.inTransaction());
    }
    // The debtors account a receipt's rows were credited to.
    QString creditedAccount(const QString &ref)
    {
        return value(
            "Select ACCOUNTNO From RvGeneral Where TRANSNO = :r And TRNSAMOUNT < 0", {ref})
            .toString();
    }
};

TEST_F(LedgerAccountsTest, ThePostingsBookToTheAccountsOfTheSavedSetup)
{
    test::setLedgerAccounts(*dm, {{"DEBTORS", "1100"}});
    EXPECT_EQ(creditedAccount(receipt()), "1100");

    // The setup saved with another debtors account: the next receipt books to it.
    test::setLedgerAccounts(*dm, {{"DEBTORS", "1150"}});
    EXPECT_EQ(dm->Accounts.debtors, "1150");
    EXPECT_EQ(creditedAccount(receipt()), "1150");

    // Changed in the file by another workstation: read again when the tables open.
    execute("Update RvSystemid Set DEBTORS = '1160'");
    dm->CloseFiles();
    dm->Openfiles();
    EXPECT_EQ(dm->Accounts.debtors, "1160");
    EXPECT_EQ(dm->Accounts.creditors, "2100");
    EXPECT_EQ(creditedAccount(receipt()), "1160");
    EXPECT_LEDGER_BALANCED(dm->dbRivex);
}

// A posting whose ledger row names an account missing from the chart, or none, is refused in
// words naming the document and the account, and writes nothing: no ledger row, no document,
// no cash-book row, no number drawn. The receipt typed stays as it was, to be posted once the
// chart has the account, or cancelled, which writes nothing either.
TEST_F(LedgerAccountsTest, APostingToAnAccountOutsideTheChartIsRefused)
{
    struct Case
    {
        const char *name;
        const char *debtors;
        const char *refusal;
    };
    const Case cases[] = {
        {"not in the chart", "1190",
            "Debtor Receipt No : 1 was not posted: its ledger account 1190 is not in the chart "
            "of accounts."},
        {"blank", "",
            "Debtor Receipt No : 1 was not posted: a CR row of 100.00 has no ledger account."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::setLedgerAccounts(*dm, {{"DEBTORS", c.debtors}});
        enterReceipt();
        const qint64 lineNo = dm->taSales.fieldByName(u"LINENO")->asInteger();
        const QStringList entered = snapshot(); // counters included
        expectRefused(c.refusal);
        EXPECT_EQ(snapshot(), entered);
        // The receipt as typed, still being entered, its cash-book row pending with it again.
        EXPECT_EQ(dm->taSales.state(), db::DataSetState::Insert);
        EXPECT_EQ(dm->taSales.fieldByName(u"CUSTNO")->asString(), "C1");
        EXPECT_NEAR(dm->taSales.fieldByName(u"TRANSNET")->asFloat(), 100, 1e-9);
        EXPECT_EQ(dm->taSales.fieldByName(u"LINENO")->asInteger(), lineNo);
        EXPECT_EQ(dm->taCashbook.state(), db::DataSetState::Insert);
        // Cancelled as the receipt window cancels it: the receipt, then what is pending with it.
        dm->taSales.cancel();
        dm->taPurchasesAfterCancel(dm->taSales);
        EXPECT_EQ(snapshot(), entered);
    }
    EXPECT_EQ(count("RvCashbook"), 0);

    // Refused, then posted as it stands once the chart has the account: written once, under
    // the line number it was entered with and the first receipt number.
    test::setLedgerAccounts(*dm, {{"DEBTORS", "1190"}});
    enterReceipt();
    const qint64 lineNo = dm->taSales.fieldByName(u"LINENO")->asInteger();
    expectRefused(cases[0].refusal);
    add(dm->taAccCharts, {{"ACCOUNTNO", "1190"}, {"ACCOUNT", "Debtors"}});
    dm->PostDocument(dm->taSales, dm->Posting());
    EXPECT_EQ(creditedAccount(dm->taSales.fieldByName(u"REF_NO")->asString()), "1190");
    EXPECT_EQ(count("RvSales"), 1);
    EXPECT_EQ(value("Select LINENO From RvSales").toLongLong(), lineNo);
    EXPECT_EQ(value("Select TRANSNO From RvSales").toString(), "1");
    EXPECT_EQ(count("RvCashbook"), 1);
    EXPECT_EQ(value("Select TRANSNO From RvCashbook").toString(), "1");
    EXPECT_EQ(count("RvGeneral"), 2);
}

// A company without its setup row has no accounts, never another row's.
TEST_F(LedgerAccountsTest, WithoutASetupRowThereAreNoAccounts)
{
    execute("Delete From RvSystemid");
    dm->CloseFiles();
    dm->Openfiles();
    EXPECT_TRUE(dm->Accounts.debtors.isEmpty());
    EXPECT_TRUE(dm->Accounts.creditors.isEmpty());
    EXPECT_TRUE(dm->Accounts.purchases.isEmpty());
}

} // namespace
