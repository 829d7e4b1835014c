#pragma once

// The server backend: the tables in a PostgreSQL database reached through libpq (PgLink), the
// statements translated by the dialect (PgDialect). The shared tables are the connection's own
// schema; a station's tables, opened within its transactions, a schema of their own named
// after the machine and the station's folder, found by the connection's search path.
//
// Invariants it keeps:
// - transactions: one per connection; every write outside a transaction is one of its own, so
//   no other workstation sees it half way; a statement the server refuses ends the whole
//   transaction, and nothing runs in it before the caller's rollback (its reason is told);
// - counters: one statement draws a counter, and its row stays locked by the transaction until
//   it ends;
// - locks: an open table holds a session advisory lock (shared or exclusive) on a number made
//   from the schema and the table's name, seen by every workstation of the server;
// - structure: the declared structure of a schema's tables (names in their declared case,
//   declared types, indexes) is kept beside them, since the server's catalog cannot tell it;
//   it is made on first start in one transaction, so two first starts cannot race.
#include "platform/db/Backend.h"

namespace db {

class ServerBackend final : public Backend
{
public:
    static ServerBackend &instance();
    // The connections made to the server of db's tables so far (each made again counts); 0 for
    // a file.
    static int connectionsMade(const Database &db);

    QString registryKey(const QString &filePath) const override;
    bool exists(const QString &filePath) override;
    std::shared_ptr<Database> openMain(
        const QString &filePath, const QString &key, Database::OpenMode mode) override;
    bool existsWithin(Database &main, const QString &filePath, const QString &key) override;
    void removeWithin(Database &main, const QString &filePath, const QString &key) override;
    std::shared_ptr<Database> openWithin(const std::shared_ptr<Database> &main,
        const QString &filePath, const QString &key, Database::OpenMode mode) override;
    void close(Database &db) override;
    bool othersMayHaveItOpen(const Database &db) const override;
    void setBusyTimeout(Database &owner, int ms) override;

    Database::Statement prepare(Database &owner, const QString &sql) override;
    void release(Database::Statement &s) override;
    void reset(Database::Statement &s) override;
    void bind(Database::Statement &s, int index, const QVariant &value) override;
    int parameterIndex(const Database::Statement &s, const QString &name) override;
    int parameterCount(const Database::Statement &s) override;
    bool step(Database::Statement &s) override;
    int columnCount(const Database::Statement &s) override;
    QString columnName(const Database::Statement &s, int i) override;
    QString columnDeclType(const Database::Statement &s, int i) override;
    QVariant column(const Database::Statement &s, int i) override;
    qint64 lastInsertRowid(const Database &owner) const override;
    int changes(const Database &owner) const override;

    void begin(Database &owner, bool immediate) override;
    void commit(Database &owner) override;
    void rollback(Database &owner) override;
    bool transactionEnded(const Database &owner) const override;
    QString failure(const Database &owner) const override;
    bool failedBusy(const Database &owner) const override;

    QStringList tableNames(Database &db) override;
    bool hasTable(Database &db, const QString &name) override;
    std::shared_ptr<TableInfo> tableInfo(Database &db, const QString &name) override;
    void createTable(Database &db, const TableDef &def) override;
    void dropTable(Database &db, const QString &canonical) override;
    void createIndex(Database &db, const TableDef &def, const IndexDef &index) override;

    qint64 drawCounter(Database &db, const QString &table, const QString &field,
        const QString &tableName) override;
    bool drawLocksOpen() const override { return true; }
    std::optional<qint64> drawCounterLockingOpen(Database &db, const QString &table,
        const QString &field, const QString &tableName, const QString &key, bool &locked) override;
    QString autoIncIndexSql(
        const Database &db, const QString &table, const QString &field) const override;
    QString drawnAutoIncSql(const Database &db, const QString &table, const QString &field,
        const QString &book) const override;
    QString lastAutoIncSql(const Database &db, const QString &table, const QString &field,
        const QString &book) const override;
    QString noteAutoIncSql(const QString &book, int rows) const override;

    bool holdStation(Database &station, const QString &id) override;
    bool lockOpen(Database &db, const QString &key, bool exclusive) override;
    void unlockOpen(Database &db, const QString &key, bool exclusive) override;
    void unlockShared(const std::vector<std::pair<Database *, QString>> &opens) override;

private:
    ServerBackend() = default;
    // The server holds a schema of that name.
    static bool keepsSchema(Database &owner, const QString &schema);
    // The schema of the station whose file is `filePath`: its identity's, the identity made
    // when `make` and there is none. A station made before identities were kept is taken over
    // (its schema renamed after the identity), also when found without `make`. Empty when there
    // is no station and none is to be made.
    static QString stationSchema(Database &owner, const QString &filePath, bool make);
    // What the engine keeps beside a schema's tables.
    static void prepareSchema(Database &db);
    // The table field a result column comes from, with its declared type; null when none.
    static const FieldDef *sourceField(const Database::Statement &s, int i, QString *declared);
};

} // namespace db
