/*
 * Binds a check box to a field. It reloads whenever the field's data changes, and a click writes
 * the field instead of flipping the box by itself.
 */
#include "platform/ui/DbCheckBox.h"

#include "platform/db/Field.h"

namespace ui {

DbCheckBox::DbCheckBox(QWidget *parent)
    : QCheckBox(parent)
{
    m_link.onDataChange = [this] { load(); };
}

void DbCheckBox::setValueChecked(const QString &values)
{
    m_checked = values;
    load();
}

void DbCheckBox::setValueUnchecked(const QString &values)
{
    m_unchecked = values;
    load();
}

// A Boolean field is read directly. For other fields, the trimmed text is compared, ignoring case,
// with each trimmed ';' entry of m_checked. Example: "T;Y" with a field holding " y " reads as
// checked. No field gives unchecked.
void DbCheckBox::load()
{
    const db::Field *f = m_link.field();
    bool on = false;
    if (f && f->dataType() == db::FieldType::Boolean) {
        on = f->asBoolean();
    } else if (f) {
        const QString v = f->asString().trimmed();
        for (const QString &c : m_checked.split(';'))
            on = on || v.compare(c.trimmed(), Qt::CaseInsensitive) == 0;
    }
    setChecked(on);
}

// The base toggle is never called, so the box changes only through the field. A write uses the
// first entry only: "T;Y" writes "T". The load afterwards shows the stored value even when the
// write failed.
void DbCheckBox::nextCheckState()
{
    if (m_readOnly || !m_link.edit())
        return;
    const bool on = !isChecked();
    db::Field *f = m_link.field();
    runAction([&] {
        if (f->dataType() == db::FieldType::Boolean)
            f->setAsBoolean(on);
        else
            f->setAsString((on ? m_checked : m_unchecked).section(';', 0, 0));
    });
    load();
}

} // namespace ui
