#pragma once

// The general ledger journal audit trail (A4 portrait): the ledger lines of the period grouped
// by ledger reference, with each reference's debit and credit sums and the grand totals. With
// gDetailedReport clear it is an exception list: only the references whose debits and credits
// differ (by half a cent or more) print.
//
// Invariants: it only reads; a line whose account is missing from the chart still counts.

#include "reports/ReportWindow.h"

class TfmJournal : public ReportWindow
{
public:
    TfmJournal();

    static QString DesignSql();

private:
    enum { Debits, Credits, Sums };
    RunningTotals *m_reference = nullptr;
    RunningTotals *m_grand = nullptr;
};

extern TfmJournal *fmJournal;
