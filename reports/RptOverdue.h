#pragma once

// "OverDue Accounts Listing" (A4 portrait): every unpaid or part-paid invoice and cash sale up
// to the date (:mtodate), with what is still open of it, grouped by customer with the customer's
// sum, and the sum of all. The due date is shown, not tested.

#include "reports/ReportWindow.h"

class TfmOverdueRpt : public ReportWindow
{
public:
    TfmOverdueRpt();

    // The "Overdue Accounts" command: up to today.
    void SetToday();

private:
    RunningTotals *m_customer = nullptr;
    RunningTotals *m_all = nullptr;
};

extern TfmOverdueRpt *fmOverdueRpt;
