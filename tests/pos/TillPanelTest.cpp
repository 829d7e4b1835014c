// The till's commands besides item entry: exit, shift close, suspend mode, customer name.
#include "MainWindowFixture.h"

#include "pos/TillServices.h"

#include <QMenu>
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

// Reprint and void open the receipt query only behind their gate; every void's gate pass is
// logged, the back office's "Void Receipt" included, which lists every till's cash sales.
TEST_F(TillPanelTest, ReprintAndVoidAreGated)
{
    dmRivex->taSystemId.edit();
    dmRivex->taSystemId.fieldByName(u"SPASSWORD")->setValue(data::hashPassword("SUPER"));
    dmRivex->taSystemId.post();
    const auto logCount = [] {
        db::Query q(&dmRivex->dbRivex);
        q.setSql("Select Count(*) As N From RvLogFile");
        q.open();
        return int(q.fieldByName(u"N")->asInteger());
    };
    std::vector<QString> opened;
    tillServices().reprint = [&] { opened.push_back("reprint"); };
    tillServices().voidReceipt
        = [&](bool all) { opened.push_back(all ? "void all" : "void shift"); };
    struct Case
    {
        void (TVendraMain::*command)();
        const char *password;
        const char *opens; // nullptr: refused
        bool logged;
    };
    const Case cases[] = {
        {&TVendraMain::bbReprintClick, "SUPER", nullptr, false},
        {&TVendraMain::bbReprintClick, "BOSS", "reprint", false},
        {&TVendraMain::bbVoidClick, "WRONG", nullptr, false},
        {&TVendraMain::bbVoidClick, "SUPER", "void shift", true},
        {&TVendraMain::VoidReceipt1Click, "WRONG", nullptr, false},
        {&TVendraMain::VoidReceipt1Click, "BOSS", "void all", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.password);
        opened.clear();
        const int logRows = logCount();
        typePassword(c.password);
        ((*main).*c.command)();
        EXPECT_EQ(opened, c.opens ? std::vector<QString> {c.opens} : std::vector<QString> {});
        EXPECT_EQ(logCount(), logRows + (c.logged ? 1 : 0));
        if (!c.opens) {
            EXPECT_FALSE(dialogs->messages().isEmpty());
        }
    }
    // The back office reaches it from "Global Setup"'s right-click menu.
    EXPECT_TRUE(main->popSpecial->actions().contains(main->VoidReceipt1));
    EXPECT_EQ(main->menuButton("sbS2")->contextMenuPolicy(), Qt::CustomContextMenu);
}

} // namespace
