#pragma once

#include "pos/KeypadBase.h"

#include "data/VarGlobal.h"
#include "platform/db/Query.h"

#include <optional>

class QLabel;

// The pay-out and pay-in window of the till's touch screen: a description, a supporting document
// number and an amount, typed with the on-screen keyboard or a real one. gPayIn, set by the
// caller, says which it is (the window never changes it).
//
// Accept stores the movement (PostPayout: shift row, voucher row and number in one transaction),
// then closes with mrOk, prints the voucher twice and opens the drawer. It is enabled only while
// the amount is above 0 and, for a pay-out, not above the cash the cashier's own shift row shows
// as available. The amount starts empty: nothing the till did before is proposed. Every opening
// stores at most one voucher.
class TfmEdPayout : public KeypadBase
{
    Q_OBJECT

public:
    explicit TfmEdPayout(QWidget *parent = nullptr);
    ~TfmEdPayout() override;

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
    QLineEdit *txtQuantity; // "Date : ", read-only (field 1)
    QLineEdit *txtDrawer; // "Time : ", read-only (field 2)
    QLineEdit *txtBatch; // "Description : " (field 3)
    QLineEdit *txtRegno; // "Document No.  : " (field 4)
    QLineEdit *txtAmount; // "Amount : " (field 5)

    // The stored row with its cashier's name, for the voucher (:mtransno).
    db::Query Query1;

    // The cash the shift row showed as available at the last amount change.
    double availableCash() const { return m_available; }

    void FormActivate() override;
    void txtAmountChange();
    void bbOkClick() override;
    // Writes one voucher of the row Query1 holds.
    void PrintPayoutSlip();

protected:
    // Whether the window takes money in: gPayIn, as its caller set it.
    virtual bool payingIn() const { return gPayIn; }
    // Stores the movement of the amount with the typed document and description and gives its
    // voucher number. A refusal is shown and gives nothing; without a shift row the window
    // closes, else the figures the shift row allows now are shown.
    std::optional<qint32> storeMovement(double amount);

private:
    double m_available = 0;
};

// The voucher query: the stored row (:mtransno) with its cashier's name.
QString PayoutVoucherSql();

extern TfmEdPayout *fmEdPayout;

// Shows a warning of the pay-out, pay-in and drop windows in the large alert window.
void ShowCashAlert(const QString &text);

// The voucher's lines for the row Query1 holds, as PrintPayoutSlip writes them.
QStringList PayoutSlipLines(const db::DataSet &row);

// Shows the window modally as gPayIn says: captioned "Pay-In Screen (Receive Cash)" or "Payout
// Screen". The cashier panel's "Pay Out/In" asks the question and sets gPayIn before.
void ShowPayoutWindow();
