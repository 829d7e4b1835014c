#pragma once

#include "backoffice/EnteredDocument.h"
#include "backoffice/LaunchTarget.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QDialog>

#include <memory>

#include <vector>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
namespace ui {
class DbEdit;
class DbLookupComboBox;
class DbText;
} // namespace ui

// A debtor's receipt ("RCT" in RvSales) or a payment to a creditor ("PMT" in RvPurchases),
// allocated item by item against the account's open items (cash sales and invoices on account
// for a receipt, goods received for a payment). Save stores the document with its paid amount
// and status, raises each allocated item's paid amount and status, and adds a receipt to the
// shift's takings of its pay type. The launcher sets the header table (ActiveSource), the
// captions, the document and the statement of the open-items query Query1 (:mcustno).
//
// Invariants:
// - An item is offered only what is left of it after the rows above; the rows never allocate
//   more than the document's amount, and a full grid refuses a further allocation, so every
//   allocation made is saved.
// - Save writes only an amount allocated in full or not at all (money within half a cent); a
//   part allocation writes nothing and says so.
// - The document, its cash-book and ledger rows, the allocated items and the shift row are
//   written in one transaction, or nothing is; a failure keeps the typed entry and the grid.
class TfmEdReceipts : public QDialog
{
    Q_OBJECT

public:
    static constexpr int ItemRows = 49;

    explicit TfmEdReceipts(QWidget *parent = nullptr);
    ~TfmEdReceipts() override;

    db::DataSource ActiveSource; // taSales or taPurchases, set by the launcher
    QLabel *Label1; // "Receipt No." or "Payment No."
    ui::DbText *DBText1; // TRANSNO
    QLineEdit *txtChequeno; // the payment number, payments only
    QWidget *Panel1; // the entry fields
    ui::DbEdit *DBEdit1; // TRANSDATE
    ui::DbEdit *DBEdit2; // CUSTNO
    QToolButton *SpeedButton1; // the customer lookup
    QLineEdit *txtName;
    ui::DbEdit *DBEdit8; // TRANSNET
    QGroupBox *dbMode; // PAYTYPE: "Cash", "Cheque", "Card", "Voucher"
    QButtonGroup *dbModeItems; // ids 1 to 4
    ui::DbEdit *DBEdit9; // COMMENTS
    ui::DbLookupComboBox *cbBank; // BANK of the pending cash-book row
    QLineEdit *txtLimit; // "Control Balance": the amount left to allocate
    QLineEdit *txtBalance; // the item number to allocate
    QToolButton *SpeedButton2; // the open-items list
    QTableWidget *QItems; // "Date", "Type", "Number", "Amount", "Allocated", "Balance"
    QPushButton *bbAdd, *bbSave, *bbCancel, *bbClose;
    QToolButton *sbPrint;
    db::Query Query1; // the customer's open items
    db::Table Table1; // the allocated items' table

    // One allocation of the grid.
    struct Allocation
    {
        QString type, number;
        QVariant lineNo; // with the type, the item itself: two items may share a number
        double amount = 0; // the item's balance before this row
        double allocated = 0;
        double balance = 0; // after it
    };
    const std::vector<Allocation> &allocations() const { return m_rows; }
    double amountLeft() const { return m_left; }

    void FormActivate();
    void ActiveSourceStateChange();
    void bbAddClick();
    void SetDefaultBank();
    void txtChequenoExit();
    void DBEdit2Exit();
    void SpeedButton1Click();
    void DBEdit8Enter();
    void DBEdit8Exit();
    void txtBalanceKeyPress(); // Enter in the item field
    void txtBalanceExit();
    void SpeedButton2Click();
    void bbSaveClick();
    void bbCancelClick();
    void FormCloseQuery();
    void sbPrintClick();

    LaunchTarget &target();
    // The document the launcher opened the window for, with the payment number typed for it.
    const PostingDocument &document() const { return *m_document; }
    void setDocument(const PostingDocument &document) { m_document.set(document); }
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool payment() const;
    db::Table &header() const;
    db::Table &accounts() const;
    void customerChosen(const QString &code);
    QString paymentHolding(const QString &number) const;
    void allocate(bool enter);
    void clearGrid();
    void refuse(const QString &item, const QString &message);
    void focusFirstField();
    void showLeft();
    void showMode();
    void writeSettlement(double amount, const std::vector<Allocation> &rows);

    EnteredDocument m_document;
    class Target;
    std::unique_ptr<Target> m_target;
    int m_listener = 0;
    double m_left = 0;
    std::vector<Allocation> m_rows;
    double m_allocatedOf = 0; // the amount the rows allocate
    QString m_itemsOf; // the account whose open items Query1 holds
    QString m_refused; // the item number last refused, until it is typed again
    QString m_refusedNumber; // the payment number last refused, not refused again on leaving
};

extern TfmEdReceipts *fmEdReceipts;
