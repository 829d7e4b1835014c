#pragma once

// The one-day trend report (A4 portrait): the sales documents of one date (:mdate) in time
// order with their gross, VAT and net amounts. No command opens it; a caller sets :mdate, opens
// Query1 and prints Report.

#include "reports/ReportWindow.h"

class TfmTrendRpt : public ReportWindow
{
public:
    TfmTrendRpt();
};

extern TfmTrendRpt *fmTrendRpt;
