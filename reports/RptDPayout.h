#pragma once

// The daily pay-out list of a shift: the pay-outs (never the pay-ins: :mtype is bound as False)
// by shift and cashier, with "Shift Total Paid" per group and the verifier's lines.

#include "reports/DailyList.h"

class TfmDPayoutRpt : public DailyListWindow
{
public:
    TfmDPayoutRpt();
    void SetShift(qint32 shiftNo) override;
};

extern TfmDPayoutRpt *fmDPayoutRpt;
