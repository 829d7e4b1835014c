#pragma once

// The stock status report (A4 portrait): the quantity on hand of every stocked product valued
// at its average cost, a page per warehouse, grouped by stock group, with group, warehouse and
// report totals. Products with nothing on hand and products that ignore stock levels are not
// listed; a product without a stock group is, under an empty group name.

#include "reports/StockReport.h"

class TfmStockStatus : public StockReport
{
public:
    TfmStockStatus();

    static const std::vector<Line> &QueryLines();

private:
    RunningTotals *m_group = nullptr;
    RunningTotals *m_warehouse = nullptr;
    RunningTotals *m_report = nullptr;
};

extern TfmStockStatus *fmStockStatus;
