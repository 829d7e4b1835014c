#pragma once

#include "platform/ui/DbLink.h"

#include <QComboBox>

namespace ui {

// A combo box over a key field: its items are the listField of every row of the list
// source's data set, and it shows the row whose keyField equals the field. Choosing a row
// writes its key. The list is read again when the list data set was opened, moved or posted,
// the next time the combo shows or drops down (never while that data set is being edited or
// walked with its controls disabled).
class DbLookupComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit DbLookupComboBox(QWidget *parent = nullptr);
    ~DbLookupComboBox() override;

    void setDataSource(db::DataSource *source) { m_link.setDataSource(source); }
    db::DataSource *dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    QString dataField() const { return m_link.fieldName(); }
    db::Field *field() const { return m_link.field(); }

    void setListSource(db::DataSource *source);
    db::DataSource *listSource() const { return m_list; }
    void setKeyField(const QString &name);
    QString keyField() const { return m_keyField; }
    // The field shown for each row, the key field when empty; several fields separated by ";"
    // are shown side by side.
    void setListField(const QString &name);
    QString listField() const { return m_listField; }
    void setReadOnly(bool on) { m_readOnly = on; }
    bool isReadOnly() const { return m_readOnly; }

    // The key of the row shown; null when none.
    QVariant keyValue() const { return currentData(); }
    void showPopup() override;

private:
    void load();
    void fillList();
    void choose(int index);
    FieldLink m_link;
    db::DataSource *m_list = nullptr;
    int m_listListener = 0;
    QString m_keyField, m_listField;
    bool m_listDirty = true;
    bool m_filling = false;
    bool m_readOnly = false;
};

} // namespace ui
