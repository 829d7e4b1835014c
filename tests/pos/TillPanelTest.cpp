// The till's commands besides item entry: exit, suspend mode, customer name, the gates.
#include "TillPanelFixture.h"

#include "platform/db/Error.h"
#include "pos/BackOfficeServices.h"
#include "pos/TillServices.h"
#include "support/StationRow.h"

#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

using TillPanelTest = test::TillPanelFixture;

TEST_F(TillPanelTest, ExitAsksAndChecksThePassword)
{
    // Entering a line first leaves the till page with an open sale, so the exit is refused before
    // any question about quitting.
    enter("BREAD");
    EXPECT_FALSE(main->FormCloseQuery()); // lines on the till page
    EXPECT_EQ(dialogs->lastMessage(),
        "There are some Items not SAVED on this Screen !!!\r"
        "First SAVE/CLEAR Items then Exit !!!!");
    main->sbDeleteAllClick();
    // A scripted answer goes to the next dialog shown, so this No is consumed inside the following
    // FormCloseQuery and the exit is refused without a password prompt.
    dialogs->answerNo();
    EXPECT_FALSE(main->FormCloseQuery());
    struct Case
    {
        const char *typed;
        bool quits;
    };
    // A wrong or empty password keeps the program running; the user's own "MINE" and the manager's
    // "BOSS" both let it quit.
    for (const Case &c :
        {Case {"WRONG", false}, Case {"", false}, Case {"MINE", true}, Case {"BOSS", true}}) {
        // An accepted exit closes the open sale, so it is reopened each round so that every case
        // starts from the same state.
        dmQuery->taTemp.open();
        // The Yes and the password are queued in the order their dialogs appear: the quit question
        // first, then the password prompt.
        dialogs->answerYes();
        typePassword(c.typed);
        EXPECT_EQ(main->FormCloseQuery(), c.quits) << c.typed;
        if (!c.quits) {
            EXPECT_EQ(dialogs->lastMessage(), "Cannot Exit System !\rWrong password Entered !!!!");
        }
    }
    EXPECT_FALSE(dmQuery->taTemp.active()); // closed once the exit was accepted
}

// Alt+F4 is the close request a window manager would send: a cashier of category "M", who has
// no Back Office page, leaves through the same question and password, and only through them.
TEST_F(TillPanelTest, AltF4AsksToQuitAsTheWindowsCloseDoes)
{
    // With category "M", FormActivate hides tab 1, the Back Office page, so the close request is
    // the only way out.
    gUserCategory = "M";
    main->FormActivate();
    ASSERT_FALSE(main->MPages->isTabVisible(1)); // no Back Office page
    test::showActive(*main);
    const struct
    {
        bool yes;
        const char *typed;
        bool quits;
    } cases[] = {{false, "", false}, {true, "WRONG", false}, {true, "MINE", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Clearing the record makes shown().front() this round's first dialog, which must be the
        // quit question.
        dialogs->clear();
        dmQuery->taTemp.open();
        // When the question is declined, no password is queued, because no prompt is expected to
        // follow.
        dialogs->answerConfirm(c.yes); // "Do you realy want to Quit ?"
        if (c.yes)
            typePassword(c.typed);
        QTest::keyClick(main->txtItem, Qt::Key_F4, Qt::AltModifier);
        ASSERT_GE(dialogs->shown().size(), 1u);
        EXPECT_EQ(dialogs->shown().front().text, "Do you realy want to Quit ?");
        // The open sale stays open unless the exit was accepted.
        EXPECT_EQ(dmQuery->taTemp.active(), !c.quits);
        if (c.yes && !c.quits) {
            EXPECT_EQ(dialogs->lastMessage(), "Cannot Exit System !\rWrong password Entered !!!!");
        }
    }
}

TEST_F(TillPanelTest, ExitOffersABackupAfterThePassword)
{
    int backups = 0;
    // The backup is replaced by a counter, and it checks that the open sale is already closed when
    // the backup runs.
    backOfficeServices().exitBackup = [&] {
        EXPECT_FALSE(dmQuery->taTemp.active()); // the open sale is closed first
        ++backups;
    };
    // No, then Yes: only the Yes runs the backup, so the count ends at 1.
    for (bool yes : {false, true}) {
        dmQuery->taTemp.open();
        dialogs->answerYes();
        typePassword("MINE");
        dialogs->answerConfirm(yes);
        EXPECT_TRUE(main->FormCloseQuery()); // the program ends either way
        EXPECT_EQ(dialogs->shown().back().text, "Do you wish to create a Backup ? !!");
    }
    EXPECT_EQ(backups, 1);
    // An error of the backup window leaves the program running.
    backOfficeServices().exitBackup = [] { throw std::runtime_error("no disk"); };
    dmQuery->taTemp.open();
    dialogs->answerYes();
    typePassword("MINE");
    dialogs->answerYes();
    // The backup's exception is not caught by FormCloseQuery; it propagates to the caller.
    EXPECT_THROW(main->FormCloseQuery(), std::runtime_error);
}

TEST_F(TillPanelTest, SuspendModeNeedsTheUsersOwnPassword)
{
    // The manager's password is queued before the user's own; only after "MINE" does
    // Panel25DblClick give the welcome-back message.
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
    // The text answer fills the name prompt that Panel4Click opens, and it becomes the open sale's
    // customerName.
    dialogs->answerText("Mrs Wanjiku");
    main->Panel4Click();
    EXPECT_EQ(main->Sale().customerName, "Mrs Wanjiku");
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
    // The supervisor gate password "SUPER" is set so that reprint and void can be told apart:
    // reprint refuses it, and the till's void accepts it.
    dmRivex->taSystemId.fieldByName(u"SPASSWORD")->setValue(db::hashPassword("SUPER"));
    dmRivex->taSystemId.post();
    const auto logCount = [] {
        db::Query q(&dmRivex->dbRivex);
        q.setSql("Select Count(*) As N From RvLogFile");
        q.open();
        return int(q.fieldByName(u"N")->asInteger());
    };
    std::vector<QString> opened;
    // The services record which window would open instead of opening it, and the void records
    // whether it was asked for every till (all) or for the shift.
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
        // The log is counted before each case, so only a row added by that command counts; a
        // passed void adds exactly 1.
        const int logRows = logCount();
        typePassword(c.password);
        ((*main).*c.command)();
        EXPECT_EQ(opened, c.opens ? std::vector<QString> {c.opens} : std::vector<QString> {});
        EXPECT_EQ(logCount(), logRows + (c.logged ? 1 : 0));
        // A refused gate must show at least one message.
        if (!c.opens) {
            EXPECT_FALSE(dialogs->messages().isEmpty());
        }
    }
    EXPECT_TRUE(main->popSpecial->actions().contains(main->VoidReceipt1));
}

// Every password gate of the till, each with the right password, a wrong one and Cancel:
// the window it guards opens only for the right one, a wrong one is told with the gate's own
// message, Cancel is quiet, and a pass is logged where the gate logs.
TEST_F(TillPanelTest, EveryGateOpensOnlyForItsPasswordAndTellsARefusal)
{
    dmRivex->taSystemId.edit();
    dmRivex->taSystemId.fieldByName(u"SPASSWORD")->setValue(db::hashPassword("SUPER"));
    dmRivex->taSystemId.post();
    set(dmRivex->taUsers,
        {{"USER", "CLERK"}, {"MENU1", true}, {"MENU5", true}, {"MENU10", true}, {"MENU34", true}});
    main->FormActivate();
    const auto logCount = [] {
        db::Query q(&dmRivex->dbRivex);
        q.setSql("Select Count(*) As N From RvLogFile");
        q.open();
        return int(q.fieldByName(u"N")->asInteger());
    };
    QStringList opened;
    tillServices().reprint = [&] { opened << "reprint"; };
    tillServices().voidReceipt = [&](bool all) { opened << (all ? "void all" : "void shift"); };
    tillServices().printShiftReport = [&](int, qint32) { opened << "shift report"; };
    // Every gate except exit refuses with this text; exit has its own wrong-password message.
    const QString noRights = "You do not have Enough Access Rights for this Option !!";
    const struct Gate
    {
        const char *name;
        const char *password;
        QString refusal;
        bool logged;
        // before prepares the gate ahead of the log count, afterPass scripts the dialogs that
        // follow a right password, and run invokes the command.
        std::function<void()> before, afterPass, run;
    } gates[] = {
        {"discount", "SECRET", noRights, true, [&] { enter("BREAD"); },
            [&] { dialogs->answerCancel(); },
            [&] {
                main->Discount1Click();
                // The discount gate counts as opened only when the last dialog shown is the
                // discount entry.
                if (dialogs->shown().back().caption == "Discount Entry ")
                    opened << "discount";
            }},
        {"reprint", "BOSS", noRights, false, {}, {}, [&] { main->bbReprintClick(); }},
        {"void", "SUPER", noRights, true, {}, {}, [&] { main->bbVoidClick(); }},
        {"back-office void", "BOSS", noRights, true, {}, {}, [&] { main->VoidReceipt1Click(); }},
        {"shift close", "BOSS", noRights, false, {}, [&] { dialogs->answerNo().answerNo(); },
            [&] { main->bbShiftClick(); }},
        {"exit", "MINE", "Cannot Exit System !\rWrong password Entered !!!!", false,
            [&] {
                dmQuery->taTemp.open();
                // The open sale is emptied so that the exit is not refused for unsaved lines.
                dmQuery->taTemp.emptyTable();
                dialogs->answerYes(); // "Do you realy want to Quit ?"
            },
            {},
            [&] {
                if (main->FormCloseQuery())
                    opened << "exit";
            }},
    };
    for (const Gate &g : gates) {
        // A null pointer stands for pressing Cancel on the password prompt.
        for (const char *typed : {g.password, "WRONG", static_cast<const char *>(nullptr)}) {
            SCOPED_TRACE(std::string(g.name) + " / " + (typed ? typed : "cancelled"));
            // This compares pointers: typed equals g.password only in the first pass of the loop,
            // so "WRONG" and null are never right.
            const bool right = typed == g.password;
            opened.clear();
            if (g.before)
                g.before();
            const int logRows = logCount();
            // The dialog count is noted so that only messages raised by this gate are examined.
            const size_t shownBefore = dialogs->shown().size();
            if (typed)
                typePassword(typed);
            else
                dialogs->answerModal(ui::mrCancel);
            if (right && g.afterPass)
                g.afterPass();
            g.run();
            EXPECT_EQ(opened.size(), right ? 1 : 0) << opened.join(", ").toStdString();
            EXPECT_EQ(logCount(), logRows + (right && g.logged ? 1 : 0));
            QStringList messages;
            // Only message dialogs are collected; prompts and confirmations are skipped.
            for (size_t i = shownBefore; i < dialogs->shown().size(); ++i)
                if (dialogs->shown()[i].kind == ui::ScriptedDialogs::Kind::Message)
                    messages << dialogs->shown()[i].text;
            const bool wrong = typed && !right;
            // The refusal must appear only for the wrong password; for Cancel, typed is null, so
            // wrong is false and the gate must stay quiet.
            EXPECT_EQ(messages.contains(g.refusal), wrong) << messages.join(" | ").toStdString();
        }
    }
}

} // namespace
