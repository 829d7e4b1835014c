#pragma once

// The chart of accounts by category (A4 portrait, no page footer): per account category and
// per account-number range of it, the accounts of the chart inside the range. An account is
// listed once for every range it falls in and not at all when it falls in none.
//
// Invariants: it only reads; a range whose category has no row still lists its accounts,
// under an empty category name (joined outer).

#include "reports/ListingReport.h"

class TfmCharts : public ListingReport
{
public:
    TfmCharts();
};

extern TfmCharts *fmCharts;
