#pragma once

#include "backoffice/EnteredDocument.h"
#include "backoffice/LaunchTarget.h"
#include "platform/ui/DbLink.h"

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ui {
class DbCheckBox;
class DbEdit;
class DbGrid;
class DbLookupComboBox;
class DbNavigator;
class DbText;
} // namespace ui

// "CashBook Receipt Entry", "CashBook Payment Entry" and "CashBook Journal Entry": a cash-book
// row (date, name, bank, department, comments) and its account lines, picked in the search
// dialog. The data layer numbers, totals and books the row when Save posts it.
//
// Invariants: nothing is posted until every Save check passes, and a Save posts the row with
// everything its posting writes in one transaction. A payment number already used is refused
// before any row is created, and the number checked is the one posted.
class TfmEdCashbook : public QDialog, public CashbookTarget
{
    Q_OBJECT

public:
    // The columns of the line grid.
    enum Column { colCode = 0, colDescription = 1, colAmount = 2, colComments = 3 };

    explicit TfmEdCashbook(QWidget *parent = nullptr);
    ~TfmEdCashbook() override;

    QLabel *Label7; // "Receipt No. : " and the like
    ui::DbText *DBText1; // TRANSNO; a double-click searches a number
    QLineEdit *txtTransNo; // payments: the number of the payment to come
    QFrame *Panel2; // the document's fields
    ui::DbEdit *dbDate, *dbName, *DBEdit2, *dbAmount;
    ui::DbLookupComboBox *dbLookBank, *coDepartment;
    ui::DbCheckBox *cbPrinted; // "Receipt Printed ?": the row's PRINTED, read-only
    ui::DbGrid *Gitems;
    QLineEdit *txtControl; // "Control"
    ui::DbNavigator *nbNavigate;
    QPushButton *bbAdd, *bbSave, *bbCancel, *bbClose, *sbPrint;

    // Inserts a row and shows the window modally (a payment's window is showing already).
    void RunCashbookEntry();

    void dsCashStateChange();
    void bbAddClick();
    void bbSaveClick();
    void bbCancelClick();
    void bbCloseClick();
    bool FormCloseQuery();
    void txtTransNoKeyPress(); // Enter
    void txtTransNoExit();
    void nbNavigateClick();
    void DBText1DblClick();
    void GitemsEnter();
    void GitemsExit();
    void PickItem();
    // Tab in the grid, in the column left.
    void GitemsKeyDown(int column);
    void sbPrintClick();

    // The document the launcher opened the window for, with the payment number typed for it.
    const PostingDocument &document() const { return *m_document; }

    // CashbookTarget
    void setDocument(const PostingDocument &document) override { m_document.set(document); }
    void setCaption(const QString &text) override { setWindowTitle(text); }
    void setNumberLabel(const QString &text) override; // Label7
    void setActiveSource(db::DataSource *source) override;
    void showTypedNumber(bool shown) override; // txtTransNo
    void setTypedNumber(const QString &text) override;
    void focusTypedNumber() override;
    int show() override;
    void runEntry() override { RunCashbookEntry(); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override; // Escape closes, as Close does: never hides an entry
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void checkPaymentNo(bool leaving);
    bool paymentEntry() const;
    void bind();
    const QString &type() const { return m_document->transType; }
    EnteredDocument m_document;
    ui::FieldLink m_active; // follows the state of ActiveSource
    ui::FieldLink m_lines; // the lines stored, deleted or re-read
    bool m_summingLines = false; // the walk that sums them moves them too: not summed again
    bool m_placingNewLine = false; // a new line's cell is being set, not left by the user
};

extern TfmEdCashbook *fmEdCashbook;
