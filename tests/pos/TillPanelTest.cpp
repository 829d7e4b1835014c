// The till's commands besides item entry: exit, shift close, suspend mode, customer name.
#include "MainWindowFixture.h"

#include "pos/TillServices.h"

#include <QTabWidget>

namespace {

class TillPanelTest : public test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        gUserPassword = data::hashPassword("MINE");
        dmRivex->taSystemId.edit();
        dmRivex->taSystemId.fieldByName(u"MPASSWORD")->setValue(data::hashPassword("BOSS"));
        dmRivex->taSystemId.post();
    }
    void TearDown() override
    {
        tillServices() = {};
        MainWindowFixture::TearDown();
    }
};

TEST_F(TillPanelTest, ExitAsksAndChecksThePassword)
{
    enter("BREAD");
    EXPECT_FALSE(main->FormCloseQuery()); // lines on the till page
    EXPECT_EQ(dialogs->lastMessage(),
        "There are some Items not SAVED on this Screen !!!\r"
        "First SAVE/CLEAR Items then Exit !!!!");
    main->sbDeleteAllClick();
    dialogs->answerNo();
    EXPECT_FALSE(main->FormCloseQuery());
    struct Case
    {
        const char *typed;
        bool quits;
    };
    for (const Case &c :
        {Case {"WRONG", false}, Case {"", false}, Case {"MINE", true}, Case {"BOSS", true}}) {
        dmQuery->taTemp.open();
        dialogs->answerYes();
        typePassword(c.typed);
        EXPECT_EQ(main->FormCloseQuery(), c.quits) << c.typed;
        if (!c.quits) {
            EXPECT_EQ(dialogs->lastMessage(), "Cannot Exit System !\rWrong password Entered !!!!");
        }
    }
    EXPECT_FALSE(dmQuery->taTemp.active()); // closed once the exit was accepted
}

TEST_F(TillPanelTest, ShiftCloseMovesTillAndCompanyOn)
{
    int reports = 0;
    tillServices().printShiftReport = [&](int) { ++reports; };
    // Answered No: the report is printed, nothing is closed.
    typePassword("BOSS");
    dialogs->answerNo().answerNo(); // no sales mail, no close
    main->bbShiftClick();
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(gShiftNo, 5);
    // Company-wide numbering: company and till go to 6, with a fresh shift row.
    typePassword("BOSS");
    dialogs->answerNo().answerYes();
    main->bbShiftClick();
    EXPECT_EQ(dialogs->lastMessage(), "Shift Change Successfully completed !!!");
    EXPECT_EQ(gShiftNo, 6);
    EXPECT_EQ(dmRivex->taSystemId.fieldByName(u"SHIFTNO")->asInteger(), 6);
    ASSERT_TRUE(dmRivex->taShifts.locate("Shiftno;Cashier;Till", {6, gCashierCode, gTillNo}));
    EXPECT_EQ(dmRivex->taShifts.fieldByName(u"Amount10")->asFloat(), 0.0);
    EXPECT_FALSE(dmRivex->taShifts.fieldByName(u"Amount10")->isNull());
    // A wrong password closes nothing.
    typePassword("WRONG");
    main->bbShiftClick();
    EXPECT_EQ(gShiftNo, 6);
}

TEST_F(TillPanelTest, SuspendModeNeedsTheUsersOwnPassword)
{
    typePassword("BOSS");
    dialogs->answerModal(ui::mrCancel);
    typePassword("MINE");
    main->Panel25DblClick();
    EXPECT_EQ(dialogs->lastMessage(),
        "Welcome Back to Vendra 1.01 for Windows !\rSuspend Mode Disabled !!!");
    EXPECT_TRUE(fmPassword->CancelBtn->isEnabled());
}

TEST_F(TillPanelTest, CustomerNameAndTheCashierPanel)
{
    dialogs->answerText("Mrs Wanjiku");
    main->Panel4Click();
    EXPECT_EQ(gCustomerName, "Mrs Wanjiku");
    main->bbCashierClick();
    EXPECT_FALSE(main->pnCashier->isHidden());
    EXPECT_FALSE(main->bbCashier->isEnabled());
    main->bbCancelClick();
    EXPECT_TRUE(main->pnCashier->isHidden());
    EXPECT_TRUE(main->bbCashier->isEnabled());
}

} // namespace
