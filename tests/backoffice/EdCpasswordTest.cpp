#include "backoffice/EdCpassword.h"

#include "BackofficeTestSupport.h"
#include "support/GlobalWindows.h"
#include "support/WidgetDriving.h"
#include "till/pnLogout.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

namespace {

using test::hashOf;
using test::stored;

const QString InvalidOld = "Invalid Old Password !!!\rPlease Type In Your Old Password !!!";
const QString TooShort
    = "The New Password Cannot Be Left Blank.\rOr Should Not Be Less Than 5 Characters !!!";
const QString NoMatch
    = "Confirmation Of New Password Failed !!!\rPlease Retype Your New Password Again !";

// CLERK is logged in with the password OLDPASS; the window is reached as the user reaches it,
// by "Change Password" on the sign-out window.
class EdCPasswordTest : public test::PosFixture
{
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        test::addUser("CLERK", "OLDPASS", "Clerk One");
        test::addUser("MARY", "MARYPW", "Mary Cashier");
        gUserCode = "CLERK";
        gUserPassword = hashOf("OLDPASS");
        windows.make(fmEdCPassword);
        windows.make(fmpnLogout)->ChangePasswordWindow = fmEdCPassword;
    }
    void TearDown() override
    {
        windows.dropAll();
        PosFixture::TearDown();
    }

    // "Change Password" clicked on the sign-out window; `use` works the change window as it is
    // shown, and the modal run ends with `result`.
    void openAndUse(int result, const std::function<void()> &use)
    {
        dialogs->answerModal(result, [&use](QDialog &) {
            test::showActive(*fmEdCPassword);
            use();
        });
        test::showActive(*fmpnLogout);
        test::click(fmpnLogout->bbChange);
    }
    // Text typed into a field the keyboard reaches, then Tab to leave it, as a user does.
    static void typeAndLeave(QLineEdit *field, const QString &text)
    {
        ASSERT_EQ(QApplication::focusWidget(), field) << field->objectName().toStdString();
        test::typeInto(field, text, Qt::Key_Tab);
        QApplication::processEvents(); // a refused field takes the focus back
    }
    void fill(const QString &old, const QString &newPass, const QString &confirm)
    {
        fmEdCPassword->txtOldPass->setText(old);
        fmEdCPassword->txtNewpass->setText(newPass);
        fmEdCPassword->Password->setText(confirm);
    }
    QString storedHash(const QString &user = "CLERK")
    {
        return stored("Rvusers", "USER", user, "TPASSWORD").toString();
    }
    QList<QLineEdit *> passwordFields() const
    {
        return {fmEdCPassword->txtOldPass, fmEdCPassword->txtNewpass, fmEdCPassword->Password};
    }

    test::GlobalWindows windows;
};

// Opened again after text was left in it, it shows the user, empty masked fields, the keyboard
// on the old password and OK disabled.
TEST_F(EdCPasswordTest, OpensOnTheUserWithEmptyMaskedFieldsAndOkDisabled)
{
    fill("A", "B", "C");
    fmEdCPassword->OKBtn->setEnabled(true);
    openAndUse(ui::mrCancel, [this] {
        EXPECT_EQ(fmEdCPassword->windowTitle(), "Change Password");
        EXPECT_EQ(fmEdCPassword->txtUser->text(), "Clerk One");
        EXPECT_TRUE(fmEdCPassword->txtUser->isReadOnly());
        for (QLineEdit *e : passwordFields()) {
            EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
            EXPECT_FALSE(e->isUndoAvailable()) << e->objectName().toStdString();
            EXPECT_EQ(e->echoMode(), QLineEdit::Password);
        }
        EXPECT_FALSE(fmEdCPassword->OKBtn->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), fmEdCPassword->txtOldPass);
        test::click(fmEdCPassword->CancelBtn);
    });
    EXPECT_EQ(dialogs->shown().front().caption, "Change Password");
}

// OK checks the old password, the new one's length and the confirmation, in that order; the
// first failure shows its message and nothing changes. The fields are set past their own
// checks (which the keyboard cannot get by) so that OK's own are reached.
TEST_F(EdCPasswordTest, OkRefusesEachFailingCheckAndChangesNothing)
{
    struct Case
    {
        const char *old, *newPass, *confirm;
        QString message;
    };
    const Case cases[] = {
        {"WRONG", "NEWPASS", "NEWPASS", InvalidOld},
        {"", "NEWPASS", "NEWPASS", InvalidOld},
        {"MARYPW", "NEWPASS", "NEWPASS", InvalidOld},
        {"WRONG", "ABC", "XYZ", InvalidOld},
        {"OLDPASS", "ABCD", "ABCD", TooShort},
        {"OLDPASS", "", "", TooShort},
        {"OLDPASS", "NEWPASS", "NEWPASX", NoMatch},
        {"OLDPASS", "NEWPASS", "", NoMatch},
    };
    fmEdCPassword->FormActivate();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.old) + "/" + c.newPass + "/" + c.confirm);
        dialogs->clear();
        fmEdCPassword->setResult(ui::mrNone);
        fill(c.old, c.newPass, c.confirm);
        fmEdCPassword->OKBtnClick();
        EXPECT_EQ(dialogs->messages(), QStringList {c.message});
        EXPECT_EQ(storedHash(), hashOf("OLDPASS"));
        EXPECT_EQ(gUserPassword, hashOf("OLDPASS"));
        EXPECT_EQ(fmEdCPassword->result(), ui::mrNone) << "the window stays open";
    }
}

// Typed in lower case and OK clicked: the new password is stored as the hash of its
// upper-cased text and becomes the user's; the fields are wiped and no password is shown.
TEST_F(EdCPasswordTest, ANewPasswordIsStoredAsAHashAndBecomesTheUsers)
{
    openAndUse(ui::mrOk, [this] {
        typeAndLeave(fmEdCPassword->txtOldPass, "oldpass");
        typeAndLeave(fmEdCPassword->txtNewpass, "newp1"); // five characters: the shortest
        typeAndLeave(fmEdCPassword->Password, "newp1");
        EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
        EXPECT_TRUE(fmEdCPassword->OKBtn->isEnabled());
        for (QLineEdit *e : passwordFields())
            EXPECT_FALSE(e->displayText().contains("NEWP1", Qt::CaseInsensitive));
        test::click(fmEdCPassword->OKBtn);
        EXPECT_EQ(fmEdCPassword->result(), ui::mrOk);
        EXPECT_FALSE(fmEdCPassword->isVisible());
    });

    EXPECT_EQ(dialogs->messages(), QStringList {"PassWord Changed !!!"});
    const QString hash = storedHash();
    EXPECT_TRUE(db::verifyPassword("NEWP1", hash));
    EXPECT_FALSE(db::verifyPassword("OLDPASS", hash));
    EXPECT_FALSE(hash.contains("NEWP1", Qt::CaseInsensitive));
    EXPECT_EQ(gUserPassword, hash);
    EXPECT_EQ(storedHash("MARY"), hashOf("MARYPW")) << "no other user changes";
    for (QLineEdit *e : passwordFields())
        EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
    EXPECT_EQ(fmEdCPassword->result(), ui::mrOk);
}

// Each field's own check when Tab leaves it, the fields before it typed and passed: a refused
// field shows its message and keeps the keyboard with its text selected; a matching
// confirmation enables OK and takes the keyboard on to it.
TEST_F(EdCPasswordTest, LeavingAFieldChecksIt)
{
    struct Case
    {
        QLineEdit *TfmEdCPassword::*field;
        const char *typed;
        QString message;
        bool okEnabled;
    };
    const Case cases[] = {
        {&TfmEdCPassword::txtOldPass, "OLDPASS", {}, false},
        {&TfmEdCPassword::txtOldPass, "OLDPAS", InvalidOld, false},
        {&TfmEdCPassword::txtOldPass, "", InvalidOld, false},
        {&TfmEdCPassword::txtNewpass, "12345", {}, false},
        {&TfmEdCPassword::txtNewpass, "1234", TooShort, false},
        {&TfmEdCPassword::txtNewpass, "", TooShort, false},
        {&TfmEdCPassword::Password, "NEWPASS", {}, true},
        {&TfmEdCPassword::Password, "NEWPAS", NoMatch, false},
        {&TfmEdCPassword::Password, "", NoMatch, false},
    };
    for (const Case &c : cases) {
        QLineEdit *TfmEdCPassword::*field = c.field;
        SCOPED_TRACE((fmEdCPassword->*field)->objectName().toStdString() + "/" + c.typed);
        dialogs->clear();
        openAndUse(ui::mrCancel, [this, &c, field] {
            if (field != &TfmEdCPassword::txtOldPass)
                typeAndLeave(fmEdCPassword->txtOldPass, "OLDPASS");
            if (field == &TfmEdCPassword::Password)
                typeAndLeave(fmEdCPassword->txtNewpass, "NEWPASS");
            ASSERT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
            QLineEdit *edit = fmEdCPassword->*field;
            typeAndLeave(edit, c.typed);
            EXPECT_EQ(dialogs->messages(),
                c.message.isEmpty() ? QStringList() : QStringList {c.message});
            EXPECT_EQ(fmEdCPassword->OKBtn->isEnabled(), c.okEnabled);
            if (!c.message.isEmpty()) {
                EXPECT_EQ(QApplication::focusWidget(), edit);
                EXPECT_EQ(edit->selectedText(), edit->text());
            } else if (c.okEnabled) {
                EXPECT_EQ(QApplication::focusWidget(), fmEdCPassword->OKBtn);
            }
            test::click(fmEdCPassword->CancelBtn);
        });
        EXPECT_EQ(storedHash(), hashOf("OLDPASS"));
    }
    // A confirmation that matches an empty new password does not match (the keyboard cannot
    // leave the new password empty).
    dialogs->clear();
    fill("", "", "");
    EXPECT_FALSE(fmEdCPassword->PasswordExit());
    EXPECT_EQ(dialogs->messages(), QStringList {NoMatch});
    EXPECT_FALSE(fmEdCPassword->OKBtn->isEnabled());
}

// A password changed elsewhere since the login is not overwritten: the old one typed must
// still be the stored one.
TEST_F(EdCPasswordTest, APasswordChangedElsewhereIsNotOverwritten)
{
    test::addUser("CLERK", "CHANGED", "Clerk One");
    openAndUse(ui::mrCancel, [this] {
        typeAndLeave(fmEdCPassword->txtOldPass, "OLDPASS");
        typeAndLeave(fmEdCPassword->txtNewpass, "NEWPASS");
        typeAndLeave(fmEdCPassword->Password, "NEWPASS");
        test::click(fmEdCPassword->OKBtn);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), fmEdCPassword->txtOldPass);
        test::click(fmEdCPassword->CancelBtn);
    });
    EXPECT_EQ(dialogs->messages(), QStringList {InvalidOld});
    EXPECT_EQ(storedHash(), hashOf("CHANGED"));
    EXPECT_EQ(gUserPassword, hashOf("OLDPASS"));
}

// Cancel clicked from a field whose text its check would refuse: no message, the window closes
// with the fields wiped and nothing stored.
TEST_F(EdCPasswordTest, CancelClosesAndWipesTheFields)
{
    openAndUse(ui::mrCancel, [this] {
        typeAndLeave(fmEdCPassword->txtOldPass, "OLDPASS");
        typeAndLeave(fmEdCPassword->txtNewpass, "NEWPASS");
        test::typeInto(fmEdCPassword->Password, "NEWPA");
        test::click(fmEdCPassword->CancelBtn);
        EXPECT_EQ(fmEdCPassword->result(), ui::mrCancel);
        EXPECT_FALSE(fmEdCPassword->isVisible());
    });
    for (QLineEdit *e : passwordFields())
        EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
    EXPECT_EQ(storedHash(), hashOf("OLDPASS"));
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
}

} // namespace
