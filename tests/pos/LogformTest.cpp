/*
 * Tests the login dialog against a real data directory. The fixture enters a temporary station
 * directory, creates the data module, writes the TERM and till rows, adds a user CLERK with a
 * hashed password, and then creates the dialog with every login global cleared. Each test presses
 * OK with a given code and password, then checks the login globals, the messages captured by the
 * dialogs fixture, and the log rows read through a separate table. Cases that loop call resetLogin
 * each time, so every pass starts as the program starts.
 */
#include "pos/Logform.h"
#include "data/Data.h"
#include "data/Schema.h"
#include "data/VarGlobal.h"
#include "platform/db/DbFixture.h"
#include "platform/db/Error.h"
#include "platform/db/Passwords.h"
#include "support/DialogsFixture.h"
#include "support/GlobalWindows.h"
#include "support/StationRow.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {

// The tests compare captured messages for equality, so these texts must match the dialog's own
// wording, spelling included.
const QString Refused = QStringLiteral("Login not accepted !!! Exiting the Program.");
const QString NoRights
    = QStringLiteral("You do not have enought rights to access this Warehouse !!!");

// One hash for the tests' common password: Argon2id is slow on purpose.
const QString &secretHash()
{
    // The function-local static is hashed on first use and then reused by every test in the
    // process.
    static const QString hash = db::hashPassword(QStringLiteral("SECRET"));
    return hash;
}

// A data directory and a station with the data module open on them, the company and station
// rows, and the login dialog created as the start-up creates it.
class LogformTest : public test::DialogsFixture
{
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        ASSERT_TRUE(tmp.isValid());
        // enterStation also fills oldDir with the previous current directory, which TearDown
        // restores.
        dataDir = test::enterStation(tmp.path(), oldDir);
        dmRivex = new TdmRivex;
        dmRivex->DataModuleCreate();
        // TERM "01" counts as a single terminal, as the multi-terminal table shows, so by default
        // no till check is made.
        setRow(dmRivex->taSystemId, "TERM", "01");
        setRow(dmRivex->taLastno, "TILLNO", "01");
        addUser("CLERK", secretHash(), "Jane Clerk", 3, "S", "01");
        resetLogin();
    }
    void TearDown() override
    {
        // The dialog and the data module are freed before the previous directory is made current
        // again.
        test::dropGlobals(Logform, dmRivex);
        QDir::setCurrent(oldDir);
        DialogsFixture::TearDown();
    }

    // A fresh dialog and shared variables as at start-up.
    void resetLogin()
    {
        // The old dialog is deleted and every login global is zeroed, so a loop case cannot see
        // state left by the case before it.
        delete Logform;
        Logform = new TLogform;
        gLoginAttempts = 0;
        gLoginOk = false;
        gUserCode.clear();
        gUserName.clear();
        gUserPassword.clear();
        gUserLevel = 0;
        gUserCategory.clear();
        gUserAccess.clear();
        gMultiTerminal = false;
    }

    // Sets one field of a single-row table, adding the row when there is none.
    static void setRow(db::Table &t, const char *field, const QString &value)
    {
        // Moving to the first row and testing for emptiness chooses between adding and editing, so
        // the table keeps one row.
        t.first();
        if (t.isEmpty())
            t.append();
        else
            t.edit();
        t.fieldByName(QString::fromLatin1(field))->setValue(value);
        t.post();
    }

    static void addUser(const QString &code, const QString &storedPassword, const QString &name,
        int level, const QString &category, const QString &access)
    {
        db::Table &u = dmRivex->taUsers;
        // An existing user row is edited by its code. Repeated calls, as in the till table,
        // therefore replace the level, category and access instead of adding a second CLERK.
        if (u.locate("USER", {code}))
            u.edit();
        else
            u.append();
        u.fieldByName(u"USER")->setValue(code);
        u.fieldByName(u"TPASSWORD")->setValue(storedPassword);
        u.fieldByName(u"NAME")->setValue(name);
        u.fieldByName(u"LEVEL")->setValue(level);
        u.fieldByName(u"CATEGORY")->setValue(category);
        u.fieldByName(u"Access")->setValue(access);
        u.post();
    }

    // The log rows as the file holds them, whether or not the data module's table is open.
    QStringList logUsers()
    {
        // A table of its own on the same database reads the file even while taRvLogFile is closed,
        // which is how the dialog leaves it after a login.
        db::Table t(&dmRivex->dbRivex, "RvLogFile");
        t.open();
        QStringList users;
        for (t.first(); !t.eof(); t.next())
            users << t.fieldByName(u"UserName")->asString();
        return users;
    }

    static void key(QWidget *target, int k, const QString &text = {})
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    }
    static void type(QLineEdit *edit, const QString &text)
    {
        // The key code is upper-cased while the event text keeps the typed case, as on a real
        // keyboard. Any upper-casing seen in the field therefore comes from the field itself.
        for (QChar c : text)
            key(edit, int(c.toUpper().unicode()), QString(c));
    }

    // One OK press with the given code and password, as the user gives it.
    void press(const QString &code, const QString &password)
    {
        // The text is set directly rather than typed, so a code can be given in any form,
        // including empty.
        Logform->Logname->setText(code);
        Logform->Password->setText(password);
        Logform->OKBtn->click();
    }

    QTemporaryDir tmp;
    QString dataDir, oldDir;
};

TEST_F(LogformTest, ShowsTheSystemsDialog)
{
    Logform->show();
    EXPECT_EQ(Logform->windowTitle(), "Login Dialog");
    EXPECT_EQ(Logform->size(), QSize(311, 186));
    EXPECT_EQ(Logform->Password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Logform->Password->style()->styleHint(
                  QStyle::SH_LineEdit_PasswordCharacter, nullptr, Logform->Password),
        '*');
    EXPECT_TRUE(Logform->OKBtn->isDefault());
    EXPECT_EQ(Logform->focusWidget(), Logform->Logname);
    // Both fields upper-case what is typed.
    Logform->Logname->clear();
    type(Logform->Logname, "clerk");
    type(Logform->Password, "secret");
    EXPECT_EQ(Logform->Logname->text(), "CLERK");
    EXPECT_EQ(Logform->Password->text(), "SECRET");
}

TEST_F(LogformTest, ProposesTheLastUserOfTheLogOrAdmin)
{
    struct Case
    {
        QStringList logged;
        QString proposed;
    };
    // An empty log proposes ADMIN, and a log proposes its last row's user. A last row with an
    // empty user falls back to ADMIN.
    const Case cases[] = {
        {{}, "ADMIN"},
        {{"CLERK", "MGR"}, "MGR"},
        {{"MGR", ""}, "ADMIN"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.logged.join(',').toStdString());
        dmRivex->taRvLogFile.emptyTable();
        for (const QString &user : c.logged)
            dmRivex->taRvLogFile.appendRecord({user});
        resetLogin();
        // A password left in the field before showing must be gone once the dialog is shown.
        Logform->Password->setText("LEFTOVER");
        Logform->show();
        EXPECT_EQ(Logform->Logname->text(), c.proposed);
        EXPECT_TRUE(Logform->Password->text().isEmpty());
        EXPECT_FALSE(Logform->OKBtn->isEnabled());
    }
}

TEST_F(LogformTest, OkIsEnabledOnlyWhileAPasswordIsTyped)
{
    Logform->show();
    EXPECT_FALSE(Logform->OKBtn->isEnabled());
    // Enter presses the default button only while it is enabled.
    key(Logform->Password, Qt::Key_Return);
    EXPECT_EQ(gLoginAttempts, 0);
    type(Logform->Password, "s");
    EXPECT_TRUE(Logform->OKBtn->isEnabled());
    key(Logform->Password, Qt::Key_Backspace);
    EXPECT_FALSE(Logform->OKBtn->isEnabled());

    type(Logform->Password, "wrong");
    key(Logform->Password, Qt::Key_Return);
    EXPECT_EQ(gLoginAttempts, 1);
    EXPECT_EQ(dialogs->messages(), QStringList {Refused});
    // The refused password is gone with its check; OK waits for a new one.
    EXPECT_FALSE(Logform->OKBtn->isEnabled());
}

TEST_F(LogformTest, TheRightPasswordLogsTheUserIn)
{
    Logform->show();
    // The lower bound is moved back a second, so a stored time that drops the milliseconds of the
    // press still falls inside the range.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
    press("CLERK", "SECRET");
    const QDateTime after = QDateTime::currentDateTime();

    EXPECT_TRUE(dialogs->messages().isEmpty());
    EXPECT_TRUE(gLoginOk);
    EXPECT_FALSE(Logform->isVisible());
    EXPECT_EQ(gUserCode, "CLERK");
    EXPECT_EQ(gUserName, "Jane Clerk");
    EXPECT_EQ(gUserLevel, 3);
    EXPECT_EQ(gUserCategory, "S");
    EXPECT_EQ(gUserAccess, "01");
    EXPECT_EQ(dmRivex->Station.tillNo, "01");
    EXPECT_FALSE(gMultiTerminal);
    // The typed text is kept nowhere: the variable holds the stored hash, the field is empty.
    EXPECT_EQ(gUserPassword, secretHash());
    EXPECT_TRUE(db::verifyPassword("SECRET", gUserPassword));
    EXPECT_TRUE(Logform->Password->text().isEmpty());

    EXPECT_EQ(logUsers(), QStringList {"CLERK"});
    // The dialog opens the log table only around writing its row, so it is closed again
    // afterwards.
    EXPECT_FALSE(dmRivex->taRvLogFile.active()); // opened and closed around the row
    db::Table log(&dmRivex->dbRivex, "RvLogFile");
    log.open();
    const QDateTime at(
        log.fieldByName(u"LoginDate")->asDate(), log.fieldByName(u"LoginTime")->asTime());
    EXPECT_TRUE(at >= before && at <= after) << at.toString().toStdString();
}

TEST_F(LogformTest, ARefusedPairGivesNoRightsAndWritesNoLogRow)
{
    addUser("MGR", db::hashPassword("BOSS"), "Manager", 9, "A", "01");
    // OLD stores its password as plain text. The typed text equals the stored text and must still
    // be refused, because only a hash is accepted.
    addUser("OLD", "SECRET", "Clear text left over", 9, "A", "01");
    struct Case
    {
        const char *what;
        QString code, password;
    };
    const Case cases[] = {
        {"wrong password", "CLERK", "SECRE"},
        {"unknown user", "NOBODY", "SECRET"},
        {"another user's password", "MGR", "SECRET"},
        {"a longer code than the stored one", "CLERKS", "SECRET"},
        {"a password stored as clear text", "OLD", "SECRET"},
        {"an empty code", "", "SECRET"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetLogin();
        dialogs->clear();
        // Rights of an earlier attempt must not survive a refused one.
        gLoginOk = true;
        gUserLevel = 9;
        gUserCategory = "A";
        gUserAccess = "01";
        gUserName = "Earlier";
        gUserPassword = "EARLIER";
        Logform->show();
        press(c.code, c.password);

        EXPECT_EQ(dialogs->messages(), QStringList {Refused});
        EXPECT_FALSE(gLoginOk);
        EXPECT_TRUE(Logform->isVisible());
        EXPECT_EQ(gLoginAttempts, 1);
        EXPECT_EQ(gUserCode, c.code);
        EXPECT_EQ(gUserLevel, 0);
        EXPECT_TRUE(gUserCategory.isEmpty());
        EXPECT_TRUE(gUserAccess.isEmpty());
        EXPECT_TRUE(gUserName.isEmpty());
        EXPECT_TRUE(gUserPassword.isEmpty());
        EXPECT_TRUE(Logform->Password->text().isEmpty());
        EXPECT_EQ(Logform->focusWidget(), Logform->Logname);
        EXPECT_TRUE(logUsers().isEmpty());
    }
}

TEST_F(LogformTest, TheFourthPressEndsTheDialogWhateverItsResult)
{
    // Runs both outcomes of the fourth press. The dialog must close either way, and it logs the
    // user in only when the fourth password is right.
    for (bool fourthRight : {false, true}) {
        SCOPED_TRACE(fourthRight ? "right at the fourth" : "wrong at the fourth");
        resetLogin();
        dialogs->clear();
        dmRivex->taRvLogFile.open();
        dmRivex->taRvLogFile.emptyTable();
        Logform->show();
        for (int i = 0; i < 3; ++i) {
            press("CLERK", "WRONG");
            EXPECT_TRUE(Logform->isVisible()) << "press " << i + 1;
        }
        press("CLERK", fourthRight ? "SECRET" : "WRONG");
        EXPECT_FALSE(Logform->isVisible());
        EXPECT_EQ(gLoginAttempts, 4);
        EXPECT_EQ(gLoginOk, fourthRight);
        // Three refusal messages come before a right fourth press; a wrong fourth press adds a
        // fourth message.
        EXPECT_EQ(dialogs->messages().size(), fourthRight ? 3 : 4);
        EXPECT_EQ(logUsers(), fourthRight ? QStringList {"CLERK"} : QStringList {});
    }
}

// With one terminal nobody's till is checked; with several, the user's access code must be
// this station's till, except for a level-9 category-"A" user at the head office till "Z".
TEST_F(LogformTest, SeveralTerminalsCheckTheUsersTill)
{
    struct Case
    {
        QString term, till, access;
        int level;
        QString category;
        bool accepted;
    };
    // Access is compared with the till as a whole string, so "1" does not match till "10". An
    // empty TERM counts as several terminals, because only "01" means one.
    const Case cases[] = {
        {"01", "02", "01", 1, "S", true},
        {"02", "02", "02", 1, "S", true},
        {"02", "03", "02", 1, "S", false},
        {"", "03", "02", 1, "S", false},
        {"02", "Z", "Z", 1, "S", true},
        {"02", "Z", "01", 9, "A", true},
        {"02", "Z", "01", 12, "A", true},
        {"02", "Z", "01", 8, "A", false},
        {"02", "Z", "01", 9, "B", false},
        {"02", "03", "01", 9, "A", false},
        {"02", "10", "1", 1, "S", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("TERM %1 till %2 access %3 level %4 category %5")
                         .arg(c.term, c.till, c.access)
                         .arg(c.level)
                         .arg(c.category)
                         .toStdString());
        setRow(dmRivex->taSystemId, "TERM", c.term);
        setRow(dmRivex->taLastno, "TILLNO", c.till);
        addUser("CLERK", secretHash(), "Jane Clerk", c.level, c.category, c.access);
        // The log is not emptied between cases, so the count is taken before the press and
        // compared after it.
        const qsizetype logged = logUsers().size();
        resetLogin();
        dialogs->clear();
        dmRivex->taRvLogFile.open();
        Logform->show();
        press("CLERK", "SECRET");

        EXPECT_EQ(gLoginOk, c.accepted);
        EXPECT_EQ(gMultiTerminal, c.term != "01");
        EXPECT_EQ(dialogs->messages(), c.accepted ? QStringList {} : QStringList {NoRights});
        // A login refused for its till closes the dialog, unlike a refused password.
        EXPECT_FALSE(Logform->isVisible());
        // The pair was accepted either way, so its log row is written.
        EXPECT_EQ(logUsers().size(), logged + 1);
    }
}

// A login whose log row cannot be written is not complete: the engine's error is shown by the
// default handler, nothing is logged, and the dialog stays for another try unless the press
// was the fourth.
TEST_F(LogformTest, ALogRowThatCannotBeWrittenLeavesTheLoginIncomplete)
{
    // The log table is either held exclusively through another handle or dropped from the
    // database.
    enum class Failure { LockedElsewhere, Missing };
    for (Failure failure : {Failure::LockedElsewhere, Failure::Missing}) {
        // Zero or three wrong presses come first, so the failing press is either the first or the
        // fourth; at the fourth the dialog closes anyway.
        for (int wrongFirst : {0, 3}) {
            SCOPED_TRACE(testing::Message()
                << (failure == Failure::Missing ? "missing table" : "locked table") << ", "
                << wrongFirst << " wrong presses first");
            resetLogin();
            dialogs->clear();
            dmRivex->taRvLogFile.open();
            Logform->show();
            for (int i = 0; i < wrongFirst; ++i)
                press("CLERK", "WRONG");
            // The refusals of the wrong presses are cleared, so only the failing press's message
            // is counted.
            dialogs->clear();

            db::Table locker(&dmRivex->dbRivex, "RvLogFile");
            if (failure == Failure::LockedElsewhere) {
                dmRivex->taRvLogFile.close();
                // The module's own log table is closed first, so only this exclusive second handle
                // holds the file.
                locker.setExclusive(true);
                locker.open();
            } else {
                dmRivex->dbRivex.database().dropTable("RvLogFile");
            }
            press("CLERK", "SECRET");

            EXPECT_FALSE(gLoginOk);
            ASSERT_EQ(dialogs->messages().size(), 1);
            // The one message is the database engine's error, not the refusal text.
            EXPECT_NE(dialogs->lastMessage(), Refused);
            EXPECT_FALSE(dmRivex->taRvLogFile.active());
            EXPECT_EQ(Logform->isVisible(), wrongFirst < 3);
            EXPECT_EQ(gUserCode, "CLERK");
            EXPECT_NE(gUserPassword, "SECRET");
            EXPECT_TRUE(Logform->Password->text().isEmpty());

            // The locking handle is released before the log is read. A dropped table is recreated
            // so that the next pass has a log again.
            locker.close();
            if (failure == Failure::LockedElsewhere) {
                EXPECT_TRUE(logUsers().isEmpty());
            } else {
                dmRivex->dbRivex.createMissingTables(data::sharedTables());
            }
        }
    }
}

TEST_F(LogformTest, CancelOrEscapeEndsTheLogin)
{
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        resetLogin();
        // gLoginOk starts true so that Cancel or Escape is seen to clear it.
        gLoginOk = true;
        Logform->show();
        if (escape)
            key(Logform->Logname, Qt::Key_Escape);
        else
            Logform->CancelBtn->click();
        EXPECT_FALSE(gLoginOk);
        EXPECT_FALSE(Logform->isVisible());
        EXPECT_EQ(Logform->result(), ui::mrCancel);
        EXPECT_EQ(gLoginAttempts, 0);
    }
    // Neither way of ending the login writes a log row.
    EXPECT_TRUE(logUsers().isEmpty());
}

} // namespace
