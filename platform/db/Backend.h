#pragma once

// What a storage backend does for the engine, behind one interface: the engine's core
// (Database.cpp) keeps the transactions' bookkeeping, the write stamps, the open-table counts,
// the structure cache, the counters' limits and the auto-increment values, and asks the backend
// of a database for everything that is said or done differently where the tables are kept.
// The backends are FileBackend (SQLCipher files) and ServerBackend (a PostgreSQL server through
// libpq); a database is given its backend when it is opened and keeps it.
//
// Every backend keeps the engine's invariants its own way:
// - transactions: at most one open per handle; begin() takes the write lock at once when asked
//   (immediate), so two writers never both read before writing; commit() either keeps all the
//   work of the handle's databases or raises; rollback() ends it quietly, whatever state the
//   connection is in; transactionEnded() tells a transaction the engine ended by itself after a
//   failure, so that no statement runs outside it before the caller's rollback;
// - counters: drawCounter() increments and reads the counter row under the write lock of the
//   transaction it runs in, so a value is handed out once across workstations;
// - locks: lockOpen() takes a lock another process sees (shared for a shared open, exclusive
//   for an exclusive one) without waiting, and it lasts until unlockOpen() or the process ends.
#include "platform/db/Database.h"

#include <memory>
#include <optional>

namespace db {

// The value a key column holds when none is given.
QVariant keyDefaultValue(FieldType type);
// The lock that stands for a table's opens: one number per (lower-case) name.
qint64 lockOffset(const QString &table);

class Backend
{
public:
    virtual ~Backend() = default;

    // The backend that opens a database named so: a connection URI names a server, anything
    // else a file.
    static Backend &forPath(const QString &filePath);
    // The databases open in this process, by their registry key: one handle per database.
    static std::shared_ptr<Database> registered(const QString &key);
    static void enrol(const QString &key, const std::shared_ptr<Database> &db);

    // Opening. The registry key of the database the name stands for.
    virtual QString registryKey(const QString &filePath) const = 0;
    virtual bool exists(const QString &filePath) = 0;
    virtual std::shared_ptr<Database> openMain(
        const QString &filePath, const QString &key, Database::OpenMode mode)
        = 0;
    // A database opened within the transactions of `main` (the owner of a handle of this
    // backend).
    virtual bool existsWithin(Database &main, const QString &filePath, const QString &key) = 0;
    // Removes such a database, which no handle holds open any more.
    virtual void removeWithin(Database &main, const QString &filePath, const QString &key) = 0;
    virtual std::shared_ptr<Database> openWithin(const std::shared_ptr<Database> &main,
        const QString &filePath, const QString &key, Database::OpenMode mode)
        = 0;
    // Lets go of what the database holds (on the owner: the handle itself).
    virtual void close(Database &db) = 0;
    virtual bool othersMayHaveItOpen(const Database &db) const = 0;
    virtual void setBusyTimeout(Database &owner, int ms) = 0;

    // Statements, on the owner of the handle.
    virtual Database::Statement prepare(Database &owner, const QString &sql) = 0;
    virtual void release(Database::Statement &s) = 0;
    virtual void reset(Database::Statement &s) = 0;
    virtual void bind(Database::Statement &s, int index, const QVariant &value) = 0;
    virtual int parameterIndex(const Database::Statement &s, const QString &name) = 0; // 0: none
    virtual int parameterCount(const Database::Statement &s) = 0;
    virtual bool step(Database::Statement &s) = 0;
    virtual int columnCount(const Database::Statement &s) = 0;
    virtual QString columnName(const Database::Statement &s, int i) = 0;
    virtual QString columnDeclType(const Database::Statement &s, int i) = 0;
    virtual QVariant column(const Database::Statement &s, int i) = 0;
    virtual qint64 lastInsertRowid(const Database &owner) const = 0;
    virtual int changes(const Database &owner) const = 0;

    // Transactions, on the owner of the handle.
    virtual void begin(Database &owner, bool immediate) = 0;
    virtual void commit(Database &owner) = 0;
    virtual void rollback(Database &owner) = 0;
    virtual bool transactionEnded(const Database &owner) const = 0;
    // Why the server ended it, when it said so; empty otherwise.
    virtual QString failure(const Database &owner) const = 0;
    // That failure was a wait for another workstation's lock that ran out.
    virtual bool failedBusy(const Database &) const { return false; }

    // Structure, on the database that holds the tables.
    virtual QStringList tableNames(Database &db) = 0;
    virtual bool hasTable(Database &db, const QString &name) = 0;
    virtual std::shared_ptr<TableInfo> tableInfo(Database &db, const QString &name) = 0;
    // Inside the transaction the core opened.
    virtual void createTable(Database &db, const TableDef &def) = 0;
    virtual void dropTable(Database &db, const QString &canonical) = 0;
    // One of the declared indexes of a table that exists, inside the transaction the core
    // opened.
    virtual void createIndex(Database &db, const TableDef &def, const IndexDef &index) = 0;

    // Counters and auto-increment values. drawCounter() stores the counter + 1 and gives it.
    virtual qint64 drawCounter(
        Database &db, const QString &table, const QString &field, const QString &tableName)
        = 0;
    // Whether drawCounterLockingOpen() is one step with the server: otherwise the table's open
    // lock is taken first (lockOpen), then the counter drawn.
    virtual bool drawLocksOpen() const { return false; }
    // drawCounter() taking the shared open lock of the table (`key` as lockOpen() names it) in
    // the same statement. Only when the lock is got is the counter drawn (`locked` true,
    // the lock kept); otherwise nothing is written. No value when the table has no row.
    virtual std::optional<qint64> drawCounterLockingOpen(Database &db, const QString &table,
        const QString &field, const QString &tableName, const QString &key, bool &locked)
    {
        locked = lockOpen(db, key, false);
        if (!locked)
            return std::nullopt;
        try {
            return drawCounter(db, table, field, tableName);
        } catch (...) {
            unlockOpen(db, key, false);
            locked = false;
            throw;
        }
    }
    // The index that finds an auto-increment field's largest value, made when missing.
    virtual QString autoIncIndexSql(
        const Database &db, const QString &table, const QString &field) const = 0;
    // The last value of ?1 table, ?2 field: the bookkeeping's or the column's largest.
    virtual QString lastAutoIncSql(const Database &db, const QString &table, const QString &field,
        const QString &book) const = 0;
    // Writes `rows` rows into the bookkeeping in one statement: row n binds ?3n-2 table,
    // ?3n-1 field, ?3n value; a larger value there stays.
    virtual QString noteAutoIncSql(const QString &book, int rows) const = 0;
    // The value an insert gives an auto-increment field to draw it itself, one past
    // lastAutoIncSql's, its table and field bound in that order where it stands; empty where
    // the last value is read apart.
    virtual QString drawnAutoIncSql(
        const Database &, const QString &, const QString &, const QString &) const
    {
        return {};
    }
    // What follows the bookkeeping table's column list when it is made.
    virtual QString bookOptions() const { return {}; }
    // Inside a transaction: a count that moves whenever another handle changed the file (not
    // with this handle's own writes); 0 when the backend cannot tell (every transaction then
    // reads the bookkeeping again).
    virtual quint64 dataVersion(Database &) { return 0; }
    // Picks the file the transaction's commit marker goes into and names the marker in it
    // (its owner and serial); that file, or null when the backend keeps no marker.
    virtual Database *markCommit(Database &) { return nullptr; }

    // The station lock: held by one process of a station (its identity `id`) at a time,
    // whatever folder its tables are opened from, until the station database is closed or the
    // process ends; false when another holds it. On the station database.
    virtual bool holdStation(Database &station, const QString &id) = 0;

    // Open locks.
    virtual bool lockOpen(Database &db, const QString &key, bool exclusive) = 0;
    virtual void unlockOpen(Database &db, const QString &key, bool exclusive) = 0;
    // Gives back the shared locks of opens, each of a database on one handle (`key` of `db`),
    // all at once where the backend can.
    virtual void unlockShared(const std::vector<std::pair<Database *, QString>> &opens)
    {
        for (const auto &[db, key] : opens)
            unlockOpen(*db, key, false);
    }
};

} // namespace db
