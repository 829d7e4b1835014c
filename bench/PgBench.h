#pragma once

// The benchmarks' PostgreSQL side: one throw-away local server per benchmark process, the raw
// libpq floor the engine's figures on it are divided by, and a count of the round trips both
// make to the server.
#include <QByteArray>
#include <QString>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace bench {

// The server of this process, started on first use on a unix socket in a temporary folder
// and stopped at exit; $VENDRA_BENCH_PG (a connection URI) names one to use instead, as the
// four tills' worker processes are given their parent's. Empty when no server can be had;
// why() then says why.
QString serverUri();
QString serverMissing();
// No server can be had: skips the benchmark with the reason and says so.
inline bool skippedWithoutServer(benchmark::State &state)
{
    if (!serverUri().isEmpty())
        return false;
    state.SkipWithError(("no PostgreSQL server: " + serverMissing().toStdString()).c_str());
    return true;
}

// Calls to the server by kind, counted for the whole process: every one of them but a statement
// sent into a pipeline is one round trip (a statement run, prepared or described, or a
// pipeline's statements answered together at its sync).
struct RoundTrips
{
    long exec = 0; // PQexec: transaction control, settings
    long execParams = 0; // unnamed statements run with parameters
    long prepare = 0;
    long describe = 0;
    long execPrepared = 0;
    long pipelined = 0; // sent into a pipeline: answered at its sync, no round trip of its own
    long sync = 0;
    long total() const { return exec + execParams + prepare + describe + execPrepared + sync; }
    RoundTrips &operator+=(const RoundTrips &o)
    {
        exec += o.exec;
        execParams += o.execParams;
        prepare += o.prepare;
        describe += o.describe;
        execPrepared += o.execPrepared;
        pipelined += o.pipelined;
        sync += o.sync;
        return *this;
    }
    RoundTrips operator-(const RoundTrips &o) const
    {
        return {exec - o.exec, execParams - o.execParams, prepare - o.prepare,
            describe - o.describe, execPrepared - o.execPrepared, pipelined - o.pipelined,
            sync - o.sync};
    }
};
RoundTrips roundTrips();

// A statement sent to the server with its parameters (text format; null where `nulls` says).
struct Sent
{
    std::string sql;
    std::vector<QByteArray> params;
    std::vector<bool> nulls;
    bool writes() const; // an INSERT, UPDATE or DELETE, or a counter drawn with its table's lock
    // The write as the floor runs it: a counter drawn with its table's open lock is the draw's
    // UPDATE alone (the lock is the engine's own).
    std::string written() const;
};
// Notes every statement run on the server from now until stopRecording(), transaction control
// (run unprepared without parameters) left out.
void startRecording();
std::vector<Sent> stopRecording();

// One raw libpq connection running prepared statements, each prepared on its first use: the
// floor. Aborts on any error (the floor's statements are fixed).
class RawPg
{
public:
    explicit RawPg(const QString &uri);
    ~RawPg();
    RawPg(const RawPg &) = delete;
    RawPg &operator=(const RawPg &) = delete;

    // Runs a prepared statement with parameters in the server's text format; the result stays
    // until the next run.
    pg_result *run(const char *sql, const std::vector<QByteArray> &params = {},
        const std::vector<bool> &nulls = {});
    void exec(const char *sql); // without parameters or results, not prepared
    int rows() const;
    const char *value(int row, int column) const;
    double number(int row, int column) const;
    qint64 integer(int row, int column) const;
    int column(const char *name) const; // by its name in the last result, or -1

private:
    pg_conn *m_conn = nullptr;
    pg_result *m_result = nullptr;
    std::map<std::string, std::string> m_names; // statement text -> prepared name
};

// The advisory lock every writer's transaction on the server takes, as the engine takes it.
inline const char *const WriterLock = "SELECT pg_advisory_xact_lock(1447382596, 0)";

} // namespace bench
