#pragma once

// "Debtors Over Credit Limit" (A4 portrait): each customer whose balance of unpaid and
// part-paid local-currency documents up to the date (:mtodate, :mcurr) is above the credit
// limit, with the balance and the amount over it, and the totals of both. Only the customer
// lines print; part-paid rows count with their full amount.
//
// Invariants: a document counts by the debit/credit rule of the debtor reports (a negative
// receipt is a debit); a balance over the limit by less than half a cent is not over it.

#include "reports/ReportWindow.h"

class TfmOverLimitRpt : public ReportWindow
{
public:
    TfmOverLimitRpt();

    // The "Overlimit Accounts" command: local currency up to today.
    void SetToday();

    void DetailBandBeforePrint(bool &print);
    void CustomerFooterBeforePrint(bool &print);

private:
    double overLimit() const;
    RunningTotals *m_balance = nullptr; // the customer's running balance
    RunningTotals *m_totals = nullptr; // the report's balance and amount over limit
};

extern TfmOverLimitRpt *fmOverLimitRpt;
