#pragma once

// The proposed budget estimates (A4 landscape): per department (a page each) and budget
// category, each account's twelve monthly budgets and their total, with category and
// department sums. An account whose year adds up to 0 or less does not print but still counts
// in the sums.
//
// Invariants: it only reads; a budget row whose account, department or budget category has no
// row still counts, under an empty name (joined outer).

#include "reports/ReportWindow.h"

class TfmBudgets : public ReportWindow
{
public:
    TfmBudgets();

    static QString DesignSql();

private:
    void AddMonths(report::Band &band, double top, std::function<double(int)> value, bool bold);

    enum { Months = 12, Sums = 13 };
    RunningTotals *m_department = nullptr;
    RunningTotals *m_category = nullptr;
};

extern TfmBudgets *fmBudgets;
