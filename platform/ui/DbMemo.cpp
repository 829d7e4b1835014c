/*
 * Binds a plain-text edit to a field. Each load replaces the text with the field's string, the
 * first keystroke after a load puts the data set in edit, and the text is written when the memo
 * loses the focus or through updateRecord(). m_loading hides text changes made by code from
 * edited(), and m_modified marks typed text that is not yet written.
 */
#include "platform/ui/DbMemo.h"

#include "platform/db/Field.h"

#include <QFocusEvent>

namespace ui {

DbMemo::DbMemo(QWidget *parent)
    : QPlainTextEdit(parent)
{
    m_link.onDataChange = [this] { load(); };
    m_link.onStateChange = [this] { applyState(); };
    connect(this, &QPlainTextEdit::textChanged, this, [this] { edited(); });
    applyState();
}

DbMemo::~DbMemo() = default;

void DbMemo::setReadOnly(bool on)
{
    m_readOnly = on;
    applyState();
}

void DbMemo::applyState()
{
    QPlainTextEdit::setReadOnly(m_readOnly || !m_link.canModify());
}

void DbMemo::load()
{
    const db::Field *f = m_link.field();
    m_loading = true;
    setPlainText(f ? f->asString() : QString());
    m_loading = false;
    m_modified = false;
    applyState();
}

void DbMemo::edited()
{
    // Only the first change after a load calls edit(); when the edit is refused, the field is
    // loaded again and the keystroke is dropped.
    if (m_loading || m_modified)
        return;
    const QString typed = toPlainText();
    if (!m_link.edit()) {
        load();
        return;
    }
    // Editing an empty data set inserts a record, which shows again: keep what was typed.
    if (toPlainText() != typed) {
        m_loading = true;
        setPlainText(typed);
        moveCursor(QTextCursor::End);
        m_loading = false;
    }
    m_modified = true;
}

bool DbMemo::updateRecord()
{
    db::Field *f = m_link.field();
    if (!m_modified || !f)
        return true;
    if (!runAction([&] { f->setAsString(toPlainText()); })) {
        setFocus();
        return false;
    }
    load();
    return true;
}

void DbMemo::focusOutEvent(QFocusEvent *event)
{
    // Losing the focus to a popup or another window writes nothing; when the write is refused, the
    // base handler does not run.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason
        && !updateRecord())
        return;
    QPlainTextEdit::focusOutEvent(event);
}

} // namespace ui
