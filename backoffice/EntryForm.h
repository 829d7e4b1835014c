#pragma once

#include <QDialog>

#include <functional>

class QFormLayout;
class QHBoxLayout;
class QPushButton;
class QShowEvent;
class QVBoxLayout;
namespace db {
class Connection;
class DataSet;
class DataSource;
} // namespace db
namespace ui {
class DbCheckBox;
class DbComboBox;
class DbEdit;
class DbLookupComboBox;
class DbNavigator;
} // namespace ui

// The button pattern of the entry and maintenance windows, driven by the state of the table
// the window edits (its active source): Save and Cancel are enabled only while it edits
// (edit or insert), Close and the navigator only while it browses, Add is visible only when it
// does not edit, and the code field is editable only while a new record is inserted. Save is
// the navigator's edit followed by its post, Cancel its cancel, Add its insert (the code field
// takes the focus); Close (and the window's own close) drops a pending edit. In the code field F2
// finds a record (FindRecord) and Ctrl+D deletes the current record through the navigator, with
// its confirmation, once MayDelete allows it.
//
// A window puts its controls into Body and may add buttons to Buttons; it overrides the
// handlers it changes and calls the base for the pattern itself.
class TEntryForm : public QDialog
{
    Q_OBJECT

public:
    explicit TEntryForm(QWidget *parent = nullptr);
    ~TEntryForm() override;

    QWidget *Body; // the window's own controls
    QHBoxLayout *Buttons; // the navigator and the buttons, left to right
    ui::DbNavigator *Navigator; // moves only; Save, Cancel and Add act through it
    QPushButton *bbAdd;
    QPushButton *bbSave;
    QPushButton *bbCancel;
    QPushButton *bbClose;

    void setActiveSource(db::DataSource *source);
    db::DataSource *activeSource() const { return m_source; }
    db::DataSet *activeSet() const;
    // The table edits: edit or insert state.
    bool Editing() const;
    // A new record is being inserted.
    bool Inserting() const;

    // The field that holds the record's code: editable only while inserting, F2 and Ctrl+D.
    void setCodeControl(ui::DbEdit *code);
    ui::DbEdit *codeControl() const { return m_code; }

    // The row's code is held by another row on file: the keyboard goes to the code, and the
    // post that follows is refused, naming that row.
    void FocusCodeOnFile();

    virtual void ActiveSourceStateChange();
    virtual void bbAddClick();
    virtual void bbSaveClick();
    virtual void bbCancelClick();
    virtual void bbCloseClick();
    // F2 in the code field.
    virtual void FindRecord() { }
    // Ctrl+D in the code field: deletes the current record through the navigator when
    // MayDelete allows it.
    void DeleteCurrent();
    virtual bool MayDelete() { return true; }

    void reject() override; // the system's close goes the way of Close

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Tab follows the window's layout, whatever order its controls were made in.
    void showEvent(QShowEvent *event) override;

private:
    db::DataSource *m_source = nullptr;
    int m_listener = 0;
    ui::DbEdit *m_code = nullptr;
};

// Runs the writes of one save in one transaction of the connection: all of them are kept, or,
// when one fails, none is and the error passes on after `undo` has put the windows' tables
// back in step with the file.
void SaveTogether(db::Connection &connection, const std::function<void()> &writes,
    const std::function<void()> &undo = {});

// Shows a window modally through the dialogs of the application.
int ShowWindow(QDialog &window);

// Data-aware controls on the rows of a form, named after their field ("db" + field), as the
// maintenance windows lay them out.
namespace entry {
ui::DbEdit *addEdit(QFormLayout *form, const QString &label, db::DataSource *source,
    const QString &field, bool upperCase = false);
ui::DbCheckBox *addCheck(
    QFormLayout *form, const QString &caption, db::DataSource *source, const QString &field);
// A drop-down list whose chosen text is stored.
ui::DbComboBox *addList(QFormLayout *form, const QString &label, db::DataSource *source,
    const QString &field, const QStringList &items);
// A choice of the rows of another table: its key stored, listField shown.
ui::DbLookupComboBox *addLookup(QFormLayout *form, const QString &label, db::DataSource *source,
    const QString &field, db::DataSource *list, const QString &key, const QString &listField);
} // namespace entry
