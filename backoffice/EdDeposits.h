#pragma once

#include "backoffice/EnteredDocument.h"
#include "backoffice/LaunchTarget.h"
#include "platform/db/DataSource.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
namespace db {
class Table;
} // namespace db
namespace ui {
class DbEdit;
class DbText;
} // namespace ui

// Single-amount documents on a customer's or supplier's account, without lines or allocation:
// a debtor's deposit ("RCT" in RvSales), a debtors journal ("JRN" in RvSales) or a creditors
// journal ("JRV" in RvPurchases). The launcher sets the document type, the captions and the
// header table (ActiveSource); numbering, the deposit's cash-book row and the ledger rows are
// the data layer's when the row is posted.
//
// Invariants: a row is saved only with a customer code, in one transaction (PostDocument), as the
// document the launcher opened the window for; a deposit is received into the station's bank,
// shown in the window, and stored paid in full of its amount (AMOUNTPAID = TRANSNET); any sign
// of amount is
// accepted; closing the window drops what is pending.
class TfmEdDeposits : public QDialog
{
    Q_OBJECT

public:
    explicit TfmEdDeposits(QWidget *parent = nullptr);
    ~TfmEdDeposits() override;

    db::DataSource ActiveSource; // taSales or taPurchases, set by the launcher
    QLabel *Label1; // "Receipt No." or "Journal No."
    ui::DbText *DBText1; // TRANSNO
    QWidget *Panel1; // every entry field
    ui::DbEdit *DBEdit1; // TRANSDATE
    ui::DbEdit *DBEdit2; // CUSTNO
    QToolButton *SpeedButton1; // the customer lookup
    ui::DbEdit *DBEdit8; // TRANSNET, "Amount"
    ui::DbEdit *DBEdit9; // COMMENTS, "Description"
    QLineEdit *txtName, *txtLimit, *txtBalance; // the customer's name, limit and balance
    QLineEdit *txtBank; // a deposit's bank: the station's, its code and name
    QPushButton *bbAdd, *bbSave, *bbCancel, *bbClose;

    void FormActivate();
    void ActiveSourceStateChange();
    void DBEdit2Exit();
    void SpeedButton1Click();
    void bbAddClick();
    void bbSaveClick();
    void bbCancelClick();
    void FormCloseQuery();

    LaunchTarget &target();
    // The document the launcher opened the window for.
    const PostingDocument &document() const { return *m_document; }
    void setDocument(const PostingDocument &document) { m_document.set(document); }

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    db::Table *header() const;
    db::Table &accounts() const; // taClients on the sales side, taSuppliers on the other
    // Shows the account of the code, or clears the fields when it is not found; true if found.
    bool showAccount(const QString &code);
    void cancelPending();

    bool deposit() const;
    // The station's bank, as the window shows it.
    void showBank();

    EnteredDocument m_document; // what the launcher opened the window for
    class Target;
    std::unique_ptr<Target> m_target;
    int m_listener = 0;
};

extern TfmEdDeposits *fmEdDeposits;
