#pragma once

#include <QSet>
#include <QString>
#include <memory>
#include <stdexcept>

namespace db {
class Connection;
class Database;
class DataSet;
} // namespace db

// A posting whose ledger rows do not sum to 0 for one reference, or whose row names no account
// of the chart: it is rolled back.
class LedgerOutOfBalance : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Keeps the ledger balanced whatever posts to it: every ledger reference written inside a
// transaction is summed before the transaction commits, and one that is off by half a cent
// or more refuses the commit, which rolls every row of the transaction back. A ledger row
// cannot be checked outside a transaction, so one written there is refused before it is
// stored; only a row without a reference (a journal line being typed, not ledger until its
// journal is posted) may be written alone.
class LedgerGuard
{
public:
    explicit LedgerGuard(db::Connection &ledger);
    ~LedgerGuard();
    LedgerGuard(const LedgerGuard &) = delete;
    LedgerGuard &operator=(const LedgerGuard &) = delete;

    // Checks every commit of the connection's database from now on (again after the
    // connection has been closed and opened anew).
    void install();
    // A ledger row is about to be written or deleted: one with a reference outside a
    // transaction is refused (throws db::Error), before anything is stored.
    void refuseUnchecked(const db::DataSet &row) const;
    // A ledger row was written: its reference is summed at the commit of its transaction. A
    // row without a reference (a journal line being typed) is not ledger yet.
    void noteRow(const db::DataSet &row);
    // Throws LedgerOutOfBalance, naming the document and the difference.
    void check();

private:
    db::Connection &m_ledger;
    std::weak_ptr<db::Database> m_database; // the database whose commits are checked
    quint64 m_transaction = 0;
    QSet<QString> m_refs;
};
