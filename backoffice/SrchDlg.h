#pragma once

#include "platform/db/DataSource.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
namespace ui {
class DbGrid;
} // namespace ui

// The account and customer search dialog: picks a ledger account (cash-book and journal lines)
// or a customer or supplier (the debtors journal). One list shows at a time; the search locates
// the first row whose chosen column begins with the typed text, whatever its case. The chosen
// row is the current row of the list's table.
//
// Invariants: the typed text is matched literally; the dialog never writes a record; a search
// that finds nothing leaves the position where it was.
class TxSearchDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TxSearchDlg(QWidget *parent = nullptr);
    ~TxSearchDlg() override;

    db::DataSource DataSource1; // the customer list: taClients, or taSuppliers
    ui::DbGrid *DBGrid2; // the chart of accounts
    ui::DbGrid *DBGrid4; // customers or suppliers
    QComboBox *OrderCombo; // the field searched
    QLineEdit *SearchEd;
    QPushButton *SearchButton; // enabled while SearchEd holds text
    QPushButton *OKBtn, *CancelBtn;

    // Shows the chart of accounts; the modal result (1 OK, 2 Cancel).
    int SelectAccount();
    // Shows the customers (or the suppliers); the modal result.
    int SelectCustomer(bool suppliers = false);
    QString CurrentAccountNo() const;
    // Positions the chart on the account; nothing moves when it is not there. Without an account
    // the list starts at its top, not where the last lookup of a line's name left it.
    void LocateAccount(const QString &accountNo);

    void SearchButtonClick();
    void SearchEdChange();

protected:
    void showEvent(QShowEvent *event) override;
    // Up and Down (and the page keys) typed in the search box move the list shown.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int selectList(ui::DbGrid *shown, const QStringList &fields, const QString &caption);
};

extern TxSearchDlg *xSearchDlg;
