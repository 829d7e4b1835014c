/*
 * Shows each kind of blocking prompt as a modal Qt dialog over the active window, using the
 * application title where no caption is given. Every call waits for the user's answer and turns it
 * into a bool, an optional string or a modal result.
 */
#include "platform/ui/Dialogs.h"

#include "platform/ui/Application.h"

#include <QDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace ui {

void QtDialogs::showMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, Application::title(), text, QMessageBox::Ok,
        QApplication::activeWindow());
    box.exec();
}

bool QtDialogs::question(const QString &text, const QString &caption, int defaultButton)
{
    QMessageBox box(QMessageBox::Question, caption.isEmpty() ? Application::title() : caption,
        text, QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    // Only mrNo makes No the default; any other value, mrYes included, makes Enter answer Yes.
    box.setDefaultButton(defaultButton == mrNo ? QMessageBox::No : QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

bool QtDialogs::askOkCancel(const QString &text)
{
    QMessageBox box(QMessageBox::Information, Application::title(), text,
        QMessageBox::Ok | QMessageBox::Cancel, QApplication::activeWindow());
    return box.exec() == QMessageBox::Ok;
}

std::optional<QString> QtDialogs::inputBox(
    const QString &caption, const QString &prompt, const QString &value)
{
    bool ok = false;
    QString text = QInputDialog::getText(
        QApplication::activeWindow(), caption, prompt, QLineEdit::Normal, value, &ok);
    // A closed or cancelled box gives nullopt, so an empty string still means OK with nothing
    // typed.
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QString> QtDialogs::passwordBox(const QString &caption, const QString &prompt)
{
    bool ok = false;
    QString text = QInputDialog::getText(
        QApplication::activeWindow(), caption, prompt, QLineEdit::Password, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

int QtDialogs::showModal(QDialog &window)
{
    return window.exec();
}

} // namespace ui
