/*
 * Tests the bank editing window against a fixture whose chart holds one account, 1010. Each test
 * calls the window's Add, Save, Cancel and Close handlers directly, then checks the banks table's
 * state and the stored rows. Saving a bank whose account is in the chart also sets that account's
 * BSCCODE to "B".
 */
#include "backoffice/EdBank.h"

#include "BackofficeTestSupport.h"

namespace {

using test::stored;

class EdBankTest : public test::PosFixture
{
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        // The chart row is inserted and the chart table refreshed before the window is built, so
        // the window can find account 1010.
        insert("RvAcCharts", {{"ACCOUNTNO", "1010"}, {"ACCOUNT", "Bank Account"}});
        dmRivex->taAccCharts.refresh();
        w = std::make_unique<TfmEdBank>();
    }
    void TearDown() override
    {
        w.reset();
        PosFixture::TearDown();
    }
    // Add followed by Save. When Save refuses the bank, the banks table stays in Insert for the
    // caller to cancel.
    void addBank(const char *code, const char *account)
    {
        w->bbAddClick();
        dmRivex->taBanks.fieldByName(u"CODE")->setValue(code);
        dmRivex->taBanks.fieldByName(u"BANK")->setValue("CITY BANK");
        dmRivex->taBanks.fieldByName(u"NACC")->setValue(account);
        w->bbSaveClick();
    }
    std::unique_ptr<TfmEdBank> w;
};

TEST_F(EdBankTest, SavingABankMarksItsLedgerAccountAsBalanceSheet)
{
    addBank("B01", "1010");
    EXPECT_EQ(dmRivex->taBanks.state(), db::DataSetState::Browse);
    EXPECT_EQ(stored("RvBanks", "CODE", "B01", "NACC").toString(), "1010");
    EXPECT_EQ(stored("RvAcCharts", "ACCOUNTNO", "1010", "BSCCODE").toString(), "B");
}

TEST_F(EdBankTest, ABankWithoutALedgerAccountOfTheChartIsNotSaved)
{
    // Both an empty account and one absent from the chart are refused. Cancel after each returns
    // the table to Browse, so the next Add starts over with the same code B02.
    for (const char *account : {"", "9999"}) {
        addBank("B02", account);
        EXPECT_EQ(dmRivex->taBanks.state(), db::DataSetState::Insert);
        EXPECT_FALSE(stored("RvBanks", "CODE", "B02", "CODE").isValid());
        w->bbCancelClick();
    }
    // Neither refused save touched the chart, so 1010 keeps an empty BSCCODE.
    EXPECT_TRUE(stored("RvAcCharts", "ACCOUNTNO", "1010", "BSCCODE").toString().isEmpty());
}

TEST_F(EdBankTest, ClosingCancelsThePendingRow)
{
    w->bbAddClick();
    dmRivex->taBanks.fieldByName(u"CODE")->setValue("B03");
    w->bbCloseClick();
    EXPECT_EQ(dmRivex->taBanks.state(), db::DataSetState::Browse);
    EXPECT_FALSE(stored("RvBanks", "CODE", "B03", "CODE").isValid());
}

} // namespace
