#pragma once

// The daily shift report (Letter portrait): every cash sale of every shift, by shift, each with
// its own lines (ItemsQuery) below it. No command opens it; a caller opens SalesQuery and prints
// Report.
//
// Invariants: it only reads; a sale's lines are its own by internal line number and type, so
// two sales with the same visible number in two series each show only their own lines.

#include "reports/ReportWindow.h"

class TfmDShiftRpt : public ReportWindow
{
public:
    TfmDShiftRpt();

    db::Query &SalesQuery = Query1;
    db::Query &ItemsQuery = Query2;
};

extern TfmDShiftRpt *fmDShiftRpt;
