#pragma once

#include "pos/TenderKeypad.h"

class QComboBox;
struct KeypadDetails;

// The tender keypad of a payment by cheque, card or voucher: field 1 the reference number,
// field 2 the drawer, authority or sequence number, field 3 the batch number, field 4 the
// registration number, or on the card face the list of card companies in its place.
//
// Calling order: SetFace (or the captions set by hand), gTenderEntry := true, show modally;
// on mrOk read the fields, and on the card face cardCode(), cardName() and cardCustNo(); then
// EndTender. Choosing a company also makes it the current row of dmRivex->taCCards.
//
// Invariants: the card list is empty of choice each time the window is shown, so a card
// payment names a company only when the cashier chose one; the registration field, the batch
// field and its caption are back after EndTender or SetFace of another face.
class TfmpnKeyPad : public TenderKeypad
{
    Q_OBJECT

public:
    enum class Face { Cheque, Card, Voucher };

    explicit TfmpnKeyPad(QWidget *parent = nullptr);
    ~TfmpnKeyPad() override;

    QComboBox *cbCards; // the card companies (DESCRIPTION shown, CODE kept), over txtRegno

    // The window caption, the captions of fields 1, 2 and 4 and the layout of a tender.
    void SetFace(Face face);
    void EndTender() override;

    // The card company chosen: its CODE, its DESCRIPTION as shown, its customer number
    // (CUSTNO); empty when none was chosen.
    QString cardCode() const;
    QString cardName() const;
    QString cardCustNo() const;
    // What the tender hands to the posting: the four fields and the card company chosen.
    KeypadDetails Details() const;

    void cbCardsChange(int index);

protected:
    bool clearsFirstField() const override;
    void beforeActivate() override;

private:
    void fillCards();
    void showCardList(bool on);
};

extern TfmpnKeyPad *fmpnKeyPad;
