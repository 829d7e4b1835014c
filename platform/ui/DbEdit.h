#pragma once

#include "platform/ui/DbLink.h"

#include <QLineEdit>

namespace ui {

// A one-line edit of a field of the current record. It shows the field formatted; while it is
// focused and takes typing, a number shows plain, rounded to its format's decimals. Typing puts
// the data set in edit, and Enter or leaving the edit writes the text to the field. Posting is the
// caller's (or a navigator's) business. A value the field refuses is shown in a message; the typed
// text and the focus stay.
class DbEdit : public QLineEdit, public DataControl
{
    Q_OBJECT
public:
    enum class CharCase { Normal, Upper, Lower };

    explicit DbEdit(QWidget *parent = nullptr);
    ~DbEdit() override;

    void setDataSource(db::DataSource *source) { m_link.setDataSource(source); }
    db::DataSource *dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    QString dataField() const { return m_link.fieldName(); }
    db::Field *field() const { return m_link.field(); }

    void setCharCase(CharCase charCase);
    CharCase charCase() const { return m_charCase; }
    // Read-only as asked; the edit is also read-only while its field cannot be written.
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }
    bool isModified() const { return m_modified; }

    bool updateRecord() override;
    // Shows the field again, dropping what was typed.
    void reset();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Takes typing: neither read-only as asked nor bound to a field that cannot be written.
    bool editable() const;
    void load();
    void applyState();
    void edited();

    FieldLink m_link;
    CharCase m_charCase = CharCase::Normal;
    bool m_readOnly = false;
    bool m_modified = false;
};

} // namespace ui
