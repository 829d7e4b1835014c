#include "till/pnLogout.h"

#include "platform/db/Error.h"
#include "platform/db/Passwords.h"
#include "platform/ui/Dialogs.h"
#include "pos/PosFixture.h"
#include "support/GlobalWindows.h"
#include "support/StationRow.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

const QString Refused = QStringLiteral("Login not accepted !!! Exiting the Program.");
const QString RefusedAgain = QStringLiteral("Login not accepted !!! Exiting the Program.....");
const QString NoRights
    = QStringLiteral("You do not have enought rights to access this Warehouse !!!");

// Argon2id is slow on purpose: one hash per password for the whole program.
const QString &hashOf(const QString &password)
{
    static QHash<QString, QString> hashes;
    auto it = hashes.find(password);
    if (it == hashes.end())
        it = hashes.insert(password, db::hashPassword(password));
    return *it;
}

// A till in shift 1 at till "02" where CLERK is the cashier; MARY is the usual incoming user.
class pnLogoutTest : public test::PosFixture
{
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        addUser("CLERK", "CLERKPW", "Clerk One", 5, "A", "02");
        addUser("MARY", "MARYPW", "Mary Cashier", 3, "S", "02");
        gUserPassword = hashOf("CLERKPW");
        test::setCashier(*dmRivex, "CLERK");
        test::setShift(*dmRivex, 1);
        test::setTill(*dmRivex, "02");
        gLoginOk = false;
        gLoginKey = "CLERK";
        gUserAccess = "02";
        fmpnLogout = new TfmpnLogout;
        fmpnLogout->FormActivate();
    }
    void TearDown() override
    {
        test::dropGlobal(fmpnLogout);
        PosFixture::TearDown();
    }

    static void addUser(const QString &code, const QString &password, const QString &name,
        int level, const QString &category, const QString &access)
    {
        db::Table &u = dmRivex->taUsers;
        if (u.locate("USER", {code}))
            u.edit();
        else
            u.append();
        u.fieldByName(u"USER")->setValue(code);
        u.fieldByName(u"TPASSWORD")->setValue(hashOf(password));
        u.fieldByName(u"NAME")->setValue(name);
        u.fieldByName(u"LEVEL")->setValue(level);
        u.fieldByName(u"CATEGORY")->setValue(category);
        u.fieldByName(u"Access")->setValue(access);
        u.post();
    }

    static void setRow(db::Table &t, const QString &field, const QVariant &value)
    {
        t.first();
        t.edit();
        t.fieldByName(field)->setValue(value);
        t.post();
    }

    // One Login press with the given code and password.
    void signOn(const QString &code, const QString &password)
    {
        fmpnLogout->Logname->setText(code);
        fmpnLogout->Password->setText(password);
        fmpnLogout->bbSave->click();
    }

    // A table's rows as the file holds them: "field=value" of the given fields, one row a line.
    QStringList rows(const QString &table, const QStringList &fields)
    {
        db::Table t(&dmRivex->dbRivex, table);
        t.open();
        QStringList out;
        for (t.first(); !t.eof(); t.next()) {
            QStringList values;
            for (const QString &f : fields)
                values << t.fieldByName(f)->asString();
            out << values.join('|');
        }
        return out;
    }
    QStringList logUsers() { return rows("RvLogFile", {"UserName"}); }
    QStringList shiftRows() { return rows("RvShifts", {"Shiftno", "Cashier", "Till"}); }

    // A shift row with its takings, as the main window makes it.
    void addShiftRow(int shift, const QString &cashier, const QString &till)
    {
        db::Table &s = dmRivex->taShifts;
        s.append();
        s.fieldByName(u"Shiftno")->setValue(shift);
        s.fieldByName(u"Cashier")->setValue(cashier);
        s.fieldByName(u"Till")->setValue(till);
        s.fieldByName(u"Cash1")->setValue(40.0);
        s.fieldByName(u"OpeningBalance")->setValue(10.0);
        s.post();
    }
    QVariant shiftValue(int shift, const QString &cashier, const QString &field)
    {
        db::Table t(&dmRivex->dbRivex, "RvShifts");
        t.open();
        if (!t.locate("Shiftno;Cashier;Till", {shift, cashier, "02"}))
            return {};
        return t.fieldByName(field)->value();
    }

    struct Globals
    {
        QString userCode, userPassword, loginKey, userName, category, access, cashier, till;
        int level;
        qint32 shift;
        bool operator==(const Globals &) const = default;
    };
    static Globals globals()
    {
        return {gUserCode, gUserPassword, gLoginKey, gUserName, gUserCategory, gUserAccess,
            dmRivex->Station.cashier, dmRivex->Station.tillNo, gUserLevel,
            dmRivex->Station.shiftNo};
    }
};

TEST_F(pnLogoutTest, OpensOnTheActiveUserWithTheLoginDisabledUntilAPasswordIsTyped)
{
    EXPECT_EQ(fmpnLogout->windowTitle(), "Cashier SignOut");
    EXPECT_EQ(fmpnLogout->txtLogged->text(), "Clerk One");
    EXPECT_TRUE(fmpnLogout->txtLogged->isReadOnly());
    EXPECT_EQ(fmpnLogout->Logname->text(), "CLERK");
    EXPECT_EQ(fmpnLogout->Password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(fmpnLogout->bbSave->text(), "&Login");
    EXPECT_FALSE(fmpnLogout->bbSave->isEnabled());

    fmpnLogout->Password->setText("maryPW");
    EXPECT_EQ(fmpnLogout->Password->text(), "MARYPW");
    EXPECT_TRUE(fmpnLogout->bbSave->isEnabled());
    fmpnLogout->Password->setText(QString());
    EXPECT_FALSE(fmpnLogout->bbSave->isEnabled());

    // A showing after an abandoned attempt starts with an empty password.
    fmpnLogout->Password->setText("MARYPW");
    fmpnLogout->FormActivate();
    EXPECT_TRUE(fmpnLogout->Password->text().isEmpty());
    EXPECT_FALSE(fmpnLogout->Password->isUndoAvailable());
}

// Each refusal shows its message, closes the window and changes nothing: no shared variable,
// no row, no balance question.
TEST_F(pnLogoutTest, RefusalsShowTheirMessageAndChangeNothing)
{
    struct Case
    {
        const char *term, *code, *password, *message;
    };
    const Case cases[] = {
        {"01", "NOBODY", "MARYPW", "Login not accepted !!! Exiting the Program."},
        {"01", "MAR", "MARYPW", "Login not accepted !!! Exiting the Program."},
        {"01", "MARY", "CLERKPW", "Login not accepted !!! Exiting the Program....."},
        {"01", "MARY", "MARYP", "Login not accepted !!! Exiting the Program....."},
        {"01", "CLERK", "CLERKPW", "Login not accepted !!! Exiting the Program....."},
        {"02", "ANNE", "ANNEPW", "You do not have enought rights to access this Warehouse !!!"},
    };
    addUser("ANNE", "ANNEPW", "Anne Other Till", 9, "A", "01");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.code) + " / " + c.password);
        setRow(dmRivex->taSystemId, "TERM", c.term);
        fmpnLogout->setResult(ui::mrNone);
        gLoginOk = true;
        dialogs->clear();
        const Globals before = globals();

        signOn(c.code, c.password);

        EXPECT_EQ(dialogs->messages(), QStringList {c.message});
        EXPECT_EQ(dialogs->shown().size(), 1u) << "no balance question";
        EXPECT_FALSE(gLoginOk);
        EXPECT_TRUE(globals() == before);
        EXPECT_EQ(fmpnLogout->result(), ui::mrCancel) << "the window closes";
        EXPECT_TRUE(fmpnLogout->Password->text().isEmpty());
        EXPECT_TRUE(logUsers().isEmpty());
        EXPECT_TRUE(shiftRows().isEmpty());
        dmRivex->taLastno.refresh();
        EXPECT_EQ(dmRivex->taLastno.fieldByName(u"CASHIER")->asString(), "CLERK");
    }
}

// The login's till-access rule: with one terminal anyone signs on anywhere; with several, a
// user only at the till of its access code, except a level-9 category "A" user at "Z".
TEST_F(pnLogoutTest, TheLoginsTillAccessRuleDecidesWhoMaySignOnAtThisTill)
{
    struct Case
    {
        const char *term, *till, *access;
        int level;
        const char *category;
        bool accepted;
    };
    const Case cases[] = {
        {"01", "02", "05", 1, "S", true},
        {"02", "02", "02", 1, "S", true},
        {"02", "02", "05", 1, "S", false},
        {"02", "02", "05", 9, "A", false},
        {"02", "Z", "05", 9, "A", true},
        {"02", "Z", "05", 8, "A", false},
        {"02", "Z", "05", 9, "B", false},
        {"02", "Z", "Z", 1, "S", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.term) + " till " + c.till + " access " + c.access + " level "
            + std::to_string(c.level) + " " + c.category);
        setRow(dmRivex->taSystemId, "TERM", c.term);
        setRow(dmRivex->taLastno, "TILLNO", c.till);
        addUser("MARY", "MARYPW", "Mary Cashier", c.level, c.category, c.access);
        gUserCode = "CLERK";
        test::setCashier(*dmRivex, "CLERK");
        dialogs->clear();
        if (c.accepted)
            dialogs->answerText("0");
        const int logRows = int(logUsers().size());

        signOn("MARY", "MARYPW");

        EXPECT_EQ(dmRivex->Station.cashier, c.accepted ? "MARY" : "CLERK");
        EXPECT_EQ(logUsers().size(), logRows + (c.accepted ? 1 : 0));
        EXPECT_EQ(dialogs->messages(), c.accepted ? QStringList() : QStringList {NoRights});
    }
}

// Balance 0 (the default): the user and cashier change (the station row's cashier, where the
// postings read it) and the sign-on is logged, but no balance or shift row is made here.
TEST_F(pnLogoutTest, AnEmptyTillSwitchesTheCashierAndLogsTheSignOnOnly)
{
    struct Case
    {
        const char *name;
        std::optional<QString> answer;
    };
    const Case cases[] = {{"zero", "0"}, {"cancelled", std::nullopt}, {"below a cent", "0.004"},
        {"negative", "-20"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gUserCode = "CLERK";
        test::setCashier(*dmRivex, "CLERK");
        test::setShift(*dmRivex, 1);
        test::setTill(*dmRivex, "02");
        gLoginOk = false;
        dialogs->clear();
        if (c.answer)
            dialogs->answerText(*c.answer);
        else
            dialogs->answerCancel();
        const QStringList logBefore = logUsers();

        signOn("mary", "marypw");

        ASSERT_EQ(dialogs->shown().size(), 1u);
        EXPECT_EQ(dialogs->shown()[0].caption, "Cash Till Balance");
        EXPECT_EQ(dialogs->shown()[0].text, "Cash Balance in Till");
        EXPECT_TRUE(dialogs->messages().isEmpty());
        EXPECT_EQ(gUserCode, "MARY");
        EXPECT_EQ(dmRivex->Station.cashier, "MARY");
        EXPECT_EQ(gUserName, "Mary Cashier");
        EXPECT_EQ(gUserLevel, 3);
        EXPECT_EQ(gUserCategory, "S");
        EXPECT_EQ(logUsers(), logBefore + QStringList {"MARY"});
        EXPECT_TRUE(shiftRows().isEmpty());
        dmRivex->taLastno.refresh();
        EXPECT_EQ(dmRivex->taLastno.fieldByName(u"CASHIER")->asString(), "MARY");
        EXPECT_FALSE(gLoginOk);
        EXPECT_EQ(dmRivex->Station.shiftNo, 1);
        EXPECT_EQ(fmpnLogout->result(), ui::mrOk);
    }
}

// No clear password is kept: gUserPassword is the incoming user's stored hash and gLoginKey
// the user code alone.
TEST_F(pnLogoutTest, KeepsTheStoredHashAndNoTypedPassword)
{
    dialogs->answerText("0");
    signOn("MARY", "MARYPW");
    EXPECT_EQ(gUserPassword, hashOf("MARYPW"));
    EXPECT_TRUE(db::verifyPassword("MARYPW", gUserPassword));
    EXPECT_EQ(gLoginKey, "MARY");
    EXPECT_FALSE(gLoginKey.contains("MARYPW"));
    EXPECT_TRUE(fmpnLogout->Password->text().isEmpty());
    EXPECT_FALSE(fmpnLogout->Password->isUndoAvailable());
}

// Balance 250 for a cashier new to this shift at this till: the outgoing cashier's row closes
// with the balance, a new row with all takings 0 opens with it, one log row, the station's
// cashier written; the shift and till stay the station's.
TEST_F(pnLogoutTest, ACountedBalanceOpensTheIncomingCashiersShiftRow)
{
    addShiftRow(1, "CLERK", "02");
    dialogs->answerText("250");

    signOn("MARY", "MARYPW");

    EXPECT_TRUE(dialogs->messages().isEmpty());
    EXPECT_EQ(shiftRows(), (QStringList {"1|CLERK|02", "1|MARY|02"}));
    EXPECT_DOUBLE_EQ(shiftValue(1, "CLERK", "ClosingBalance").toDouble(), 250);
    EXPECT_DOUBLE_EQ(shiftValue(1, "CLERK", "OpeningBalance").toDouble(), 10);
    EXPECT_DOUBLE_EQ(shiftValue(1, "MARY", "OpeningBalance").toDouble(), 250);
    EXPECT_DOUBLE_EQ(shiftValue(1, "MARY", "ClosingBalance").toDouble(), 0);
    for (const char *column : {"Cash", "Void", "Payout", "Drop", "Amount"})
        for (int n = 1; n <= 10; ++n) {
            const QVariant v = shiftValue(1, "MARY", QLatin1String(column) + QString::number(n));
            EXPECT_FALSE(v.isNull()) << column << n;
            EXPECT_EQ(v.toDouble(), 0) << column << n;
        }
    EXPECT_EQ(rows("RvLogFile", {"UserName", "LoginDate"}),
        QStringList {"MARY|" + QDate::currentDate().toString("dd/MM/yyyy")});
    dmRivex->taLastno.refresh();
    EXPECT_EQ(dmRivex->taLastno.fieldByName(u"CASHIER")->asString(), "MARY");
    EXPECT_TRUE(gLoginOk);
    EXPECT_EQ(dmRivex->Station.cashier, "MARY");
    EXPECT_EQ(dmRivex->Station.shiftNo, 1);
    EXPECT_EQ(dmRivex->Station.tillNo, "02");
    EXPECT_EQ(fmpnLogout->result(), ui::mrOk);
    // The shift component sees the new row without being re-opened.
    EXPECT_TRUE(dmRivex->taShifts.locate("Shiftno;Cashier;Till", {1, "MARY", "02"}));
}

// A cashier back for a second turn keeps the row and the opening balance of the first.
TEST_F(pnLogoutTest, AReturningCashierKeepsTheShiftRowAndItsOpeningBalance)
{
    addShiftRow(1, "CLERK", "02");
    addShiftRow(1, "MARY", "02");
    dialogs->answerText(" 99.5 ");

    signOn("MARY", "MARYPW");

    EXPECT_EQ(shiftRows().size(), 2);
    EXPECT_DOUBLE_EQ(shiftValue(1, "MARY", "OpeningBalance").toDouble(), 10);
    EXPECT_DOUBLE_EQ(shiftValue(1, "MARY", "Cash1").toDouble(), 40);
    EXPECT_DOUBLE_EQ(shiftValue(1, "CLERK", "ClosingBalance").toDouble(), 99.5);
    EXPECT_EQ(logUsers(), QStringList {"MARY"});
}

// The balance is validated before anything switches: an answer that is no number shows the
// conversion message and leaves every shared variable and table as it was.
TEST_F(pnLogoutTest, ABalanceThatIsNoNumberChangesNothing)
{
    addShiftRow(1, "CLERK", "02");
    for (const char *answer : {"12x", "", "nan", "inf"}) {
        SCOPED_TRACE(answer);
        dialogs->clear();
        dialogs->answerText(answer);
        fmpnLogout->setResult(ui::mrNone);
        const Globals before = globals();

        signOn("MARY", "MARYPW");

        EXPECT_EQ(dialogs->messages(),
            QStringList {QStringLiteral("'%1' is not a valid floating point value").arg(answer)});
        EXPECT_TRUE(globals() == before);
        EXPECT_FALSE(gLoginOk);
        EXPECT_TRUE(logUsers().isEmpty());
        EXPECT_EQ(shiftRows(), QStringList {"1|CLERK|02"});
        EXPECT_EQ(shiftValue(1, "CLERK", "ClosingBalance").toDouble(), 0);
        EXPECT_EQ(fmpnLogout->result(), ui::mrNone) << "the window stays for another try";
        EXPECT_TRUE(fmpnLogout->Password->text().isEmpty());
    }
}

// The balance, the shift row and the log row are written together or not at all.
TEST_F(pnLogoutTest, AFailedWriteRollsBackTheSignOn)
{
    addShiftRow(1, "CLERK", "02");
    dmRivex->taRvLogFile.beforePost
        = [](db::DataSet &) { throw db::Error(QStringLiteral("RvLogFile"), "disk full"); };
    dialogs->answerText("250");
    const Globals before = globals();

    signOn("MARY", "MARYPW");

    dmRivex->taRvLogFile.beforePost = nullptr;
    EXPECT_EQ(dialogs->messages().size(), 1);
    EXPECT_TRUE(dialogs->lastMessage().contains("disk full"));
    EXPECT_TRUE(globals() == before);
    EXPECT_FALSE(gLoginOk);
    EXPECT_EQ(shiftRows(), QStringList {"1|CLERK|02"});
    EXPECT_EQ(shiftValue(1, "CLERK", "ClosingBalance").toDouble(), 0);
    EXPECT_TRUE(logUsers().isEmpty());
    EXPECT_FALSE(dmRivex->taRvLogFile.active());
    EXPECT_FALSE(dmRivex->dbRivex.inTransaction());
}

TEST_F(pnLogoutTest, ChangePasswordOpensTheChangeOfPasswordWindowAndKeepsThisOneOpen)
{
    QDialog changePassword;
    changePassword.setWindowTitle("Change Password");
    fmpnLogout->ChangePasswordWindow = &changePassword;
    dialogs->answerModal(ui::mrCancel);
    fmpnLogout->setResult(ui::mrNone);

    fmpnLogout->bbChange->click();

    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].kind, ui::ScriptedDialogs::Kind::Modal);
    EXPECT_EQ(dialogs->shown()[0].caption, "Change Password");
    EXPECT_EQ(fmpnLogout->result(), ui::mrNone);
}

} // namespace
