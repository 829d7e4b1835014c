/*
 * Tests for TfmpnDropCash, a frameless cash-drop alert whose Label1 blinks. A repeating 500 ms
 * Timer1 starts when the window is created, and each tick flips the label. ShowAlert puts the
 * caller's text in the label and returns the result of a modal run, which the dialogs fixture
 * answers in advance. The OK button closes the window with mrOk and leaves the timer running. Each
 * test creates the global fmpnDropCash in SetUp and drops it in TearDown.
 */
#include "pos/pnCashDrop.h"

#include "support/DialogsFixture.h"
#include "support/GlobalWindows.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimerEvent>

namespace {

class DropCashAlertTest : public test::DialogsFixture
{
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        fmpnDropCash = new TfmpnDropCash;
    }
    void TearDown() override
    {
        test::dropGlobal(fmpnDropCash);
        DialogsFixture::TearDown();
    }
    // One tick of the timer, delivered as the event loop would deliver it.
    void tick()
    {
        // The event must carry the timer's own id, because QTimer emits timeout only for an event
        // with its id; sendEvent delivers it at once, with no 500 ms wait.
        QTimerEvent event(fmpnDropCash->Timer1.timerId());
        QCoreApplication::sendEvent(&fmpnDropCash->Timer1, &event);
    }
};

TEST_F(DropCashAlertTest, TimerRunsFromCreationEveryHalfSecond)
{
    EXPECT_TRUE(fmpnDropCash->Timer1.isActive());
    EXPECT_EQ(fmpnDropCash->Timer1.interval(), 500);
    EXPECT_FALSE(fmpnDropCash->Timer1.isSingleShot());
}

TEST_F(DropCashAlertTest, EachTickTogglesTheLabelWhetherShownOrNot)
{
    // While the window is unshown, isVisible stays false, so the blinking can only be seen through
    // the label's own hidden flag.
    ASSERT_FALSE(fmpnDropCash->isVisible());
    const bool hiddenAtStart = fmpnDropCash->Label1->isHidden();
    for (int i = 1; i <= 4; ++i) {
        tick();
        // Odd ticks invert the starting state and even ticks restore it: i=1 gives !hiddenAtStart,
        // and i=2 gives hiddenAtStart again.
        EXPECT_EQ(fmpnDropCash->Label1->isHidden(), (i % 2 == 1) != hiddenAtStart) << i;
    }

    fmpnDropCash->show();
    const bool visible = fmpnDropCash->Label1->isVisible();
    tick();
    EXPECT_EQ(fmpnDropCash->Label1->isVisible(), !visible);
    tick();
    EXPECT_EQ(fmpnDropCash->Label1->isVisible(), visible);
    // The label keeps its space while hidden, so the layout does not shift on each blink.
    EXPECT_TRUE(fmpnDropCash->Label1->sizePolicy().retainSizeWhenHidden());
}

TEST_F(DropCashAlertTest, ShowsTheCallersTextModally)
{
    EXPECT_EQ(fmpnDropCash->Label1->text(), "TIME FOR A CASH DROP");
    EXPECT_TRUE(fmpnDropCash->windowFlags() & Qt::FramelessWindowHint);
    for (const char *text : {"No Cash Available to pay !!", "TIME FOR A CASH DROP"}) {
        // The answer is queued before ShowAlert, so its modal run returns mrOk and does not block.
        dialogs->answerModal(ui::mrOk);
        EXPECT_EQ(fmpnDropCash->ShowAlert(QLatin1String(text)), ui::mrOk);
        EXPECT_EQ(fmpnDropCash->Label1->text(), QLatin1String(text));
        EXPECT_EQ(dialogs->shown().back().text, "TfmpnDropCash");
    }
}

TEST_F(DropCashAlertTest, OkCloses)
{
    fmpnDropCash->show();
    fmpnDropCash->bbOk->click();
    EXPECT_FALSE(fmpnDropCash->isVisible());
    EXPECT_EQ(fmpnDropCash->result(), ui::mrOk);
    EXPECT_TRUE(fmpnDropCash->Timer1.isActive()) << "the timer outlives each showing";
}

} // namespace
