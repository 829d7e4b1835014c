#pragma once

// The item sales report (A4 portrait): every document line by product group and product, with
// the quantity sold of each product. No command opens it; a caller opens Query1 and prints
// Report.
//
// Invariants: it only reads; products and groups are joined outer, so every line prints; a
// product's quantity starts from 0 at each product.

#include "reports/ReportWindow.h"

class TfmSalesRpt : public ReportWindow
{
public:
    TfmSalesRpt();
};

extern TfmSalesRpt *fmSalesRpt;
