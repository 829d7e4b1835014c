#pragma once

// The shift sales summary (A4 portrait): the sales-side documents of one shift by payment
// mode, till and cashier, with their gross amount, VAT and net amount summed at each level.
// Without gDetailedReport only the shift header and the totals print.
//
// Invariants: it only reads; a document counts whether or not its cashier has a user row or
// its pay type a row of RvPaytypes (both joined outer); a cash sale's takings count once, not
// again through the receipts that name it (its automatic receipt, and the reversal at a void).

#include "reports/ReportWindow.h"

class TfmSSales : public ReportWindow
{
public:
    TfmSSales();

    void DetailBand1BeforePrint(bool &print);

private:
    // A footer: its caption and value, then the set's three sums.
    void addTotalLine(
        report::Band &band, std::function<QVariant()> caption, const RunningTotals &sums);

    RunningTotals *m_cashier = nullptr;
    RunningTotals *m_till = nullptr;
    RunningTotals *m_payMode = nullptr;
    RunningTotals *m_shift = nullptr;
};

extern TfmSSales *fmSSales;
