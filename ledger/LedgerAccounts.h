#pragma once

// The company's ledger (control) accounts, as its setup row (RvSystemid) names them, and the
// mark-up its postings put on the cost of goods received: the one reading of them. The data
// module holds one set, loaded when its tables open and again whenever the company row is
// saved, and every posting books to the accounts it names: which window ran before never
// changes them. Vendrafix's ledger rebuild reads the same set.
//
// Invariants: the accounts are those of the company row as stored; without a company row there
// are none (empty), never another row's.

#include <QString>

namespace db {
class Connection;
}

struct LedgerAccounts
{
    QString debtors; // DEBTORS: debtors control; the account of new customers
    QString creditors; // CREDITORS: creditors control
    QString cashbook; // CASHBOOK: the cash book, a bank without an account of its own
    QString vat; // VAT
    QString levy; // CLEVY
    QString sales; // SALES: sales, and the discount a receipt allows
    QString cashSales; // CASHSALES: the income of cash sales without an account of their own
    QString purchases; // PURCHASES: purchases, and the discount a payment receives
    double markup = 0; // MARKUP: the uplift factor of a received line's booked unit cost

    // The accounts of the company row stored on the connection.
    static LedgerAccounts read(db::Connection &connection);
};
