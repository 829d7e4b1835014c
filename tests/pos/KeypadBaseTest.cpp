/*
 * Tests KeypadBase through a small subclass holding a number field, a text field and a read-only
 * text field. Keys reach the fields in two ways: by clicking the on-screen key buttons, or by
 * sending keyboard events straight to a field. The fixture builds a full keypad before each test
 * and replaces its beep with a counter. It keeps the global key-sound switch off except where a
 * test turns it on. The tests cover which field takes a key, the rules for each kind of field,
 * length limits, Back and Clear, Enter and Escape, and the static number and money helpers.
 */
#include "pos/KeypadBase.h"

#include "data/VarGlobal.h"
#include "support/DialogsFixture.h"

#include "KeypadTestSupport.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A keypad with the three kinds of field a keypad window can have: a number, a reference text
// and a read-only figure.
class TestKeypad : public KeypadBase
{
public:
    explicit TestKeypad(Keys keys)
        : KeypadBase(keys)
    {
        // Each field is added with an index, an object name, a kind and a maximum length. The
        // index is what gKeypadField reports when that field has the focus, so the reference field
        // reports 2.
        amount = addField(1, QStringLiteral("amount"), FieldKind::Number, 6);
        reference = addField(2, QStringLiteral("reference"), FieldKind::Text, 5);
        figure = addField(3, QStringLiteral("figure"), FieldKind::Text, 10);
        // The figure field is text-kind but read-only. This lets the tests show that keys, Back
        // and Clear leave it alone even while it has the focus.
        figure->setReadOnly(true);
        for (QLineEdit *f : {amount, reference, figure})
            contentLayout()->addWidget(f);
        // OK starts enabled so that Enter can close the window. The Enter test disables it first
        // to reach the refusal hook.
        bbOk->setEnabled(true);
    }
    // Records the object name of each field whose Enter was refused, so a test can see which field
    // the refused key came from.
    void EnterRefused(QLineEdit *field) override { refusedEnters << field->objectName(); }

    QLineEdit *amount, *reference, *figure;
    QStringList refusedEnters;
};

class KeypadBaseTest : public test::DialogsFixture
{
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        gKeySound = false;
        // The beep is replaced with a counter so sounds are counted instead of played. gKeySound
        // is reset in both SetUp and TearDown, so a test that turns it on cannot leak into the
        // next one.
        pad = std::make_unique<TestKeypad>(KeypadBase::Keys::Full);
        pad->beep = [this] { ++beeps; };
    }
    void TearDown() override
    {
        pad.reset();
        gKeySound = false;
        DialogsFixture::TearDown();
    }
    // Clicks the on-screen button for each character, so the keypad's own routing of keys to the
    // focused field is what gets tested.
    void press(const QString &keys)
    {
        for (QChar c : keys)
            pad->keyButton(c)->click();
    }

    std::unique_ptr<TestKeypad> pad;
    int beeps = 0;
};

TEST_F(KeypadBaseTest, KeysOfBothKeyboardsExistWithTheirCaptions)
{
    // The keys must take no focus; otherwise a click would pull the focus away from the field
    // being typed into.
    for (QChar c : QStringLiteral("QWERTYUIOPASDFGHJKLZXCVBNM0123456789.' ")) {
        ASSERT_NE(pad->keyButton(c), nullptr) << QString(c).toStdString();
        EXPECT_EQ(pad->keyButton(c)->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_EQ(pad->sbQ->text(), "Q");
    EXPECT_EQ(pad->sbM->text(), "M");
    EXPECT_EQ(pad->sb11->text(), ".");
    EXPECT_EQ(pad->sbApp->text(), "'");
    EXPECT_EQ(pad->sbSpace->text(), "SPACE");
    // A lower-case letter looks up the same button as its upper-case letter.
    EXPECT_EQ(pad->keyButton(u'a'), pad->sbA);

    // A numeric keypad has no letter buttons, so letter lookups give null while digit lookups
    // still find a button.
    TestKeypad numeric(KeypadBase::Keys::Numeric);
    EXPECT_EQ(numeric.sbQ, nullptr);
    EXPECT_EQ(numeric.keyButton(u'Q'), nullptr);
    EXPECT_NE(numeric.keyButton(u'7'), nullptr);
}

TEST_F(KeypadBaseTest, OnScreenKeysTypeIntoTheFocusedFieldOnly)
{
    // With no field focused, the clicks are dropped instead of going to the first field.
    press(QStringLiteral("12")); // no field has the focus yet
    EXPECT_EQ(pad->amount->text(), "");

    test::showWithFocus(*pad, pad->reference);
    ASSERT_TRUE(pad->reference->hasFocus());
    EXPECT_EQ(pad->gKeypadField, 2);
    press(QStringLiteral("A1 '."));
    EXPECT_EQ(pad->reference->text(), "A1 '.");
    // Each key inserts at the cursor and moves it on, so five keys leave the cursor at 5.
    EXPECT_EQ(pad->reference->cursorPosition(), 5);
    EXPECT_EQ(pad->gKeypadKey, ".");
    EXPECT_EQ(pad->amount->text(), "");
    EXPECT_EQ(beeps, 0) << "on-screen keys make no sound";
}

TEST_F(KeypadBaseTest, NumberFieldTakesOnePointAndNoLetters)
{
    test::showWithFocus(*pad, pad->amount);
    // The second point of "1.5.2" is dropped, giving 1.52. Typed keys follow the same rule, so
    // ".A'9" adds only the 9.
    press(QStringLiteral("1.5.2"));
    EXPECT_EQ(pad->amount->text(), "1.52");
    test::typeText(pad->amount, QStringLiteral(".A'9"));
    EXPECT_EQ(pad->amount->text(), "1.529");

    // A typed point replacing a selection that holds the point is the only point.
    pad->amount->selectAll();
    test::typeText(pad->amount, QStringLiteral("."));
    EXPECT_EQ(pad->amount->text(), ".");
}

TEST_F(KeypadBaseTest, NoFieldGrowsBeyondItsMaximumLength)
{
    struct Case
    {
        // A pointer to member lets one table name a field of whichever pad the fixture built.
        QLineEdit *TestKeypad::*field;
        bool onScreen;
        QString keys;
        QString expected;
    };
    const Case cases[] = {
        {&TestKeypad::amount, true, "12345678", "123456"},
        {&TestKeypad::amount, false, "12345678", "123456"},
        {&TestKeypad::reference, true, "ABCDEFG", "ABCDE"},
        {&TestKeypad::reference, false, "abcdefg", "abcde"},
    };
    for (const Case &c : cases) {
        QLineEdit *field = (*pad).*c.field;
        // The same pad is reused by every case, so the field is emptied first.
        field->setText(QString());
        test::showWithFocus(*pad, field);
        if (c.onScreen)
            press(c.keys);
        else
            test::typeText(field, c.keys);
        // The amount field holds at most 6 characters and the reference at most 5. Extra
        // characters are dropped whether they are clicked or typed.
        EXPECT_EQ(field->text(), c.expected) << c.keys.toStdString();
    }
}

TEST_F(KeypadBaseTest, TypedKeysFollowTheFieldRuleAndBeepOnlyWhenAsked)
{
    test::showWithFocus(*pad, pad->reference);
    // The text field refuses #, / and -, and keeps the letters in the case they were typed.
    test::typeText(pad->reference, QStringLiteral("#/a-B"));
    EXPECT_EQ(pad->reference->text(), "aB") << "lower case is kept as typed";
    EXPECT_EQ(beeps, 0);

    gKeySound = true;
    // With sound on, the digit beeps and the backspace beeps and deletes it, leaving "aB". The
    // refused % makes no sound.
    test::typeText(pad->reference, QStringLiteral("1%\b"));
    EXPECT_EQ(pad->reference->text(), "aB");
    EXPECT_EQ(beeps, 2) << "the digit and the backspace, not the refused %";
}

TEST_F(KeypadBaseTest, PasteIsRefused)
{
    QApplication::clipboard()->setText(QStringLiteral("9.9.9"));
    // The same key pastes into a plain edit, which proves the key event works; so the unchanged
    // keypad field shows a refusal, not a dead key.
    QLineEdit plain; // the same key pastes into an edit of no keypad
    test::typeKey(&plain, Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
    ASSERT_EQ(plain.text(), "9.9.9");

    test::showWithFocus(*pad, pad->amount);
    pad->amount->setText(QStringLiteral("12"));
    test::typeKey(pad->amount, Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
    EXPECT_EQ(pad->amount->text(), "12");
}

TEST_F(KeypadBaseTest, BackAndClearWorkOnTheFieldEnteredLast)
{
    // Nothing entered yet: Back does nothing.
    pad->amount->setText(QStringLiteral("12"));
    // Back acts on the field entered last. None has been entered yet, so the text set directly
    // stays.
    pad->bbBack->click();
    EXPECT_EQ(pad->amount->text(), "12");

    test::showWithFocus(*pad, pad->amount);
    // Entering amount and then reference makes reference the last one, so Back deletes only from
    // it.
    test::showWithFocus(*pad, pad->reference);
    pad->reference->setText(QStringLiteral("AB"));
    pad->bbBack->click();
    EXPECT_EQ(pad->reference->text(), "A");
    pad->bbBack->click();
    pad->bbBack->click(); // on an empty field
    EXPECT_EQ(pad->reference->text(), "");
    EXPECT_EQ(pad->amount->text(), "12");

    test::showWithFocus(*pad, pad->amount);
    pad->bbClear->click();
    EXPECT_EQ(pad->amount->text(), "");
    // Clear keeps the focus on the field it emptied.
    EXPECT_TRUE(pad->amount->hasFocus());
}

TEST_F(KeypadBaseTest, ReadOnlyAndHiddenFieldsTakeNoKeys)
{
    pad->figure->setText(QStringLiteral("10.00"));
    test::showWithFocus(*pad, pad->figure);
    ASSERT_TRUE(pad->figure->hasFocus());
    press(QStringLiteral("7A"));
    pad->bbBack->click();
    pad->bbClear->click();
    EXPECT_EQ(pad->figure->text(), "10.00");

    test::showWithFocus(*pad, pad->reference);
    pad->reference->setText(QStringLiteral("XY"));
    // Once the field entered last is hidden, Back leaves its text alone.
    pad->reference->hide();
    pad->bbBack->click();
    EXPECT_EQ(pad->reference->text(), "XY");
}

TEST_F(KeypadBaseTest, EnterPressesAcceptOnlyWhileItIsEnabled)
{
    test::showWithFocus(*pad, pad->amount);
    // While OK is disabled, Enter calls EnterRefused with the focused field, and the window stays
    // open.
    pad->bbOk->setEnabled(false);
    test::typeKey(pad->amount, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(pad->refusedEnters, QStringList {"amount"});
    EXPECT_TRUE(pad->isVisible());

    pad->bbOk->setEnabled(true);
    // Enter closes the window with mrOk once OK is enabled, just as Return would have.
    test::typeKey(pad->amount, Qt::Key_Enter, QStringLiteral("\r"));
    EXPECT_FALSE(pad->isVisible());
    EXPECT_EQ(pad->result(), ui::mrOk);
}

TEST_F(KeypadBaseTest, CancelAndEscapeCloseWithCancel)
{
    test::showWithFocus(*pad, pad->amount);
    test::typeKey(pad->amount, Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_FALSE(pad->isVisible());
    EXPECT_EQ(pad->result(), ui::mrCancel);

    test::showWithFocus(*pad, pad->amount);
    pad->bbCancel->click();
    EXPECT_EQ(pad->result(), ui::mrCancel);

    dialogs->answerModal(ui::mrCancel);
    EXPECT_EQ(ui::dialogs().showModal(*pad), ui::mrCancel);
}

TEST_F(KeypadBaseTest, NumberOfTextTable)
{
    const std::pair<QString, std::optional<double>> cases[]
        = {{"", 0.0}, {"  ", 0.0}, {"45.5", 45.5}, {" 7 ", 7.0}, {"5.", 5.0}, {".5", 0.5},
            {".", std::nullopt}, {"1.2.3", std::nullopt}, {"A", std::nullopt}};
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(KeypadBase::numberOf(text), expected) << text.toStdString();
}

TEST_F(KeypadBaseTest, MoneyComparesWithinHalfACent)
{
    // Differences far below half a cent, such as 0.3 against 0.1 + 0.2 in binary floating point,
    // do not count as below. A full cent does.
    EXPECT_FALSE(KeypadBase::moneyBelow(45.5, 45.50000000001));
    EXPECT_FALSE(KeypadBase::moneyBelow(0.3, 0.1 + 0.2));
    EXPECT_TRUE(KeypadBase::moneyBelow(45.49, 45.5));
    EXPECT_FALSE(KeypadBase::moneyBelow(45.5, 45.49));
}

} // namespace
