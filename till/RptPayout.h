#pragma once

// The pay-out voucher as an A4 report, previewed after a manual fuel sale: the company block,
// the title, the voucher's number, date and time, its document, description, amount (also in
// words), till, cashier and shift, and lines for the receiver's name and signature. It prints
// two copies.
//
// Invariants: it only reads; its title follows the stored row (a pay-in or a pay-out), not a
// flag another window left; the voucher prints even when the cashier's user row is gone.

#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/report/ReportJob.h"

class TfmPayoutRpt
{
public:
    TfmPayoutRpt();
    TfmPayoutRpt(const TfmPayoutRpt &) = delete;
    TfmPayoutRpt &operator=(const TfmPayoutRpt &) = delete;

    report::Report Report;
    db::Query Query1; // the voucher query of the pay-out window (:mtransno)
    // The report twice: the voucher's two copies, printed, previewed or exported as one job.
    report::ReportJob Copies;

    void PageHeaderBand1BeforePrint();
    void DetailBand1BeforePrint();
    // Closing the window closes the query.
    void FormCloseQuery();

    report::Label *lblTitle;
    report::Label *lblWords;
};

extern TfmPayoutRpt *fmPayoutRpt;
