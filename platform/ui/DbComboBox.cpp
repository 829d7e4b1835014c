/*
 * Binds a combo box to a text field. load() selects the matching item, choosing an item writes at
 * once through write(), and typed text is held until updateRecord(). m_modified marks pending
 * typing, and each load or write clears it.
 */
#include "platform/ui/DbComboBox.h"

#include "platform/db/Field.h"

#include <QFocusEvent>
#include <QLineEdit>

namespace ui {

DbComboBox::DbComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setInsertPolicy(NoInsert); // the items are fixed; typing never adds one
    m_link.onDataChange = [this] { load(); };
    connect(this, &QComboBox::activated, this, [this] { write(currentText()); });
    // Only user typing sets the line edit's modified flag, so text put in by load() never counts
    // as pending.
    connect(this, &QComboBox::editTextChanged, this, [this] {
        if (lineEdit() && lineEdit()->isModified())
            m_modified = true;
    });
}

DbComboBox::~DbComboBox() = default;

// MatchFixedString matches without regard to case. A value with no item gives index -1, so no item
// is selected, though an editable box still shows the text.
void DbComboBox::load()
{
    m_modified = false;
    const db::Field *f = m_link.field();
    const QString text = f ? f->asString() : QString();
    setCurrentIndex(findText(text, Qt::MatchFixedString));
    if (isEditable()) {
        setEditText(text);
        lineEdit()->setModified(false);
    }
}

// Choosing the item already shown does not put the data set in edit, because edit() is reached
// only when the text differs.
void DbComboBox::write(const QString &text)
{
    m_modified = false;
    db::Field *f = m_link.field();
    if (!m_readOnly && f && f->asString() != text && m_link.edit())
        runAction([&] { f->setAsString(text); });
    load();
}

// The typed text is taken before edit(), since edit() can reload the box. On a refused write the
// text goes back and the focus stays, and false tells the caller to stop.
bool DbComboBox::updateRecord()
{
    if (!m_modified)
        return true;
    const QString typed = currentText(); // editing an empty data set re-shows it
    db::Field *f = m_link.field();
    if (m_readOnly || !m_link.edit()) {
        load();
        return true;
    }
    if (!runAction([&] { f->setAsString(typed); })) {
        setEditText(typed);
        setFocus();
        return false;
    }
    load();
    return true;
}

void DbComboBox::showPopup()
{
    if (!m_readOnly)
        QComboBox::showPopup();
}

// A popup or a switch to another window writes nothing. When the write fails, the base handler is
// skipped.
void DbComboBox::focusOutEvent(QFocusEvent *event)
{
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason
        && !updateRecord())
        return;
    QComboBox::focusOutEvent(event);
}

} // namespace ui
