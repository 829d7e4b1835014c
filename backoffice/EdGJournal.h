#pragma once

#include "backoffice/EnteredDocument.h"
#include "backoffice/LaunchTarget.h"
#include "platform/ui/DbLink.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
namespace db {
class Table;
} // namespace db
namespace ui {
class DbEdit;
class DbGrid;
class DbLookupComboBox;
class DbNavigator;
class DbText;
} // namespace ui

// "General Ledger Manual Journal Entry": a journal header and its lines, which are ledger rows
// from the moment they are entered. Save posts the journal only when its debits and credits
// agree within half a cent; the data layer then numbers it and completes its lines. The window
// stays open beside the main window.
//
// Invariants: the lines belong to the pending journal: cancelling or closing without Save
// removes them, and Save writes the header and completes the lines in one transaction. An
// unbalanced journal is never posted.
class TfmEdGJournal : public QDialog, public DocumentTarget
{
    Q_OBJECT

public:
    enum Column { colCode = 0, colDescription = 1, colDetails = 2, colAmount = 3 };

    explicit TfmEdGJournal(QWidget *parent = nullptr);
    ~TfmEdGJournal() override;

    ui::DbText *DBText1; // TRANSNO
    ui::DbEdit *DBEdit18; // TRANSDATE
    ui::DbEdit *DBEdit1; // COMMENTS
    ui::DbLookupComboBox *DBLookupComboBox1; // DEPARTMENT
    ui::DbGrid *Gitems;
    QLineEdit *txtBalance; // "Balance :"
    ui::DbNavigator *DBNavigator1;
    QPushButton *bbSave, *bbCancel, *bbClose, *sbPrint;

    // Inserts a journal and shows the window without waiting.
    void RunJournalEntry();

    void dsSalesStateChange();
    void bbSaveClick();
    void bbCancelClick();
    void bbCloseClick();
    void GitemsEnter();
    void GitemsExit();
    void PickItem();
    // The grid's cell left the column.
    void GitemsColExit(int column);
    void sbPrintClick();

    // The journal the launcher opened the window for.
    const PostingDocument &document() const { return *m_document; }

    // DocumentTarget
    void setDocument(const PostingDocument &document) override { m_document.set(document); }
    int show() override;
    void runEntry() override { RunJournalEntry(); }
    bool cancelEntry() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override; // Escape closes, as Close does: never hides a journal in entry
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool pickAccount(); // the search dialog; true when an account was chosen
    db::Table &editLine(); // the current line, in edit
    void removeLeftLines();
    // The signed sum of the journal's stored lines, in txtBalance.
    void showBalance();
    ui::FieldLink m_active; // follows the journal's state
    ui::FieldLink m_lines; // the lines stored, deleted or re-read
    double m_total = 0, m_debits = 0, m_credits = 0;
    EnteredDocument m_document; // what the launcher opened the window for
};

extern TfmEdGJournal *fmEdGJournal;
