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
// Each runs on the data directory's file (/file) and on a local PostgreSQL server (/server),
// started by the benchmark in a temporary folder and filled with the same rows (skipped with
// the reason when the server's binaries are missing). On the server the floor is raw libpq
// doing the same statements, each prepared once on one connection per open statement: reads
// page through the engine's own tables by key, 256 rows a page as the engine reads ahead;
// writes go to copies of the tables in a schema of their own, their transactions taking an
// advisory lock as the engine's writers take theirs. trips and floor_trips count the calls
// that reached the server per iteration (statements run, prepared or described).
//
// Shown without a goal of their own: opening the connection (its key derivation is slow on
// purpose and runs once per process) and the 80 opens on a connection opened in the loop.
//
// $VENDRA_BENCH_PRAGMAS ("synchronous = NORMAL; cache_size = -16384") runs those settings on
// every connection the benchmark opens, to try them against the figures.
//
// Run: build-bench/bench/table_bench --benchmark_repetitions=5
//      --benchmark_report_aggregates_only=true
#include "bench/BenchData.h"
#include "bench/PgBench.h"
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
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sqlite3.h>

namespace {

using db::Table;

using namespace bench;

enum class Backend { File, Server };

using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// ---- the raw floor ------------------------------------------------------------------------

// The work each benchmark's floor does, on the backend's own client library.
class Floor
{
public:
    virtual ~Floor() = default;
    // Steps the lines in index order, giving QTY; false past the last one.
    virtual bool nextLine(double &qty) = 0;
    virtual void restartLines() = 0;
    // Ends the walks of the lines and the headers: an open read keeps writers out of a file.
    virtual void endReads() { restartLines(); }
    // Moves to the next header in index order (the first after the last), or to the first
    // with `key` (LINENO, TRANSTYPE); gives its LINENO and TRANSTYPE.
    virtual void header(const QVariantList *key, qint64 &lineNo, QByteArray &type) = 0;
    // Walks the lines of a header, adding up their QTY; gives how many.
    virtual int linesOf(qint64 lineNo, const QByteArray &type, double &sum) = 0;
    // Reads a product's ON_HAND by its row id and writes it back one less.
    virtual void editStock(qint64 id) = 0;
    // Reads the product's row, untimed, as the engine's locate before its edit does: both
    // sides then write a row whose pages are in memory.
    virtual void readStock(qint64) { }
    virtual void appendLine(int lineNo, const QString &code, qint64 recNo) = 0;
    virtual qint64 maxRecNo() = 0;
    virtual void removeAppended() = 0; // the lines appendLine wrote
    virtual void begin() = 0; // a writer's transaction for the writes
    virtual void rollback() = 0;
};

struct Env
{
    QString dir;
    db::Connection conn;
    std::mt19937 rng {42};
    std::unique_ptr<Floor> floor;
};

// Settings to try against the figures: $VENDRA_BENCH_PRAGMAS, e.g. "synchronous = NORMAL;
// cache_size = -16384", run on every connection the benchmark opens to the data directory.
void applyPragmas(db::Connection &c)
{
    if (c.database().onServer())
        return;
    const QString pragmas = QString::fromLocal8Bit(qgetenv("VENDRA_BENCH_PRAGMAS"));
    for (const QString &p : pragmas.split(';', Qt::SkipEmptyParts))
        c.database().exec(QStringLiteral("PRAGMA ") + p.trimmed());
}

using bench::residentKb;

// The raw SQLCipher C API, each statement prepared once.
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

const char *const LinesInOrder = "SELECT rowid, * FROM Rvitems ORDER BY LINENO, TRANSTYPE, rowid";

// On the file: reads go to the benchmark's own file; writes to a copy of it, made on first
// use, so that the engine's open transaction and the floor's never wait on each other.
class FileFloor : public Floor
{
public:
    explicit FileFloor(const QString &dir)
        : m_dir(dir)
        , m_file(dir + QStringLiteral("/rivex.db"))
    { }

    bool nextLine(double &qty) override
    {
        sqlite3_stmt *s = m_file.stmt(LinesInOrder);
        if (sqlite3_step(s) != SQLITE_ROW)
            return false;
        qty = sqlite3_column_double(s, 10);
        return true;
    }
    void restartLines() override { sqlite3_reset(m_file.stmt(LinesInOrder)); }
    void endReads() override
    {
        restartLines();
        sqlite3_reset(m_file.stmt(
            "SELECT rowid, * FROM RvSales ORDER BY LINENO, TRANSTYPE, TRANSNO, rowid"));
    }

    void header(const QVariantList *key, qint64 &lineNo, QByteArray &type) override
    {
        sqlite3_stmt *h = m_file.stmt(
            "SELECT rowid, * FROM RvSales ORDER BY LINENO, TRANSTYPE, TRANSNO, rowid");
        if (key) {
            h = m_file.stmt("SELECT rowid, * FROM RvSales WHERE LINENO = ? AND TRANSTYPE "
                            "= ? ORDER BY LINENO, TRANSTYPE, TRANSNO, rowid LIMIT 1");
            sqlite3_bind_int(h, 1, key->at(0).toInt());
            const QByteArray t = key->at(1).toString().toUtf8();
            sqlite3_bind_text(h, 2, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        if (sqlite3_step(h) != SQLITE_ROW) {
            sqlite3_reset(h);
            sqlite3_step(h);
        }
        lineNo = sqlite3_column_int64(h, 3);
        type = QByteArray(
            reinterpret_cast<const char *>(sqlite3_column_text(h, 1)), sqlite3_column_bytes(h, 1));
        if (key)
            sqlite3_reset(h);
    }

    int linesOf(qint64 lineNo, const QByteArray &type, double &sum) override
    {
        sqlite3_stmt *ls = m_file.stmt("SELECT rowid, * FROM Rvitems WHERE LINENO = ? AND "
                                       "TRANSTYPE = ? ORDER BY LINENO, TRANSTYPE, rowid");
        sqlite3_bind_int64(ls, 1, lineNo);
        sqlite3_bind_text(ls, 2, type.constData(), int(type.size()), SQLITE_TRANSIENT);
        int m = 0;
        while (sqlite3_step(ls) == SQLITE_ROW) {
            sum += sqlite3_column_double(ls, 10);
            ++m;
        }
        sqlite3_reset(ls);
        return m;
    }

    void readStock(qint64 id) override
    {
        sqlite3_stmt *read = copy().stmt("SELECT * FROM RvStocks WHERE rowid = ?");
        sqlite3_bind_int64(read, 1, id);
        sqlite3_step(read);
        sqlite3_reset(read);
    }

    void editStock(qint64 id) override
    {
        RawDb &raw = copy();
        sqlite3_stmt *read = raw.stmt("SELECT ON_HAND FROM RvStocks WHERE rowid = ?");
        sqlite3_stmt *write = raw.stmt("UPDATE RvStocks SET ON_HAND = ? WHERE rowid = ?");
        sqlite3_bind_int64(read, 1, id);
        sqlite3_step(read);
        const double v = sqlite3_column_double(read, 0);
        sqlite3_reset(read);
        sqlite3_bind_double(write, 1, v - 1);
        sqlite3_bind_int64(write, 2, id);
        sqlite3_step(write);
        sqlite3_reset(write);
    }

    void appendLine(int lineNo, const QString &code, qint64 recNo) override
    {
        sqlite3_stmt *ins = copy().stmt("INSERT INTO Rvitems (LINENO, TRANSTYPE, INV_NO, "
                                        "PROD_CODE, WHOUSE, QTY, PRICE, RECNO) VALUES (?, ?, ?, "
                                        "?, ?, ?, ?, ?)");
        const QByteArray no = QByteArray::number(lineNo);
        const QByteArray prod = code.toUtf8();
        const QByteArray house = warehouse(0).toUtf8();
        sqlite3_bind_int(ins, 1, lineNo);
        sqlite3_bind_text(ins, 2, "CS", 2, SQLITE_STATIC);
        sqlite3_bind_text(ins, 3, no.constData(), int(no.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 4, prod.constData(), int(prod.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 5, house.constData(), int(house.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(ins, 6, 1.0);
        sqlite3_bind_double(ins, 7, 9.5);
        sqlite3_bind_int64(ins, 8, recNo);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }

    qint64 maxRecNo() override
    {
        sqlite3_stmt *m = copy().stmt("SELECT max(RECNO) FROM Rvitems");
        sqlite3_step(m);
        const qint64 n = sqlite3_column_int64(m, 0);
        sqlite3_reset(m);
        return n;
    }
    void removeAppended() override
    {
        copy().exec("DELETE FROM Rvitems WHERE LINENO >= 100000000");
    }
    void begin() override { copy().exec("BEGIN IMMEDIATE"); }
    void rollback() override { copy().exec("ROLLBACK"); }

private:
    RawDb &copy()
    {
        if (!m_copy) {
            const QString path = m_dir + QStringLiteral("/floor-copy.db");
            QFile::remove(path);
            QFile::copy(m_dir + QStringLiteral("/rivex.db"), path);
            m_copy = std::make_unique<RawDb>(path);
        }
        return *m_copy;
    }

    QString m_dir;
    RawDb m_file;
    std::unique_ptr<RawDb> m_copy;
};

// On the server: one connection per statement kept open across moves (the walk of the lines,
// the walk of the headers) and one for the rest; the writes on copies of the tables in the
// schema "floor", made on first use.
class ServerFloor : public Floor
{
public:
    explicit ServerFloor(const QString &uri)
        : m_uri(uri)
        , m_lines(uri)
        , m_headers(uri)
        , m_db(uri)
    { }

    bool nextLine(double &qty) override
    {
        if (!page(m_lines, m_linePos, m_lineKey,
                "SELECT * FROM rvitems ORDER BY lineno, "
                "transtype, rowid LIMIT 256",
                "SELECT * FROM rvitems WHERE (lineno, transtype, rowid) > ($1, $2, $3) "
                "ORDER BY lineno, transtype, rowid LIMIT 256",
                {"lineno", "transtype", "rowid"}))
            return false;
        qty = m_lines.number(m_linePos, m_lines.column("qty"));
        return true;
    }
    void restartLines() override { m_lineKey.clear(); }

    void header(const QVariantList *key, qint64 &lineNo, QByteArray &type) override
    {
        RawPg *r = &m_headers;
        int row = 0;
        if (key) {
            r = &m_db;
            r->run("SELECT * FROM rvsales WHERE lineno = $1 AND transtype = $2 ORDER BY lineno, "
                   "transtype, transno, rowid LIMIT 1",
                {QByteArray::number(key->at(0).toInt()), key->at(1).toString().toUtf8()});
        } else {
            const char *first = "SELECT * FROM rvsales ORDER BY lineno, transtype, transno, "
                                "rowid LIMIT 256";
            if (!page(m_headers, m_headerPos, m_headerKey, first,
                    "SELECT * FROM rvsales WHERE (lineno, transtype, transno, rowid) > ($1, $2, "
                    "$3, $4) ORDER BY lineno, transtype, transno, rowid LIMIT 256",
                    {"lineno", "transtype", "transno", "rowid"})) {
                m_headerKey.clear();
                page(m_headers, m_headerPos, m_headerKey, first, nullptr, {});
            }
            row = m_headerPos;
        }
        lineNo = r->integer(row, r->column("lineno"));
        type = r->value(row, r->column("transtype"));
    }

    int linesOf(qint64 lineNo, const QByteArray &type, double &sum) override
    {
        m_db.run("SELECT * FROM rvitems WHERE lineno = $1 AND transtype = $2 ORDER BY lineno, "
                 "transtype, rowid",
            {QByteArray::number(lineNo), type});
        const int qty = m_db.column("qty");
        for (int i = 0; i < m_db.rows(); ++i)
            sum += m_db.number(i, qty);
        return m_db.rows();
    }

    void editStock(qint64 id) override
    {
        copies();
        const QByteArray key = QByteArray::number(id);
        m_db.run("SELECT on_hand FROM floor.rvstocks WHERE rowid = $1", {key});
        const double v = m_db.number(0, 0);
        m_db.run("UPDATE floor.rvstocks SET on_hand = $1 WHERE rowid = $2",
            {QByteArray::number(v - 1, 'g', 17), key});
    }

    void appendLine(int lineNo, const QString &code, qint64 recNo) override
    {
        copies();
        const QByteArray no = QByteArray::number(lineNo);
        m_db.run("INSERT INTO floor.rvitems (lineno, transtype, inv_no, prod_code, whouse, qty, "
                 "price, recno) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
            {no, "CS", no, code.toUtf8(), warehouse(0).toUtf8(), "1", "9.5",
                QByteArray::number(recNo)});
    }

    qint64 maxRecNo() override
    {
        copies();
        m_db.run("SELECT max(recno) FROM floor.rvitems");
        return m_db.integer(0, 0);
    }
    void removeAppended() override
    {
        m_db.exec("DELETE FROM floor.rvitems WHERE lineno >= 100000000");
    }
    // The engine's writers lock (1447382596, 0); the floor's copies take a lock of their own,
    // as dear, so that the two open transactions never wait on each other.
    void begin() override { m_db.exec("BEGIN; SELECT pg_advisory_xact_lock(1447382596, 1)"); }
    void rollback() override { m_db.exec("ROLLBACK"); }

private:
    // Steps `r` to its next row, reading the page after `key` when the page is done (the first
    // page when key is empty); false when there is none.
    static bool page(RawPg &r, int &pos, std::vector<QByteArray> &key, const char *first,
        const char *after, std::initializer_list<const char *> keyColumns)
    {
        if (!key.empty() && ++pos < r.rows())
            return true;
        if (!key.empty() && r.rows() < 256)
            return false;
        if (key.empty())
            r.run(first);
        else
            r.run(after, key);
        pos = 0;
        if (r.rows() == 0)
            return false;
        key.clear();
        for (const char *c : keyColumns)
            key.push_back(r.value(r.rows() - 1, r.column(c)));
        if (key.empty())
            key.push_back("first");
        return true;
    }

    void copies()
    {
        if (m_copied)
            return;
        m_copied = true;
        m_db.exec("DROP SCHEMA IF EXISTS floor CASCADE; CREATE SCHEMA floor");
        for (const char *t : {"rvstocks", "rvitems"}) {
            const QByteArray name(t);
            m_db.exec("CREATE TABLE floor." + name + " (LIKE public." + name
                + " INCLUDING ALL); INSERT INTO floor." + name + " SELECT * FROM public." + name
                + "; SELECT setval(pg_get_serial_sequence('floor." + name
                + "', 'rowid'), max(rowid)) FROM floor." + name + "; ANALYZE floor." + name);
        }
    }

    QString m_uri;
    RawPg m_lines, m_headers, m_db;
    int m_linePos = 0, m_headerPos = 0;
    std::vector<QByteArray> m_lineKey, m_headerKey;
    bool m_copied = false;
};

// The data directory (or the server database), made on first use, one open connection to it
// and its floor; null, with the reason given to `state`, when the server cannot be had.
Env *env(Backend backend, benchmark::State *state = nullptr)
{
    if (backend == Backend::File) {
        static Env *e = [] {
            auto *e = new Env;
            e->dir = shopDataDir();
            configure(e->conn, e->dir);
            e->conn.open();
            applyPragmas(e->conn);
            e->floor = std::make_unique<FileFloor>(e->dir);
            benchmark::AddCustomContext("data_dir", e->dir.toStdString());
            benchmark::AddCustomContext("sqlite", sqlite3_libversion());
            return e;
        }();
        return e;
    }
    static Env *e = []() -> Env * {
        if (serverUri().isEmpty())
            return nullptr;
        auto *e = new Env;
        e->dir = serverUri();
        configure(e->conn, e->dir);
        std::fprintf(stderr, "Filling the server's tables ...\n");
        QElapsedTimer t;
        t.start();
        e->conn.createMissingTables(benchTables());
        fill(e->conn);
        e->conn.database().exec(QStringLiteral("ANALYZE"));
        std::fprintf(stderr, "... filled in %.1f s\n", t.elapsed() / 1000.0);
        e->floor = std::make_unique<ServerFloor>(e->dir);
        return e;
    }();
    if (!e && state)
        skippedWithoutServer(*state);
    return e;
}

// Times the engine's side as the iteration time and the floor's beside it: the ratio of the
// two is taken in the same run, under the same load. On the server, the calls each side made
// to it are counted too.
struct Pair
{
    double engine = 0, floor = 0;
    long trips = 0, floorTrips = 0;

    template<typename F> double timeEngine(F &&work)
    {
        const long r0 = roundTrips().total();
        const auto t0 = Clock::now();
        work();
        const double s = secondsSince(t0);
        trips += roundTrips().total() - r0;
        engine += s;
        return s;
    }
    template<typename F> void timeFloor(F &&work)
    {
        const long r0 = roundTrips().total();
        const auto t0 = Clock::now();
        work();
        floor += secondsSince(t0);
        floorTrips += roundTrips().total() - r0;
    }
    void report(benchmark::State &state) const
    {
        state.counters["floor_us"]
            = benchmark::Counter(floor * 1e6, benchmark::Counter::kAvgIterations);
        state.counters["ratio"] = floor > 0 ? engine / floor : 0;
        if (trips + floorTrips > 0) {
            state.counters["trips"]
                = benchmark::Counter(double(trips), benchmark::Counter::kAvgIterations);
            state.counters["floor_trips"]
                = benchmark::Counter(double(floorTrips), benchmark::Counter::kAvgIterations);
        }
    }
};

// ---- open and first -----------------------------------------------------------------------

void openFirst(benchmark::State &state, Backend backend, const char *table, const char *index,
    const char *field)
{
    Env *e = env(backend, &state);
    if (!e)
        return;
    Table t(&e->conn, QString::fromLatin1(table));
    t.setIndexName(QString::fromLatin1(index));
    Pair p;
    for (auto _ : state) {
        state.SetIterationTime(p.timeEngine([&] {
            t.open(); // reads the first row
            t.first();
            benchmark::DoNotOptimize(t.fieldByName(QString::fromLatin1(field))->asString());
            t.close();
        }));
    }
    if (backend == Backend::Server)
        state.counters["trips"]
            = benchmark::Counter(double(p.trips), benchmark::Counter::kAvgIterations);
}

// ---- locate -------------------------------------------------------------------------------

// Argument 1: the table is in the order of its PRIMARY index; 0: in insertion order.
void locateProduct(benchmark::State &state, Backend backend)
{
    Env *e = env(backend, &state);
    if (!e)
        return;
    Table t(&e->conn, "RvStocks");
    if (state.range(0))
        t.setIndexName("PRIMARY");
    t.open();
    std::uniform_int_distribution<int> code(0, Codes - 1), wh(0, Warehouses - 1);
    std::vector<QVariantList> keys;
    for (int i = 0; i < 4096; ++i)
        keys.push_back({productCode(code(e->rng)), warehouse(wh(e->rng))});
    size_t k = 0;
    Pair p;
    for (auto _ : state) {
        const QVariantList &key = keys[k++ % keys.size()];
        bool found = false;
        state.SetIterationTime(p.timeEngine([&] { found = t.locate("PROD_CODE;WHOUSE", key); }));
        if (!found) {
            state.SkipWithError("product not found");
            break;
        }
    }
    if (backend == Backend::Server)
        state.counters["trips"]
            = benchmark::Counter(double(p.trips), benchmark::Counter::kAvgIterations);
}

// ---- next row -----------------------------------------------------------------------------

// One next() over the lines in index order, reading one field; the floor steps over the same
// order and reads the same column.
void nextRow(benchmark::State &state, Backend backend)
{
    Env *e = env(backend, &state);
    if (!e)
        return;
    Table t(&e->conn, "Rvitems");
    t.setIndexName("IDXITEMS_LINENO_TRANSTYPE");
    t.open();
    db::Field *qty = t.fieldByName(u"QTY");
    Floor &floor = *e->floor;
    floor.restartLines();
    Pair p;
    double sum = 0;
    for (auto _ : state) {
        state.SetIterationTime(p.timeEngine([&] {
            t.next();
            sum += qty->asFloat();
        }));
        p.timeFloor([&] {
            double q = 0;
            if (floor.nextLine(q))
                sum += q;
        });
        if (t.eof()) {
            t.first();
            floor.restartLines();
        }
    }
    floor.endReads();
    benchmark::DoNotOptimize(sum);
    p.report(state);
}

// ---- master and detail --------------------------------------------------------------------

// Argument 0: the master moves by next; 1: by locate on LINENO;TRANSTYPE at random. The floor
// steps over the headers (or selects the header by key) and selects its lines.
void masterDetail(benchmark::State &state, Backend backend)
{
    Env *e = env(backend, &state);
    if (!e)
        return;
    Table headers(&e->conn, "RvSales");
    headers.setIndexName("IDXLINENO_TYPE_TRANSNO");
    db::DataSource source(&headers);
    Table lines(&e->conn, "Rvitems");
    lines.setIndexName("IDXITEMS_LINENO_TRANSTYPE");
    lines.setMasterSource(&source, "LINENO;TRANSTYPE");
    headers.open();
    lines.open();
    std::uniform_int_distribution<int> header(1, Headers);
    std::vector<QVariantList> keys;
    for (int i = 0; i < 4096; ++i) {
        const int h = header(e->rng);
        keys.push_back({h, transType(h)});
    }
    size_t k = 0;
    const bool byLocate = state.range(0) == 1;
    db::Field *qty = lines.fieldByName(u"QTY");
    Floor &floor = *e->floor;
    qint64 lineNo = 0;
    QByteArray type;
    floor.header(nullptr, lineNo, type); // both sides stand on the first header
    qint64 walked = 0;
    Pair p;
    for (auto _ : state) {
        const QVariantList &key = keys[k++ % keys.size()];
        int n = 0, m = 0;
        double sum = 0;
        state.SetIterationTime(p.timeEngine([&] {
            if (byLocate) {
                headers.locate("LINENO;TRANSTYPE", key);
            } else {
                headers.next();
                if (headers.eof())
                    headers.first();
            }
            for (; !lines.eof(); lines.next()) { // the detail is on its first line already
                sum += qty->asFloat();
                ++n;
            }
        }));
        p.timeFloor([&] {
            floor.header(byLocate ? &key : nullptr, lineNo, type);
            m = floor.linesOf(lineNo, type, sum);
        });
        benchmark::DoNotOptimize(sum);
        if (n != LinesPerHeader || m != LinesPerHeader) {
            state.SkipWithError("a header without its 20 lines");
            break;
        }
        walked += n;
    }
    floor.endReads();
    state.counters["lines"] = benchmark::Counter(double(walked), benchmark::Counter::kIsRate);
    p.report(state);
}

// ---- posts --------------------------------------------------------------------------------

// Argument 0: each post commits on its own (synced to disk); 1: the posts run inside one open
// transaction, as a posting routine's do, which is rolled back at the end. The floor reads the
// value and updates the row by its row id, on its copy.
void postEdit(benchmark::State &state, Backend backend)
{
    Env *e = env(backend, &state);
    if (!e)
        return;
    Table t(&e->conn, "RvStocks");
    t.setIndexName("PRIMARY");
    t.open();
    std::uniform_int_distribution<int> code(0, Codes - 1), wh(0, Warehouses - 1);
    db::Field *onHand = t.fieldByName(u"ON_HAND");
    Floor &floor = *e->floor;
    const bool inTransaction = state.range(0) == 1;
    if (inTransaction) {
        e->conn.startTransaction();
        floor.begin();
    }
    Pair p;
    for (auto _ : state) {
        const bool found
            = t.locate("PROD_CODE;WHOUSE", {productCode(code(e->rng)), warehouse(wh(e->rng))});
        if (!found) {
            state.SkipWithError("product not found");
            break;
        }
        const qint64 id = t.bookmark().id;
        floor.readStock(id);
        state.SetIterationTime(p.timeEngine([&] {
            t.edit();
            onHand->setValue(onHand->asFloat() - 1);
            t.post();
        }));
        p.timeFloor([&] { floor.editStock(id); });
    }
    if (inTransaction) {
        e->conn.rollback();
        floor.rollback();
    }
    p.report(state);
}

// Arguments as for postEdit. Each line draws its RECNO, the table's auto-increment field; the
// floor inserts the same columns with a RECNO counted in memory, on its copy.
void postAppend(benchmark::State &state, Backend backend)
{
    Env *e = env(backend, &state);
    if (!e)
        return;
    Table t(&e->conn, "Rvitems");
    t.open();
    db::Field *lineNo = t.fieldByName(u"LINENO"), *type = t.fieldByName(u"TRANSTYPE"),
              *invNo = t.fieldByName(u"INV_NO"), *code = t.fieldByName(u"PROD_CODE"),
              *wh = t.fieldByName(u"WHOUSE"), *qty = t.fieldByName(u"QTY"),
              *price = t.fieldByName(u"PRICE");
    Floor &floor = *e->floor;
    qint64 recNo = floor.maxRecNo();
    const bool inTransaction = state.range(0) == 1;
    if (inTransaction) {
        e->conn.startTransaction();
        floor.begin();
    }
    int n = 0;
    Pair p;
    for (auto _ : state) {
        ++n;
        state.SetIterationTime(p.timeEngine([&] {
            t.append();
            lineNo->setValue(AppendedLineNo + n);
            type->setValue(QStringLiteral("CS"));
            invNo->setValue(QString::number(AppendedLineNo + n));
            code->setValue(productCode(n % Codes));
            wh->setValue(warehouse(0));
            qty->setValue(1.0);
            price->setValue(9.5);
            t.post();
        }));
        p.timeFloor(
            [&] { floor.appendLine(AppendedLineNo + n, productCode(n % Codes), ++recNo); });
    }
    if (inTransaction) {
        e->conn.rollback();
        floor.rollback();
    }
    t.close();
    // Leave the data directory (and the copy) as it was made.
    e->conn.database().exec(
        QStringLiteral("DELETE FROM Rvitems WHERE LINENO >= %1").arg(AppendedLineNo));
    floor.removeAppended();
    p.report(state);
}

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

void open80(benchmark::State &state, Backend backend)
{
    Env *e = env(backend, &state);
    if (!e)
        return;
    const long r0 = roundTrips().total();
    for (auto _ : state) {
        std::vector<std::unique_ptr<Table>> tables;
        open80Tables(e->conn, tables);
        state.PauseTiming();
        tables.clear();
        state.ResumeTiming();
    }
    if (backend == Backend::Server)
        state.counters["trips"] = benchmark::Counter(
            double(roundTrips().total() - r0), benchmark::Counter::kAvgIterations);
}

// The connection is opened inside the loop: the key derivation is part of each iteration.
void connectionOpen(benchmark::State &state, Backend backend)
{
    Env *e = env(backend, &state);
    if (!e)
        return;
    e->conn.close(); // so the physical handle is really opened again
    for (auto _ : state) {
        db::Connection c;
        configure(c, e->dir);
        c.open();
    }
    e->conn.open();
    applyPragmas(e->conn);
}

void open80FreshConnection(benchmark::State &state, Backend backend)
{
    Env *e = env(backend, &state);
    if (!e)
        return;
    e->conn.close();
    for (auto _ : state) {
        db::Connection c;
        configure(c, e->dir);
        c.open();
        applyPragmas(c);
        std::vector<std::unique_ptr<Table>> tables;
        open80Tables(c, tables);
        state.PauseTiming();
        tables.clear();
        c.close();
        state.ResumeTiming();
    }
    e->conn.open();
    applyPragmas(e->conn);
}

// ---- memory along a walk ------------------------------------------------------------------

// Walks the first N lines in index order; the resident set must not grow with N.
void walkMemory(benchmark::State &state, Backend backend)
{
    Env *e = env(backend, &state);
    if (!e)
        return;
    const qint64 limit = state.range(0);
    long before = 0, after = 0, peak = 0;
    qint64 rows = 0;
    double engine = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Table t(&e->conn, "Rvitems");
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
    // The floor: the same lines stepped over in the same order, reading the same column.
    double floor = 0;
    {
        Floor &f = *e->floor;
        f.restartLines();
        const auto t0 = Clock::now();
        double sum = 0, q = 0;
        for (qint64 n = 0; n < limit && f.nextLine(q); ++n)
            sum += q;
        floor = secondsSince(t0);
        f.restartLines();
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

// Each benchmark on both backends, as <name>/file/... and <name>/server/...
template<typename F, typename... Args>
void both(const std::string &name,
    const std::function<void(benchmark::internal::Benchmark *)> &shape, F f, Args... args)
{
    for (const auto &[suffix, backend] :
        {std::pair {"/file", Backend::File}, std::pair {"/server", Backend::Server}})
        shape(benchmark::RegisterBenchmark((name + suffix).c_str(), f, backend, args...));
}

void registerBenchmarks()
{
    using B = benchmark::internal::Benchmark;
    const auto us = [](B *b) { b->UseManualTime()->Unit(benchmark::kMicrosecond); };
    const auto inTransaction = [](B *b) {
        b->ArgName("in_transaction")
            ->Arg(0)
            ->Arg(1)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    };
    both("openFirst/RvStocks", us, openFirst, "RvStocks", "PRIMARY", "PROD_CODE");
    both("openFirst/Rvitems", us, openFirst, "Rvitems", "IDXITEMS_LINENO_TRANSTYPE", "PROD_CODE");
    both(
        "locateProduct",
        [](B *b) {
            b->ArgName("ordered")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond);
        },
        locateProduct);
    both("nextRow", us, nextRow);
    both(
        "masterDetail",
        [](B *b) {
            b->ArgName("locate")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
        },
        masterDetail);
    both("postEdit", inTransaction, postEdit);
    both("postAppend", inTransaction, postAppend);
    const auto ms = [](B *b) { b->Unit(benchmark::kMillisecond); };
    both("open80", ms, open80);
    both("connectionOpen", ms, connectionOpen);
    both("open80FreshConnection", ms, open80FreshConnection);
    both(
        "walkMemory",
        [](B *b) {
            b->ArgName("rows")->Arg(100000)->Arg(Lines)->Iterations(1)->Unit(
                benchmark::kMillisecond);
        },
        walkMemory);
}

} // namespace

int main(int argc, char **argv)
{
    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    env(Backend::File); // the data directory is ready before the first measurement
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
