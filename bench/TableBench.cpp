// Table engine benchmark: the table component's everyday moves over a data directory of shop
// size, on the encrypted database, through the engine's own Connection (no client
// configuration needed).
//
// Data: the shop-size data directory of BenchData.h (1,000,000 lines, 50,000 headers, 50,000
// products).
//
// Measures, with the goal each one checks:
//   openFirst      open a table component, read its first row, close     median well under 1 ms
//   locateProduct  locate a product by PROD_CODE;WHOUSE, random keys,
//                  the table in PRIMARY order (1) or insertion order (0)  median well under 1 ms
//   masterDetail   move the headers (next, or locate at random) and walk
//                  the 20 lines that follow them as their detail          median well under 1 ms
//   postEdit       edit + setValue + post of one product                  median well under 1 ms
//   postAppend     append + post of one line (draws its RECNO)            median well under 1 ms
//                  Both posts run committing on their own (0), each one synced to disk, and
//                  inside one open transaction (1), as a posting routine runs them.
//   open80         open 80 table components over the same few tables     under 100 ms in all
//   walkMemory     walk N lines in index order; resident set (VmRSS)
//                  before, after and at its highest, as counters          no growth with N
// Shown without a goal of their own: opening the connection (its key derivation is slow on
// purpose and runs once per process) and the 80 opens on a connection opened in the loop.
//
// $VENDRA_BENCH_PRAGMAS ("synchronous = NORMAL; cache_size = -16384") runs those settings on
// every connection the benchmark opens, to try them against the figures.
//
// Run: build-bench/bench/table_bench --benchmark_repetitions=5
//      --benchmark_report_aggregates_only=true
#include "bench/BenchData.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <random>
#include <sqlite3.h>

namespace {

using db::Table;

using namespace bench;

struct Env
{
    QString dir;
    db::Connection conn;
    std::mt19937 rng {42};
};

// Settings to try against the figures: $VENDRA_BENCH_PRAGMAS, e.g. "synchronous = NORMAL;
// cache_size = -16384", run on every connection the benchmark opens to the data directory.
void applyPragmas(db::Connection &c)
{
    const QString pragmas = QString::fromLocal8Bit(qgetenv("VENDRA_BENCH_PRAGMAS"));
    for (const QString &p : pragmas.split(';', Qt::SkipEmptyParts))
        c.database().exec(QStringLiteral("PRAGMA ") + p.trimmed());
}

// The data directory, made on first use, and one open connection to it.
Env &env()
{
    static Env *e = [] {
        auto *e = new Env;
        e->dir = shopDataDir();
        configure(e->conn, e->dir);
        e->conn.open();
        applyPragmas(e->conn);
        benchmark::AddCustomContext("data_dir", e->dir.toStdString());
        benchmark::AddCustomContext("sqlite", sqlite3_libversion());
        return e;
    }();
    return *e;
}

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // A file of /proc tells no size: read it whole rather than line by line up to its "end".
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// ---- open and first -----------------------------------------------------------------------

void openFirst(benchmark::State &state, const char *table, const char *index, const char *field)
{
    Env &e = env();
    Table t(&e.conn, QString::fromLatin1(table));
    t.setIndexName(QString::fromLatin1(index));
    for (auto _ : state) {
        t.open(); // reads the first row
        t.first();
        benchmark::DoNotOptimize(t.fieldByName(QString::fromLatin1(field))->asString());
        t.close();
    }
}
BENCHMARK_CAPTURE(openFirst, RvStocks, "RvStocks", "PRIMARY", "PROD_CODE")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(openFirst, Rvitems, "Rvitems", "IDXITEMS_LINENO_TRANSTYPE", "PROD_CODE")
    ->Unit(benchmark::kMicrosecond);

// ---- locate -------------------------------------------------------------------------------

// Argument 1: the table is in the order of its PRIMARY index; 0: in insertion order.
void locateProduct(benchmark::State &state)
{
    Env &e = env();
    Table t(&e.conn, "RvStocks");
    if (state.range(0))
        t.setIndexName("PRIMARY");
    t.open();
    std::uniform_int_distribution<int> code(0, Codes - 1), wh(0, Warehouses - 1);
    std::vector<QVariantList> keys;
    for (int i = 0; i < 4096; ++i)
        keys.push_back({productCode(code(e.rng)), warehouse(wh(e.rng))});
    size_t k = 0;
    for (auto _ : state) {
        const QVariantList &key = keys[k++ % keys.size()];
        if (!t.locate("PROD_CODE;WHOUSE", key)) {
            state.SkipWithError("product not found");
            break;
        }
    }
}
BENCHMARK(locateProduct)->ArgName("ordered")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// ---- master and detail --------------------------------------------------------------------

// Argument 0: the master moves by next; 1: by locate on LINENO;TRANSTYPE at random.
void masterDetail(benchmark::State &state)
{
    Env &e = env();
    Table headers(&e.conn, "RvSales");
    headers.setIndexName("IDXLINENO_TYPE_TRANSNO");
    db::DataSource source(&headers);
    Table lines(&e.conn, "Rvitems");
    lines.setIndexName("IDXITEMS_LINENO_TRANSTYPE");
    lines.setMasterSource(&source, "LINENO;TRANSTYPE");
    headers.open();
    lines.open();
    std::uniform_int_distribution<int> header(1, Headers);
    std::vector<QVariantList> keys;
    for (int i = 0; i < 4096; ++i) {
        const int h = header(e.rng);
        keys.push_back({h, transType(h)});
    }
    size_t k = 0;
    const bool byLocate = state.range(0) == 1;
    db::Field *qty = lines.fieldByName(u"QTY");
    qint64 walked = 0;
    for (auto _ : state) {
        if (byLocate) {
            headers.locate("LINENO;TRANSTYPE", keys[k++ % keys.size()]);
        } else {
            headers.next();
            if (headers.eof())
                headers.first();
        }
        int n = 0;
        double sum = 0;
        for (; !lines.eof(); lines.next()) { // the detail is on its first line already
            sum += qty->asFloat();
            ++n;
        }
        benchmark::DoNotOptimize(sum);
        if (n != LinesPerHeader) {
            state.SkipWithError("a header without its 20 lines");
            break;
        }
        walked += n;
    }
    state.counters["lines"] = benchmark::Counter(double(walked), benchmark::Counter::kIsRate);
}
BENCHMARK(masterDetail)->ArgName("locate")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// ---- posts --------------------------------------------------------------------------------

// Argument 0: each post commits on its own (synced to disk); 1: the posts run inside one open
// transaction, as a posting routine's do, which is rolled back at the end.
void postEdit(benchmark::State &state)
{
    Env &e = env();
    Table t(&e.conn, "RvStocks");
    t.setIndexName("PRIMARY");
    t.open();
    std::uniform_int_distribution<int> code(0, Codes - 1), wh(0, Warehouses - 1);
    db::Field *onHand = t.fieldByName(u"ON_HAND");
    const bool inTransaction = state.range(0) == 1;
    if (inTransaction)
        e.conn.startTransaction();
    for (auto _ : state) {
        state.PauseTiming();
        const bool found
            = t.locate("PROD_CODE;WHOUSE", {productCode(code(e.rng)), warehouse(wh(e.rng))});
        state.ResumeTiming();
        if (!found) {
            state.SkipWithError("product not found");
            break;
        }
        t.edit();
        onHand->setValue(onHand->asFloat() - 1);
        t.post();
    }
    if (inTransaction)
        e.conn.rollback();
}
BENCHMARK(postEdit)->ArgName("in_transaction")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Arguments as for postEdit. Each line draws its RECNO, the table's auto-increment field.
void postAppend(benchmark::State &state)
{
    Env &e = env();
    Table t(&e.conn, "Rvitems");
    t.open();
    db::Field *lineNo = t.fieldByName(u"LINENO"), *type = t.fieldByName(u"TRANSTYPE"),
              *invNo = t.fieldByName(u"INV_NO"), *code = t.fieldByName(u"PROD_CODE"),
              *wh = t.fieldByName(u"WHOUSE"), *qty = t.fieldByName(u"QTY"),
              *price = t.fieldByName(u"PRICE");
    const bool inTransaction = state.range(0) == 1;
    if (inTransaction)
        e.conn.startTransaction();
    int n = 0;
    for (auto _ : state) {
        ++n;
        t.append();
        lineNo->setValue(AppendedLineNo + n);
        type->setValue(QStringLiteral("CS"));
        invNo->setValue(QString::number(AppendedLineNo + n));
        code->setValue(productCode(n % Codes));
        wh->setValue(warehouse(0));
        qty->setValue(1.0);
        price->setValue(9.5);
        t.post();
    }
    if (inTransaction)
        e.conn.rollback();
    t.close();
    // Leave the data directory as it was made.
    e.conn.database().exec(
        QStringLiteral("DELETE FROM Rvitems WHERE LINENO >= %1").arg(AppendedLineNo));
}
BENCHMARK(postAppend)->ArgName("in_transaction")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// ---- 80 opens -----------------------------------------------------------------------------

void open80Tables(db::Connection &conn, std::vector<std::unique_ptr<Table>> &tables)
{
    static const std::pair<const char *, const char *> kinds[] = {
        {"RvStocks", "PRIMARY"},
        {"RvSales", "IDXLINENO_TYPE_TRANSNO"},
        {"Rvitems", "IDXITEMS_LINENO_TRANSTYPE"},
        {"RvStocks", ""},
        {"Rvitems", ""},
    };
    for (int i = 0; i < 80; ++i) {
        const auto &[table, index] = kinds[i % std::size(kinds)];
        auto t = std::make_unique<Table>(&conn, QString::fromLatin1(table));
        t->setIndexName(QString::fromLatin1(index));
        t->open();
        tables.push_back(std::move(t));
    }
}

void open80(benchmark::State &state)
{
    Env &e = env();
    for (auto _ : state) {
        std::vector<std::unique_ptr<Table>> tables;
        open80Tables(e.conn, tables);
        state.PauseTiming();
        tables.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(open80)->Unit(benchmark::kMillisecond);

// The connection is opened inside the loop: the key derivation is part of each iteration.
void connectionOpen(benchmark::State &state)
{
    Env &e = env();
    e.conn.close(); // so the physical handle is really opened again
    for (auto _ : state) {
        db::Connection c;
        configure(c, e.dir);
        c.open();
    }
    e.conn.open();
    applyPragmas(e.conn);
}
BENCHMARK(connectionOpen)->Unit(benchmark::kMillisecond);

void open80FreshConnection(benchmark::State &state)
{
    Env &e = env();
    e.conn.close();
    for (auto _ : state) {
        db::Connection c;
        configure(c, e.dir);
        c.open();
        applyPragmas(c);
        std::vector<std::unique_ptr<Table>> tables;
        open80Tables(c, tables);
        state.PauseTiming();
        tables.clear();
        c.close();
        state.ResumeTiming();
    }
    e.conn.open();
    applyPragmas(e.conn);
}
BENCHMARK(open80FreshConnection)->Unit(benchmark::kMillisecond);

// ---- memory along a walk ------------------------------------------------------------------

// Walks the first N lines in index order; the resident set must not grow with N.
void walkMemory(benchmark::State &state)
{
    Env &e = env();
    const qint64 limit = state.range(0);
    long before = 0, after = 0, peak = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        Table t(&e.conn, "Rvitems");
        t.setIndexName("IDXITEMS_LINENO_TRANSTYPE");
        t.open();
        before = residentKb();
        peak = before;
        db::Field *qty = t.fieldByName(u"QTY");
        double sum = 0;
        rows = 0;
        for (; !t.eof() && rows < limit; t.next()) {
            sum += qty->asFloat();
            if (++rows % 10000 == 0)
                peak = std::max(peak, residentKb());
        }
        benchmark::DoNotOptimize(sum);
        after = residentKb();
        peak = std::max(peak, after);
    }
    if (rows != limit)
        state.SkipWithError("the table has fewer lines than the walk asks for");
    state.SetItemsProcessed(rows * state.iterations());
    state.counters["rows"] = double(rows);
    state.counters["rss_before_kB"] = double(before);
    state.counters["rss_after_kB"] = double(after);
    state.counters["rss_peak_kB"] = double(peak);
    state.counters["rss_growth_kB"] = double(after - before);
}
BENCHMARK(walkMemory)
    ->ArgName("rows")
    ->Arg(100000)
    ->Arg(Lines)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    env(); // the data directory is ready before the first measurement
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
