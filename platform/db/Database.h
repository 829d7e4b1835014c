#pragma once

#include "platform/db/Schema.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class Backend;
class DataSet;
class RowBatch;
class PgLink;
struct PgStatement;

// What a table looks like in the file: its declaration plus which columns may not hold NULL.
struct TableInfo
{
    TableDef def;
    std::vector<bool> notNull; // per field, in declaration order
    QStringList declaredTypes; // per field, the column type as the file declares it
    // A column's default as stored, when it is one the engine can tell without reading the row
    // back (NULL, '', 0, X''); knownDefault says which.
    std::vector<QVariant> defaults;
    std::vector<bool> knownDefault;
    // 't'ext, 'i'nteger, 'r'eal, 'n'umeric or 'b'lob (none); on a server 'x' for bytes
    std::vector<char> affinity;
    int fieldIndex(const QString &name) const;
    // fieldIndex's answers by the spelling asked: lookups and counters ask the same few names
    // again and again, of tables of many columns.
    mutable QHash<QString, int> fieldIndexes;
    // The file keeps this value of column i exactly as given (its affinity converts nothing),
    // so the row need not be read back after writing it.
    bool storesAsGiven(size_t i, const QVariant &raw) const;
};

// One physical database (a file, or a database on a server), shared by every logical connection
// to it within the process, so that a transaction started through one connection is seen by all
// of them. A database may be opened on the handle of another (attached to it): one transaction
// then covers both and commits them together or not at all. What differs between where the
// tables are kept is the backend's that opened it (Backend.h: FileBackend, ServerBackend); this
// class never asks which one it has.
//
// It keeps: at most one transaction open per handle; every write outside a transaction is one
// atomic statement group of its own; a table opened exclusively is open nowhere else, in this
// process or another (a lock the backend makes visible to every workstation); only a missing
// database is ever created, a damaged one is named and never replaced; the password is never
// stored here or shown.
class Database
{
public:
    // Opens the file (creating it only when missing) or returns the handle already open for
    // it. An empty key opens an unencrypted file. With `main`, the file is attached to main's
    // handle and shares its transactions. A wrong key, a damaged, empty or read-only file
    // fails here, naming the file, never later.
    //
    // A connection URI (postgresql://host/dbname) instead of a path names a database on a
    // server: the key is then ignored; the server keeps the data at rest. A file opened with a
    // key within the transactions of a server database is kept there, in a schema of its own
    // named after the file and this machine, so that its writes commit with the server's.
    //
    // With ExistingOnly nothing is made: a missing file, or a station's tables the server does
    // not keep, fails here, and an existing one is opened as it is.
    enum class OpenMode { CreateIfMissing, ExistingOnly };
    static std::shared_ptr<Database> open(const QString &filePath, const QString &key,
        const std::shared_ptr<Database> &main = {}, OpenMode mode = OpenMode::CreateIfMissing);
    // True when open() would find the database rather than make it: the file is there, or (a
    // file opened with a key within the transactions of a server database) the server keeps
    // that station's tables. Makes nothing.
    static bool exists(
        const QString &filePath, const QString &key, const std::shared_ptr<Database> &main = {});
    // Removes a database opened within main's transactions that nothing holds open any more
    // (a station made for a setup that was not saved): its file, or the station's tables on
    // the server.
    static void remove(
        const QString &filePath, const QString &key, const std::shared_ptr<Database> &main);
    // The text names a database on a server rather than a file.
    static bool isServerUri(const QString &text);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    QString filePath() const { return m_path; }
    // True while this process holds the file open.
    static bool isOpen(const QString &filePath);
    // False while no other process has any of the file's tables open; on a server, where
    // nothing tells, always true.
    bool othersMayHaveItOpen() const;
    // Writes a consistent copy of a database file (the engine's online backup, taken while
    // other workstations may write), encrypted as the file is. Uses the handle this process
    // has open, else opens the file with the table password or, failing that, without one.
    static void snapshot(const QString &filePath, const QString &copyPath);
    sqlite3 *handle() const { return m_db; }
    // The tables live on a database server rather than in a file.
    bool onServer() const { return bool(owner().m_link); }
    // On a station database opened from `folder`: takes the station lock of the identity `id`
    // (Backend::holdStation) unless this handle holds it already. Raises db::Error, naming the
    // station and what to do, when another process holds it or this one holds it for another
    // folder (a copy of the till's folder).
    void holdStation(const QString &id, const QString &folder);

    // A prepared statement, cached by its text; reset and unbound when the object goes.
    class Statement
    {
    public:
        Statement(Database *db, sqlite3_stmt *stmt, bool cached);
        Statement(Database *db, PgStatement *stmt, bool cached);
        Statement(Statement &&other) noexcept;
        ~Statement();
        void bind(int index, const QVariant &value); // 1-based
        void bind(const QString &name, const QVariant &value);
        int parameterCount() const;
        bool step(); // true while a row is there
        // Runs a write whose answer its caller need not wait for: on a server, inside a
        // transaction, it is sent without waiting and answered with the next statement that
        // waits (or before the commit). Its failure is raised then, as `context`'s (a table's
        // name; none when empty), as it would have been here, and `changed` is called with its
        // count of rows (it may raise what the write would). Elsewhere it runs and is checked
        // at once. Neither changes() nor lastInsertRowid() tell of a write sent so.
        void stepAhead(const QString &context, std::function<void(int changed)> changed = {});
        int columnCount() const;
        QString columnName(int i) const;
        QString columnDeclType(int i) const;
        QVariant column(int i) const; // raw: qint64, double, QString, QByteArray or null
        // The file's own statement; null on a server.
        sqlite3_stmt *raw() const { return m_stmt; }
        // Ends the run of the statement so it can be bound and stepped again.
        void reset();

    private:
        friend class FileBackend;
        friend class ServerBackend;
        Database *m_db;
        sqlite3_stmt *m_stmt;
        PgStatement *m_pg = nullptr;
        bool m_cached;
    };
    Statement prepare(const QString &sql);
    void exec(const QString &sql);
    // A table's name as this file's statements write it (with the file's name on the handle
    // when it is attached to another).
    QString qualified(const QString &table) const;
    qint64 lastInsertRowid() const;
    // A write the table components did not make (raw SQL): whatever they keep in memory about
    // the tables' contents is dropped.
    void noteForeignWrite()
    {
        m_autoIncLast.clear();
        ++m_foreignWrites;
        ++m_writeSerial;
    }
    // Grows with every row written to the table on this connection, and with every foreign
    // write; a value read back earlier is still current while it has not moved.
    quint64 writeStamp(const QString &table) const;
    // The same from the table's own count of writes (tableWrites), which a table component
    // keeps at hand: its stamp is asked at every move and every write.
    quint64 writeStamp(const quint64 &tableWrites) const { return m_foreignWrites + tableWrites; }
    // The count of writes of a table, by its lower-case name; it stays where it is for the
    // database's life.
    const quint64 &tableWrites(const QString &key) { return m_tableWrites[key]; }
    // Grows whenever any write stamp does: while it stands still, no table's has moved (a
    // cheaper question than asking for one table's).
    quint64 writeSerial() const { return m_writeSerial; }
    // Rows a table read in the open transaction, by statement and bound values, with the
    // table's write stamp at the time: read again before anything is written to the table,
    // the same rows are given (two details following one master read the same ones). Null
    // when none are kept.
    std::shared_ptr<RowBatch> keptRead(
        const QString &sql, const QVariantList &binds, quint64 writes);
    void keepRead(const QString &sql, const QVariantList &binds, quint64 writes,
        std::shared_ptr<RowBatch> rows);
    // A write the file's own notice of rows written does not report (emptying a table).
    void noteTableWrite(const QString &table);
    // The same, by the lower-case name.
    void noteKeyWrite(const QString &key);
    // A row of the table the engine names was written.
    void noteRowWritten(const char *table);
    // The rows written on this connection so far; a statement that changed more rows than
    // this counted made writes nobody saw (noteForeignWrite then).
    quint64 rowsWritten() const { return m_rowsWritten; }
    // Called for each row written on this connection (SQLITE_INSERT, _UPDATE or _DELETE), for
    // instruments such as the benchmarks.
    std::function<void(int op, const QString &table, qint64 rowid)> rowWritten;
    // Runs inside the open transaction just before it commits (a check the data must pass);
    // an exception from it rolls the transaction back and reaches the caller of commit.
    std::function<void()> beforeCommit;

    // Marks the writes of the table components themselves while it lives: they keep what is
    // known about auto-increment values.
    class EngineWrite
    {
    public:
        explicit EngineWrite(Database &db)
            : m_db(db)
        {
            ++m_db.m_engineWrites;
        }
        ~EngineWrite() { --m_db.m_engineWrites; }
        EngineWrite(const EngineWrite &) = delete;
        EngineWrite &operator=(const EngineWrite &) = delete;

    private:
        Database &m_db;
    };
    int changes() const;
    [[noreturn]] void fail(const QString &table, int rc) const;

    // Transactions: one at a time per handle. A rollback resets every open data set on the
    // handle. One started through an attached file writes that file's tables without taking
    // the main file's write lock first.
    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return owner().m_inTransaction; }
    // Names the open transaction (0 when none): nothing another workstation writes shows to
    // this handle while it stays the same, so what was read under it may be kept.
    quint64 transactionSerial() const
    {
        return owner().m_inTransaction ? owner().m_transactionSerial : 0;
    }
    // Inside a transaction: a count that moves whenever another handle changed the file
    // before the transaction began, asked once per transaction; 0 when it cannot be told.
    // What was read in an earlier transaction under the same count, with nothing written
    // since by this handle, is what the file holds.
    quint64 fileVersion();
    // What was read in transaction `transaction` under file version `version` (0: unknown) is
    // still what the file holds in the open one.
    bool readStillHolds(quint64 transaction, quint64 version);
    // Raises when the engine ended the open transaction itself after a failure: until the
    // caller's rollback, every statement fails, so nothing of the work runs outside it.
    void checkTransaction() const;
    // Runs work atomically: inside the open transaction, or in one of its own.
    template<typename F> auto atomically(F &&work)
    {
        if (inTransaction())
            return work();
        startTransaction();
        try {
            if constexpr (std::is_void_v<decltype(work())>) {
                work();
                commit();
            } else {
                auto result = work();
                commit();
                return result;
            }
        } catch (...) {
            rollbackQuietly();
            throw;
        }
    }

    // Structure.
    QStringList tableNames();
    bool hasTable(const QString &name);
    std::shared_ptr<const TableInfo> tableInfo(const QString &name); // read back; cached
    void createTable(const TableDef &def); // with its indexes; nothing if present
    // The declared indexes an existing table lacks (one made before they were declared).
    void createMissingIndexes(const TableDef &def);
    void dropTable(const QString &name);
    static QString quoted(const QString &identifier);
    // A table's name without the file extension the old engine used (".ADT", ".adt").
    static QString plainName(const QString &table);

    // Draws the next value of a counter field: returns the value stored, stores value + 1.
    qint64 nextCounter(const QString &table, const QString &field);
    // The same, the table in use meanwhile as a shared open makes it: refused when it is
    // opened exclusively, by this handle or another program.
    qint64 nextCounterInUse(const QString &table, const QString &field);
    // The next auto-increment value of a field: never reused, an assigned value wins.
    qint64 nextAutoInc(const QString &table, const QString &field);
    // The same when this handle knows the last value; where the backend's insert can draw the
    // value itself and it would have to be read first, nothing: the insert then draws it with
    // drawnAutoIncSql() and hands it back to adoptAutoInc().
    std::optional<qint64> nextAutoIncKnown(const QString &table, const QString &field);
    QString drawnAutoIncSql(const QString &table, const QString &field) const;
    void adoptAutoInc(const QString &table, const QString &field, qint64 drawn);
    // On a server, inside a transaction: a row id for a new row of `table`, drawn beforehand
    // from the table's own sequence with others of the transaction, so that an insert naming
    // it need not wait for its answer. Nothing on files, or where the table has no sequence.
    // Without `draw`, only an id already drawn: an insert that waits anyway need not draw.
    std::optional<qint64> reservedRowid(const QString &table, bool draw = true);
    // An insert into `table` that takes the server's next id itself: the ids drawn before it
    // are let go, so that the table's rows keep, by row id, the order they were added in.
    void letGoReservedRowids(const QString &table);
    void noteAutoInc(const QString &table, const QString &field, qint64 assigned);
    void resetAutoInc(const QString &table);

    // Open tables: shared opens coexist, an exclusive open stands alone (across processes).
    void registerOpen(const QString &table, bool exclusive);
    void unregisterOpen(const QString &table, bool exclusive);

    void attach(DataSet *ds) { owner().m_dataSets.insert(ds); }
    void detach(DataSet *ds) { owner().m_dataSets.erase(ds); }
    // The data sets open on the handle: this file's and those of the files attached to it.
    std::vector<DataSet *> openDataSets() const
    {
        const std::set<DataSet *> &sets = owner().m_dataSets;
        return {sets.begin(), sets.end()};
    }
    // Every data set open on the handle lets go of a statement it keeps between moves, and of
    // the file's read lock with it: what waits for the user keeps no other workstation from
    // writing. Their rows and positions stay.
    void endPasses();

    // The file keeps its text as UTF-8 (files this engine makes do; every file attached to a
    // handle shares its encoding), so text can be taken from a row as the bytes it stands in.
    bool textIsUtf8() const { return owner().m_utf8; }

    int busyTimeoutMs() const { return owner().m_busyMs; }
    void setBusyTimeout(int ms);

    // For the server link: rows a statement wrote to a table.
    void noteRowsWritten(int op, const QString &table, qint64 rows);
    // The same, of a write whose table was told as written when it was sent.
    void countRowsWritten(int op, const QString &table, qint64 rows);

private:
    friend class FileBackend;
    friend class ServerBackend;
    Database(const QString &path, Backend &backend);
    qint64 drawCounter(const TableInfo &info, const QString &field, bool lockingOpen);
    // registerOpen and unregisterOpen by the table's lower-case name, found already.
    void registerOpenKey(const QString &table, const QString &key, bool exclusive);
    void unregisterOpenKey(const QString &key, bool exclusive);
    // The database that owns the handle: the main file's for an attached one.
    Database &owner() { return m_main ? *m_main : *this; }
    const Database &owner() const { return m_main ? *m_main : *this; }
    void begin(bool immediate);
    void rollbackQuietly();
    bool transactionLost() const;
    void ensureAutoIncTable();
    // The one place that says when a value drawn or assigned is written to the bookkeeping.
    void keepPending(const QString &key, qint64 value);
    // The value after the last one known of the key, drawn: the last one known becomes it.
    qint64 drawAfter(QMap<QString, qint64>::iterator known, const QString &key);
    // What this handle knows of the last values is dropped when another handle changed the
    // file since it last looked.
    void checkAutoIncVersion();
    // With `marker`, the transaction's commit marker goes into the same statement.
    void flushAutoInc(bool marker = false);
    // The bookkeeping's key of a table's field: "table\x1ffield" in lower case.
    QString autoIncKey(const QString &table, const QString &field);
    // After a rollback: nothing read or drawn inside the transaction is kept.
    void forgetTransaction();
    // At a transaction's end: the shared open locks kept past their table's close let go, here
    // and in the attached files.
    void releaseHeldOpens();
    // Moves the held opens of this database and those attached to it into `held`.
    void takeHeldOpens(std::vector<std::pair<Database *, QString>> &held);

    QString m_path;
    // The backends' own state. The file backend's: the handle, shared with the attached files.
    sqlite3 *m_db = nullptr;
    // The server backend's: the connection, on the owner, and the schema that holds this
    // database's tables.
    std::shared_ptr<PgLink> m_link;
    QString m_serverSchema;
    std::shared_ptr<Database> m_main; // the handle's owner, when attached to another file
    QString m_schema; // the file's name on that handle; empty for the handle's own file
    std::set<Database *> m_attached; // on an owner: the files attached to its handle
    QByteArray m_keyDigest; // file: to check the key of later opens that share this handle
    int m_lockFd = -1; // file: the side file of the open locks
    int m_stationFd = -1; // file: the station lock's file, while held
    QString m_stationFolder; // the folder the station lock is held for, once held
    QString m_stationId; // the identity it is held for
    int m_busyMs = 10000;
    bool m_inTransaction = false;
    bool m_utf8 = false;
    quint64 m_transactionSerial = 0;
    bool m_wrote = false; // a row of this file was written in the open transaction
    // File, on the handle's owner: the value the running counter draw wrote, and how many
    // rows it wrote.
    std::pair<qint64, int> m_drawn;
    QByteArray m_commitOwner; // file: this handle's marker row, once written
    quint64 m_commitSerial = 0; // file: the transaction the marker names
    bool m_autoIncReady = false; // the bookkeeping table exists on this connection
    QSet<QString> m_autoIncIndexed; // "table\x1ffield" whose index was made sure of
    // Last drawn or assigned, by "table\x1ffield": in order, so a table's keys lie together.
    QMap<QString, qint64> m_autoIncLast;
    // The file's data version when m_autoIncLast was last found current (0: unknown), and
    // whether that was asked in the open transaction: while it stands, no other handle drew.
    quint64 m_autoIncVersion = 0;
    bool m_autoIncChecked = false;
    quint64 m_fileVersion = 0; // of the open transaction, once asked
    bool m_fileVersionRead = false;
    // Server: row ids drawn for the open transaction's inserts, by table, and how many the
    // next draw takes (0: none drawn yet; -1: the table has no sequence). A draw is never
    // rolled back, so what a transaction leaves unused is simply never used.
    struct ReservedRowids
    {
        std::vector<qint64> ids;
        size_t next = 0;
        int block = 0;
        qint64 sequence = 0; // the sequence's object id on the server
        int used = 0; // ids this transaction took
    };
    // Node-based: a draw adds other tables' entries while it holds the one it fills.
    std::unordered_map<QString, ReservedRowids> m_reservedRowids;
    // The sequence of each table's row id, by qualified lower-case name, once asked (0: the
    // table has none). An id gone stale draws nothing and is asked again.
    QHash<QString, qint64> m_rowidSequences;
    // The tables the last transaction that drew ids added rows to, with how many: a shop's
    // transactions repeat their shape, so the next one's first draw takes ids for all of them
    // in one statement instead of one wait per table.
    struct DrawAhead
    {
        QString table;
        qint64 sequence;
        int count;
    };
    std::vector<DrawAhead> m_drawAhead;
    void drawRowids(const QString &name, ReservedRowids &wanted);
    // Drawn or assigned in this transaction and not yet in the bookkeeping table: written
    // there once each, just before the commit.
    QHash<QString, qint64> m_autoIncPending;
    // The keys asked for last, as spelled: every insert into a table asks for its own.
    struct AutoIncKey
    {
        QString table, field, key;
    };
    AutoIncKey m_autoIncKeys[4];
    unsigned m_nextAutoIncKey = 0;
    quint64 m_foreignWrites = 0;
    quint64 m_writeSerial = 0;
    struct KeptRead
    {
        QString sql;
        QVariantList binds;
        quint64 transaction = 0;
        quint64 writes = 0;
        quint64 version = 0; // the file's, when known in that transaction
        std::shared_ptr<RowBatch> rows;
        quint64 used = 0; // of m_keptUses when last kept or answered
    };
    std::vector<KeptRead> m_keptReads; // the few used last
    quint64 m_keptUses = 0;
    quint64 m_rowsWritten = 0;
    int m_engineWrites = 0;
    // By lower-case name; never erased, so a count stays where it is.
    std::unordered_map<QString, quint64> m_tableWrites;
    void noteWrite(quint64 &tableWrites, const QString &key);
    struct WrittenName
    {
        const char *at = nullptr; // where the engine keeps the name
        QByteArray raw;
        QString key;
        quint64 *writes = nullptr; // the table's count in m_tableWrites
    };
    WrittenName m_writtenNames[32];
    QHash<QString, sqlite3_stmt *> m_cache; // file: the handle's prepared statements
    std::set<sqlite3_stmt *> m_inUse;
    QHash<QString, std::shared_ptr<TableInfo>> m_tables; // by lower-case name
    struct OpenCount
    {
        int shared = 0;
        bool exclusive = false;
        bool held = false; // closed inside a transaction: the shared lock kept until its end
    };
    QHash<QString, OpenCount> m_open;
    std::set<DataSet *> m_dataSets;
    Backend *m_backend = nullptr; // given at the open, never changed
};

// Date and time values as the tables store them.
QString isoDate(const QDate &d);
QString isoTime(const QTime &t);
QString isoDateTime(const QDateTime &dt);
// Days since 30/12/1899, the arithmetic value of a date-time; 0 for an empty one.
double toDateTimeNumber(const QDateTime &dt);
QDateTime fromDateTimeNumber(double days);

} // namespace db
