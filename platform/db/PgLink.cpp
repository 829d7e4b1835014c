// The link to a database server through libpq.
//
// Invariants: the password and the address's own password part never reach a message; a
// transaction holds the database's writer lock from its first statement to its end, so two
// workstations never write at once and a counter is drawn once; a statement that fails inside
// a transaction leaves it failed on the server, and nothing more runs in it until the caller
// rolls it back; a COMMIT whose answer was lost is told saved or not saved only by the server's
// own record of the transaction; every connection, the first and each one made again, is
// judged by the address it reached before anything but the request for TLS is sent.
#include "platform/db/PgLink.h"

#include "platform/db/Error.h"
#include "platform/db/NoReconnect.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <functional>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace db {

namespace {

// The database's writer lock and the table open locks, apart from any lock of other programs
// by the first number.
constexpr int WriterLockClass = 0x56454e44;
constexpr int TableLockClass = 0x56454e45;
// The station locks' numbers: a class of their own.
constexpr int StationLockClass = 0x56535441;

std::function<void(const QByteArray &)> &statementObserver()
{
    static std::function<void(const QByteArray &)> observer;
    return observer;
}

quint64 waitCount = 0;

// A statement sent: one wait for the server's answer unless it was sent ahead.
void noteSent(const QByteArray &sql, bool waits = true)
{
    if (waits)
        ++waitCount;
    if (statementObserver())
        statementObserver()(sql);
}

// The kind of write a statement's text begins with, as the count of rows written names it: an
// insert (18), a delete (9), an update (23); 0 for anything else.
int writeKind(const QByteArray &text)
{
    const QByteArray verb = text.left(6).toUpper();
    return verb == "INSERT" ? 18 : verb == "DELETE" ? 9 : verb == "UPDATE" ? 23 : 0;
}

struct ClearResult
{
    void operator()(PGresult *r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ClearResult>;

// The values bound to a statement, as the server takes them: their text, or null.
std::vector<const char *> paramValues(const PgStatement &stmt)
{
    std::vector<const char *> values(stmt.params.size());
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = stmt.params[i].null ? nullptr : stmt.params[i].text.constData();
    return values;
}

// The name a typed statement kept for reuse is prepared under for its present set of types;
// none when that set has none yet.
template<typename Statement> auto typedNameOf(Statement &stmt)
{
    const auto found = std::find_if(stmt.typedNames.begin(), stmt.typedNames.end(),
        [&](const PgStatement::TypedName &t) { return t.types == stmt.types; });
    return found == stmt.typedNames.end() ? nullptr : &*found;
}

// SQLSTATE classes that mean the data could not be kept, as opposed to a refused statement.
bool isStorageFailure(const QByteArray &state)
{
    static const char *classes[] = {"08", "53", "58", "XX", "57P"};
    for (const char *c : classes)
        if (state.startsWith(c))
            return true;
    return false;
}

// The type of a value beside arithmetic: a number's own (int8, float8), else unknown. One not
// bound yet (a statement asked for its columns before its values) is taken for a number.
unsigned numericType(const QVariant &value)
{
    if (!value.isValid())
        return 701;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::ULongLong:
        return 20;
    case QMetaType::Double:
    case QMetaType::Float:
        return 701;
    default:
        return 0;
    }
}

bool isBusy(const QByteArray &state)
{
    // Lock timeout, deadlock, serialisation failure, statement timeout.
    return state == "55P03" || state == "40P01" || state == "40001" || state == "57014";
}

} // namespace

namespace {

const QStringList &secureModes()
{
    static const QStringList modes {
        QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    return modes;
}

// What the library made of the address, the environment (PGHOST, PGSSLMODE, ...) and any
// service file together: its TLS mode, whether a host is given as an address elsewhere (known
// before connecting; a name is judged by the address it reaches) and, for messages, the hosts.
struct Resolved
{
    QString display;
    QString sslmode;
    bool remote = false;
};

// A host given as a numeric address that is not a loopback one.
bool addressElsewhere(const QString &host)
{
    const QByteArray text = host.toLatin1();
    in_addr v4 {};
    if (::inet_pton(AF_INET, text.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) != 127;
    in6_addr v6 {};
    if (::inet_pton(AF_INET6, text.constData(), &v6) == 1)
        return !IN6_IS_ADDR_LOOPBACK(&v6) && !(IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
    return false;
}

Resolved resolve(PGconn *conn)
{
    QString hosts, dbname, port;
    Resolved r;
    PQconninfoOption *options = PQconninfo(conn);
    for (PQconninfoOption *o = options; o && o->keyword; ++o) {
        const QString value = o->val ? QString::fromUtf8(o->val) : QString();
        if (qstrcmp(o->keyword, "host") == 0 || qstrcmp(o->keyword, "hostaddr") == 0) {
            if (!value.isEmpty())
                hosts += (hosts.isEmpty() ? QString() : QStringLiteral(",")) + value;
        } else if (qstrcmp(o->keyword, "dbname") == 0) {
            dbname = value;
        } else if (qstrcmp(o->keyword, "sslmode") == 0) {
            r.sslmode = value;
        } else if (qstrcmp(o->keyword, "port") == 0) {
            port = value;
        }
    }
    PQconninfoFree(options);
    for (const QString &h : hosts.split(',', Qt::SkipEmptyParts))
        r.remote = r.remote || addressElsewhere(h.trimmed());
    r.display
        = QStringLiteral("%1%2/%3").arg(hosts.isEmpty() ? QStringLiteral("localhost") : hosts,
            port.isEmpty() ? QString() : ':' + port, dbname);
    return r;
}

[[noreturn]] void refuseWithoutTls(const QString &display, const QString &sslmode = {})
{
    const QString rule = QStringLiteral("The database server %1 is not on this machine, so its "
                                        "connection must use TLS")
                             .arg(display);
    if (sslmode.isEmpty())
        throw Error(rule + QStringLiteral(", and it does not."));
    throw Error(rule + QStringLiteral(": sslmode=%1 is not allowed.").arg(sslmode));
}

// Waits for a connection started without blocking to be made, up to the timeout. Each time a
// socket has reached its server and nothing has been sent on it yet, `reached` is asked whether
// to go on; false abandons the connection.
bool finishConnecting(PGconn *conn, int timeoutMs, const std::function<bool()> &reached)
{
    QDeadlineTimer deadline(timeoutMs);
    PostgresPollingStatusType st = PGRES_POLLING_WRITING;
    bool asked = false;
    while (st != PGRES_POLLING_OK && st != PGRES_POLLING_FAILED) {
        // The library leaves this state only in the poll below, where it sends the start-up
        // (or the TLS request): the address is judged before.
        if (PQstatus(conn) != CONNECTION_MADE)
            asked = false;
        else if (!asked) {
            asked = true;
            if (!reached())
                return false;
        }
        pollfd fd {PQsocket(conn), short(st == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int ready = ::poll(&fd, 1, int(qMax<qint64>(deadline.remainingTime(), 0)));
        if (ready == 0)
            return false;
        if (ready < 0 && errno != EINTR)
            return false;
        st = PQconnectPoll(conn);
    }
    return st == PGRES_POLLING_OK;
}

// A connection parameter: its key and value.
using Param = std::pair<QByteArray, QByteArray>;

// The root certificates a server's certificate is checked against when the program raises TLS
// itself: the ones configured (sslrootcert in the address or PGSSLROOTCERT, or the library's
// own ~/.postgresql/root.crt), else the system's trusted roots. Empty when there are none.
QByteArray rootCertificates(const std::vector<Param> &params)
{
    for (const Param &p : params)
        if (p.first == "sslrootcert" && !p.second.isEmpty())
            return p.second;
    if (qEnvironmentVariableIsSet("PGSSLROOTCERT"))
        return qgetenv("PGSSLROOTCERT");
    if (QFileInfo::exists(QDir::homePath() + QStringLiteral("/.postgresql/root.crt")))
        return QFile::encodeName(QDir::homePath() + QStringLiteral("/.postgresql/root.crt"));
    for (const char *system : {"/etc/ssl/certs/ca-certificates.crt",
             "/etc/pki/tls/certs/ca-bundle.crt", "/etc/ssl/cert.pem"})
        if (QFileInfo::exists(QString::fromLatin1(system)))
            return system;
    return {};
}

[[noreturn]] void refuseUnverified(const QString &display, const QString &why)
{
    throw StorageError(QStringLiteral("The database server %1 is not on this machine, so its "
                                      "connection must use TLS with a certificate verified "
                                      "against the root certificates (sslrootcert, else the "
                                      "system's), and it could not: %2. To accept the server's "
                                      "certificate unchecked, give sslmode=require in the "
                                      "database address.")
                           .arg(display, why));
}

// Overwrites the values (a password among them) before they are let go.
void wipe(std::vector<Param> &params)
{
    for (Param &p : params)
        p.second.fill('\0');
    params.clear();
}

// Makes a connection with the parameters given (`expand`: the database name may be a whole
// address). Where it goes is known once the library has taken in the environment and the
// service file, before it sends anything but the start-up: a server elsewhere without TLS is
// refused then, and one that would use TLS only if offered (a mode neither the address nor the
// environment gave, `modeGiven` false) is made to, with the server's certificate and name
// verified (verify-full), or refused. A mode given is taken as written. Every socket is judged by
// the address it reached before the library sends anything on it, so a name that now leads
// elsewhere is caught on every connection, the first or a later one.
PGconn *openConnection(std::vector<Param> params, bool expand, bool modeGiven, Resolved &where)
{
    struct Wiped
    {
        std::vector<Param> &p;
        ~Wiped() { wipe(p); }
    } wiped {params};
    PGconn *conn = nullptr;
    bool connected = false;
    bool raised = false; // TLS asked for by the program itself, verifying the server
    modeGiven = modeGiven || qEnvironmentVariableIsSet("PGSSLMODE");
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::vector<const char *> keys, values;
        for (const Param &p : params) {
            keys.push_back(p.first.constData());
            values.push_back(p.second.constData());
        }
        keys.push_back(nullptr);
        values.push_back(nullptr);
        conn = PQconnectStartParams(keys.data(), values.data(), expand ? 1 : 0);
        if (!conn)
            throw StorageError(QStringLiteral("Cannot open the database: out of memory."));
        where = resolve(conn);
        bool insecure = where.remote && !secureModes().contains(where.sslmode);
        connected
            = !insecure && PQstatus(conn) != CONNECTION_BAD && finishConnecting(conn, 10000, [&] {
                  insecure = !PgLink::reachedLocally(PQsocket(conn))
                      && !secureModes().contains(where.sslmode);
                  return !insecure;
              });
        if (!insecure)
            break;
        PQfinish(conn);
        conn = nullptr;
        if (where.sslmode == QLatin1String("disable") || modeGiven || attempt > 0)
            refuseWithoutTls(where.display, where.sslmode);
        const QByteArray roots = rootCertificates(params);
        if (roots.isEmpty())
            refuseUnverified(where.display, QStringLiteral("no root certificate is known"));
        const auto set = [&params](const QByteArray &key, const QByteArray &value) {
            const auto at = std::find_if(
                params.begin(), params.end(), [&key](const Param &p) { return p.first == key; });
            if (at != params.end())
                at->second = value;
            else
                params.push_back({key, value});
        };
        set("sslmode", "verify-full");
        set("sslrootcert", roots);
        raised = true;
    }
    if (!connected || PQstatus(conn) != CONNECTION_OK) {
        QString why = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        if (why.isEmpty())
            why = QStringLiteral("no answer");
        PQfinish(conn);
        if (raised)
            refuseUnverified(where.display, why);
        throw StorageError(
            QStringLiteral("Cannot open the database %1: %2").arg(where.display, why));
    }
    return conn;
}

} // namespace

std::shared_ptr<PgLink> PgLink::connect(const QString &uri, const QString &password)
{
    const QByteArray address = uri.toUtf8();
    char *parseError = nullptr;
    PQconninfoOption *options = PQconninfoParse(address.constData(), &parseError);
    if (!options) {
        const QString why = parseError ? QString::fromUtf8(parseError).trimmed() : QString();
        PQfreemem(parseError);
        throw Error(QStringLiteral("The database address in the client configuration is not "
                                   "valid: %1")
                        .arg(why));
    }
    QString givenMode; // the address's own
    for (PQconninfoOption *o = options; o->keyword; ++o)
        if (qstrcmp(o->keyword, "sslmode") == 0 && o->val)
            givenMode = QString::fromUtf8(o->val);
    PQconninfoFree(options);

    std::vector<Param> params {
        {"dbname", address}, {"application_name", "vendra"}, {"connect_timeout", "10"}};
    if (!password.isEmpty())
        params.push_back({"password", password.toUtf8()});
    Resolved where;
    PGconn *conn = openConnection(std::move(params), true, !givenMode.isEmpty(), where);
    std::shared_ptr<PgLink> link(new PgLink(conn, where.display));
    link->m_modeGiven = !givenMode.isEmpty();
    link->checkTls();
    // Notices (an index name shortened, a table already there) are not the user's business.
    link->setSession("settings",
        "SET client_min_messages = warning; SET client_encoding = 'UTF8'; "
        "SET standard_conforming_strings = on; SET lock_timeout = '10s'");
    return link;
}

// Where the connection reached, and whether it speaks TLS: the last word on the rule.
void PgLink::checkTls() const
{
    if (!reachedLocally(PQsocket(m_conn)) && !PQsslInUse(m_conn))
        refuseWithoutTls(m_display);
}

bool PgLink::reachedLocally(int socket)
{
    sockaddr_storage peer {};
    socklen_t size = sizeof peer;
    if (socket < 0 || ::getpeername(socket, reinterpret_cast<sockaddr *>(&peer), &size) != 0)
        return false;
    switch (peer.ss_family) {
    case AF_UNIX:
        return true;
    case AF_INET: {
        const auto *in = reinterpret_cast<const sockaddr_in *>(&peer);
        return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    }
    case AF_INET6: {
        const in6_addr &a = reinterpret_cast<const sockaddr_in6 *>(&peer)->sin6_addr;
        if (IN6_IS_ADDR_LOOPBACK(&a))
            return true;
        return IN6_IS_ADDR_V4MAPPED(&a) && a.s6_addr[12] == 127; // ::ffff:127.x.y.z
    }
    default:
        return false;
    }
}

PgLink::PgLink(pg_conn *conn, QString display)
    : m_conn(conn)
    , m_display(std::move(display))
{ }

PgLink::~PgLink()
{
    for (PgStatement *s : std::as_const(m_cache)) {
        PQclear(s->result);
        PQclear(s->described);
        delete s;
    }
    PQfinish(m_conn);
}

void PgLink::fail(pg_result *result) const
{
    QByteArray state
        = result ? QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QByteArray();
    QString message = result
        ? QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY))
        : QString();
    // A statement after the one that failed the transaction is refused for that one's sake:
    // that one's reason is told.
    if (state == "25P02" && !m_failure.isEmpty()) {
        state = m_failureState;
        message = m_failure;
    }
    if (message.isEmpty())
        message = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
    PQclear(result);
    if (m_failure.isEmpty() && PQtransactionStatus(m_conn) == PQTRANS_INERROR) {
        m_failure = message;
        m_failureState = state;
    }
    if (m_lost || PQstatus(m_conn) != CONNECTION_OK)
        throw StorageError(QStringLiteral("The connection to the database %1 was lost: %2")
                               .arg(m_display, message));
    if (isBusy(state))
        throw Error(busyText() + QStringLiteral(" (%1)").arg(message));
    if (isStorageFailure(state))
        throw StorageError(message);
    throw Error(message);
}

PGresult *PgLink::send(const std::function<PGresult *()> &call)
{
    if (m_pipeline)
        collect(); // the writes sent ahead are answered before anything waits alone
    const bool mayReconnect = !m_inTransaction && !m_reconnecting && !NoReconnect::held();
    if (m_lost && NoReconnect::held())
        throw StorageError(
            QStringLiteral("The connection to the database %1 was lost.").arg(m_display));
    if (mayReconnect && m_lost)
        reconnect(); // lost before: this statement needs it again
    PGresult *r = call();
    noteLoss(r);
    if (mayReconnect && m_lost) {
        // Found lost by this statement, outside a transaction: nothing was half done.
        PQclear(r);
        reconnect();
        r = call();
    }
    return r;
}

// A server that went away mid-statement may leave the status as it was: a failure without a
// state of its own, or one of the connection classes, says so too.
void PgLink::noteLoss(const PGresult *r)
{
    if (PQstatus(m_conn) != CONNECTION_OK) {
        m_lost = true;
        return;
    }
    if (!r || PQresultStatus(r) != PGRES_FATAL_ERROR)
        return;
    const QByteArray state(PQresultErrorField(r, PG_DIAG_SQLSTATE));
    m_lost = state.isEmpty() || state.startsWith("08") || state.startsWith("57P0");
}

void PgLink::reconnect()
{
    m_reconnecting = true;
    struct Done
    {
        bool &flag;
        ~Done() { flag = false; }
    } done {m_reconnecting};
    // A new connection with the settings the library made of the first (the password among
    // them, kept by the library as before), made and judged as the first was: the host's name
    // is looked up again and may now lead elsewhere.
    std::vector<Param> params;
    PQconninfoOption *options = PQconninfo(m_conn);
    for (PQconninfoOption *o = options; o && o->keyword; ++o)
        if (o->val && *o->val)
            params.push_back({o->keyword, o->val});
    PQconninfoFree(options);
    PGconn *fresh = nullptr;
    try {
        Resolved where;
        fresh = openConnection(std::move(params), false, m_modeGiven, where);
    } catch (const Error &e) {
        m_lost = true;
        throw StorageError(QStringLiteral("The connection to the database %1 was lost and "
                                          "could not be made again: %2")
                               .arg(m_display, e.message()));
    }
    PQfinish(m_conn);
    m_conn = fresh;
    m_lost = false;
    m_pipeline = false;
    m_ahead.clear();
    checkTls();
    ++m_session; // the statements prepared on the server went with the old connection
    for (const auto &[name, sql] : m_settings)
        run(sql);
    for (const qint32 key : m_stations)
        if (!tryLockOnServer(key, true, StationLockClass))
            throw Error(QStringLiteral("The connection to the database %1 was made again, but "
                                       "another copy of this station now runs on it: close "
                                       "this one.")
                            .arg(m_display));
    for (const auto &[key, exclusive] : m_locks)
        if (!tryLockOnServer(key, exclusive, TableLockClass))
            throw Error(QStringLiteral("The connection to the database %1 was made again, but "
                                       "another workstation now holds a table this one had "
                                       "open.")
                            .arg(m_display));
}

void PgLink::setSession(const QByteArray &name, const QByteArray &sql)
{
    run(sql);
    for (auto &setting : m_settings)
        if (setting.first == name) {
            setting.second = sql;
            return;
        }
    m_settings.emplace_back(name, sql);
}

void PgLink::observeStatements(std::function<void(const QByteArray &sql)> observer)
{
    statementObserver() = std::move(observer);
}

quint64 PgLink::waits()
{
    return waitCount;
}

void PgLink::run(const QByteArray &sql)
{
    noteSent(sql);
    PGresult *r = send([&] { return PQexec(m_conn, sql.constData()); });
    const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        fail(r);
    PQclear(r);
}

void PgLink::begin()
{
    m_failure.clear();
    m_failureState.clear();
    // The transaction's number on the server is asked at once: should the connection go while
    // it commits, the server is asked by it what became of the work.
    const QByteArray sql = QByteArray("BEGIN; SELECT pg_advisory_xact_lock(")
        + QByteArray::number(WriterLockClass) + ", 0), txid_current()";
    try {
        noteSent(sql);
        PGresult *r = send([&] { return PQexec(m_conn, sql.constData()); });
        if (!r || PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 1)
            fail(r);
        m_transactionId = QByteArray(PQgetvalue(r, 0, 1));
        PQclear(r);
    } catch (...) {
        rollback(); // the lock not granted leaves a failed transaction behind
        throw;
    }
    m_inTransaction = true;
}

void PgLink::commit()
{
    if (m_pipeline)
        collect(); // a write sent ahead that failed fails the commit before it is asked
    noteSent("COMMIT");
    PGresult *r = PQexec(m_conn, "COMMIT");
    noteLoss(r);
    m_inTransaction = false;
    // A transaction that failed on the server answers COMMIT with a rollback, not an error.
    const bool ok
        = r && PQresultStatus(r) == PGRES_COMMAND_OK && qstrcmp(PQcmdStatus(r), "COMMIT") == 0;
    if (!ok) {
        if (r && PQresultStatus(r) == PGRES_COMMAND_OK) {
            PQclear(r);
            throw StorageError(QStringLiteral("The work was rolled back after a failure; "
                                              "nothing of it was saved."));
        }
        if (m_lost) {
            PQclear(r);
            settleLostCommit();
            return;
        }
        fail(r);
    }
    PQclear(r);
}

// The connection went while the COMMIT was on its way: the server may have saved the work or
// not. A new connection asks the server what became of the transaction, after waiting for the
// writer lock it held (its server process may still be ending it). Returns when the work was
// saved; raises a storage error when it was not, and CommitUnknown when the server cannot be
// asked.
void PgLink::settleLostCommit()
{
    const QByteArray id = std::exchange(m_transactionId, QByteArray());
    const QString lost
        = QStringLiteral("The connection to the database %1 was lost while the work was being "
                         "saved")
              .arg(m_display);
    QByteArray status;
    try {
        if (id.isEmpty())
            throw Error(QStringLiteral("the transaction's number is not known"));
        const QByteArray lock = QByteArray::number(WriterLockClass) + ", 0";
        const char *values[] = {id.constData()};
        for (int asked = 0; asked < 2 && status != "committed" && status != "aborted"; ++asked) {
            if (asked > 0) {
                // Still running on the server: its end is waited for as any writer's is.
                run("SELECT pg_advisory_lock(" + lock + ")");
                run("SELECT pg_advisory_unlock(" + lock + ")");
            }
            PGresult *r = send([&] {
                return PQexecParams(m_conn, "SELECT txid_status($1::bigint)", 1, nullptr, values,
                    nullptr, nullptr, 0);
            });
            if (!r || PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 1)
                fail(r);
            status
                = PQgetisnull(r, 0, 0) ? QByteArray("aborted") : QByteArray(PQgetvalue(r, 0, 0));
            PQclear(r);
        }
    } catch (const Error &e) {
        throw CommitUnknown(
            QStringLiteral("%1, and it cannot be told yet whether it was saved: %2")
                .arg(lost, e.message()));
    }
    if (status == "committed") {
        qWarning("%s: the work was saved; the connection was lost before the server said so",
            qPrintable(m_display));
        return;
    }
    if (status == "aborted")
        throw StorageError(
            lost + QStringLiteral("; it was rolled back, nothing of it was saved."));
    throw CommitUnknown(
        lost + QStringLiteral(", and it cannot be told yet whether it was saved."));
}

void PgLink::rollback()
{
    dropAhead();
    m_inTransaction = false;
    if (PQtransactionStatus(m_conn) == PQTRANS_IDLE || m_lost || PQstatus(m_conn) != CONNECTION_OK)
        return;
    noteSent("ROLLBACK");
    PQclear(PQexec(m_conn, "ROLLBACK"));
}

bool PgLink::inTransaction() const
{
    const auto st = PQtransactionStatus(m_conn);
    return st == PQTRANS_INTRANS || st == PQTRANS_INERROR || st == PQTRANS_ACTIVE;
}

bool PgLink::failedBusy() const
{
    return isBusy(m_failureState);
}

bool PgLink::transactionFailed() const
{
    return m_lost || PQstatus(m_conn) != CONNECTION_OK
        || PQtransactionStatus(m_conn) == PQTRANS_INERROR
        || PQtransactionStatus(m_conn) == PQTRANS_IDLE;
}

void PgLink::setLockTimeout(int ms)
{
    setSession(
        "lock_timeout", QByteArray("SET lock_timeout = ") + QByteArray::number(qMax(ms, 1)));
}

PgStatement *PgLink::prepare(const QString &sql, bool &cached)
{
    auto it = m_cache.constFind(sql);
    if (it != m_cache.constEnd() && !m_inUse.count(it.value())) {
        m_inUse.insert(it.value());
        cached = true;
        return it.value();
    }
    auto *stmt = new PgStatement;
    stmt->sql = pg::translate(sql);
    stmt->params.resize(size_t(stmt->sql.names.size()));
    stmt->types.assign(stmt->params.size(), 0);
    for (size_t i = 0; i < stmt->types.size(); ++i)
        if (stmt->sql.arithmetic[i])
            stmt->types[i] = numericType(QVariant());
    stmt->typed = std::find(stmt->sql.arithmetic.begin(), stmt->sql.arithmetic.end(), true)
        != stmt->sql.arithmetic.end();
    cached = it == m_cache.constEnd() && m_cache.size() < 2000;
    if (cached && stmt->typed) {
        // Its parameters' types come with each run's values: prepared at its first run with
        // each set of types.
        stmt->keepsTyped = true;
        m_cache.insert(sql, stmt);
        m_inUse.insert(stmt);
    } else if (cached) {
        // Prepared once on the server; run many times with new values.
        stmt->name = "vendra" + QByteArray::number(++m_prepared);
        PGresult *r = send([&] { return prepareOnServer(stmt); });
        if (!r || PQresultStatus(r) != PGRES_COMMAND_OK) {
            delete stmt;
            fail(r);
        }
        PQclear(r);
        m_cache.insert(sql, stmt);
        m_inUse.insert(stmt);
    }
    return stmt;
}

PGresult *PgLink::prepareOnServer(PgStatement *stmt)
{
    stmt->session = m_session;
    return PQprepare(m_conn, stmt->name.constData(), stmt->sql.text.constData(), 0, nullptr);
}

void PgLink::release(PgStatement *stmt, bool cached)
{
    reset(stmt);
    if (cached) {
        for (pg::Param &p : stmt->params)
            p = {};
        m_inUse.erase(stmt);
        return;
    }
    PQclear(stmt->described);
    delete stmt;
}

void PgLink::bind(PgStatement *stmt, int index, const QVariant &value)
{
    if (index < 1 || index > int(stmt->params.size()))
        throw Error(QStringLiteral("Parameter %1 not found").arg(index));
    stmt->params[size_t(index - 1)] = pg::toParam(value);
    if (stmt->sql.arithmetic[size_t(index - 1)])
        stmt->types[size_t(index - 1)] = numericType(value);
}

void PgLink::reset(PgStatement *stmt)
{
    PQclear(stmt->result);
    stmt->result = nullptr;
    stmt->row = -1;
    stmt->ran = false;
}

// Which result columns the caller sees: every one but the row number column that a `*`
// brought along, unless the statement asked for it by name.
void PgLink::mapColumns(PgStatement *stmt, pg_result *shape)
{
    stmt->visible.clear();
    const int n = PQnfields(shape);
    for (int i = 0; i < n; ++i)
        if (stmt->sql.namesRowid || qstrcmp(PQfname(shape, i), "rowid") != 0)
            stmt->visible.push_back(i);
}

bool PgLink::step(PgStatement *stmt)
{
    if (!stmt->ran) {
        const std::vector<const char *> values = paramValues(*stmt);
        const int n = int(values.size());
        // Behind writes sent ahead, a statement prepared on this connection goes with them:
        // one wait answers them all.
        const bool withAhead = m_pipeline && preparedHere(stmt);
        noteSent(stmt->sql.text, !withAhead);
        PGresult *r = withAhead ? collectWith(stmt, values) : send([&]() -> PGresult * {
            if (stmt->name.isEmpty() && stmt->keepsTyped)
                return runTyped(stmt, values);
            if (stmt->name.isEmpty())
                return PQexecParams(m_conn, stmt->sql.text.constData(), n,
                    stmt->typed ? stmt->types.data() : nullptr, values.data(), nullptr, nullptr,
                    0);
            if (stmt->session != m_session) {
                PGresult *prepared = prepareOnServer(stmt);
                if (!prepared || PQresultStatus(prepared) != PGRES_COMMAND_OK)
                    return prepared;
                PQclear(prepared);
            }
            return PQexecPrepared(
                m_conn, stmt->name.constData(), n, values.data(), nullptr, nullptr, 0);
        });
        const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
            fail(r);
        stmt->ran = true;
        // Like the files' count of changes: a query leaves the last write's count.
        const QByteArray verb = QByteArray(PQcmdStatus(r)).left(6);
        const bool wrote = verb == "INSERT" || verb == "UPDATE" || verb == "DELETE";
        if (wrote)
            m_changes = atoi(PQcmdTuples(r));
        if (stmt->sql.returnsRowid) {
            const int rows = PQntuples(r);
            if (rows > 0)
                m_lastRowid = PQgetvalue(r, rows - 1, 0) ? atoll(PQgetvalue(r, rows - 1, 0)) : 0;
            PQclear(r);
            r = nullptr;
        }
        if (wrote && m_changes > 0 && onRowsWritten)
            onRowsWritten(verb == "INSERT" ? 18
                    : verb == "DELETE"     ? 9
                                           : 23,
                stmt->sql.writeTable, m_changes, false);
        stmt->result = r;
        if (r && st == PGRES_TUPLES_OK)
            mapColumns(stmt, r);
    }
    if (!stmt->result || PQresultStatus(stmt->result) != PGRES_TUPLES_OK)
        return false;
    return ++stmt->row < PQntuples(stmt->result);
}

// A statement whose parameters' types come with their values runs prepared under a name of its
// own for each set of types, prepared on the connection the first time that set runs: the
// server parses it once, not at every run. Past a few sets it runs unnamed.
PGresult *PgLink::runTyped(PgStatement *stmt, const std::vector<const char *> &values)
{
    const int n = int(values.size());
    PgStatement::TypedName *typed = typedNameOf(*stmt);
    if (!typed) {
        if (stmt->typedNames.size() >= 8)
            return PQexecParams(m_conn, stmt->sql.text.constData(), n, stmt->types.data(),
                values.data(), nullptr, nullptr, 0);
        stmt->typedNames.push_back({stmt->types, "vendra" + QByteArray::number(++m_prepared)});
        typed = &stmt->typedNames.back();
    }
    if (typed->session != m_session) {
        PGresult *prepared = PQprepare(
            m_conn, typed->name.constData(), stmt->sql.text.constData(), n, stmt->types.data());
        if (!prepared || PQresultStatus(prepared) != PGRES_COMMAND_OK)
            return prepared;
        PQclear(prepared);
        typed->session = m_session;
    }
    return PQexecPrepared(m_conn, typed->name.constData(), n, values.data(), nullptr, nullptr, 0);
}

bool PgLink::preparedHere(const PgStatement *stmt) const
{
    if (stmt->keepsTyped) {
        const PgStatement::TypedName *typed = typedNameOf(*stmt);
        if (!typed)
            return stmt->typedNames.size() >= 8; // run unnamed
        return typed->session == m_session;
    }
    return stmt->name.isEmpty() || stmt->session == m_session;
}

bool PgLink::sendAhead(PgStatement *stmt, const std::vector<const char *> &values)
{
    const int n = int(values.size());
    const QByteArray *name = stmt->name.isEmpty() ? nullptr : &stmt->name;
    if (stmt->keepsTyped)
        if (const PgStatement::TypedName *typed = typedNameOf(*stmt))
            name = &typed->name;
    if (!m_pipeline) {
        if (PQenterPipelineMode(m_conn) != 1)
            return false;
        m_pipeline = true;
    }
    const int sent = name
        ? PQsendQueryPrepared(m_conn, name->constData(), n, values.data(), nullptr, nullptr, 0)
        : PQsendQueryParams(m_conn, stmt->sql.text.constData(), n,
            stmt->typed ? stmt->types.data() : nullptr, values.data(), nullptr, nullptr, 0);
    return sent == 1;
}

void PgLink::stepAhead(PgStatement *stmt, Ahead ahead)
{
    if (m_inTransaction && !m_lost && !stmt->ran && preparedHere(stmt)) {
        const std::vector<const char *> values = paramValues(*stmt);
        noteSent(stmt->sql.text, false);
        const bool sent = sendAhead(stmt, values);
        if (sent || m_pipeline) {
            stmt->ran = true;
            const int kind = writeKind(stmt->sql.text);
            m_ahead.push_back({std::move(ahead), stmt->sql.writeTable, kind});
            // What was read of its table no longer stands, from now: its rows are counted
            // when they are known.
            if (kind != 0 && onRowsWritten)
                onRowsWritten(kind, stmt->sql.writeTable, 0, false);
            // Sent on its way now, so the server works on it while the next statement is made;
            // a sending that failed is a lost connection, told at once.
            if (!sent || PQflush(m_conn) != 0)
                collect();
            return;
        }
    }
    try {
        step(stmt);
    } catch (...) {
        rethrowFor(ahead.context);
    }
    if (ahead.changed)
        ahead.changed(m_changes);
}

void PgLink::collect()
{
    if (!m_pipeline)
        return;
    PQclear(collectWith(nullptr, {}));
}

void PgLink::failAhead(PGresult *result, const QString &context) const
{
    try {
        fail(result);
    } catch (...) {
        rethrowFor(context, true);
    }
}

PGresult *PgLink::collectWith(PgStatement *stmt, const std::vector<const char *> &values)
{
    const std::vector<Sent> sent = std::exchange(m_ahead, {});
    const bool withSent = stmt && sendAhead(stmt, values);
    ++waitCount;
    const size_t total = sent.size() + (withSent ? 1 : 0);
    // The answers in order, each statement's ended by a null, then the sync's.
    std::vector<Result> answers(total);
    bool synced = PQpipelineSync(m_conn) == 1;
    size_t at = 0;
    while (synced) {
        PGresult *r = PQgetResult(m_conn);
        if (!r) {
            if (PQstatus(m_conn) != CONNECTION_OK || at >= total) {
                synced = false;
                break;
            }
            ++at;
            continue;
        }
        if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) {
            PQclear(r);
            break;
        }
        if (at < total && !answers[at])
            answers[at].reset(r);
        else
            PQclear(r);
    }
    m_pipeline = false;
    if (!synced || at != total || PQexitPipelineMode(m_conn) != 1) {
        // The server went away while the answers came: a lost connection at the first write
        // not answered.
        m_lost = true;
        size_t first = 0;
        while (first < sent.size() && answers[first]
            && PQresultStatus(answers[first].get()) != PGRES_FATAL_ERROR)
            ++first;
        const QString context = first < sent.size() ? sent[first].ahead.context : QString();
        failAhead(first < total ? answers[first].release() : nullptr, context);
    }
    for (size_t i = 0; i < sent.size(); ++i) {
        const ExecStatusType st = PQresultStatus(answers[i].get());
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK)
            continue;
        noteLoss(answers[i].get());
        failAhead(answers[i].release(), sent[i].ahead.context);
    }
    for (size_t i = 0; i < sent.size(); ++i) {
        const int rows = atoi(PQcmdTuples(answers[i].get()));
        if (rows > 0 && sent[i].kind != 0 && onRowsWritten)
            onRowsWritten(sent[i].kind, sent[i].table, rows, true);
    }
    // Each write's count checked as its caller asked, in the order they were sent; what a
    // check raises is that write's.
    for (size_t i = 0; i < sent.size(); ++i) {
        if (!sent[i].ahead.changed)
            continue;
        try {
            sent[i].ahead.changed(atoi(PQcmdTuples(answers[i].get())));
        } catch (...) {
            rethrowFor({}, true);
        }
    }
    return withSent ? answers.back().release() : nullptr;
}

// The pipeline's answers read and dropped: the transaction is rolled back next.
void PgLink::dropAhead() noexcept
{
    if (!m_pipeline)
        return;
    const size_t total = m_ahead.size();
    m_ahead.clear();
    m_pipeline = false;
    if (m_lost || PQstatus(m_conn) != CONNECTION_OK)
        return;
    bool synced = PQpipelineSync(m_conn) == 1;
    for (size_t ends = 0; synced;) {
        PGresult *r = PQgetResult(m_conn);
        if (!r) {
            synced = PQstatus(m_conn) == CONNECTION_OK && ++ends <= total;
            continue;
        }
        const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (sync)
            break;
    }
    if (!synced || PQexitPipelineMode(m_conn) != 1)
        m_lost = true; // nothing more is sent on it: the next statement makes it again
}

void PgLink::describe(PgStatement *stmt)
{
    if (stmt->result || stmt->described)
        return;
    PGresult *r = send([&]() -> PGresult * {
        if (stmt->name.isEmpty() || stmt->session != m_session) {
            // A one-off statement is prepared unnamed just to learn its columns.
            PGresult *prepared = stmt->name.isEmpty()
                ? PQprepare(m_conn, "", stmt->sql.text.constData(), int(stmt->types.size()),
                    stmt->typed ? stmt->types.data() : nullptr)
                : prepareOnServer(stmt);
            if (!prepared || PQresultStatus(prepared) != PGRES_COMMAND_OK)
                return prepared;
            PQclear(prepared);
        }
        return PQdescribePrepared(m_conn, stmt->name.constData());
    });
    if (!r || PQresultStatus(r) != PGRES_COMMAND_OK)
        fail(r);
    stmt->described = r;
    mapColumns(stmt, r);
}

int PgLink::columnCount(PgStatement *stmt)
{
    describe(stmt);
    return int(stmt->visible.size());
}

QString PgLink::columnName(PgStatement *stmt, int i)
{
    describe(stmt);
    const PGresult *shape = stmt->result ? stmt->result : stmt->described;
    return QString::fromUtf8(PQfname(shape, stmt->visible[size_t(i)]));
}

bool PgLink::columnSource(PgStatement *stmt, int i, QString &schema, QString &table, int &column)
{
    describe(stmt);
    const PGresult *shape = stmt->result ? stmt->result : stmt->described;
    const int c = stmt->visible[size_t(i)];
    const Oid oid = PQftable(shape, c);
    const int attribute = PQftablecol(shape, c);
    if (oid == InvalidOid || attribute < 1)
        return false;
    auto found = m_tableOfOid.constFind(oid);
    if (found == m_tableOfOid.constEnd()) {
        const QByteArray id = QByteArray::number(oid);
        const char *values[] = {id.constData()};
        PGresult *r = send([&] {
            return PQexecParams(m_conn,
                "SELECT n.nspname, c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = "
                "c.relnamespace WHERE c.oid = $1::oid",
                1, nullptr, values, nullptr, nullptr, 0);
        });
        if (!r || PQresultStatus(r) != PGRES_TUPLES_OK)
            fail(r);
        std::pair<QString, QString> names;
        if (PQntuples(r) == 1)
            names
                = {QString::fromUtf8(PQgetvalue(r, 0, 0)), QString::fromUtf8(PQgetvalue(r, 0, 1))};
        PQclear(r);
        found = m_tableOfOid.insert(oid, names);
    }
    if (found->second.isEmpty())
        return false;
    schema = found->first;
    table = found->second;
    column = attribute - 1; // the row number column comes after the fields
    return true;
}

QVariant PgLink::column(PgStatement *stmt, int i) const
{
    const PGresult *r = stmt->result;
    if (!r || stmt->row < 0 || stmt->row >= PQntuples(r) || i < 0
        || i >= int(stmt->visible.size()))
        return QVariant();
    const int c = stmt->visible[size_t(i)];
    if (PQgetisnull(r, stmt->row, c))
        return QVariant();
    return pg::fromText(PQftype(r, c), PQgetvalue(r, stmt->row, c), PQgetlength(r, stmt->row, c));
}

bool PgLink::holdStation(qint32 key)
{
    if (m_stations.count(key))
        return true;
    const bool got = tryLockOnServer(key, true, StationLockClass);
    if (got)
        m_stations.insert(key);
    return got;
}

void PgLink::letGoStation(qint32 key)
{
    if (!m_stations.erase(key))
        return;
    // A lost connection took its locks with it.
    if (m_lost || PQstatus(m_conn) != CONNECTION_OK)
        return;
    PQclear(callAdvisory(
        "SELECT pg_advisory_unlock($1::integer, $2::integer)", StationLockClass, key));
}

bool PgLink::tryLock(qint32 key, bool exclusive)
{
    const bool got = tryLockOnServer(key, exclusive, TableLockClass);
    if (got)
        m_locks.insert({key, exclusive});
    return got;
}

QByteArray PgLink::tableLockCall(qint32 key, bool exclusive)
{
    return QByteArray("pg_try_advisory_lock") + (exclusive ? "" : "_shared") + "("
        + QByteArray::number(TableLockClass) + ", " + QByteArray::number(key) + ")";
}

void PgLink::noteLocked(qint32 key, bool exclusive)
{
    m_locks.insert({key, exclusive});
}

// A lock given back inside the transaction, behind writes sent ahead: it goes with them,
// answered when they are, never raising here.
void PgLink::sendBehind(const char *sql, int n, const char *const *values)
{
    noteSent(sql, false);
    if (PQsendQueryParams(m_conn, sql, n, nullptr, values, nullptr, nullptr, 0) == 1)
        m_ahead.push_back({});
}

// One of the server's advisory-lock calls (a fixed statement) on a lock's class and key, both
// bound as values. Sent as it stands: the caller says whether a lost connection is made again
// for it.
PGresult *PgLink::callAdvisory(const char *sql, int lockClass, qint32 key)
{
    const QByteArray classText = QByteArray::number(lockClass);
    const QByteArray keyText = QByteArray::number(key);
    const char *values[] = {classText.constData(), keyText.constData()};
    if (m_pipeline) {
        sendBehind(sql, 2, values);
        return nullptr;
    }
    noteSent(sql);
    return PQexecParams(m_conn, sql, 2, nullptr, values, nullptr, nullptr, 0);
}

bool PgLink::tryLockOnServer(qint32 key, bool exclusive, int lockClass)
{
    const char *sql = exclusive ? "SELECT pg_try_advisory_lock($1::integer, $2::integer)"
                                : "SELECT pg_try_advisory_lock_shared($1::integer, $2::integer)";
    PGresult *r = send([&] { return callAdvisory(sql, lockClass, key); });
    if (!r || PQresultStatus(r) != PGRES_TUPLES_OK)
        fail(r);
    const bool got = PQgetvalue(r, 0, 0)[0] == 't';
    PQclear(r);
    return got;
}

void PgLink::unlock(qint32 key, bool exclusive)
{
    const auto held = m_locks.find({key, exclusive});
    if (held != m_locks.end())
        m_locks.erase(held);
    // A lost connection took its locks with it.
    if (m_lost || PQstatus(m_conn) != CONNECTION_OK)
        return;
    PQclear(callAdvisory(exclusive ? "SELECT pg_advisory_unlock($1::integer, $2::integer)"
                                   : "SELECT pg_advisory_unlock_shared($1::integer, $2::integer)",
        TableLockClass, key));
}

void PgLink::unlockShared(const std::vector<qint32> &keys)
{
    QByteArray sql;
    for (const qint32 key : keys) {
        const auto held = m_locks.find({key, false});
        if (held != m_locks.end())
            m_locks.erase(held);
        sql += (sql.isEmpty() ? "SELECT " : ", ") + QByteArray("pg_advisory_unlock_shared(")
            + QByteArray::number(TableLockClass) + ", " + QByteArray::number(key) + ")";
    }
    // A lost connection took its locks with it.
    if (sql.isEmpty() || m_lost || PQstatus(m_conn) != CONNECTION_OK)
        return;
    if (m_pipeline) {
        sendBehind(sql.constData(), 0, nullptr);
        return;
    }
    noteSent(sql);
    PQclear(PQexec(m_conn, sql.constData()));
}

} // namespace db
