#pragma once

// The daily cash-drop list of a shift: every drop of the shift, with "Shift Total Dropped" and
// the verifier's lines.

#include "reports/DailyList.h"

class TfmDDropsRpt : public DailyListWindow
{
public:
    TfmDDropsRpt();
};

extern TfmDDropsRpt *fmDDropsRpt;
