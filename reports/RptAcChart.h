#pragma once

// The general ledger account list (A4 portrait): code, name, category flag and level of every
// account of the chart.

#include "reports/ListingReport.h"

class TfmAcCharts : public ListingReport
{
public:
    TfmAcCharts();
};

extern TfmAcCharts *fmAcCharts;
