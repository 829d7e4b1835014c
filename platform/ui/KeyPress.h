#pragma once

// The character a key press hands an edit's key-press handler, as the old platform's key-press
// event handed it: its handlers test and change that character.

#include <QChar>
#include <optional>

class QKeyEvent;

namespace ui {

// Backspace gives '\b', Return and Enter '\r', any other key with text its first character.
// A key that is no character (a move, Escape, Tab, a function key) gives none: the edit
// handles it itself.
std::optional<QChar> keyPressChar(const QKeyEvent &event);

} // namespace ui
