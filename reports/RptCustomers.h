#pragma once

// The customer listing (A4 portrait): code, name, telephone and sales person of every
// customer; with gDetailedReport the address lines and e-mail on four lines under the name.
// The launchers put the supplier table in its query and their own heading.

#include "reports/ListingReport.h"

class TfmCustomersRpt : public ListingReport
{
public:
    TfmCustomersRpt();
};

extern TfmCustomersRpt *fmCustomersRpt;
