/*
 * Tests the administrator password prompt TfmPassword: its captions, that typed text is
 * upper-cased and emptied on every showing, and how AskPassword judges the typed text against a
 * list of stored Argon2id hashes. Each test gets a new window in SetUp and drops it in TearDown.
 * The answer helper scripts the next modal showing, so AskPassword's modal run types the text and
 * hides the window with the chosen result. Expected hashes come from hashOf, which keeps them for
 * the whole test run.
 */
#include "pos/EdPassWord.h"

#include "platform/db/Passwords.h"
#include "support/DialogsFixture.h"

#include "KeypadTestSupport.h"
#include "support/GlobalWindows.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using Check = TfmPassword::Check;

// Argon2id is slow on purpose: each hash is made once.
const QString &hashOf(const char *upperCased)
{
    // The map is static, so it outlives each test. A second hashOf("BOSS") finds the entry and
    // returns the same hash without hashing again. Keys are given upper-cased because the prompt
    // upper-cases what is typed.
    static std::map<std::string, QString> hashes;
    auto it = hashes.find(upperCased);
    if (it == hashes.end())
        it = hashes.emplace(upperCased, db::hashPassword(QLatin1String(upperCased))).first;
    // The reference stays valid after later inserts, because std::map never moves its nodes.
    return it->second;
}

class PasswordTest : public test::DialogsFixture
{
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        // A new window for each test, so neither text nor caption carries over from an earlier
        // test.
        fmPassword = new TfmPassword;
    }
    void TearDown() override
    {
        // Dropped before the fixture's own teardown, the reverse of the order in SetUp.
        test::dropGlobal(fmPassword);
        DialogsFixture::TearDown();
    }
    // The prompt answered with OK after the text was typed (or Cancel).
    void answer(const QString &typed, int result = ui::mrOk)
    {
        // typed is captured by value because the lambda runs later, inside AskPassword's modal
        // run, when the caller's reference may be gone. The window is hidden by hand; the modal
        // result is the one given to answerModal.
        dialogs->answerModal(result, [typed](QDialog &) {
            test::showWithFocus(*fmPassword, fmPassword->Password);
            test::typeText(fmPassword->Password, typed);
            fmPassword->hide();
        });
    }
};

TEST_F(PasswordTest, DesignAndCaptions)
{
    EXPECT_EQ(fmPassword->windowTitle(), "Administrator Mode Entry");
    EXPECT_EQ(fmPassword->Label1->text(), "Enter password:");
    EXPECT_EQ(fmPassword->OKBtn->text(), "OK");
    EXPECT_TRUE(fmPassword->OKBtn->isDefault());
    EXPECT_EQ(fmPassword->CancelBtn->text(), "Cancel");
    EXPECT_EQ(fmPassword->Password->echoMode(), QLineEdit::Password);
}

TEST_F(PasswordTest, UpperCasesWhatIsTypedAndStartsEmptyEachTime)
{
    // Two showings prove the field is emptied on each show, not only when the window is built.
    for (int showing = 0; showing < 2; ++showing) {
        // No focus target is given, so the window itself must put focus on Password.
        test::showWithFocus(*fmPassword, nullptr);
        EXPECT_EQ(fmPassword->Password->text(), "") << showing;
        EXPECT_TRUE(fmPassword->Password->hasFocus()) << showing;
        // "se1Cret" becomes "SE1CRET": letters are upper-cased and the digit is kept.
        test::typeText(fmPassword->Password, QStringLiteral("se1Cret"));
        EXPECT_EQ(fmPassword->Password->text(), "SE1CRET");
        fmPassword->hide();
    }
}

TEST_F(PasswordTest, ChecksTheTypedTextAgainstTheStoredHashes)
{
    struct Case
    {
        QString typed;
        int result;
        QStringList hashes;
        Check expected;
    };
    const QString manager = hashOf("BOSS");
    const QString user = hashOf("SECRET");
    // Lower-case "secret" matches the hash of "SECRET" because the text is upper-cased first.
    // Cancel wins even over the right text. An empty list, an empty stored value, or a stored
    // clear-text password is always refused.
    const Case cases[] = {
        {"secret", ui::mrOk, {user}, Check::Accepted}, // typed in lower case
        {"SECRET", ui::mrOk, {user}, Check::Accepted}, {"SECRE", ui::mrOk, {user}, Check::Refused},
        {"secret", ui::mrCancel, {user}, Check::Cancelled},
        {"boss", ui::mrOk, {user, manager}, Check::Accepted}, // either of two passwords
        {"boss", ui::mrOk, {}, Check::Refused},
        {"", ui::mrOk, {QString()}, Check::Refused}, // an empty stored password
        {"SECRET", ui::mrOk, {QStringLiteral("SECRET")}, Check::Refused}, // a clear one
    };
    for (const Case &c : cases) {
        answer(c.typed, c.result);
        EXPECT_EQ(fmPassword->AskPassword(c.hashes), c.expected) << c.typed.toStdString();
        // Checked after every case, whatever the outcome.
        EXPECT_EQ(fmPassword->Password->text(), "") << "nothing typed is kept";
        EXPECT_FALSE(fmPassword->Password->isUndoAvailable()) << "not even in the undo history";
    }
}

TEST_F(PasswordTest, CaptionStaysUntilTheNextCallerChangesIt)
{
    answer(QStringLiteral("boss"));
    // The caption overload takes the window title for this call.
    EXPECT_EQ(fmPassword->AskPassword(QStringLiteral("Manager Mode Entry"), {hashOf("BOSS")}),
        Check::Accepted);
    EXPECT_EQ(dialogs->shown().back().caption, "Manager Mode Entry");
    EXPECT_EQ(fmPassword->windowTitle(), "Manager Mode Entry");

    answer(QStringLiteral("x"), ui::mrCancel);
    // The overload without a caption leaves the previous title in place.
    EXPECT_EQ(fmPassword->AskPassword({hashOf("BOSS")}), Check::Cancelled);
    EXPECT_EQ(dialogs->shown().back().caption, "Manager Mode Entry");
}

TEST_F(PasswordTest, EscapeCancelsOnlyWhileCancelIsEnabled)
{
    fmPassword->show();
    fmPassword->CancelBtn->setEnabled(false); // the suspended till
    // reject() is what Escape triggers on a QDialog; with Cancel disabled the window stays up.
    fmPassword->reject();
    EXPECT_TRUE(fmPassword->isVisible());

    fmPassword->CancelBtn->setEnabled(true);
    fmPassword->reject();
    EXPECT_FALSE(fmPassword->isVisible());
    EXPECT_EQ(fmPassword->result(), ui::mrCancel);
}

TEST_F(PasswordTest, ButtonsCloseWithTheirResults)
{
    // Each button must close the window with its own modal result.
    for (const auto &[button, result] : {std::pair {fmPassword->OKBtn, ui::mrOk},
             std::pair {fmPassword->CancelBtn, ui::mrCancel}}) {
        fmPassword->show();
        button->click();
        EXPECT_FALSE(fmPassword->isVisible());
        EXPECT_EQ(fmPassword->result(), result);
    }
}

} // namespace
