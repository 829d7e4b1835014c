#pragma once

#include "pos/KeypadBase.h"

class QGridLayout;
class QLabel;

// The one design of the two tender keypads (the references of a cheque, card or voucher
// payment; an invoice on account): four entry fields under their captions, the full on-screen
// keyboard, and Accept, which closes with mrOk only when fields 1 and 2 are filled (it cancels
// otherwise, without a message).
//
// Calling order: the tender command sets the captions, sets gTenderEntry, shows the window
// modally, reads the fields on mrOk and calls EndTender after every showing.
class TenderKeypad : public KeypadBase
{
    Q_OBJECT

public:
    ~TenderKeypad() override;

    QLineEdit *txtQuantity; // field 1
    QLineEdit *txtDrawer; // field 2
    QLineEdit *txtBatch; // field 3
    QLineEdit *txtRegno; // field 4
    QLabel *Label5, *Label6, *Label7, *Label8; // their captions

    void FormActivate() override;
    // Fields 1 and 3 changed: outside tender entry, Accept follows field 1.
    void txtQuantityChange();
    void bbOkClick() override;
    // Empties the four fields and puts back what a tender face changed.
    virtual void EndTender();

protected:
    explicit TenderKeypad(QWidget *parent = nullptr);

    // Whether activation empties field 1 and puts the focus there.
    virtual bool clearsFirstField() const { return true; }
    // Runs first on each activation.
    virtual void beforeActivate() { }

    QGridLayout *fieldGrid; // caption in column 0, field in 1, extras in 2
};
