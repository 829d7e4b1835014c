/*
 * Maps a key event to the single character that an edit's key handler tests.
 */
#include "platform/ui/KeyPress.h"

#include <QKeyEvent>

namespace ui {

std::optional<QChar> keyPressChar(const QKeyEvent &event)
{
    const int key = event.key();
    if (key == Qt::Key_Backspace)
        return QLatin1Char('\b');
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return QLatin1Char('\r');
    // Escape and Tab give no character, even when the event carries text.
    if (event.text().isEmpty() || key == Qt::Key_Escape || key == Qt::Key_Tab
        || key == Qt::Key_Backtab)
        return std::nullopt;
    return event.text().at(0);
}

} // namespace ui
