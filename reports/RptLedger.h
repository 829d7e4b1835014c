#pragma once

// The ledger listing of debtor or creditor accounts (A4 portrait): per account its address
// block and every document with its debit or credit at the full amount and its comment, then
// the account's debit and credit totals, its balance and the four age columns. A page that an
// account runs onto repeats the account block.
//
// Invariants: it only reads; a row whose debit and credit are both 0 is counted but not
// printed.

#include "reports/AccountReport.h"

class TfmLedger : public AccountReport
{
public:
    TfmLedger();

    // Query1's text with the debtors' tables (the launchers put their own).
    static QString DesignSql();

private:
    void AddAccountBlock(report::Band &band);

    enum { Debits = Values, Credits, LedgerValues };
    RunningTotals *m_account = nullptr;
    bool m_continued = false;
};

extern TfmLedger *fmLedger;

// The main window's "Debtors Ledger" and "Creditors Ledger" commands: every account in the
// local currency up to today, after the print question.
void sbDR7Click();
void sbCR7Click();
