#pragma once

#include "platform/ui/DbLink.h"

#include <QCheckBox>

namespace ui {

// A check box over a Boolean field, or over a text field holding valueChecked or
// valueUnchecked ("T;Y" lists several values that read as checked). A click writes the field
// at once.
class DbCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit DbCheckBox(QWidget *parent = nullptr);

    void setDataSource(db::DataSource *source) { m_link.setDataSource(source); }
    db::DataSource *dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    QString dataField() const { return m_link.fieldName(); }
    db::Field *field() const { return m_link.field(); }

    void setValueChecked(const QString &values);
    QString valueChecked() const { return m_checked; }
    void setValueUnchecked(const QString &values);
    QString valueUnchecked() const { return m_unchecked; }
    void setReadOnly(bool on) { m_readOnly = on; }
    bool isReadOnly() const { return m_readOnly; }

protected:
    void nextCheckState() override;

private:
    void load();
    FieldLink m_link;
    QString m_checked = QStringLiteral("True");
    QString m_unchecked = QStringLiteral("False");
    bool m_readOnly = false;
};

} // namespace ui
