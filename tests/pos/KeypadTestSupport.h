#pragma once

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>

namespace test {

// One key typed on the keyboard into a widget, press and release.
inline void typeKey(QWidget *target, int key, const QString &text = {},
    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// Each character of the text typed into the edit.
inline void typeText(QLineEdit *edit, const QString &text)
{
    for (QChar c : text) {
        if (c == u'\b')
            typeKey(edit, Qt::Key_Backspace, QStringLiteral("\b"));
        else
            typeKey(edit, int(c.toUpper().unicode()), QString(c));
    }
}

// Shows the window (without a modal loop) as the active one and puts the focus into the field.
inline void showWithFocus(QDialog &window, QWidget *field)
{
    if (!window.isVisible())
        window.show();
    window.activateWindow();
    QApplication::processEvents();
    // A window shown again after hiding is not made active again by the offscreen platform.
    if (QApplication::activeWindow() != &window)
        QApplication::setActiveWindow(&window);
    if (field)
        field->setFocus();
    QApplication::processEvents();
}

} // namespace test
