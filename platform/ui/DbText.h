#pragma once

#include "platform/ui/DbLink.h"

#include <QLabel>

namespace ui {

// A label showing a field of the current record, formatted.
class DbText : public QLabel
{
    Q_OBJECT
public:
    explicit DbText(QWidget *parent = nullptr);

    void setDataSource(db::DataSource *source) { m_link.setDataSource(source); }
    db::DataSource *dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    QString dataField() const { return m_link.fieldName(); }
    db::Field *field() const { return m_link.field(); }

private:
    void load();
    FieldLink m_link;
};

} // namespace ui
