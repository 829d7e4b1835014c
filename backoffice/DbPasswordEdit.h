#pragma once

#include "platform/ui/DbLink.h"

#include <QLineEdit>

// An editor of a stored password field (a user's TPASSWORD, the company's gate passwords). It
// never shows the stored value: it starts empty, masks and upper-cases what is typed, and a new
// password typed into it is written to the field as its hash when the edit is left, Enter is
// pressed or the record is saved. An empty edit leaves the stored password as it was.
//
// Invariants: the edit holds typed text only until it is written or another record becomes
// current; it is then emptied, undo history included.
class DbPasswordEdit : public QLineEdit, public ui::DataControl
{
    Q_OBJECT
public:
    explicit DbPasswordEdit(QWidget *parent = nullptr);
    ~DbPasswordEdit() override;

    void setDataSource(db::DataSource *source) { m_link.setDataSource(source); }
    db::DataSource *dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    QString dataField() const { return m_link.fieldName(); }

    // Writes the hash of what was typed into the field (putting the record in edit); true when
    // nothing was typed or the hash was written.
    bool updateRecord() override;
    // Drops what was typed.
    void wipe();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    ui::FieldLink m_link;
    bool m_writing = false;
};
