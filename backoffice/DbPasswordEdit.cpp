#include "backoffice/DbPasswordEdit.h"

#include "platform/db/Field.h"
#include "platform/db/Passwords.h"
#include "platform/ui/Application.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QValidator>

namespace {

// Passwords are stored as hashes of the upper-cased text, so the edit upper-cases as it goes.
class UpperCase : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

DbPasswordEdit::DbPasswordEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setValidator(new UpperCase(this));
    setEchoMode(QLineEdit::Password);
    setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
    setContextMenuPolicy(Qt::NoContextMenu); // no copying the text out
    // Another record, or the one shown read again: a new password typed for the old one
    // must not be written to it.
    m_link.onDataChange = [this] {
        if (!m_writing)
            wipe();
    };
}

DbPasswordEdit::~DbPasswordEdit()
{
    wipe();
}

void DbPasswordEdit::wipe()
{
    // setText (unlike clear) also drops the undo history, which holds the typed text.
    if (!text().isEmpty() || isUndoAvailable())
        setText(QString());
}

bool DbPasswordEdit::updateRecord()
{
    if (text().isEmpty())
        return true;
    db::Field *f = m_link.field();
    if (!f || !m_link.edit())
        return false;
    m_writing = true;
    const bool written
        = ui::runAction([&] { f->setAsString(db::hashPassword(text().toUpper())); });
    m_writing = false;
    if (written)
        wipe();
    return written;
}

void DbPasswordEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        updateRecord();
    QLineEdit::keyPressEvent(event);
}

void DbPasswordEdit::focusOutEvent(QFocusEvent *event)
{
    // A message box of our own taking the focus is no leaving of the edit.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        updateRecord();
    QLineEdit::focusOutEvent(event);
}
