#pragma once

#include "platform/ui/DbLink.h"

#include <QPlainTextEdit>

namespace ui {

// A multi-line edit of a text or memo field. Typing puts the data set in edit; the text is
// written when the memo loses the focus (or through updateRecord).
class DbMemo : public QPlainTextEdit, public DataControl
{
    Q_OBJECT
public:
    explicit DbMemo(QWidget *parent = nullptr);
    ~DbMemo() override;

    void setDataSource(db::DataSource *source) { m_link.setDataSource(source); }
    db::DataSource *dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    QString dataField() const { return m_link.fieldName(); }
    db::Field *field() const { return m_link.field(); }
    // Read-only as asked; the memo is also read-only while its field cannot be written.
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }
    bool isModified() const { return m_modified; }

    bool updateRecord() override;

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void load();
    void applyState();
    void edited();
    FieldLink m_link;
    bool m_readOnly = false;
    bool m_modified = false;
    bool m_loading = false;
};

} // namespace ui
