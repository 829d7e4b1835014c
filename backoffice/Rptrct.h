#pragma once

// The printed receipt of a stored debtor receipt, on a custom page of 152.4 x 88.9 mm: the
// company block, "ORIGINAL", the date and number, who paid, the amount in words followed by
// " only", what for, how it was paid and the amount masked "*****###,###,###,##.00". The
// caller sets :mtransno and opens Query1.
//
// Invariants: it only reads; a receipt whose customer row is gone still prints, without a name.

#include "platform/db/Query.h"
#include "platform/report/Report.h"

class TfmReceipt
{
public:
    TfmReceipt();
    TfmReceipt(const TfmReceipt &) = delete;
    TfmReceipt &operator=(const TfmReceipt &) = delete;

    report::Report Report;
    db::Query Query1; // :mtransno

    void DetailBand1BeforePrint();

    report::Label *QRSum; // the amount in words
    report::Label *QRLabel5; // the mode of payment
};

extern TfmReceipt *fmReceipt;
