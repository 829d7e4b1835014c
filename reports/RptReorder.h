#pragma once

// "STOCK REORDER REPORT" (Letter portrait): every product whose quantity on hand is at or below
// its re-order level, by warehouse, with the level and the economic order quantity. It prints
// its headings also when nothing is to be re-ordered.

#include "reports/StockReport.h"

class TfmReorderrpt : public StockReport
{
public:
    TfmReorderrpt();
};

extern TfmReorderrpt *fmReorderrpt;
