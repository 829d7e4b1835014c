#pragma once

// The bank listing (A4 portrait): code, bank, branch and town of every bank.

#include "reports/ListingReport.h"

class TfmBanks : public ListingReport
{
public:
    TfmBanks();
};

extern TfmBanks *fmBanks;
