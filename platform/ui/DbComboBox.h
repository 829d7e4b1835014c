#pragma once

#include "platform/ui/DbLink.h"

#include <QComboBox>

namespace ui {

// A combo box of fixed items over a text field: it shows the item equal to the field (any
// case) and choosing an item writes its text. When editable, typed text is written on Enter or
// when the combo loses the focus.
class DbComboBox : public QComboBox, public DataControl
{
    Q_OBJECT
public:
    explicit DbComboBox(QWidget *parent = nullptr);
    ~DbComboBox() override;

    void setDataSource(db::DataSource *source) { m_link.setDataSource(source); }
    db::DataSource *dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    QString dataField() const { return m_link.fieldName(); }
    db::Field *field() const { return m_link.field(); }
    void setReadOnly(bool on) { m_readOnly = on; }
    bool isReadOnly() const { return m_readOnly; }

    bool updateRecord() override;
    void showPopup() override;

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void load();
    void write(const QString &text);
    FieldLink m_link;
    bool m_readOnly = false;
    bool m_modified = false;
};

} // namespace ui
