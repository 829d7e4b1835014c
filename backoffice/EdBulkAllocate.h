#pragma once

#include "backoffice/LaunchTarget.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;
class QTableWidget;
namespace ui {
class DbEdit;
class DbNavigator;
} // namespace ui

// Settles a customer's unallocated credits against unpaid debits in one step: the user marks
// receipts and credits in one list (Query1) and invoices in the other (Query2); when the two
// marked totals agree, every marked row is set paid ("PD"). No amount changes and nothing goes
// to the ledger. The launcher sets the statements of both queries, the customer table
// (ActiveSource) and gAllocationLedger (0: RvSales, else RvPurchases).
//
// Invariants: Save changes nothing unless the balance (as last computed when a list was left)
// is 0 within half a cent; then all the marked rows' statuses change in one transaction, or
// none; the rows are found by customer, type and number, never by a list's cursor; both lists
// are read again afterwards, so a settled row is never offered again.
class TfmEdBulkAllocate : public QDialog
{
    Q_OBJECT

public:
    explicit TfmEdBulkAllocate(QWidget *parent = nullptr);
    ~TfmEdBulkAllocate() override;

    db::DataSource ActiveSource; // the customer table
    ui::DbEdit *DBEdit2; // CUSTNAME
    QLineEdit *txtCustNo;
    ui::DbNavigator *nbNavigate;
    db::Query Query1; // credits: receipts, credit notes, negative amounts
    db::Query Query2; // debits: invoices, cash sales, positive journals
    QTableWidget *dbRct; // "Transaction", "Number", "Date", "Amount"
    QTableWidget *dbInv; // "Type", "Number", "Date", "Amount"
    QLineEdit *txtRct, *txtAlloc, *txtBal; // "Receipt Total", "Allocation", "Balance"
    QPushButton *bbSave, *bbClose;

    void FormActivate();
    void txtCustNoExit();
    void DBEdit1Change(); // the current customer changed
    void dbRctExit();
    void dbInvExit();
    void bbSaveClick();
    void FormCloseQuery();

    double receiptTotal() const { return m_receipts; }
    double allocationTotal() const { return m_allocation; }

    LaunchTarget &target();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reRun(); // both queries for the current customer, and both lists
    void fillLists();
    void showTotals();

    class Target;
    std::unique_ptr<Target> m_target;
    int m_listener = 0;
    double m_receipts = 0, m_allocation = 0, m_balance = 0;
};

extern TfmEdBulkAllocate *fmEdBulkAllocate;
