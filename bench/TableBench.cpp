// Table engine benchmark: the table component's everyday moves over a data directory of shop
// size, on the encrypted database, through the engine's own Connection (no client
// configuration needed).
//
// Data: the shop-size data directory of BenchData.h (1,000,000 lines, 50,000 headers, 50,000
// products).
//
// Measures, with the goal each one checks. Most also time the same work done through the raw
// SQLCipher C API (statements prepared once; writes on a copy of the file) in the same run and
// print it as floor_us (or floor_ms) with the engine's ratio to it:
//   openFirst      open a table component, read its first row, close     median well under 1 ms
//   locateProduct  locate a product by PROD_CODE;WHOUSE, random keys,
//                  the table in PRIMARY order (1) or insertion order (0)  median well under 1 ms
//   nextRow        one next() in index order and one field read          ratio <= 2
//   masterDetail   move the headers (next, or locate at random) and walk
//                  the 20 lines that follow them as their detail          ratio <= 2
//   postEdit       edit + setValue + post of one product                  median well under 1 ms
//   postAppend     append + post of one line (draws its RECNO)            median well under 1 ms
//                  Both posts run committing on their own (0), each one synced to disk, and
//                  inside one open transaction (1), as a posting routine runs them; inside a
//                  transaction the ratio is <= 3.
//   open80         open 80 table components over the same few tables     under 100 ms in all
//   walkMemory     walk N lines in index order; resident set (VmRSS)
//                  before, after and at its highest, as counters          no growth with N,
//                                                                         ratio <= 2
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
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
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

using bench::residentKb;

// ---- the raw floor ------------------------------------------------------------------------

// The same work done through the raw SQLCipher C API, each statement prepared once: the floor
// the engine's figures are divided by. Reads go to the benchmark's own file; writes to a copy
// of it, so that the engine's open transaction and the floor's never wait on each other.
class RawDb
{
public:
    explicit RawDb(const QString &path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr)
            != SQLITE_OK)
            std::abort();
        sqlite3_key(m_db, BenchKey, int(std::strlen(BenchKey)));
        sqlite3_busy_timeout(m_db, 10000);
        exec("SELECT count(*) FROM sqlite_master");
    }
    ~RawDb()
    {
        for (auto &[sql, s] : m_stmts)
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }
    RawDb(const RawDb &) = delete;
    RawDb &operator=(const RawDb &) = delete;

    sqlite3_stmt *stmt(const char *sql)
    {
        sqlite3_stmt *&s = m_stmts[sql];
        if (!s && sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr) != SQLITE_OK)
            std::abort();
        return s;
    }
    void exec(const char *sql)
    {
        sqlite3_stmt *s = stmt(sql);
        while (sqlite3_step(s) == SQLITE_ROW) { }
        sqlite3_reset(s);
    }

private:
    sqlite3 *m_db = nullptr;
    std::map<std::string, sqlite3_stmt *> m_stmts;
};

// A copy of the data file for the floor's writes, made once per run.
RawDb &rawCopy()
{
    static RawDb *db = [] {
        Env &e = env();
        const QString copy = e.dir + QStringLiteral("/floor-copy.db");
        QFile::remove(copy);
        QFile::copy(e.dir + QStringLiteral("/rivex.db"), copy);
        return new RawDb(copy);
    }();
    return *db;
}

RawDb &rawFile()
{
    static RawDb *db = new RawDb(env().dir + QStringLiteral("/rivex.db"));
    return *db;
}

const char *const LinesInOrder = "SELECT rowid, * FROM Rvitems ORDER BY LINENO, TRANSTYPE, rowid";

using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Times the engine's side as the iteration time and the floor's beside it: the ratio of the
// two is taken in the same run, under the same load.
struct Pair
{
    double engine = 0, floor = 0;
    void report(benchmark::State &state) const
    {
        state.counters["floor_us"]
            = benchmark::Counter(floor * 1e6, benchmark::Counter::kAvgIterations);
        state.counters["ratio"] = floor > 0 ? engine / floor : 0;
    }
};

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

// ---- next row -----------------------------------------------------------------------------

// One next() over the lines in index order, reading one field; the floor steps one open
// statement over the same order and reads the same column.
void nextRow(benchmark::State &state)
{
    Env &e = env();
    Table t(&e.conn, "Rvitems");
    t.setIndexName("IDXITEMS_LINENO_TRANSTYPE");
    t.open();
    db::Field *qty = t.fieldByName(u"QTY");
    sqlite3_stmt *s = rawFile().stmt(LinesInOrder);
    Pair p;
    double sum = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        t.next();
        sum += qty->asFloat();
        const double engine = secondsSince(t0);
        t0 = Clock::now();
        if (sqlite3_step(s) == SQLITE_ROW)
            sum += sqlite3_column_double(s, 10);
        const double floor = secondsSince(t0);
        p.engine += engine;
        p.floor += floor;
        state.SetIterationTime(engine);
        if (t.eof()) {
            t.first();
            sqlite3_reset(s);
        }
    }
    sqlite3_reset(s);
    benchmark::DoNotOptimize(sum);
    p.report(state);
}
BENCHMARK(nextRow)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---- master and detail --------------------------------------------------------------------

// Argument 0: the master moves by next; 1: by locate on LINENO;TRANSTYPE at random. The floor
// steps a header statement (or selects the header by key) and one statement over its lines.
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
    RawDb &raw = rawFile();
    sqlite3_stmt *hNext
        = raw.stmt("SELECT rowid, * FROM RvSales ORDER BY LINENO, TRANSTYPE, TRANSNO, rowid");
    sqlite3_stmt *hKey = raw.stmt("SELECT rowid, * FROM RvSales WHERE LINENO = ? AND TRANSTYPE "
                                  "= ? ORDER BY LINENO, TRANSTYPE, TRANSNO, rowid LIMIT 1");
    sqlite3_stmt *ls = raw.stmt("SELECT rowid, * FROM Rvitems WHERE LINENO = ? AND TRANSTYPE = ? "
                                "ORDER BY LINENO, TRANSTYPE, rowid");
    sqlite3_step(hNext); // both sides stand on the first header
    qint64 walked = 0;
    Pair p;
    for (auto _ : state) {
        const QVariantList &key = keys[k++ % keys.size()];
        auto t0 = Clock::now();
        if (byLocate) {
            headers.locate("LINENO;TRANSTYPE", key);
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
        const double engine = secondsSince(t0);
        t0 = Clock::now();
        sqlite3_stmt *h = hNext;
        if (byLocate) {
            h = hKey;
            sqlite3_bind_int(h, 1, key[0].toInt());
            const QByteArray type = key[1].toString().toUtf8();
            sqlite3_bind_text(h, 2, type.constData(), int(type.size()), SQLITE_TRANSIENT);
        }
        if (sqlite3_step(h) != SQLITE_ROW) {
            sqlite3_reset(h);
            sqlite3_step(h);
        }
        sqlite3_bind_int64(ls, 1, sqlite3_column_int64(h, 3));
        sqlite3_bind_text(ls, 2, reinterpret_cast<const char *>(sqlite3_column_text(h, 1)),
            sqlite3_column_bytes(h, 1), SQLITE_TRANSIENT);
        int m = 0;
        while (sqlite3_step(ls) == SQLITE_ROW) {
            sum += sqlite3_column_double(ls, 10);
            ++m;
        }
        sqlite3_reset(ls);
        if (byLocate)
            sqlite3_reset(h);
        const double floor = secondsSince(t0);
        p.engine += engine;
        p.floor += floor;
        state.SetIterationTime(engine);
        benchmark::DoNotOptimize(sum);
        if (n != LinesPerHeader || m != LinesPerHeader) {
            state.SkipWithError("a header without its 20 lines");
            break;
        }
        walked += n;
    }
    sqlite3_reset(hNext);
    state.counters["lines"] = benchmark::Counter(double(walked), benchmark::Counter::kIsRate);
    p.report(state);
}
BENCHMARK(masterDetail)
    ->ArgName("locate")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// ---- posts --------------------------------------------------------------------------------

// Argument 0: each post commits on its own (synced to disk); 1: the posts run inside one open
// transaction, as a posting routine's do, which is rolled back at the end. The floor reads the
// value and updates the row by its rowid, on the copy.
void postEdit(benchmark::State &state)
{
    Env &e = env();
    Table t(&e.conn, "RvStocks");
    t.setIndexName("PRIMARY");
    t.open();
    std::uniform_int_distribution<int> code(0, Codes - 1), wh(0, Warehouses - 1);
    db::Field *onHand = t.fieldByName(u"ON_HAND");
    RawDb &raw = rawCopy();
    sqlite3_stmt *read = raw.stmt("SELECT ON_HAND FROM RvStocks WHERE rowid = ?");
    sqlite3_stmt *write = raw.stmt("UPDATE RvStocks SET ON_HAND = ? WHERE rowid = ?");
    const bool inTransaction = state.range(0) == 1;
    if (inTransaction) {
        e.conn.startTransaction();
        raw.exec("BEGIN IMMEDIATE");
    }
    Pair p;
    for (auto _ : state) {
        const bool found
            = t.locate("PROD_CODE;WHOUSE", {productCode(code(e.rng)), warehouse(wh(e.rng))});
        if (!found) {
            state.SkipWithError("product not found");
            break;
        }
        const qint64 id = t.bookmark().id;
        auto t0 = Clock::now();
        t.edit();
        onHand->setValue(onHand->asFloat() - 1);
        t.post();
        const double engine = secondsSince(t0);
        t0 = Clock::now();
        sqlite3_bind_int64(read, 1, id);
        sqlite3_step(read);
        const double v = sqlite3_column_double(read, 0);
        sqlite3_reset(read);
        sqlite3_bind_double(write, 1, v - 1);
        sqlite3_bind_int64(write, 2, id);
        sqlite3_step(write);
        sqlite3_reset(write);
        const double floor = secondsSince(t0);
        p.engine += engine;
        p.floor += floor;
        state.SetIterationTime(engine);
    }
    if (inTransaction) {
        e.conn.rollback();
        raw.exec("ROLLBACK");
    }
    p.report(state);
}
BENCHMARK(postEdit)
    ->ArgName("in_transaction")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Arguments as for postEdit. Each line draws its RECNO, the table's auto-increment field; the
// floor inserts the same columns with a RECNO counted in memory, on the copy.
void postAppend(benchmark::State &state)
{
    Env &e = env();
    Table t(&e.conn, "Rvitems");
    t.open();
    db::Field *lineNo = t.fieldByName(u"LINENO"), *type = t.fieldByName(u"TRANSTYPE"),
              *invNo = t.fieldByName(u"INV_NO"), *code = t.fieldByName(u"PROD_CODE"),
              *wh = t.fieldByName(u"WHOUSE"), *qty = t.fieldByName(u"QTY"),
              *price = t.fieldByName(u"PRICE");
    RawDb &raw = rawCopy();
    sqlite3_stmt *ins = raw.stmt("INSERT INTO Rvitems (LINENO, TRANSTYPE, INV_NO, PROD_CODE, "
                                 "WHOUSE, QTY, PRICE, RECNO) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    qint64 recNo = 0;
    {
        sqlite3_stmt *m = raw.stmt("SELECT max(RECNO) FROM Rvitems");
        sqlite3_step(m);
        recNo = sqlite3_column_int64(m, 0);
        sqlite3_reset(m);
    }
    const bool inTransaction = state.range(0) == 1;
    if (inTransaction) {
        e.conn.startTransaction();
        raw.exec("BEGIN IMMEDIATE");
    }
    int n = 0;
    Pair p;
    for (auto _ : state) {
        ++n;
        auto t0 = Clock::now();
        t.append();
        lineNo->setValue(AppendedLineNo + n);
        type->setValue(QStringLiteral("CS"));
        invNo->setValue(QString::number(AppendedLineNo + n));
        code->setValue(productCode(n % Codes));
        wh->setValue(warehouse(0));
        qty->setValue(1.0);
        price->setValue(9.5);
        t.post();
        const double engine = secondsSince(t0);
        t0 = Clock::now();
        const QByteArray no = QByteArray::number(AppendedLineNo + n);
        const QByteArray prod = productCode(n % Codes).toUtf8();
        const QByteArray house = warehouse(0).toUtf8();
        sqlite3_bind_int(ins, 1, AppendedLineNo + n);
        sqlite3_bind_text(ins, 2, "CS", 2, SQLITE_STATIC);
        sqlite3_bind_text(ins, 3, no.constData(), int(no.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 4, prod.constData(), int(prod.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 5, house.constData(), int(house.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(ins, 6, 1.0);
        sqlite3_bind_double(ins, 7, 9.5);
        sqlite3_bind_int64(ins, 8, ++recNo);
        sqlite3_step(ins);
        sqlite3_reset(ins);
        const double floor = secondsSince(t0);
        p.engine += engine;
        p.floor += floor;
        state.SetIterationTime(engine);
    }
    if (inTransaction) {
        e.conn.rollback();
        raw.exec("ROLLBACK");
    }
    t.close();
    // Leave the data directory (and the copy) as it was made.
    e.conn.database().exec(
        QStringLiteral("DELETE FROM Rvitems WHERE LINENO >= %1").arg(AppendedLineNo));
    raw.exec("DELETE FROM Rvitems WHERE LINENO >= 100000000");
    p.report(state);
}
BENCHMARK(postAppend)
    ->ArgName("in_transaction")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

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
    double engine = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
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
        engine = secondsSince(t0);
        after = residentKb();
        peak = std::max(peak, after);
    }
    // The floor: one statement stepped over the same lines, reading the same column.
    double floor = 0;
    {
        sqlite3_stmt *s = rawFile().stmt(LinesInOrder);
        const auto t0 = Clock::now();
        double sum = 0;
        for (qint64 n = 0; n < limit && sqlite3_step(s) == SQLITE_ROW; ++n)
            sum += sqlite3_column_double(s, 10);
        floor = secondsSince(t0);
        sqlite3_reset(s);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["floor_ms"] = floor * 1e3;
    state.counters["ratio"] = floor > 0 ? engine / floor : 0;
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
