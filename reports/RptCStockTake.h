#pragma once

// "Stock Take Listung" (A4 portrait): the counts entered, card by card, with their value at
// the product's average cost, a total per warehouse and for the company. Counts of products
// that ignore stock levels are listed too; a count whose product row is missing still prints,
// with no name and no value, so the list shows every card. An empty list prints nothing.

#include "reports/StockReport.h"

class TfmCStockTake : public StockReport
{
public:
    TfmCStockTake();

    static const std::vector<Line> &QueryLines();

private:
    RunningTotals *m_warehouse = nullptr;
    RunningTotals *m_company = nullptr;
};

extern TfmCStockTake *fmCStockTake;
