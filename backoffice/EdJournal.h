#pragma once

#include "backoffice/EnteredDocument.h"
#include "platform/ui/DbLink.h"

#include <QDialog>

class QFrame;
class QLineEdit;
class QPushButton;
namespace db {
class Table;
} // namespace db
namespace ui {
class DbCheckBox;
class DbEdit;
class DbGrid;
class DbLookupComboBox;
class DbNavigator;
class DbText;
} // namespace ui

// "Debtors Journal Entry": a journal on a customer's (module "DR") or a supplier's account whose
// lines name ledger accounts picked in the search dialog. No command of the program opens it;
// a caller hands it the journal (setDocument: its type, title and side, "DR" or "CR" as its
// module) and runs BeginJournalEntry, or, on the supplier side, shows it at the journal-number
// field.
//
// Invariants: a row without a customer is never posted, and a Save posts the row with
// everything its posting writes in one transaction.
class TfmEdJournal : public QDialog
{
    Q_OBJECT

public:
    enum Column { colCode = 0, colDescription = 1, colAmount = 2 };

    explicit TfmEdJournal(QWidget *parent = nullptr);
    ~TfmEdJournal() override;

    QLineEdit *txtInvoiceNo; // the journal number, hidden at first
    ui::DbText *DBText1; // TRANSNO
    QFrame *Panel2;
    ui::DbEdit *DBEdit18; // TRANSDATE
    ui::DbLookupComboBox *DBLookup; // CUSTNO, shown by name
    ui::DbEdit *DBEdit1; // CUSTNO, read-only; a double-click searches a customer
    QLineEdit *txtAdd1, *txtAdd2, *txtTown; // the customer's address, read-only
    ui::DbEdit *DBEdit2; // COMMENTS
    ui::DbLookupComboBox *dbLCurrency, *coDepartment;
    ui::DbEdit *dbAmount; // TRANSNET, hidden
    ui::DbCheckBox *cbPrinted; // "Journal Printed ?"
    ui::DbGrid *Gitems;
    QLineEdit *txtControl;
    ui::DbNavigator *nbNavigate;
    QPushButton *bbAdd, *bbSave, *bbCancel, *bbClose, *sbPrint;

    void BeginJournalEntry();
    const PostingDocument &document() const { return *m_document; }
    void setDocument(const PostingDocument &document) { m_document.set(document); }

    void dsSalesStateChange();
    void txtInvoiceNoKeyPress(); // Enter
    void txtInvoiceNoExit();
    void DBEdit1DblClick();
    void PickItem();
    void GitemsColExit(int column);
    void nbNavigateClick();
    void bbAddClick();
    void bbSaveClick();
    void bbCancelClick();
    void bbCloseClick();
    void FormClose();
    void sbPrintClick();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool salesSide() const;
    db::Table &header() const;
    void checkNumber(bool leaving);
    void showCustomer();
    EnteredDocument m_document;
    ui::FieldLink m_active; // the header's state
    ui::FieldLink m_customer; // the header's CUSTNO
};

extern TfmEdJournal *fmEdJournal;
