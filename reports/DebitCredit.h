#pragma once

// The debit/credit rule of the debtor and creditor reports, the open amount of a document and
// the age columns, shared by the ageing, the statements, the ledger listing and the over-limit
// report, so that a customer's balance comes out the same in each of them.

#include <QDate>
#include <QString>

// A document is a debit when its type is "INV", "CSL" or "GRN", a "JRN" or "JRV" above zero, or
// a "PMT" or "RCT" below zero; every other document is a credit.
bool IsDebitDocument(const QString &transType, double net);

// The amount a document carries in a summary: what is still open of it. A document with
// nothing allocated ("NP") is open in full, even when its paid amount is set (a deposit);
// otherwise its net less what was allocated, on both sides of an allocation alike, so a receipt
// allocated to an invoice is counted once. What is open is never below 0 nor above the net: a
// till sale paid with change has nothing open.
double OpenAmount(const QString &transSt, double net, double paid);

// A document's amount on its side of the rule; the other side is 0. Both print without sign.
struct DebitCredit
{
    double debit = 0;
    double credit = 0;
    double balance() const { return debit - credit; } // what the row adds to a balance
};
DebitCredit SplitDebitCredit(const QString &transType, double net, double amount);

// The four age columns, counted back in whole days from the report date T: "Current"
// T - 30 < d <= T, "Over 30 Days" T - 60 < d <= T - 30, "Over 60 Days" T - 90 < d <= T - 60,
// "Over 90 Days" d <= T - 90. A document dated after T is current.
enum AgeColumn { Current, Over30, Over60, Over90, AgeColumns };
AgeColumn AgeOf(const QDate &reportDate, const QDate &documentDate);
