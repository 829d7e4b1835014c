#pragma once

// The summary trial balance (A4 portrait): one line per ledger account with its balance over
// the period, a debit balance in the debit column and a credit balance, without sign, in the
// credit column, and the two column totals. Accounts whose lines add up to 0 (within half a
// cent) are left out.
//
// Invariants: it only reads; a ledger line whose account is missing from the chart still
// counts, under an empty name (joined outer); the totals are equal on a balanced ledger.

#include "reports/ReportWindow.h"

class TfmTrialBalance : public ReportWindow
{
public:
    TfmTrialBalance();

    static QString DesignSql();

private:
    enum { Account, Debits, Credits, Sums };
    RunningTotals *m_sums = nullptr;
};

extern TfmTrialBalance *fmTrialBalance;
