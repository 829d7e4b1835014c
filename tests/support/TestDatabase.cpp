#include "TestDatabase.h"

#include "PgCluster.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <cstdlib>
#include <memory>
#include <optional>
#include <pwd.h>
#include <sqlite3.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <utility>

#ifdef VENDRA_TEST_HAS_LIBPQ
#include <libpq-fe.h>
#endif

namespace test {

namespace {

// How the process was started, before any test changed its environment.
const bool launchedOnServer = qgetenv("VENDRA_TEST_DB") == "postgres";

// Set by the process that started the server, so the workers it starts use the same one.
const char *serverVariable = "VENDRA_TEST_PG_SERVER";

} // namespace

#ifdef VENDRA_TEST_PG_SHARED
QString sharedServerBase()
{
    return QStringLiteral(VENDRA_TEST_PG_SHARED);
}

QString sharedServerFolder(const QString &run)
{
    if (!run.isEmpty())
        return sharedServerBase() + '-' + run;
    return sharedServerFolder(qEnvironmentVariableIsSet("VENDRA_TEST_RUN")
            ? qEnvironmentVariable("VENDRA_TEST_RUN")
            : QString::number(::getppid()));
}

QString sharedServerScript()
{
    return QStringLiteral(VENDRA_TEST_PG_SCRIPT);
}
#endif

namespace {

[[noreturn]] void fail(const QString &why)
{
    throw std::runtime_error(why.toStdString());
}

#ifdef VENDRA_TEST_HAS_LIBPQ

using PgConn = std::unique_ptr<PGconn, decltype(&PQfinish)>;
using PgResult = std::unique_ptr<PGresult, decltype(&PQclear)>;

PgConn connect(const QString &uri)
{
    PgConn conn(PQconnectdb(uri.toUtf8().constData()), &PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK)
        fail(QStringLiteral("cannot reach the test server: ")
            + QString::fromUtf8(PQerrorMessage(conn.get())));
    return conn;
}

// The server's `postgres` database URI: this process's own server, or its parent's.
QString serverUri()
{
    struct Server
    {
        std::unique_ptr<PgCluster> cluster;
        QString uri;
        QString error;
    };
    static const Server server = [] {
        Server s;
        s.uri = qEnvironmentVariable(serverVariable);
        if (!s.uri.isEmpty())
            return s;
#ifdef VENDRA_TEST_PG_SHARED
        // The server the test run started for all its cases, when it answers. Only cases the
        // run started on the server use it: it lives exactly as long as they do.
        QFile shared(sharedServerFolder() + QStringLiteral("/uri"));
        if (launchedOnServer && shared.open(QIODevice::ReadOnly)) {
            const QString uri = QString::fromUtf8(shared.readAll()).trimmed();
            PgConn probe(PQconnectdb(uri.toUtf8().constData()), &PQfinish);
            if (PQstatus(probe.get()) == CONNECTION_OK) {
                s.uri = uri;
                qputenv(serverVariable, s.uri.toUtf8());
                return s;
            }
        }
#endif
        s.cluster = std::make_unique<PgCluster>();
        if (!s.cluster->running()) {
            s.error = s.cluster->error();
            return s;
        }
        s.uri = s.cluster->uri();
        qputenv(serverVariable, s.uri.toUtf8());
        return s;
    }();
    if (server.uri.isEmpty())
        fail(QStringLiteral("the test server did not start: ") + server.error);
    return server.uri;
}

QString databaseUri(const QString &name)
{
    const QString uri = serverUri();
    const QString base = QStringLiteral("postgresql:///postgres?");
    if (!uri.startsWith(base))
        fail(QStringLiteral("unexpected server URI ") + uri);
    return QStringLiteral("postgresql:///") + name + "?" + uri.mid(base.size());
}

#endif

// The database of a data folder is named from its path, so every process of a test that names
// the folder reaches the same database.
QString databaseName(const QString &dataDir)
{
    const QByteArray path = QDir::cleanPath(QDir(dataDir).absolutePath()).toUtf8();
    return QStringLiteral("t")
        + QString::fromLatin1(
            QCryptographicHash::hash(path, QCryptographicHash::Sha1).toHex().left(24));
}

} // namespace

bool onServer()
{
    return qgetenv("VENDRA_TEST_DB") == "postgres";
}

QString serverMissing()
{
#ifndef VENDRA_TEST_HAS_LIBPQ
    return QStringLiteral("the tests were built without the PostgreSQL client library");
#else
    if (PgCluster::binDir().isEmpty())
        return QStringLiteral("the PostgreSQL server binaries are not installed");
    if (::geteuid() == 0 && !::getpwnam("postgres"))
        return QStringLiteral("there is no user 'postgres' to run the PostgreSQL server as");
    return {};
#endif
}

QString serverDatabase(const QString &dataDir)
{
#ifndef VENDRA_TEST_HAS_LIBPQ
    Q_UNUSED(dataDir);
    fail(serverMissing());
#else
    const QString name = databaseName(dataDir);
    PgConn conn = connect(serverUri());
    // A generated name of hex digits: safe as an identifier, which cannot be bound.
    const QByteArray create = "CREATE DATABASE " + name.toLatin1();
    PgResult res(PQexec(conn.get(), create.constData()), &PQclear);
    if (PQresultStatus(res.get()) != PGRES_COMMAND_OK) {
        // Made already, by an earlier call for the folder or by a sibling worker.
        const char *state = PQresultErrorField(res.get(), PG_DIAG_SQLSTATE);
        if (!state || qstrcmp(state, "42P04") != 0)
            fail(QStringLiteral("cannot make the test database: ")
                + QString::fromUtf8(PQerrorMessage(conn.get())));
    }
    return databaseUri(name);
#endif
}

void execElsewhere(const QString &dataDir, const QByteArray &sql)
{
    if (onServer()) {
#ifdef VENDRA_TEST_HAS_LIBPQ
        PgConn conn = connect(serverDatabase(dataDir));
        PgResult res(PQexec(conn.get(), sql.constData()), &PQclear);
        const ExecStatusType status = PQresultStatus(res.get());
        EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            << PQerrorMessage(conn.get());
#else
        fail(serverMissing());
#endif
        return;
    }
    sqlite3 *h = nullptr;
    ASSERT_EQ(sqlite3_open_v2((dataDir + "/rivex.db").toUtf8().constData(), &h,
                  SQLITE_OPEN_READWRITE, nullptr),
        SQLITE_OK);
    sqlite3_key(h, "K3Y9Z", 5);
    sqlite3_busy_timeout(h, 10000);
    char *error = nullptr;
    const int rc = sqlite3_exec(h, sql.constData(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(h);
}

int serverStations(const QString &dataDir)
{
#ifdef VENDRA_TEST_HAS_LIBPQ
    PgConn conn = connect(serverDatabase(dataDir));
    PgResult res(PQexec(conn.get(),
                     "SELECT count(*) FROM pg_namespace WHERE nspname LIKE 'station!_%' "
                     "ESCAPE '!'"),
        &PQclear);
    EXPECT_EQ(PQresultStatus(res.get()), PGRES_TUPLES_OK) << PQerrorMessage(conn.get());
    return PQntuples(res.get()) == 1 ? std::atoi(PQgetvalue(res.get(), 0, 0)) : -1;
#else
    fail(serverMissing());
#endif
}

void failWrites(const QString &dataDir, const QString &op, const QString &table,
    const QString &message, const QString &when)
{
    static int made = 0;
    const QString name = QStringLiteral("vendra_fail_%1").arg(++made);
    QString text = message;
    text.replace('\'', QLatin1String("''"));
    QString sql;
    if (onServer()) {
        text.replace('%', QLatin1String("%%")).replace('\'', QLatin1String("''"));
        sql = QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN "
                             "RAISE EXCEPTION ''%2''; END'; CREATE TRIGGER %1 BEFORE %3 ON %4 FOR "
                             "EACH ROW %5 EXECUTE FUNCTION %1()")
                  .arg(name, text, op, table,
                      when.isEmpty() ? QString() : QStringLiteral("WHEN (%1)").arg(when));
    } else {
        sql = QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 %4 BEGIN SELECT RAISE(ABORT, "
                             "'%5'); END")
                  .arg(name, op, table,
                      when.isEmpty() ? QString() : QStringLiteral("WHEN %1").arg(when), text);
    }
    execElsewhere(dataDir, sql.toUtf8());
}

struct WriteLockHolder::Handle
{
    sqlite3 *file = nullptr;
#ifdef VENDRA_TEST_HAS_LIBPQ
    PgConn server {nullptr, &PQfinish};
#endif
};

WriteLockHolder::WriteLockHolder(const QString &dataDir, const QString &table, const QString &rows)
    : m_handle(new Handle)
{
    if (onServer()) {
#ifdef VENDRA_TEST_HAS_LIBPQ
        m_handle->server = connect(serverDatabase(dataDir));
        // Unquoted, as the tests' own statements name tables.
        const QByteArray sql = rows.isEmpty()
            ? "BEGIN; LOCK TABLE " + table.toLatin1() + " IN EXCLUSIVE MODE"
            : "BEGIN; SELECT 1 FROM " + table.toLatin1() + " WHERE " + rows.toUtf8()
                + " FOR UPDATE";
        PgResult res(PQexec(m_handle->server.get(), sql.constData()), &PQclear);
        const ExecStatusType status = PQresultStatus(res.get());
        EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            << PQerrorMessage(m_handle->server.get());
        if (!rows.isEmpty())
            EXPECT_GT(PQntuples(res.get()), 0) << "no row to hold: " << rows.toStdString();
#else
        Q_UNUSED(table);
        Q_UNUSED(rows);
        fail(serverMissing());
#endif
        return;
    }
    Q_UNUSED(table);
    Q_UNUSED(rows);
    EXPECT_EQ(
        sqlite3_open((dataDir + "/rivex.db").toUtf8().constData(), &m_handle->file), SQLITE_OK);
    sqlite3_key(m_handle->file, "K3Y9Z", 5);
    EXPECT_EQ(
        sqlite3_exec(m_handle->file, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
}

WriteLockHolder::~WriteLockHolder()
{
    release();
    delete m_handle;
}

void WriteLockHolder::release()
{
    if (m_handle->file) {
        sqlite3_exec(m_handle->file, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_handle->file);
        m_handle->file = nullptr;
    }
#ifdef VENDRA_TEST_HAS_LIBPQ
    m_handle->server.reset();
#endif
}

#ifdef VENDRA_TEST_HAS_LIBPQ
namespace {

// Runs `sql` on the server's own database, with `value`, when given, bound as $1.
void onServerDatabase(const QByteArray &sql, const QString &value = {})
{
    PgConn conn = connect(serverUri());
    const QByteArray bound = value.toUtf8();
    const char *values[] = {bound.constData()};
    PgResult res(PQexecParams(conn.get(), sql.constData(), value.isEmpty() ? 0 : 1, nullptr,
                     value.isEmpty() ? nullptr : values, nullptr, nullptr, 0),
        &PQclear);
    const ExecStatusType status = PQresultStatus(res.get());
    EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        << PQerrorMessage(conn.get());
}

} // namespace
#endif

ServerGone::ServerGone(const QString &dataDir)
    : m_database(databaseName(dataDir))
{
#ifdef VENDRA_TEST_HAS_LIBPQ
    serverDatabase(dataDir); // made, if it was not yet
    // A generated name of hex digits: safe as an identifier, which cannot be bound.
    onServerDatabase("ALTER DATABASE " + m_database.toLatin1() + " ALLOW_CONNECTIONS false");
    m_gone = true;
    // Each cut connection waits for its server process to end, so none answers after this.
    onServerDatabase("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity "
                     "WHERE datname = $1",
        m_database);
#else
    fail(serverMissing());
#endif
}

ServerGone::~ServerGone()
{
    back();
}

void ServerGone::back()
{
#ifdef VENDRA_TEST_HAS_LIBPQ
    if (!std::exchange(m_gone, false))
        return;
    onServerDatabase("ALTER DATABASE " + m_database.toLatin1() + " ALLOW_CONNECTIONS true");
#endif
}

struct CommitCut::State
{
    QString dataDir;
    QString database;
    bool saved = false;
    bool gone = false;
    bool cut = false;
    bool disarmed = false;
    std::optional<ServerGone> serverGone;
    std::thread watch;
};

#ifdef VENDRA_TEST_HAS_LIBPQ
namespace {

// A client's backend of the tables' database waiting in a COMMIT held as CommitCut holds it.
// The server's own workers (an autovacuum's analyse commits too) are never the one meant.
const char *waitingInCommit
    = "datname = current_database() AND pid <> pg_backend_pid() AND backend_type = 'client "
      "backend' AND (wait_event = 'SyncRep' OR (wait_event_type = 'Lock' AND wait_event = "
      "'advisory' AND query = 'COMMIT'))";

// A session on the server's own database whose commits never wait for a standby.
PgConn localCommits()
{
    PgConn conn = connect(serverUri());
    PQclear(PQexec(conn.get(), "SET synchronous_commit = local"));
    return conn;
}

void run(const PgConn &conn, const QByteArray &sql)
{
    PgResult res(PQexec(conn.get(), sql.constData()), &PQclear);
    const ExecStatusType status = PQresultStatus(res.get());
    EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        << PQerrorMessage(conn.get());
}

} // namespace
#endif

CommitCut::CommitCut(const QString &dataDir, bool saved, bool gone)
    : m_state(new State {dataDir, databaseName(dataDir), saved, gone})
{
#ifdef VENDRA_TEST_HAS_LIBPQ
    const QByteArray db = m_state->database.toLatin1(); // hex digits: safe as an identifier
    if (saved) {
        // A commit that waits for a standby once the server has saved it. The database's own
        // setting reaches the sessions made after it: those there now are ended, and whoever
        // uses one makes it again.
        const PgConn server = localCommits();
        run(server, "ALTER DATABASE " + db + " SET synchronous_commit = on");
        run(server, "ALTER SYSTEM SET synchronous_standby_names = 'vendra_no_standby'");
        run(server, "SELECT pg_reload_conf()");
        run(server,
            "SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity WHERE datname = '" + db
                + "'");
    } else {
        // A check at the commit that waits for a lock this helper holds.
        execElsewhere(dataDir,
            "CREATE FUNCTION vendra_hold() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN PERFORM "
            "pg_advisory_xact_lock_shared(7431); RETURN NULL; END'; CREATE CONSTRAINT TRIGGER "
            "vendra_hold AFTER INSERT ON RvSales DEFERRABLE INITIALLY DEFERRED FOR EACH ROW "
            "EXECUTE FUNCTION vendra_hold()");
    }
    State *state = m_state;
    PgConn holder = connect(serverDatabase(dataDir));
    PQclear(PQexec(holder.get(), "SELECT pg_advisory_lock(7431)"));
    state->watch = std::thread([state, holder = std::move(holder)]() mutable {
        const QByteArray wait = QByteArray("DO $$ BEGIN FOR i IN 1..6000 LOOP EXIT WHEN EXISTS "
                                           "(SELECT 1 FROM pg_stat_activity WHERE ")
            + waitingInCommit
            + "); PERFORM pg_sleep(0.01); PERFORM pg_stat_clear_snapshot(); END LOOP; END $$";
        PQclear(PQexec(holder.get(), wait.constData()));
        PgResult found(
            PQexec(holder.get(),
                (QByteArray("SELECT count(*) FROM pg_stat_activity WHERE ") + waitingInCommit)
                    .constData()),
            &PQclear);
        state->cut = PQresultStatus(found.get()) == PGRES_TUPLES_OK
            && QByteArray(PQgetvalue(found.get(), 0, 0)) != "0";
        // Gone, no new connection is taken before the waiting one is cut; the others go
        // after it, this one's lock the last. The server's setting goes at once: the next
        // commit is not held.
        const PgConn server = localCommits();
        if (state->gone)
            run(server,
                "ALTER DATABASE " + state->database.toLatin1() + " ALLOW_CONNECTIONS false");
        PQclear(PQexec(holder.get(),
            (QByteArray("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity WHERE ")
                + waitingInCommit)
                .constData()));
        if (state->saved) {
            run(server, "ALTER SYSTEM RESET synchronous_standby_names");
            run(server, "SELECT pg_reload_conf()");
        }
        if (state->gone)
            state->serverGone.emplace(state->dataDir);
    });
#else
    fail(serverMissing());
#endif
}

bool CommitCut::join()
{
    if (m_state->watch.joinable())
        m_state->watch.join();
    return m_state->cut;
}

void CommitCut::back()
{
    join();
    m_state->serverGone.reset();
#ifdef VENDRA_TEST_HAS_LIBPQ
    if (!m_state->saved && !std::exchange(m_state->disarmed, true))
        execElsewhere(m_state->dataDir,
            "DROP TRIGGER IF EXISTS vendra_hold ON RvSales; DROP FUNCTION IF EXISTS "
            "vendra_hold()");
#endif
}

CommitCut::~CommitCut()
{
    back();
    delete m_state;
}

} // namespace test
