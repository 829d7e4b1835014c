#include "DataModuleFixture.h"
#include "support/EnteredDocument.h"

#include "data/Codes.h"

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
        add(dm->taClients, {{"CUSTNO", "C1"}, {"CUSTNAME", "Alpha Stores"}});
    }
    // A debtor receipt of 100 into bank B01, as the receipt window posts it; gives its
    // reference.
    QString receipt()
    {
        test::enterType("RCT");
        test::enterTitle("Debtor Receipt");
        EXPECT_TRUE(dm->taBanks.locate("CODE", {"B01"}));
        dm->taSales.append();
        dm->taSales.fieldByName(u"CUSTNO")->setValue("C1");
        dm->taSales.fieldByName(u"TRANSNET")->setValue(100.0);
        dm->PostDocument(dm->taSales, dm->Posting());
        return dm->taSales.fieldByName(u"REF_NO")->asString();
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
