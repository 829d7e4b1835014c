#include "backoffice/EdCpassword.h"

#include "BackofficeTestSupport.h"
#include "support/GlobalWindows.h"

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

// CLERK is logged in with the password OLDPASS.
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
        fmEdCPassword = new TfmEdCPassword;
        fmEdCPassword->FormActivate();
    }
    void TearDown() override
    {
        test::dropGlobal(fmEdCPassword);
        PosFixture::TearDown();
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
};

TEST_F(EdCPasswordTest, OpensOnTheUserWithEmptyMaskedFieldsAndOkDisabled)
{
    fill("A", "B", "C");
    fmEdCPassword->OKBtn->setEnabled(true);
    fmEdCPassword->FormActivate();
    EXPECT_EQ(fmEdCPassword->windowTitle(), "Change Password");
    EXPECT_EQ(fmEdCPassword->txtUser->text(), "Clerk One");
    EXPECT_TRUE(fmEdCPassword->txtUser->isReadOnly());
    for (QLineEdit *e :
        {fmEdCPassword->txtOldPass, fmEdCPassword->txtNewpass, fmEdCPassword->Password}) {
        EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
        EXPECT_FALSE(e->isUndoAvailable()) << e->objectName().toStdString();
        EXPECT_EQ(e->echoMode(), QLineEdit::Password);
    }
    EXPECT_FALSE(fmEdCPassword->OKBtn->isEnabled());
}

// OK checks the old password, the new one's length and the confirmation, in that order; the
// first failure shows its message and nothing changes.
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

// The new password is stored as the hash of its upper-cased text and becomes the user's;
// the fields are wiped and no password is shown.
TEST_F(EdCPasswordTest, ANewPasswordIsStoredAsAHashAndBecomesTheUsers)
{
    fill("oldpass", "newp1", "newp1"); // five characters: the shortest accepted
    EXPECT_TRUE(fmEdCPassword->PasswordExit());
    EXPECT_TRUE(fmEdCPassword->OKBtn->isEnabled());
    fmEdCPassword->OKBtn->click();

    EXPECT_EQ(dialogs->messages(), QStringList {"PassWord Changed !!!"});
    const QString hash = storedHash();
    EXPECT_TRUE(db::verifyPassword("NEWP1", hash));
    EXPECT_FALSE(db::verifyPassword("OLDPASS", hash));
    EXPECT_FALSE(hash.contains("NEWP1", Qt::CaseInsensitive));
    EXPECT_EQ(gUserPassword, hash);
    EXPECT_EQ(storedHash("MARY"), hashOf("MARYPW")) << "no other user changes";
    for (QLineEdit *e :
        {fmEdCPassword->txtOldPass, fmEdCPassword->txtNewpass, fmEdCPassword->Password})
        EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
    EXPECT_EQ(fmEdCPassword->result(), ui::mrOk);
}

// Each field's own check when it is left.
TEST_F(EdCPasswordTest, LeavingAFieldChecksIt)
{
    struct Case
    {
        bool (TfmEdCPassword::*exit)();
        const char *old, *newPass, *confirm;
        bool passes;
        QString message;
        bool okEnabled;
    };
    const Case cases[] = {
        {&TfmEdCPassword::txtOldPassExit, "OLDPASS", "", "", true, {}, false},
        {&TfmEdCPassword::txtOldPassExit, "OLDPAS", "", "", false, InvalidOld, false},
        {&TfmEdCPassword::txtNewpassExit, "", "12345", "", true, {}, false},
        {&TfmEdCPassword::txtNewpassExit, "", "1234", "", false, TooShort, false},
        {&TfmEdCPassword::PasswordExit, "", "NEWPASS", "NEWPASS", true, {}, true},
        {&TfmEdCPassword::PasswordExit, "", "NEWPASS", "NEWPAS", false, NoMatch, false},
        {&TfmEdCPassword::PasswordExit, "", "", "", false, NoMatch, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.old) + "/" + c.newPass + "/" + c.confirm);
        dialogs->clear();
        fmEdCPassword->OKBtn->setEnabled(false);
        fill(c.old, c.newPass, c.confirm);
        EXPECT_EQ((fmEdCPassword->*c.exit)(), c.passes);
        EXPECT_EQ(
            dialogs->messages(), c.message.isEmpty() ? QStringList() : QStringList {c.message});
        EXPECT_EQ(fmEdCPassword->OKBtn->isEnabled(), c.okEnabled);
    }
}

// A password changed elsewhere since the login is not overwritten: the old one typed must
// still be the stored one.
TEST_F(EdCPasswordTest, APasswordChangedElsewhereIsNotOverwritten)
{
    test::addUser("CLERK", "CHANGED", "Clerk One");
    fill("OLDPASS", "NEWPASS", "NEWPASS");
    fmEdCPassword->OKBtnClick();
    EXPECT_EQ(dialogs->messages(), QStringList {InvalidOld});
    EXPECT_EQ(storedHash(), hashOf("CHANGED"));
    EXPECT_EQ(gUserPassword, hashOf("OLDPASS"));
}

TEST_F(EdCPasswordTest, CancelClosesAndWipesTheFields)
{
    fill("OLDPASS", "NEWPASS", "NEWPASS");
    fmEdCPassword->CancelBtn->click();
    EXPECT_EQ(fmEdCPassword->result(), ui::mrCancel);
    EXPECT_TRUE(fmEdCPassword->txtOldPass->text().isEmpty());
    EXPECT_EQ(storedHash(), hashOf("OLDPASS"));
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

} // namespace
