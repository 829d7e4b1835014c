/*
 * Tests the customer suspension window against the clients and suspension tables. Each test gets
 * two clients, C001 and C002, and a fresh window. The tests call the window's add, save and cancel
 * handlers directly and then read the stored rows back.
 */
#include "backoffice/EdSuspend.h"

#include "BackofficeTestSupport.h"
#include "platform/ui/DbCheckBox.h"

#include <QPushButton>

namespace {

using test::stored;

class EdSuspendTest : public test::PosFixture
{
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        set(dmRivex->taClients, {{"CUSTNO", "C001"}, {"CUSTNAME", "First"}});
        set(dmRivex->taClients, {{"CUSTNO", "C002"}, {"CUSTNAME", "Second"}});
        w = std::make_unique<TfmSuspend>();
    }
    void TearDown() override
    {
        // The window is destroyed before the base fixture tears down, the reverse of the order
        // SetUp builds them in.
        w.reset();
        PosFixture::TearDown();
    }
    std::unique_ptr<TfmSuspend> w;
};

TEST_F(EdSuspendTest, SavingMarksTheCustomerSuspendedEvenWithTheBoxCleared)
{
    // The edit panel stays disabled until add opens a new suspension row, and that row starts with
    // Suspend ticked.
    EXPECT_FALSE(w->Panel1->isEnabled());
    w->bbAddClick();
    EXPECT_TRUE(w->Panel1->isEnabled());
    db::Table &s = dmRivex->taSuspend;
    EXPECT_TRUE(s.fieldByName(u"Suspend")->asBoolean());
    s.fieldByName(u"Custno")->setValue("C002");
    s.fieldByName(u"Suspend")->setValue(false);
    // The clients table is put on C001, so the checks below show that save finds C002 by its
    // number and does not flag the current row.
    ASSERT_TRUE(dmRivex->taClients.locate("CUSTNO", {"C001"}));
    w->bbSaveClick();
    EXPECT_EQ(s.state(), db::DataSetState::Browse);
    EXPECT_TRUE(stored("RvClients", "CUSTNO", "C002", "SUSPENDED").toBool());
    EXPECT_FALSE(stored("RvClients", "CUSTNO", "C001", "SUSPENDED").toBool());
    // The suspension row keeps the cleared box, while the customer's own SUSPENDED flag is still
    // set.
    EXPECT_EQ(stored("RvSuspend", "Custno", "C002", "Suspend").toBool(), false);
}

// The flag is never put on whatever customer the table stands on.
TEST_F(EdSuspendTest, ASuspensionOfAnUnknownCustomerIsRefusedAndKept)
{
    w->bbAddClick();
    dmRivex->taSuspend.fieldByName(u"Custno")->setValue("C404");
    w->bbSaveClick();
    EXPECT_EQ(dialogs->lastMessage(), "Customer not Found !!!");
    // The row stays in Insert so the number can be corrected, and cancel below abandons it.
    EXPECT_EQ(dmRivex->taSuspend.state(), db::DataSetState::Insert);
    EXPECT_FALSE(stored("RvClients", "CUSTNO", "C001", "SUSPENDED").toBool());
    EXPECT_FALSE(stored("RvClients", "CUSTNO", "C002", "SUSPENDED").toBool());
    EXPECT_FALSE(stored("RvSuspend", "Custno", "C404", "Custno").isValid());
    w->bbCancelClick();
}

} // namespace
