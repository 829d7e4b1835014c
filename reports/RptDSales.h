#pragma once

// The daily sales report (Letter portrait): every sales-side document of one shift (:mshiftno)
// with its cashier and net amount, the shift's total of the net amounts, and under each
// document its own lines (Query2) with their VAT and total by the line-value rule. No command
// opens it; a caller sets :mshiftno, opens Query1 and prints Report.
//
// Invariants: it only reads; a document's lines are its own by internal line number and type;
// users and products are joined outer, so every document and line prints.

#include "reports/ReportWindow.h"

class TfmDSalesRpt : public ReportWindow
{
public:
    TfmDSalesRpt();

    void DetailBand1BeforePrint();
};

extern TfmDSalesRpt *fmDSalesRpt;
