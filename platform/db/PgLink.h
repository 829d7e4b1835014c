#pragma once

#include "platform/db/PgDialect.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <set>
#include <vector>

struct pg_conn;
struct pg_result;

namespace db {

// One statement on the server: its text as the server takes it, its parameters and, once run,
// its result, read row by row.
struct PgStatement
{
    pg::Translated sql;
    QByteArray name; // the prepared statement's name on the server; empty until prepared
    std::vector<pg::Param> params;
    // The types sent with the values: unknown (0), for the server to tell from where each
    // stands, but for those beside arithmetic, which take their value's.
    std::vector<unsigned> types;
    bool typed = false; // some are typed: run with the types of each run's values
    // Of a typed statement kept for reuse: prepared once per set of types on a connection.
    struct TypedName
    {
        std::vector<unsigned> types;
        QByteArray name;
        int session = -1; // the connection it is prepared on
    };
    std::vector<TypedName> typedNames;
    bool keepsTyped = false;
    pg_result *result = nullptr;
    pg_result *described = nullptr; // the columns, asked before the statement ran
    int session = 0; // the connection it was prepared on: after a reconnection, again
    int row = -1;
    bool ran = false;
    std::vector<int> visible; // the result column behind each column the caller sees
};

// The connection to a database server: prepared statements, their results and the server's
// errors turned into the engine's own.
//
// It keeps: the credential is passed to the server and never kept, logged or shown, nor is
// the address's password part; a server that is not on this machine is reached over TLS only,
// its certificate verified when the program asked for TLS itself;
// every writer's transaction holds one lock of the database for its whole length, so writers
// follow one another as on files and what a transaction read stays current while it runs.
// A connection found lost outside a transaction is made again once, when the next statement
// needs it, with the session's settings, prepared statements and table locks; one lost inside
// a transaction fails it, and the caller rolls it back before going on. One lost during the
// COMMIT is made again at once to ask the server whether the work was saved: the commit
// returns when it was, and raises CommitUnknown when nobody can tell.
class PgLink
{
public:
    // Connects to the database the URI names, with the password given (none when empty).
    static std::shared_ptr<PgLink> connect(const QString &uri, const QString &password);
    // A connected socket reaches this machine: a unix socket, or a loopback peer address
    // (127.0.0.0/8, ::1). Read from the socket itself, not from any host name.
    static bool reachedLocally(int socket);
    ~PgLink();
    PgLink(const PgLink &) = delete;
    PgLink &operator=(const PgLink &) = delete;

    // Host and database of the address, without user or password, for messages.
    const QString &displayName() const { return m_display; }

    PgStatement *prepare(const QString &sql, bool &cached);
    void release(PgStatement *stmt, bool cached);
    void bind(PgStatement *stmt, int index, const QVariant &value); // 1-based
    bool step(PgStatement *stmt); // runs the statement on the first call
    // What a write sent ahead expects: its failures are told as `context`'s (a table's name;
    // none when empty), and `changed` is called with its count of rows once it is known.
    struct Ahead
    {
        QString context;
        std::function<void(int changed)> changed;
    };
    // Runs a write inside the transaction without waiting for its answer where it can: the
    // answer is collected with the next statement that waits (or before the commit), and its
    // failure, or the check of its count, is raised there as it would have been here. Elsewhere
    // it runs at once and is checked at once.
    void stepAhead(PgStatement *stmt, Ahead ahead);
    // The writes sent ahead, collected: raises the first one's failure or check.
    void collect();
    void reset(PgStatement *stmt);
    int columnCount(PgStatement *stmt);
    QString columnName(PgStatement *stmt, int i);
    // The table and its column (0-based; the row number column comes last) a result column comes
    // from, when it is a plain column of a table; the table's schema and name.
    bool columnSource(PgStatement *stmt, int i, QString &schema, QString &table, int &column);
    QVariant column(PgStatement *stmt, int i) const;

    // Runs statements without parameters or results (transaction control, settings).
    void run(const QByteArray &sql);
    // Runs a setting of the session, kept under its name and run again on a new connection.
    void setSession(const QByteArray &name, const QByteArray &sql);
    // Starts a transaction holding the database's writer lock: waits for the writer before
    // (up to the lock timeout, then fails as busy).
    void begin();
    void commit();
    void rollback(); // quietly: a lost connection has nothing to roll back
    bool inTransaction() const;
    // The connections made so far: 1, then one more for each made again.
    int connectionsMade() const { return m_session + 1; }
    bool transactionFailed() const;
    void setLockTimeout(int ms);
    // Why the current transaction failed on the server: the first refused statement's message.
    const QString &failure() const { return m_failure; }
    // That failure was a wait for another workstation's lock that ran out (or a deadlock).
    bool failedBusy() const;

    qint64 lastInsertRowid() const { return m_lastRowid; }
    int changes() const { return m_changes; }

    // The session lock of a station (a number made from its identity), held for the life of
    // the connection and taken again on a new one: false when another connection holds it.
    bool holdStation(qint32 key);
    void letGoStation(qint32 key);

    // Session locks of a table's open, held until given back.
    bool tryLock(qint32 key, bool exclusive);
    // The call that tries a table's lock, to be sent within another statement; a lock it got
    // is noted with noteLocked() and given back as tryLock()'s are.
    static QByteArray tableLockCall(qint32 key, bool exclusive);
    void noteLocked(qint32 key, bool exclusive);
    void unlock(qint32 key, bool exclusive);
    // Gives back shared ones, in one statement.
    void unlockShared(const std::vector<qint32> &keys);

    // Shown the text of every statement any link sends to its server from now on (one round
    // trip each), to count what an action costs; an empty function stops it.
    static void observeStatements(std::function<void(const QByteArray &sql)> observer);
    // The times any link waited for its server's answer so far (statements sent ahead are
    // answered together, one wait for them all).
    static quint64 waits();

    // Called with each statement's written rows: the table and the count.
    // `counted`: the rows of a write sent ahead, known when its answer comes; its table was
    // told as written when it was sent.
    std::function<void(int op, const QString &table, qint64 rows, bool counted)> onRowsWritten;

private:
    explicit PgLink(pg_conn *conn, QString display);
    [[noreturn]] void fail(pg_result *result) const;
    // Sends through call(); a connection lost outside a transaction is made again first, or
    // once when call() finds it lost.
    pg_result *send(const std::function<pg_result *()> &call);
    void noteLoss(const pg_result *result);
    void reconnect();
    void settleLostCommit();
    void checkTls() const;
    bool tryLockOnServer(qint32 key, bool exclusive, int lockClass);
    pg_result *callAdvisory(const char *sql, int lockClass, qint32 key);
    void sendBehind(const char *sql, int n, const char *const *values);
    pg_result *prepareOnServer(PgStatement *stmt);
    pg_result *runTyped(PgStatement *stmt, const std::vector<const char *> &values);
    // The statement runs without being prepared first on this connection: prepared here, or
    // run unnamed.
    bool preparedHere(const PgStatement *stmt) const;
    // Sends such a statement into the pipeline without waiting; false when the sending failed.
    bool sendAhead(PgStatement *stmt, const std::vector<const char *> &values);
    // Collects the writes sent ahead, with such a statement sent behind them when given: its
    // result.
    pg_result *collectWith(PgStatement *stmt, const std::vector<const char *> &values);
    // Ends the pipeline, dropping what it holds (a rollback).
    void dropAhead() noexcept;
    [[noreturn]] void failAhead(pg_result *result, const QString &context) const;
    void describe(PgStatement *stmt);
    void mapColumns(PgStatement *stmt, pg_result *shape);

    pg_conn *m_conn;
    QString m_display;
    QHash<QString, PgStatement *> m_cache;
    std::set<PgStatement *> m_inUse;
    int m_prepared = 0;
    int m_session = 0; // counts the connections made
    bool m_inTransaction = false; // begun and not yet ended by commit or rollback
    bool m_reconnecting = false;
    bool m_lost = false; // the server went away: nothing more is sent before a reconnection
    std::vector<std::pair<QByteArray, QByteArray>> m_settings; // by name, in order
    std::multiset<std::pair<qint32, bool>> m_locks; // the table locks held: key, exclusive
    std::set<qint32> m_stations; // the station locks held
    qint64 m_lastRowid = 0;
    int m_changes = 0;
    mutable QString m_failure;
    mutable QByteArray m_failureState;
    QByteArray m_transactionId; // the server's number of the transaction begun
    bool m_modeGiven = false; // the address named its own TLS mode
    struct Sent
    {
        Ahead ahead;
        QString table; // the table it writes, for the count of rows written
        int kind = 0; // of write, as the count of rows written names it
    };
    std::vector<Sent> m_ahead; // the writes sent and not yet collected, in order
    bool m_pipeline = false;
    // The tables behind result columns, by the server's number of the table.
    QHash<unsigned, std::pair<QString, QString>> m_tableOfOid;
};

} // namespace db
