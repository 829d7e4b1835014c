#include "platform/ui/DbText.h"

#include "platform/ui/DbFormat.h"

namespace ui {

DbText::DbText(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText); // a value that looks like markup is still just text
    m_link.onDataChange = [this] { load(); };
}

void DbText::load()
{
    const db::Field *f = m_link.field();
    setText(f ? formatValue(*f) : QString());
}

} // namespace ui
