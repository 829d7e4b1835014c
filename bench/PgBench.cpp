/*
 * Counts every libpq call that reaches the server, through link-time wrappers, and between
 * startRecording and stopRecording notes each parameterised statement's text and values. The
 * wrappers increment the shared counters and append to one byte buffer; stopRecording decodes that
 * buffer into Sent entries, which can tell writes apart and strip the locked counter draw down to
 * its UPDATE. Prepared statements are recorded through their text, kept by connection and name
 * when they are prepared. server() picks one server per process, either $VENDRA_BENCH_PG or a
 * cluster started once, and RawPg runs the floors' prepared statements on its own connection.
 */
#include "bench/PgBench.h"

#include "support/PgCluster.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <memory>

// The link wraps libpq's calls that reach the server (-Wl,--wrap=...), so that every one the
// engine or the floor makes is counted here before it goes.
extern "C" {
// The linker binds each __real_ name to libpq's own function; each __wrap_ below counts,
// optionally records and traces, then calls its match.
PGresult *__real_PQexec(PGconn *, const char *);
PGresult *__real_PQexecParams(
    PGconn *, const char *, int, const Oid *, const char *const *, const int *, const int *, int);
PGresult *__real_PQprepare(PGconn *, const char *, const char *, int, const Oid *);
PGresult *__real_PQexecPrepared(
    PGconn *, const char *, int, const char *const *, const int *, const int *, int);
PGresult *__real_PQdescribePrepared(PGconn *, const char *);
int __real_PQsendQueryParams(
    PGconn *, const char *, int, const Oid *, const char *const *, const int *, const int *, int);
int __real_PQsendQueryPrepared(
    PGconn *, const char *, int, const char *const *, const int *, const int *, int);
int __real_PQpipelineSync(PGconn *);
}

namespace {

// Totals by kind since the program started; nothing here resets them, and roundTrips returns a
// copy.
bench::RoundTrips counted;
// Set by startRecording and cleared by stopRecording; the wrappers append to the buffer only while
// it is true.
bool recording = false;
// By connection and name. A text replaced while a recording runs is kept until it stops: the
// recording points at it.
std::map<std::pair<PGconn *, std::string>, std::unique_ptr<std::string>> preparedText;
// Texts displaced by a later prepare of the same name, held until decodeRecorded copies every kept
// pointer, so the buffer never points at freed text.
std::vector<std::unique_ptr<std::string>> replacedText;

// What is noted while the posting runs costs it as little as can be, so that it is not timed
// as the posting's: each statement's text (kept by pointer where it stands for the run) and
// its values are appended to one buffer, made into statements when the recording stops.
std::string recorded;

// Appends v's raw bytes. Each entry is written as a kept flag, then a pointer or a length and
// bytes, then the value count, then each value's length and bytes; take must read them back in
// that order.
template<typename T> void put(const T &v)
{
    recorded.append(reinterpret_cast<const char *>(&v), sizeof v);
}
// memcpy rather than a cast, since an offset inside the buffer need not be aligned for T.
template<typename T> T take(const char *&at)
{
    T v;
    std::memcpy(&v, at, sizeof v);
    at += sizeof v;
    return v;
}

// `kept`: the text stays where it is until the recording stops; otherwise it is copied.
void record(const char *sql, int n, const char *const *values, bool kept = false)
{
    // Example: unkept "SELECT 1" with the one value "ab" writes false, size 8, the 8 bytes, count
    // 1, length 2, then "ab".
    put(kept);
    if (kept) {
        put(sql);
    } else {
        const std::size_t length = std::strlen(sql);
        put(length);
        recorded.append(sql, length);
    }
    put(n);
    for (int i = 0; i < n; ++i) {
        // A null value is written as length -1 with no bytes, and an empty one as 0 with no bytes.
        const std::ptrdiff_t length = values[i] ? std::ptrdiff_t(std::strlen(values[i])) : -1;
        put(length);
        if (length > 0)
            recorded.append(values[i], std::size_t(length));
    }
}

// A name never prepared through the wrapper on this connection is recorded with an empty, copied
// text.
void recordPrepared(PGconn *c, const char *name, int n, const char *const *values)
{
    const auto found = preparedText.find({c, name});
    if (found != preparedText.end())
        record(found->second->c_str(), n, values, true);
    else
        record("", n, values);
}

std::vector<bench::Sent> decodeRecorded()
{
    std::vector<bench::Sent> out;
    // The walk is only right while every entry was written by record, since nothing in the buffer
    // marks where an entry ends.
    for (const char *at = recorded.data(), *end = at + recorded.size(); at < end;) {
        bench::Sent s;
        if (take<bool>(at)) {
            // The kept pointer is copied into the entry's string here, so the texts behind it may
            // be freed once the buffer is decoded.
            s.sql = take<const char *>(at);
        } else {
            const auto length = take<std::size_t>(at);
            s.sql.assign(at, length);
            at += length;
        }
        const int n = take<int>(at);
        for (int i = 0; i < n; ++i) {
            const auto length = take<std::ptrdiff_t>(at);
            // Lengths 0 and -1 both give an empty array; nulls tells them apart.
            s.params.push_back(length > 0 ? QByteArray(at, length) : QByteArray());
            s.nulls.push_back(length < 0);
            at += std::max<std::ptrdiff_t>(length, 0);
        }
        out.push_back(std::move(s));
    }
    recorded.clear();
    // Every kept pointer has been copied by now, so the displaced texts can go.
    replacedText.clear();
    return out;
}
// $VENDRA_BENCH_TRACE set prints each statement as it is prepared or run unprepared.
const bool tracing = qEnvironmentVariableIsSet("VENDRA_BENCH_TRACE");

} // namespace

extern "C" {
PGresult *__wrap_PQexec(PGconn *c, const char *sql)
{
    ++counted.exec;
    if (tracing)
        std::fprintf(stderr, "exec: %s\n", sql);
    return __real_PQexec(c, sql);
}
// The caller's text need not outlive the call, so record copies it, unlike prepared texts, which
// preparedText owns.
PGresult *__wrap_PQexecParams(PGconn *c, const char *sql, int n, const Oid *types,
    const char *const *values, const int *lengths, const int *formats, int resultFormat)
{
    ++counted.execParams;
    if (recording)
        record(sql, n, values);
    if (tracing)
        std::fprintf(stderr, "execParams: %s\n", sql);
    return __real_PQexecParams(c, sql, n, types, values, lengths, formats, resultFormat);
}
PGresult *__wrap_PQprepare(PGconn *c, const char *name, const char *sql, int n, const Oid *types)
{
    ++counted.prepare;
    // operator[] makes an empty slot on a name's first prepare; an earlier text is moved aside
    // rather than freed, because the buffer may hold a pointer to it.
    std::unique_ptr<std::string> &text = preparedText[{c, name}];
    if (text)
        replacedText.push_back(std::move(text));
    text = std::make_unique<std::string>(sql);
    if (tracing)
        std::fprintf(stderr, "prepare %s: %s\n", name, sql);
    return __real_PQprepare(c, name, sql, n, types);
}
PGresult *__wrap_PQexecPrepared(PGconn *c, const char *name, int n, const char *const *values,
    const int *lengths, const int *formats, int resultFormat)
{
    ++counted.execPrepared;
    if (recording)
        recordPrepared(c, name, n, values);
    if (tracing)
        std::fprintf(stderr, "run %s\n", name);
    return __real_PQexecPrepared(c, name, n, values, lengths, formats, resultFormat);
}
PGresult *__wrap_PQdescribePrepared(PGconn *c, const char *name)
{
    ++counted.describe;
    if (tracing)
        std::fprintf(stderr, "describe %s\n", name);
    return __real_PQdescribePrepared(c, name);
}
// Statements sent into a pipeline are noted as statements; the pipeline's sync, which waits for
// all their answers at once, is the round trip.
int __wrap_PQsendQueryParams(PGconn *c, const char *sql, int n, const Oid *types,
    const char *const *values, const int *lengths, const int *formats, int resultFormat)
{
    // Counted as pipelined, not as a round trip; only the sync is one.
    ++counted.pipelined;
    if (recording)
        record(sql, n, values);
    if (tracing)
        std::fprintf(stderr, "send: %s\n", sql);
    return __real_PQsendQueryParams(c, sql, n, types, values, lengths, formats, resultFormat);
}
int __wrap_PQsendQueryPrepared(PGconn *c, const char *name, int n, const char *const *values,
    const int *lengths, const int *formats, int resultFormat)
{
    ++counted.pipelined;
    if (recording)
        recordPrepared(c, name, n, values);
    if (tracing)
        std::fprintf(stderr, "send %s\n", name);
    return __real_PQsendQueryPrepared(c, name, n, values, lengths, formats, resultFormat);
}
int __wrap_PQpipelineSync(PGconn *c)
{
    ++counted.sync;
    if (tracing)
        std::fprintf(stderr, "sync\n");
    return __real_PQpipelineSync(c);
}
}

namespace bench {

namespace {

// Either uri alone, from the environment, or a started cluster and its uri; missing says why there
// is none.
struct Server
{
    std::unique_ptr<test::PgCluster> cluster;
    QString uri;
    QString missing;
};

Server &server()
{
    // Built once on first use and never destroyed, so the exit handler registered inside can still
    // reach it.
    static Server *s = [] {
        auto *s = new Server;
        const QByteArray given = qgetenv("VENDRA_BENCH_PG");
        // A given server is used as it is, and no cluster is started.
        if (!given.isEmpty()) {
            s->uri = QString::fromLocal8Bit(given);
            return s;
        }
        s->cluster = std::make_unique<test::PgCluster>();
        // On a failed start uri stays empty and missing is never empty.
        if (!s->cluster->running()) {
            s->missing = s->cluster->error();
            if (s->missing.isEmpty())
                s->missing = QStringLiteral("the server did not start");
            s->cluster.reset();
            return s;
        }
        s->uri = s->cluster->uri();
        // Stopped at exit: the cluster's destructor stops the server and removes its folder.
        std::atexit([] { server().cluster.reset(); });
        return s;
    }();
    return *s;
}

} // namespace

QString serverUri()
{
    return server().uri;
}

QString serverMissing()
{
    return server().missing;
}

RoundTrips roundTrips()
{
    return counted;
}

namespace {
// The engine's counter draw taking its table's open lock: the lock, then the UPDATE.
const std::string lockedDraw = "WITH l AS MATERIALIZED (SELECT pg_try_advisory_lock";
// Markers that cut the draw's inner statement out of the locked form; written relies on all three
// being present.
const std::string drawStart = "d AS (", drawEnd = ") SELECT (SELECT got FROM l)",
                  lockTerm = "(SELECT got FROM l) AND ";
} // namespace

bool Sent::writes() const
{
    // The first six characters of the trimmed text, upper-cased, so "insert into" counts as
    // INSERT.
    const QByteArray verb = QByteArray(sql.c_str()).trimmed().left(6).toUpper();
    return verb == "INSERT" || verb == "UPDATE" || verb == "DELETE" || sql.starts_with(lockedDraw);
}

std::string Sent::written() const
{
    if (!sql.starts_with(lockedDraw))
        return sql;
    // Takes the text between the first "d AS (" and the last closing marker, then removes the
    // first lock guard, leaving the draw as it would be sent without the lock.
    const size_t from = sql.find(drawStart) + drawStart.size();
    std::string draw = sql.substr(from, sql.rfind(drawEnd) - from);
    draw.erase(draw.find(lockTerm), lockTerm.size());
    return draw;
}

void startRecording()
{
    // Only the buffer is cleared; counters keep running across recordings.
    recorded.clear();
    recording = true;
}

std::vector<Sent> stopRecording()
{
    recording = false;
    return decodeRecorded();
}

RawPg::RawPg(const QString &uri)
{
    // Any failure to connect prints libpq's message and aborts the process.
    m_conn = PQconnectdb(uri.toUtf8().constData());
    if (PQstatus(m_conn) != CONNECTION_OK) {
        std::fprintf(stderr, "floor: %s\n", PQerrorMessage(m_conn));
        std::abort();
    }
}

RawPg::~RawPg()
{
    PQclear(m_result);
    PQfinish(m_conn);
}

PGresult *RawPg::run(
    const char *sql, const std::vector<QByteArray> &params, const std::vector<bool> &nulls)
{
    // Each run frees the previous result, so values read from it become invalid.
    PQclear(m_result);
    m_result = nullptr;
    // Each distinct sql is prepared once under the name floorN, N being the number of names after
    // inserting it, so the first is floor1; later runs only execute.
    std::string &name = m_names[sql];
    if (name.empty()) {
        name = "floor" + std::to_string(m_names.size());
        PGresult *r = PQprepare(m_conn, name.c_str(), sql, 0, nullptr);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            std::fprintf(stderr, "floor: %s: %s\n", sql, PQerrorMessage(m_conn));
            std::abort();
        }
        PQclear(r);
    }
    std::vector<const char *> values;
    // Text-format values with no lengths; a nulls vector shorter than params leaves the rest not
    // null.
    for (size_t i = 0; i < params.size(); ++i)
        values.push_back(i < nulls.size() && nulls[i] ? nullptr : params[i].constData());
    m_result = PQexecPrepared(
        m_conn, name.c_str(), int(values.size()), values.data(), nullptr, nullptr, 0);
    const ExecStatusType st = PQresultStatus(m_result);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "floor: %s: %s\n", sql, PQerrorMessage(m_conn));
        std::abort();
    }
    return m_result;
}

void RawPg::exec(const char *sql)
{
    PGresult *r = PQexec(m_conn, sql);
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "floor: %s: %s\n", sql, PQerrorMessage(m_conn));
        std::abort();
    }
    PQclear(r);
}

int RawPg::rows() const
{
    // rows, value, number, column and integer all read the result of the latest run.
    return PQntuples(m_result);
}

const char *RawPg::value(int row, int column) const
{
    return PQgetvalue(m_result, row, column);
}

double RawPg::number(int row, int column) const
{
    // strtod stops at the first character that is not part of a number and gives 0 when none is
    // found.
    return std::strtod(PQgetvalue(m_result, row, column), nullptr);
}

int RawPg::column(const char *name) const
{
    // libpq's PQfnumber gives -1 for an unknown column name.
    return PQfnumber(m_result, name);
}

qint64 RawPg::integer(int row, int column) const
{
    return std::strtoll(PQgetvalue(m_result, row, column), nullptr, 10);
}

} // namespace bench
