#pragma once

#include "pos/TenderKeypad.h"

// The tender keypad of an invoice on account: field 1 the account code, field 2 the account
// name (read-only, filled by Find, or by Accept from a code typed by hand), field 3 the order
// number, field 4 the registration number.
//
// Calling order: gTenderEntry := true, show modally; on mrOk read txtQuantity (the customer
// number) and txtBatch (the order number); then EndTender.
//
// Invariants: the account name always belongs to the account code shown: Find fills both, and
// any other change of the code empties the name; Accept takes a typed code only as a customer's
// (its name filled then) and tells one that is no customer's.
class TfmpnDebtors : public TenderKeypad
{
    Q_OBJECT

public:
    explicit TfmpnDebtors(QWidget *parent = nullptr);
    ~TfmpnDebtors() override;

    QPushButton *bbFind; // "Find": the customer lookup fmQClients, bound to taClients

    void bbFindClick();
    void bbOkClick() override;

protected:
    void beforeActivate() override;

private:
    void txtQuantityEdited();
    bool m_finding = false;
};

extern TfmpnDebtors *fmpnDebtors;
