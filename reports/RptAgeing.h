#pragma once

// The ageing analysis of debtor or creditor accounts (A4 portrait): per category or sales
// person (a page each), per account, the balance and the four age columns, with category and
// grand totals. Without gDetailedReport only the accounts with a balance print, one line each.
//
// Invariants: it only reads; an account counts whether or not its category or sales person has
// a row (joined outer; the name prints empty); an account's total equals the balance its
// statement shows in the same mode.

#include "reports/AccountReport.h"

class TfmAgeing : public AccountReport
{
public:
    TfmAgeing();

    // The field the category group breaks on, as the launchers set it ("Location" or
    // "SalesMan"); the query's order must follow it.
    QString GroupField = QStringLiteral("Location");

    // Query1's text with the debtors' tables (the launchers put their own).
    static QString DesignSql();

private:
    QString GroupName() const;
    void AddValues(report::Band &band, double top, const RunningTotals &values, bool bold);

    RunningTotals *m_account = nullptr;
    RunningTotals *m_category = nullptr;
    RunningTotals *m_grand = nullptr;
};

extern TfmAgeing *fmAgeing;

// The main window's "Age Analysis" commands of the debtors' and the creditors' report menus:
// every account in the local currency up to today, by category, after the print question.
// The creditors' summary leaves out settled documents.
void sbDR5Click();
void sbCR5Click();
