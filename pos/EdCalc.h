#pragma once

#include "pos/KeypadBase.h"

class QLabel;

// The value keypad's mode, chosen on every activation: 0 amount tendered, 1 selling price
// including VAT, 2 quantity, 3 price charged including VAT.
extern qint16 gCalcMode;

// The on-screen value keypad: asks one number, the amount tendered (gTenderEntry), a selling
// price (gPriceEntry with gPriceKind 1, not below gMinPrice once edited), a price charged
// (gPriceEntry, another gPriceKind) or a quantity (neither).
//
// Calling order: the caller sets the shared variables (for a tender, the amount due through
// setAmountDue; for a price, the proposed value into txtQuantity), shows the window modally
// through ui::dialogs(), and on mrOk reads value() (or the text of txtQuantity). On mrCancel it
// applies its own fallback.
//
// Invariants: mrOk is returned only for a text that is a number: within [due, due + 1000) in
// tender entry, at least 0 for a selling price, above 0 otherwise. The keypad writes no shared
// variable; Label1 reads "Enter Quantity" again after every close.
class TfmEdCalc : public KeypadBase
{
    Q_OBJECT

public:
    explicit TfmEdCalc(QWidget *parent = nullptr);
    ~TfmEdCalc() override;

    QLabel *Label1; // the prompt
    QLineEdit *txtQuantity; // the value

    // The value typed; 0 when the text is not a number.
    double value() const;
    // A captioned border in place of the borderless window (the item entry shows the product
    // name there while asking a quantity); set before showing.
    void setCaptioned(bool on);
    // The sale's amount due, proposed and checked against in tender entry; set before showing.
    void setAmountDue(double due) { m_amountDue = due; }

    void FormActivate() override;
    void txtQuantityChange();
    void txtQuantityKeyPress(QChar &key);
    void bbOkClick() override;
    void FormCloseQuery();

    void done(int result) override;

protected:
    QLineEdit *keyTarget() const override { return txtQuantity; }
    QLineEdit *backTarget() const override { return txtQuantity; }
    bool takesKey(const QLineEdit *field, QChar key, const QString &kept) const override;
    void FieldKeyPress(QLineEdit *field, QChar &key) override;
    void EnterRefused(QLineEdit *field) override;

private:
    bool tenderValueValid(double value) const;
    double m_amountDue = 0;
};

extern TfmEdCalc *fmEdCalc;
