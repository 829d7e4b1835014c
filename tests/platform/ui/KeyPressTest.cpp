/*
 * Checks that ui::keyPressChar turns a key press into the character a key handler tests: digits
 * and letters as typed, Backspace as itself, and both Return and Enter as a carriage return, while
 * Escape, Tab, Backtab, arrows and function keys give none.
 */
#include "platform/ui/KeyPress.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

TEST(KeyPressTest, AKeyGivesTheCharacterItsHandlerTestsOrNoneForAMoveOrCommand)
{
    const struct
    {
        Qt::Key key;
        QString text;
        std::optional<QChar> expected;
    } cases[] = {
        {Qt::Key_7, "7", QChar('7')},
        {Qt::Key_A, "a", QChar('a')},
        {Qt::Key_Backspace, "\b", QChar('\b')},
        {Qt::Key_Return, "\r", QChar('\r')},
        {Qt::Key_Enter, "\r", QChar('\r')},
        {Qt::Key_Escape, "\x1b", std::nullopt},
        {Qt::Key_Tab, "\t", std::nullopt},
        {Qt::Key_Backtab, "", std::nullopt},
        {Qt::Key_Left, "", std::nullopt},
        {Qt::Key_F6, "", std::nullopt},
    };
    for (const auto &c : cases) {
        // Each case is a bare press with no modifiers, so only the key code and its text decide
        // the result.
        const QKeyEvent event(QEvent::KeyPress, c.key, Qt::NoModifier, c.text);
        EXPECT_EQ(ui::keyPressChar(event), c.expected) << c.text.toStdString();
    }
}

} // namespace
