#pragma once

#include "till/EdPayout.h"

// The manual fuel sale: a fuel sale typed in by hand, stored as a pay-out voucher charged to
// the pay-out column of the cashier's own shift row, and its voucher report previewed. It is
// the pay-out window in pay-out mode whatever gPayIn holds, except that Accept also needs the
// document number, no raw voucher is written and the drawer stays shut.
//
// Invariants: those of the pay-out (one transaction for the shift row and the voucher row,
// the number drawn inside it, an amount above the available cash refused); the stored row is a
// pay-out (Transtype False); every opening stores at most one voucher.
class TfmEdFuelSale : public TfmEdPayout
{
    Q_OBJECT

public:
    explicit TfmEdFuelSale(QWidget *parent = nullptr);
    ~TfmEdFuelSale() override;

    void bbOkClick() override;

protected:
    bool payingIn() const override { return false; }
};

extern TfmEdFuelSale *fmEdFuelSale;
