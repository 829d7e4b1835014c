#pragma once

// "Stock Take Sheets" (A4 portrait): the count sheets of a stock take. Every counted product of
// the warehouse (products that ignore stock levels are left out), a page per warehouse, grouped
// by stock group, with blank lines for the physical and the verified count, and the counter's
// and verifier's signature lines at the foot of each page. An empty sheet list prints nothing.

#include "reports/StockReport.h"

class TfmStockSheets : public StockReport
{
public:
    TfmStockSheets();

    // Query1's lines; the warehouse line is dropped at the station that sees every till.
    static const std::vector<Line> &QueryLines();
};

extern TfmStockSheets *fmStockSheets;
