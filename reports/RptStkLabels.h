#pragma once

// Bin location labels (A4 portrait, three across): one label per stocked product with the
// company name, the product's bin location, its code and its name.

#include "reports/StockReport.h"

class TfmStkLabels : public StockReport
{
public:
    TfmStkLabels();
};

extern TfmStkLabels *fmStkLabels;
