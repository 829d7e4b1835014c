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

// A posting whose ledger rows do not sum to 0 for one reference: it is rolled back.
class LedgerOutOfBalance : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Keeps the ledger balanced whatever posts to it: every ledger reference written inside a
// transaction is summed before the transaction commits, and one that is off by half a cent
// or more refuses the commit, which rolls every row of the transaction back.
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
