#pragma once

// The account analysis (A4 portrait): every ledger line of an account over the period, each
// account on a page of its own, with the ledger it came from (by its reference against the
// company's cash-book, debtors and creditors control accounts), its debit or credit, and the
// account's debit and credit sums and balance.
//
// Invariants: it only reads; a line whose account is missing from the chart still prints.

#include "reports/ReportWindow.h"

class TfmAnalysis : public ReportWindow
{
public:
    TfmAnalysis();

    static QString DesignSql();

    // The ledger a line came from: "Cashbook", "Debtors Ledger", "Creditors Ledger" or
    // "General Ledger".
    static QString SourceOf(const QString &ref1);

private:
    enum { Debits, Credits, Balance, Sums };
    RunningTotals *m_sums = nullptr;
};

extern TfmAnalysis *fmAnalysis;
