/*
 * Binds a line edit to a field. It shows formatted text when unfocused and edit text while focused
 * and editable. The first keystroke puts the data set in edit through edited(). updateRecord()
 * writes the field and load() shows it again. m_modified is what separates pending typing from
 * loaded text: load clears it, and only edited() sets it.
 */
#include "platform/ui/DbEdit.h"

#include "platform/db/DataSet.h"
#include "platform/db/Error.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbFormat.h"

#include <QKeyEvent>
#include <QValidator>

namespace ui {

namespace {

// Changes the case of whatever the edit shows, typed or loaded, as its charCase asks.
class CaseValidator : public QValidator
{
public:
    explicit CaseValidator(DbEdit *edit)
        : QValidator(edit)
        , m_edit(edit)
    { }
    // Rewrites the input's case in place and always accepts it, so no typing is ever refused here.
    State validate(QString &input, int &) const override
    {
        if (m_edit->charCase() == DbEdit::CharCase::Upper)
            input = input.toUpper();
        else if (m_edit->charCase() == DbEdit::CharCase::Lower)
            input = input.toLower();
        return Acceptable;
    }

private:
    DbEdit *m_edit;
};

} // namespace

DbEdit::DbEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setValidator(new CaseValidator(this));
    m_link.onDataChange = [this] { load(); };
    m_link.onStateChange = [this] { applyState(); };
    connect(this, &QLineEdit::textEdited, this, [this] { edited(); });
    applyState();
}

DbEdit::~DbEdit() = default;

void DbEdit::setCharCase(CharCase charCase)
{
    m_charCase = charCase;
    setText(text());
}

void DbEdit::setReadOnly(bool on)
{
    m_readOnly = on;
    applyState();
}

bool DbEdit::editable() const
{
    return !m_readOnly && m_link.canModify();
}

void DbEdit::applyState()
{
    QLineEdit::setReadOnly(!editable());
}

// A sized String field caps the length at its size. Example: size 20 allows 20 characters; any
// other field gets 32767. applyState runs again because the field or its writability may have
// changed.
void DbEdit::load()
{
    m_modified = false;
    const db::Field *f = m_link.field();
    const bool text = f && f->dataType() == db::FieldType::String && f->size() > 0;
    setMaxLength(text ? f->size() : 32767);
    if (!f)
        setText({});
    else
        setText(hasFocus() && editable() ? editText(*f) : formatValue(*f));
    applyState();
}

void DbEdit::reset()
{
    load();
}

// Runs only on the first keystroke after a load. If edit() is refused, the reload drops the
// keystroke.
void DbEdit::edited()
{
    if (m_modified)
        return;
    const QString typed = text();
    const int pos = cursorPosition();
    if (!m_link.edit()) {
        load();
        return;
    }
    // Editing an empty data set inserts a record, which shows again: keep what was typed.
    if (text() != typed) {
        setText(typed);
        setCursorPosition(pos);
    }
    m_modified = true;
}

// On failure m_modified stays set, so the typed text is kept. SilentAbort shows nothing, and any
// other error shows its message and selects the text. On success load() reformats the text and
// clears the flag.
bool DbEdit::updateRecord()
{
    db::Field *f = m_link.field();
    if (!m_modified || !f)
        return true;
    try {
        f->setAsString(text());
    } catch (const SilentAbort &) {
        setFocus();
        return false;
    } catch (const std::exception &e) {
        dialogs().showMessage(QString::fromUtf8(e.what()));
        selectAll();
        setFocus();
        return false;
    }
    load();
    return true;
}

// Enter with a refused write is swallowed. Escape with pending typing restores the field and is
// swallowed. Otherwise the key goes on to QLineEdit.
void DbEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!updateRecord()) {
            event->accept();
            return;
        }
        break;
    case Qt::Key_Escape:
        if (m_modified) {
            reset();
            selectAll();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QLineEdit::keyPressEvent(event);
}

// Switches from the formatted text to the edit text, unless typing is pending.
void DbEdit::focusInEvent(QFocusEvent *event)
{
    if (!m_modified)
        load(); // the plain text, for typing
    QLineEdit::focusInEvent(event);
}

void DbEdit::focusOutEvent(QFocusEvent *event)
{
    // A menu or another program taking the focus is not leaving the edit.
    const bool leaving = event->reason() != Qt::PopupFocusReason
        && event->reason() != Qt::ActiveWindowFocusReason;
    if (leaving) {
        if (!updateRecord())
            return; // the focus came back; the edit never lost it
        load(); // the formatted text
    }
    QLineEdit::focusOutEvent(event);
}

} // namespace ui
