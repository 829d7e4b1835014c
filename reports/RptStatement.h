#pragma once

// The statement of account (A4 portrait): one statement per account, starting on a page of its
// own, its documents with their debit, credit and running balance, and the balance with its
// four age columns at the foot. Pages count from 1 within each statement, and the second and
// later pages of a statement repeat its account block.
//
// The statement only reads. At a statement cut-off the balance of the rows that move to the
// history is carried forward by PostBalanceRecords, which the cut-off calls once after the
// statements printed or were previewed, inside its own transaction; printing or previewing
// again writes nothing.

#include "data/Codes.h"
#include "data/PostingRun.h"
#include "reports/AccountReport.h"

#include <vector>

class TfmStatement : public AccountReport
{
public:
    TfmStatement();

    // Query1's text as the statements command builds it over the debtors' tables.
    static QString DebtorsSql();

    struct AccountBalance
    {
        QString custNo;
        double balance = 0;
        QString currency = LocalCurrency;
    };
    // Every account of Query1 with the balance its statement shows, in the query's order. The
    // query is walked from its first row.
    std::vector<AccountBalance> AccountBalances();

    // What the debtors' rows dated before `cutoff` add to each account's balance, every
    // document at its full amount, per account and currency; accounts and currencies whose rows
    // net to nothing are left out. Reads the sales table itself, not Query1.
    static std::vector<AccountBalance> BalancesBefore(const QDate &cutoff);

    // The document of a balance record: a "JRN" sales row titled "Balance B/F", posted under
    // module "XX", which writes no ledger lines.
    static PostingDocument BalanceRecord();
    // Writes one balance record per account: a sales row of the account dated `date` with the
    // balance as its amounts, in the balance's currency, numbered and stamped by the data module
    // as a balance record. Must run inside the caller's transaction.
    static void PostBalanceRecords(const std::vector<AccountBalance> &balances, const QDate &date);

private:
    void AddAccountBlock(report::Band &band);

    RunningTotals *m_account = nullptr;
    int m_pageCounter = 1; // the page of the current statement
    std::vector<QString> m_pageTexts; // "Page No. : n" by n
    bool m_continued = false; // a statement has begun: later pages repeat its block
};

extern TfmStatement *fmStatement;

// The main window's "Statements" command: the statements of every debtor in the local currency
// up to today, or up to gCutoffDate while gStatementCutoff is set, after the print question.
void sbDR6Click();

// The main window's creditors' "Statements" command: every supplier in the local currency up to
// today; the summary leaves out settled documents. Writes nothing.
void sbCR6Click();
