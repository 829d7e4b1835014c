#pragma once

#include <QString>

// The debit/credit rule of the debtor and creditor reports: a document is a debit when its type
// is "INV", "CSL" or "GRN", or "JRN" or "JRV" with a net amount above zero, or "PMT" or "RCT"
// with a net amount below zero; every other document is a credit. Both print without sign, and
// a balance is debit minus credit.
struct DebitCredit
{
    double debit = 0;
    double credit = 0;
};

bool IsDebit(const QString &transType, double net);
DebitCredit SplitDebitCredit(const QString &transType, double net);
