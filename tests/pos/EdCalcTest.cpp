/*
 * Checks TfmEdCalc, a keypad dialog for one value whose mode FormActivate picks from shared
 * globals: tender amount, selling price, price charged or quantity, shown in gCalcMode and in the
 * Label1 prompt. Every test gets new global TfmEdCalc and TfmpnDropCash windows, with the beep
 * replaced by a counter, and the globals are cleared both before and after, so no mode carries
 * over into the next test. A tender amount out of range raises TfmpnDropCash as a modal, which the
 * scripted dialogs record and the tests count.
 */
#include "pos/EdCalc.h"

#include "data/VarGlobal.h"
#include "pos/pnCashDrop.h"
#include "support/DialogsFixture.h"

#include "KeypadTestSupport.h"
#include "support/GlobalWindows.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The text the cash-drop window's label should show after an out-of-range tender amount.
const QString InvalidEntered = QStringLiteral("Invalid Value Entered !!");

class EdCalcTest : public test::DialogsFixture
{
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        fmpnDropCash = new TfmpnDropCash;
        fmEdCalc = new TfmEdCalc;
        // A counter in place of the sound lets a test count the beeps of typed keys.
        fmEdCalc->beep = [this] { ++beeps; };
        // These globals outlive each test, so each test starts in plain quantity mode: no tender,
        // no price, not weighed, silent, no minimum.
        gTenderEntry = gPriceEntry = gItemWeighted = gKeySound = false;
        gPriceKind = 0;
        gMinPrice = 0;
    }
    void TearDown() override
    {
        test::dropGlobals(fmEdCalc, fmpnDropCash);
        gTenderEntry = gPriceEntry = gItemWeighted = gKeySound = false;
        DialogsFixture::TearDown();
    }

    // The amount due is set before FormActivate, which is what shows it in the field the tests
    // then read.
    void tender(double due)
    {
        gTenderEntry = true;
        fmEdCalc->setAmountDue(due); // as the cash tender gives it the sale's amount due
        fmEdCalc->FormActivate();
    }
    // Price mode keeps whatever the field holds when FormActivate runs, so the proposal is set
    // first; kind 1 is the selling price, and the other kinds tested give the price charged.
    void price(int kind, double minimum, const QString &proposed)
    {
        gPriceEntry = true;
        gPriceKind = kind;
        gMinPrice = minimum;
        fmEdCalc->txtQuantity->setText(proposed);
        fmEdCalc->FormActivate();
    }
    // The result of pressing Accept.
    int accept()
    {
        // Calls the Accept handler directly, with no window shown; result() then holds mrOk or
        // mrCancel.
        fmEdCalc->bbOkClick();
        return fmEdCalc->result();
    }
    // Counts the modals recorded with the text TfmpnDropCash, which is how an alert shows up;
    // callers compare the counts before and after a single edit.
    int alerts() const
    {
        int n = 0;
        for (const auto &s : dialogs->shown())
            n += s.kind == ui::ScriptedDialogs::Kind::Modal && s.text == "TfmpnDropCash";
        return n;
    }

    int beeps = 0;
};

TEST_F(EdCalcTest, ModeAndPromptFollowTheSharedVariables)
{
    struct Case
    {
        bool tender, priceEntry;
        int kind;
        qint16 mode;
        QString prompt;
    };
    // Tender wins over price entry (row two gives mode 0); price kind 1 gives mode 1 and kinds 0
    // and 2 give mode 3; with neither flag the mode is quantity, 2.
    const Case cases[] = {
        {true, false, 0, 0, "Amount Tendered"},
        {true, true, 1, 0, "Amount Tendered"},
        {false, true, 1, 1, "Enter Selling Price (Incl.)"},
        {false, true, 2, 3, "Enter Price Charged (Incl.)"},
        {false, true, 0, 3, "Enter Price Charged (Incl.)"},
        {false, false, 1, 2, "Enter Quantity"},
    };
    for (const Case &c : cases) {
        gTenderEntry = c.tender;
        gPriceEntry = c.priceEntry;
        gPriceKind = c.kind;
        fmEdCalc->setAmountDue(10);
        fmEdCalc->txtQuantity->setText(QStringLiteral("5"));
        fmEdCalc->FormActivate();
        EXPECT_EQ(gCalcMode, c.mode) << c.prompt.toStdString();
        EXPECT_EQ(fmEdCalc->Label1->text(), c.prompt);
        fmEdCalc->done(ui::mrCancel);
        EXPECT_EQ(fmEdCalc->Label1->text(), "Enter Quantity") << "every close resets the prompt";
    }
}

TEST_F(EdCalcTest, TenderOpensWithTheAmountDueSelectedAndAcceptable)
{
    // With 45.50 due the field shows 45.5, with no trailing zero, and all of it is selected.
    tender(45.50);
    EXPECT_EQ(fmEdCalc->txtQuantity->text(), "45.5");
    EXPECT_EQ(fmEdCalc->txtQuantity->selectedText(), "45.5");
    EXPECT_TRUE(fmEdCalc->bbOk->isEnabled());
    EXPECT_EQ(accept(), ui::mrOk);
    EXPECT_DOUBLE_EQ(fmEdCalc->value(), 45.5);

    // 0.1 + 0.2 as a double is 0.30000000000000004; the field must still show 0.3 and keep Accept
    // enabled.
    tender(0.1 + 0.2); // a sum carrying a rounding trace
    EXPECT_EQ(fmEdCalc->txtQuantity->text(), "0.3");
    EXPECT_TRUE(fmEdCalc->bbOk->isEnabled());
}

TEST_F(EdCalcTest, TenderAcceptsFromTheAmountDueToBelowAThousandMore)
{
    struct Case
    {
        QString text;
        bool enabled;
        bool alert;
    };
    // With 45.50 due, Accept is enabled from 45.5 up to 1045.49; at 1045.5, which is 1000 over the
    // amount due, and above, it is disabled with one alert; below the amount due, empty, or a lone
    // point, it is disabled with no alert.
    const Case cases[] = {
        {"45.5", true, false},
        {"50", true, false},
        {"1045.49", true, false},
        {"1045.5", false, true},
        {"2000", false, true},
        {"45.49", false, false},
        {"", false, false},
        {".", false, false},
    };
    tender(45.50);
    for (const Case &c : cases) {
        // An alert is a modal, so its answer is queued before the edit; an unanswered one would
        // leave a fault at teardown.
        if (c.alert)
            dialogs->answerModal(ui::mrOk);
        const int before = alerts();
        fmEdCalc->txtQuantity->setText(c.text);
        EXPECT_EQ(fmEdCalc->bbOk->isEnabled(), c.enabled) << c.text.toStdString();
        EXPECT_EQ(alerts() - before, c.alert ? 1 : 0) << c.text.toStdString();
    }
    EXPECT_EQ(fmpnDropCash->Label1->text(), InvalidEntered);
}

TEST_F(EdCalcTest, TenderEnterBelowTheAmountDueSaysInvalid)
{
    tender(45.50);
    fmEdCalc->txtQuantity->setText(QStringLiteral("45.49"));
    // In tender mode, Enter on a disabled Accept shows a message instead of closing, both below
    // the amount due and past the upper bound.
    test::typeKey(fmEdCalc->txtQuantity, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(dialogs->messages(), QStringList {"Invalid Value !!!!"});

    // Setting 1045.5 raises the alert modal, so it is answered first, and clear empties the record
    // so that only what Enter shows is compared.
    dialogs->answerModal(ui::mrOk);
    fmEdCalc->txtQuantity->setText(QStringLiteral("1045.5"));
    dialogs->clear();
    test::typeKey(fmEdCalc->txtQuantity, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(dialogs->messages(), QStringList {"Invalid Value !!!!"});

    // Outside tender entry Enter on a disabled Accept does nothing.
    gTenderEntry = false;
    // Activating again leaves tender mode; with an empty field Accept is disabled and Enter shows
    // no dialog at all.
    fmEdCalc->FormActivate();
    fmEdCalc->txtQuantity->setText(QString());
    dialogs->clear();
    test::typeKey(fmEdCalc->txtQuantity, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(EdCalcTest, EnterWithAcceptEnabledClosesWithOk)
{
    // Quantity mode opens with 1 selected, so the typed 4 replaces it instead of being appended.
    test::showWithFocus(*fmEdCalc, fmEdCalc->txtQuantity);
    ASSERT_EQ(fmEdCalc->txtQuantity->text(), "1");
    test::typeText(fmEdCalc->txtQuantity, QStringLiteral("4"));
    test::typeKey(fmEdCalc->txtQuantity, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_FALSE(fmEdCalc->isVisible());
    EXPECT_EQ(fmEdCalc->result(), ui::mrOk);
    EXPECT_DOUBLE_EQ(fmEdCalc->value(), 4);
}

TEST_F(EdCalcTest, QuantityOfAUnitProductIsWhole)
{
    test::showWithFocus(*fmEdCalc, fmEdCalc->txtQuantity);
    EXPECT_EQ(gCalcMode, 2);
    EXPECT_EQ(fmEdCalc->txtQuantity->text(), "1");
    EXPECT_TRUE(fmEdCalc->bbOk->isEnabled());
    // A unit product's quantity takes no point: typing 2.5 leaves 25; the sb11 click leaves the
    // text unchanged, and sb5 appends to give 255.
    test::typeText(fmEdCalc->txtQuantity, QStringLiteral("2.5"));
    EXPECT_EQ(fmEdCalc->txtQuantity->text(), "25");
    fmEdCalc->sb11->click();
    fmEdCalc->sb5->click();
    EXPECT_EQ(fmEdCalc->txtQuantity->text(), "255");
}

TEST_F(EdCalcTest, QuantityOfAWeighedProductTakesOnePoint)
{
    gItemWeighted = true;
    test::showWithFocus(*fmEdCalc, fmEdCalc->txtQuantity);
    // A weighed quantity starts at 1.00 and keeps a typed point; after 2.5, sb11 changes nothing,
    // sb0 appends a zero, and 2.50 is accepted as 2.5.
    EXPECT_EQ(fmEdCalc->txtQuantity->text(), "1.00");
    test::typeText(fmEdCalc->txtQuantity, QStringLiteral("2.5"));
    EXPECT_EQ(fmEdCalc->txtQuantity->text(), "2.5");
    fmEdCalc->sb11->click();
    fmEdCalc->sb0->click();
    EXPECT_EQ(fmEdCalc->txtQuantity->text(), "2.50");
    EXPECT_EQ(accept(), ui::mrOk);
    EXPECT_DOUBLE_EQ(fmEdCalc->value(), 2.5);
}

TEST_F(EdCalcTest, OnScreenKeysAppendAndBackRemoves)
{
    fmEdCalc->FormActivate(); // quantity "1", selected
    // On-screen keys append to the selected 1, giving 120, whereas a typed key replaces the
    // selection.
    for (QPushButton *key : {fmEdCalc->sb2, fmEdCalc->sb0})
        key->click();
    EXPECT_EQ(fmEdCalc->txtQuantity->text(), "120");
    fmEdCalc->bbBack->click();
    EXPECT_EQ(fmEdCalc->txtQuantity->text(), "12");
    for (int i = 0; i < 4; ++i)
        fmEdCalc->bbBack->click(); // past the empty text
    EXPECT_EQ(fmEdCalc->txtQuantity->text(), "");
    EXPECT_FALSE(fmEdCalc->bbOk->isEnabled());
    // Fifteen presses stop at twelve nines, the most the field holds.
    for (int i = 0; i < 15; ++i)
        fmEdCalc->sb9->click();
    EXPECT_EQ(fmEdCalc->txtQuantity->text(), QString(12, u'9')) << "twelve characters at most";
}

TEST_F(EdCalcTest, AcceptTurnsValuesOutsideTheModeIntoCancel)
{
    struct Case
    {
        bool priceEntry;
        int kind;
        QString text;
        int result;
    };
    // Quantity mode cancels zero however it is written; price charged cancels zero; selling price
    // with no minimum accepts zero but cancels a lone point.
    const Case cases[] = {
        {false, 0, "0", ui::mrCancel},
        {false, 0, "0.00", ui::mrCancel},
        {false, 0, "3", ui::mrOk},
        {true, 2, "0", ui::mrCancel}, // price charged
        {true, 2, "12.5", ui::mrOk},
        {true, 1, "0", ui::mrOk}, // selling price, no minimum
        {true, 1, "-5", ui::mrCancel}, // a negative proposal accepted unchanged
        {true, 1, ".", ui::mrCancel},
    };
    for (const Case &c : cases) {
        gPriceEntry = c.priceEntry;
        gPriceKind = c.kind;
        gMinPrice = 0;
        fmEdCalc->txtQuantity->setText(c.text);
        fmEdCalc->FormActivate();
        // In quantity mode FormActivate resets the field to its default, so the text is set again
        // afterwards; price mode keeps the proposal set before it.
        if (!c.priceEntry)
            fmEdCalc->txtQuantity->setText(c.text);
        EXPECT_EQ(accept(), c.result) << c.text.toStdString() << " kind " << c.kind;
    }
}

TEST_F(EdCalcTest, SellingPriceMinimumAppliesOnceEdited)
{
    price(1, 10, QStringLiteral("8"));
    EXPECT_EQ(gCalcMode, 1);
    // The proposal 8 is below the minimum of 10, yet Accept stays enabled until the field is
    // edited.
    EXPECT_TRUE(fmEdCalc->bbOk->isEnabled()) << "the proposal is accepted unchanged";
    EXPECT_EQ(fmEdCalc->txtQuantity->selectedText(), "8");

    // Once the field is edited, 9.99 falls below 10 and disables Accept, but 9.996, which rounds
    // up to 10.00, enables it; empty disables it.
    const std::pair<QString, bool> edits[] = {
        {"9", false}, {"9.99", false}, {"9.996", true}, {"10", true}, {"250", true}, {"", false}};
    for (const auto &[text, enabled] : edits) {
        fmEdCalc->txtQuantity->setText(text);
        EXPECT_EQ(fmEdCalc->bbOk->isEnabled(), enabled) << text.toStdString();
    }

    // The proposal stays in the field between showings of a price.
    price(1, 10, QStringLiteral("12"));
    // Closing and activating again keeps the proposal 12 in the field.
    fmEdCalc->done(ui::mrCancel);
    fmEdCalc->FormActivate();
    EXPECT_EQ(fmEdCalc->txtQuantity->text(), "12");
}

TEST_F(EdCalcTest, QuantityAfterASellingPriceIgnoresTheMinimum)
{
    // gMinPrice stays 10 after the price closes, yet the following quantity of 2 is accepted, so
    // the minimum binds only in selling-price mode.
    price(1, 10, QStringLiteral("15"));
    fmEdCalc->done(ui::mrOk);
    gPriceEntry = false;
    fmEdCalc->FormActivate();
    fmEdCalc->txtQuantity->setText(QStringLiteral("2"));
    EXPECT_TRUE(fmEdCalc->bbOk->isEnabled());
    EXPECT_EQ(accept(), ui::mrOk);
}

TEST_F(EdCalcTest, TypedKeysSoundOnlyWithKeySound)
{
    struct Case
    {
        bool keySound, tender;
        QString keys;
        int beeps;
        QString text;
    };
    // With sound on, 1, Backspace, 2 gives three beeps and leaves 2; a letter and a symbol are
    // dropped in silence.
    const Case cases[] = {
        {false, false, "1.2", 0, "12"},
        {true, false, "1\b2", 3, "2"},
        {true, false, ".", 1, ""}, // a refused point in quantity mode
        {true, true, "5.5", 2, "5.5"}, // the point of an amount is silent
        {true, false, "A#", 0, ""},
    };
    for (const Case &c : cases) {
        gKeySound = c.keySound;
        gTenderEntry = c.tender;
        fmEdCalc->setAmountDue(1);
        fmEdCalc->FormActivate();
        // The field is cleared after FormActivate and the count reset, so each case types into
        // empty text and counts only its own beeps.
        fmEdCalc->txtQuantity->setText(QString());
        beeps = 0;
        test::typeText(fmEdCalc->txtQuantity, c.keys);
        EXPECT_EQ(beeps, c.beeps) << c.keys.toStdString();
        EXPECT_EQ(fmEdCalc->txtQuantity->text(), c.text) << c.keys.toStdString();
    }
}

TEST_F(EdCalcTest, CancelAndEscapeReturnCancelAndResetThePrompt)
{
    tender(20);
    test::showWithFocus(*fmEdCalc, fmEdCalc->txtQuantity);
    EXPECT_EQ(fmEdCalc->Label1->text(), "Amount Tendered");
    // Escape closes with mrCancel and resets the prompt, just as done(mrCancel) does.
    test::typeKey(fmEdCalc->txtQuantity, Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_EQ(fmEdCalc->result(), ui::mrCancel);
    EXPECT_EQ(fmEdCalc->Label1->text(), "Enter Quantity");

    test::showWithFocus(*fmEdCalc, fmEdCalc->txtQuantity);
    fmEdCalc->bbCancel->click();
    EXPECT_EQ(fmEdCalc->result(), ui::mrCancel);
}

TEST_F(EdCalcTest, CaptionAndBorder)
{
    // The dialog starts frameless, and setCaptioned adds the frame and takes it away again by
    // toggling FramelessWindowHint.
    EXPECT_EQ(fmEdCalc->windowTitle(), "Input Value");
    EXPECT_TRUE(fmEdCalc->windowFlags() & Qt::FramelessWindowHint);
    fmEdCalc->setCaptioned(true);
    EXPECT_FALSE(fmEdCalc->windowFlags() & Qt::FramelessWindowHint);
    fmEdCalc->setCaptioned(false);
    EXPECT_TRUE(fmEdCalc->windowFlags() & Qt::FramelessWindowHint);
}

} // namespace
