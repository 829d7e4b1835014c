#pragma once

// The file backend: the tables in SQLCipher database files, one handle per file and process, a
// file opened within another's transactions attached to its handle.
//
// Invariants it keeps:
// - transactions: one per handle, started immediate (the file's write lock taken at once) on
//   the handle's own file; a commit over several files is all or nothing (the engine's journal
//   naming both), and a commit the engine reports failed after the files were written is told
//   apart by a marker row written inside the transaction: saved, not saved, or unknown (then
//   the caller is told so);
// - counters: the increment and the read are one statement in one immediate transaction,
//   under the file's write lock;
// - locks: an open table holds a byte-range lock on the file's side file "<file>-locks" (read
//   lock shared, write lock exclusive), seen by every process on the machine;
// - files: only a missing file is created (readable by its owner alone), a damaged or empty
//   one is named and never replaced; a wrong key fails at the open; the key is never kept.
#include "platform/db/Backend.h"

#include <QByteArray>
#include <initializer_list>

namespace db {

class FileBackend final : public Backend
{
public:
    static FileBackend &instance();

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

    QStringList tableNames(Database &db) override;
    bool hasTable(Database &db, const QString &name) override;
    std::shared_ptr<TableInfo> tableInfo(Database &db, const QString &name) override;
    void createTable(Database &db, const TableDef &def) override;
    void dropTable(Database &db, const QString &canonical) override;
    void createIndex(Database &db, const TableDef &def, const IndexDef &index) override;

    qint64 drawCounter(Database &db, const QString &table, const QString &field,
        const QString &tableName) override;
    QString autoIncIndexSql(
        const Database &db, const QString &table, const QString &field) const override;
    QString lastAutoIncSql(const Database &db, const QString &table, const QString &field,
        const QString &book) const override;
    QString noteAutoIncSql(const QString &book, int rows) const override;
    QString bookOptions() const override { return QStringLiteral(" WITHOUT ROWID"); }
    quint64 dataVersion(Database &file) override;
    Database *markCommit(Database &owner) override;

    bool holdStation(Database &station, const QString &id) override;
    bool lockOpen(Database &db, const QString &key, bool exclusive) override;
    void unlockOpen(Database &db, const QString &key, bool exclusive) override;

private:
    FileBackend() = default;
    // Opens a file on its own handle, or (with main) attached to main's.
    std::shared_ptr<Database> openFile(const QString &filePath, const QString &key,
        const std::shared_ptr<Database> &main, Database::OpenMode mode);
    // `created`: the file is being made now (its making's lock is held by the caller).
    std::shared_ptr<Database> attachTo(const std::shared_ptr<Database> &main, const QString &path,
        const QString &key, const QByteArray &digest, bool created);
    static void onRowWritten(
        void *self, int op, const char *dbName, const char *table, long long rowid);
    // COMMIT on a file handle, telling a commit that failed yet holds from one that did not.
    void commitFiles(Database &owner);
    enum class Outcome { Saved, NotSaved, Unknown };
    // Reads the marker back after a failed COMMIT.
    Outcome commitOutcome(const Database &file) const;
};

// Runs one statement with text values outside the statement cache; gives its result code.
int runWithText(sqlite3 *handle, const char *sql, std::initializer_list<QByteArray> values);

// Attaches the file at `path` to `handle` as `schema` and reads a page of it, so that a wrong
// key or a damaged file (or, `writable`, a file that cannot be written) fails here and is
// detached again; gives the result code.
int attachFile(sqlite3 *handle, const QString &path, const QString &schema, const QString &key,
    bool writable);

} // namespace db
