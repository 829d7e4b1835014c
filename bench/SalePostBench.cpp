// Till sale posting benchmark: PostPosSale of a 10-line cash sale through the data modules, on
// the encrypted data directory the program uses: the header, ten lines each updating its
// product's stock row and posting its income row, the takings, the delivery header, the
// automatic receipt with its cash-book row and ledger rows, the open sale emptied, and the
// commit of both files (the data directory's and the station's) together.
//
// Data (made once in <temp>/vendra-sale-bench-<size>, or under $VENDRA_BENCH_DIR, and reused
// while its marker file is there; delete the folder to make it again), the tables of the real
// schema filled through the raw Database API in one transaction:
//   small   Rvitems    10,000 lines (500 sales of 20), RvSales 500 headers,
//           RvStocks    1,000 products (200 codes in 5 warehouses)
//   large   Rvitems 1,000,000 lines (50,000 sales of 20), RvSales 50,000 headers,
//           RvStocks   50,000 products (10,000 codes in 5 warehouses)
// Every run posts more sales into the same directory; they add little to its size.
//
// Measures, with the goal it checks:
//   postSale/0 (small) and postSale/1 (large): the wall time of one PostPosSale, timed by hand
//   around the call (filling the open sale with ten lines of random products of warehouse
//   "0001" is not timed). Goal: a median of a few milliseconds, the same for both sizes: no
//   step of the posting reads a table whole.
//   Counters: statements, the statements the posting ran (at most 150); rows, the rows it
//   wrote in the schema's tables (the engine's own bookkeeping, its number memory and commit
//   marker, is its cost); floor_ms, the same rows written through the raw SQLCipher C API (one
//   prepared statement per table and kind of write: an insert of the whole row, an update of
//   the columns the sale changed) on a copy of the files made before the first sale, the
//   station's copy attached to the data directory's as the engine attaches it, in one
//   transaction committed atomically across both files (the open sale is emptied whole);
//   ratio, the posting's time over the floor's (at most 1.5); cpu_ms, floor_cpu_ms and
//   cpu_ratio the same in CPU time of the thread, which the machine's load moves less.
//
// Both run on the data directory's files (postSale/file) and on a local PostgreSQL server
// (postSale/server), started by the benchmark in a temporary folder, its database filled with
// the same rows (skipped with the reason when the server's binaries are missing). On the server
// the floor is the same work done raw: libpq on one connection, on a copy of the database made
// with the data, each statement prepared once, in one transaction of the same shape (BEGIN with
// the writers' advisory lock, then in the posting's order its writes, with the values the
// engine sent, and the reads it needs for its result: the open sale, the currency, the number
// checks, the credit days, the shift row, the accounts, the stock rows' accounts, the bank, the
// ledger check per reference; then COMMIT). Left out as the posting's own structure: the
// engine's bookkeeping (its auto-increment book, read and written) and catalogue reads, a whole
// row read back from a table the sale has written, a read repeated with the same values. Counters
// on the server: ratio against that floor (at most 1.5); trips, the calls the posting made to the
// server (each one round trip), of them prepares and describes; statements, those it ran; rows,
// its writes; floor_trips and floor_statements the floor's; cpu_ms the posting's CPU time of the
// thread, the part of its time not spent waiting on the server. Beside them, for information, the
// bare floor: the writes alone on another copy (bare_floor_ms, bare_floor_trips, ratio_bare).
//
// fourTills: four till processes (this program started again as workers, each with its own
// station) post N 10-line sales each at once on the same tables (argument: N). Counters:
// sales_per_s over all of them from the first start to the last end, slowest_ms the slowest
// single sale, mean_ms. Afterwards it checks that every new sale has a number (TRANSNO) and a
// line number of its own and that the stock of warehouse "0001" fell by exactly the quantities
// the tills sold, and fails otherwise.
//
// $VENDRA_BENCH_TRACE set prints every statement the postings run.
//
// Run: build-bench/bench/sale_post_bench --benchmark_repetitions=5
//      --benchmark_report_aggregates_only=true
#include "bench/BenchData.h"
#include "bench/BenchWorld.h"
#include "bench/PgBench.h"
#include "data/Data.h"
#include "data/Querys.h"
#include "data/VarGlobal.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"
#include "pos/ItemEntry.h"
#include "pos/KeypadBase.h"
#include "pos/PostSale.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sqlite3.h>
#include <utility>

namespace {

using bench::insertRow;
using bench::insertSql;
using bench::serverUri;

struct Size
{
    const char *name;
    int headers; // 20 lines each
    int codes; // products per warehouse
};
constexpr Size Sizes[] = {{"small", 500, 200}, {"large", 50000, 10000}};
constexpr int LinesPerHeader = 20;
constexpr int Warehouses = 5;
constexpr int SaleLines = 10;
// Bump when the tables or their contents change, so an old data directory is made again.
const char *const Marker = "complete-v3";
const char *const BenchKey = "bench-sale-key";

QString productCode(int n)
{
    return QStringLiteral("P%1").arg(n, 6, 10, QLatin1Char('0'));
}

QString warehouse(int n)
{
    return QStringLiteral("%1").arg(n + 1, 4, 10, QLatin1Char('0'));
}

// Products, past sales with their lines, and the counters moved past the numbers they use.
void fill(db::Database &db, const Size &size)
{
    if (!db.onServer())
        db.exec(QStringLiteral("PRAGMA cache_size = -262144")); // this connection only
    std::mt19937 rng(7);
    const int products = size.codes * Warehouses;
    std::uniform_int_distribution<int> anyProduct(0, products - 1);
    std::uniform_int_distribution<int> qty(1, 12);
    const QDate day0(2023, 1, 1);

    db.startTransaction();
    const QString stockSql = insertSql(QStringLiteral("RvStocks"),
        {"PROD_CODE", "WHOUSE", "PROD_NAME", "ON_HAND", "AVG_COST", "LAST_COST", "CURR_COST",
            "UNIT_PRICE", "UNIT_PRICEINCL", "VAT_CODE", "SL_NLCAT", "Serialised", "ASKQUANTITY",
            "TOT_SALE1", "MTD_SALES", "YTD_SALES", "TOTAL_COST"});
    for (int w = 0; w < Warehouses; ++w)
        for (int c = 0; c < size.codes; ++c) {
            const double price = 1.0 + (c % 500) * 0.25;
            insertRow(db, stockSql,
                {productCode(c), warehouse(w), QStringLiteral("Product number %1").arg(c), 1.0e6,
                    price * 0.6, price * 0.65, price * 0.65, price / 1.16, price,
                    QStringLiteral("A"), c % 2 ? QStringLiteral("4010") : QString(), false, true,
                    0.0, 0.0, 0.0, 0.0});
        }

    const QString headerSql = insertSql(QStringLiteral("RvSales"),
        {"TRANSTYPE", "TRANSNO", "LINENO", "VSP", "TRANSDATE", "TRANSTIME", "CUSTNO", "TRNSAMOUNT",
            "TRANSDISC", "TRANSVAT", "TRANSNET", "SHIFTNO", "VOID", "Tillno", "CASHIER", "PAYTYPE",
            "COMMENTS", "REF_NO"});
    const QString lineSql = insertSql(QStringLiteral("Rvitems"),
        {"TRANSTYPE", "INV_NO", "LINENO", "RECNO", "VSP", "INV_DATE", "WHOUSE", "PROD_CODE",
            "CUSTNO", "QUANTITY", "UNIT_PRICE", "DISC", "VAT", "COST_PRICE", "COMMENTS", "UPDATED",
            "AMOUNTEXCL", "AMOUNTDISC", "AMOUNTVAT", "AMOUNTINCL", "SALESPERSON"});
    qint64 recNo = 0;
    for (int h = 1; h <= size.headers; ++h) {
        const bool invoice = h % 5 == 0;
        const QString type = invoice ? QStringLiteral("INV") : QStringLiteral("CSL");
        const QString transNo = QString::number(h);
        const QString day = db::isoDate(day0.addDays(h / 200));
        const QString cust = invoice ? QStringLiteral("C%1").arg(h % 900, 5, 10, QLatin1Char('0'))
                                     : QStringLiteral("CASH01");
        double net = 0;
        for (int l = 0; l < LinesPerHeader; ++l) {
            const int p = anyProduct(rng);
            const double q = qty(rng);
            const double price = 1.0 + (p % size.codes % 500) * 0.25;
            const double excl = q * price / 1.16;
            net += q * price;
            insertRow(db, lineSql,
                {type, transNo, h, ++recNo, QStringLiteral("A"), day, warehouse(p / size.codes),
                    productCode(p % size.codes), cust, q, price, 0.0, 16.0, price * 0.6, QString(),
                    true, excl, 0.0, q * price - excl, q * price, QStringLiteral("0000")});
        }
        insertRow(db, headerSql,
            {type, transNo, h, QStringLiteral("A"), day, QStringLiteral("12:00:00"), cust,
                net / 1.16, 0.0, net - net / 1.16, net, h / 400 + 1, false, QStringLiteral("01"),
                QStringLiteral("JO"), invoice ? 5 : 1, QString(), QString::number(h)});
    }
    // New documents take numbers after the ones above.
    const qint64 next = size.headers + 1;
    for (const char *counter : {"UPDATE RvLineno SET NewCsl = ?1, NewInv = ?1, NewRct = ?1",
             "UPDATE RvNextCsl SET NewKey = ?1, NewKey1 = ?1", "UPDATE RvNextInv SET NewKey = ?1",
             "UPDATE RvNextRct SET NewKey = ?1", "UPDATE RvNextGrlNo SET NewKey = ?1"}) {
        db::Database::Statement s = db.prepare(QLatin1String(counter));
        s.bind(1, next);
        s.step();
    }
    db.commit();
}

void add(db::Table &t, const QVariantMap &values)
{
    t.append();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        t.fieldByName(it.key())->setValue(it.value());
    t.post();
}

enum class Backend { File, Server };

// The till a process sells at: "02" for the benchmark itself, "11".."14" for the four tills.
QString tillNo(int till)
{
    return till == 0 ? QStringLiteral("02") : QString::number(10 + till);
}

// The server database of a size, or the copy a floor writes on ("floor", "bare"), under the
// server's URI.
QString serverDatabase(const Size &size, const char *copy = nullptr)
{
    QString uri = serverUri();
    const QString name = QStringLiteral("sale_") + QLatin1String(size.name)
        + (copy ? QStringLiteral("_") + QLatin1String(copy) : QString());
    return uri.replace(QStringLiteral(":///postgres?"), QStringLiteral(":///%1?").arg(name));
}

const QString CashSaleTitle = QStringLiteral("Cash Sale (POS)");

// The sale the till rings up, held while the data modules are open, as the till holds it.
std::optional<DocumentEntry> &tillSale()
{
    static std::optional<DocumentEntry> sale;
    return sale;
}

// The sale as the cash tender posts it.
PostingDocument tenderedSale(const SaleTender &)
{
    PostingDocument sale = TillDocument(QStringLiteral("CSL"), CashSaleTitle);
    sale.tenderEntry = true;
    return sale;
}

// The query module on the open data module, with the till's open sale table open.
void openQueryModule(Backend backend)
{
    dmQuery = new TdmQuery(*dmRivex);
    try {
        dmQuery->DataModuleCreate();
    } catch (const db::Error &e) {
        // The posting needs none of the module's queries: say so and measure it all the same.
        static bool told = false;
        if (backend == Backend::File || std::exchange(told, true) == false)
            std::fprintf(stderr, "The query module did not open: %s\n", qPrintable(e.message()));
        if (backend == Backend::File)
            throw;
    }
    dmQuery->taTemp.open();
}

// The data modules open on the size's data directory (or its server database), with a fresh
// station directory: the till of cash-sale category 1, its shift row, the bank its receipts go
// to. On the server the tables are made once per process, and the floor's copy beside them.
void openWorld(const Size &size, Backend backend, int till = 0)
{
    const QString tillCode = tillNo(till);
    gCurrencyCode = QStringLiteral("LOC");
    const auto filler = [&](db::Database &db) {
        fill(db, size);
        // The company's control accounts, which the data module reads as it opens.
        add(dmRivex->taSystemId,
            {{"DEBTORS", "1100"}, {"CASHBOOK", "1200"}, {"VAT", "2200"}, {"CLEVY", "2300"},
                {"SALES", "4000"}, {"CASHSALES", "4100"}, {"SHIFTNO", 5}});
        add(dmRivex->taBanks, {{"CODE", "B01"}, {"NACC", "1210"}, {"TCURRENCY", "LOC"}});
        // Every account the sale books to is in the chart: the ledger refuses any other.
        for (const char *account :
            {"1100", "1200", "1210", "2200", "2300", "4000", "4010", "4100"})
            add(dmRivex->taAccCharts, {{"ACCOUNTNO", account}});
        add(dmRivex->taShifts, {{"Shiftno", 5}, {"Cashier", "JO"}, {"Till", "02"}});
    };
    QString name = QStringLiteral("sale-bench-") + QLatin1String(size.name);
    const QString station
        = till == 0 ? QStringLiteral("station") : QStringLiteral("till") + tillCode;
    QString dataDir;
    if (backend == Backend::File) {
        dataDir = bench::openDataModule(name, BenchKey, Marker, filler, {}, station);
    } else {
        name += QStringLiteral("-server");
        static std::set<std::string> made;
        const bool make = till == 0 && made.insert(size.name).second;
        if (make)
            bench::RawPg(serverUri())
                .exec(("CREATE DATABASE sale_" + std::string(size.name)).c_str());
        dataDir = bench::openDataModule(name, BenchKey, Marker,
            make ? std::function<void(db::Database &)>(filler) : nullptr, serverDatabase(size),
            station);
    }
    // On the server the station's tables outlive the station directory.
    bench::setStation({{"TILLNO", tillCode}, {"CSLCAT", 1}, {"GST", "B01"}, {"CASHIER", "JO"},
        {"WHOUSE", "0001"}, {"SHIFTNO", 5}});
    openQueryModule(backend);
    if (backend == Backend::Server && till == 0) {
        // The floors' copies: the database as it stands, this station's own tables with it (a
        // station directory made anew is a new station), taken while no one is connected to it.
        delete dmQuery;
        dmQuery = nullptr;
        bench::closeDataModule();
        for (const char *copy : {"floor", "bare"}) {
            const std::string floorName = "sale_" + std::string(size.name) + '_' + copy;
            bench::RawPg(serverUri()).exec(("DROP DATABASE IF EXISTS " + floorName).c_str());
            bench::RawPg(serverUri())
                .exec(("CREATE DATABASE " + floorName + " TEMPLATE sale_" + size.name).c_str());
            // The posting may name its new rows' ids, drawn from the database's own sequences,
            // and the floor writes them so: the copy's sequences start far past them, so a row
            // the floor lets the server number never takes one.
            bench::RawPg(serverDatabase(size, copy))
                .exec("SELECT setval(c.oid::regclass, 1000000000000) FROM pg_class c "
                      "WHERE c.relkind = 'S'");
        }
        // Open again from the same station directory: the station's tables are the ones copied.
        dmRivex = new TdmRivex;
        dmRivex->DataModuleCreate();
        openQueryModule(backend);
    }
    tillSale().emplace(*dmRivex, TillDocument(QStringLiteral("CSL"), CashSaleTitle));
    static std::set<std::string> told;
    const std::string context
        = std::string("data_dir_") + size.name + (backend == Backend::Server ? "_server" : "");
    if (till == 0 && told.insert(context).second)
        benchmark::AddCustomContext(context,
            backend == Backend::Server ? "a local PostgreSQL server" : dataDir.toStdString());
}

void closeWorld()
{
    tillSale().reset();
    delete dmQuery;
    dmQuery = nullptr;
    bench::closeDataModule();
}

// Ten lines of random products of the station's warehouse, with the amounts the till stores.
void enterSale(std::mt19937 &rng, int codes)
{
    std::uniform_int_distribution<int> anyCode(0, codes - 1);
    std::uniform_int_distribution<int> qty(1, 3);
    db::Table &t = dmQuery->taTemp;
    for (int i = 0; i < SaleLines; ++i) {
        const int c = anyCode(rng);
        const double price = 1.0 + (c % 500) * 0.25;
        const double q = qty(rng);
        t.append();
        t.fieldByName(u"Prod_code")->setValue(productCode(c));
        t.fieldByName(u"Quantity")->setValue(q);
        t.fieldByName(u"Unit_price")->setValue(price);
        t.fieldByName(u"Vat")->setValue(16.0);
        t.fieldByName(u"Cost_Price")->setValue(price * 0.6);
        pos::putAmounts(t, false);
        t.post();
    }
}

// The CPU time this thread has used, in seconds.
double threadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// ---- the raw floor ------------------------------------------------------------------------

// Watches the posting's databases: counts the statements they run and notes each row written
// (table, kind, rowid), then writes the same rows on copies of the files through the raw C
// API.
class Floor
{
public:
    struct Write
    {
        int file; // index into m_files
        int op; // SQLITE_INSERT, SQLITE_UPDATE or SQLITE_DELETE
        std::string table;
        sqlite3_int64 rowid;
        std::vector<sqlite3_value *> values; // the row as committed; empty for a delete
        std::vector<int> changed; // of an update: the columns it changed, as the sale sets them
    };

    // A file attached to another's handle is watched on its own: the floor commits it on its
    // own copy.
    void watch(db::Database &database)
    {
        sqlite3 *engine = database.handle();
        const QString path = database.filePath();
        for (const File &f : m_files)
            if (f.database == &database)
                return;
        File f;
        f.engine = engine;
        f.database = &database;
        const QString copy = path + QStringLiteral(".floor");
        QFile::remove(copy);
        QFile::copy(path, copy);
        // A file the engine attached to another's handle is attached to that file's copy: the
        // floor commits them together, atomically, as the engine does.
        for (const File &other : m_files)
            if (other.engine == engine) {
                f.copy = other.copy;
                f.schema = "floor" + std::to_string(m_files.size());
                // The path and key are bound; only the schema's name is written in.
                const std::string attach = "ATTACH DATABASE ?1 AS "
                    + db::Database::quoted(QString::fromStdString(f.schema)).toStdString()
                    + " KEY ?2";
                const QByteArray file = copy.toUtf8();
                sqlite3_stmt *s = nullptr;
                if (sqlite3_prepare_v2(f.copy, attach.c_str(), -1, &s, nullptr) != SQLITE_OK)
                    std::abort();
                sqlite3_bind_text(s, 1, file.constData(), int(file.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(s, 2, BenchKey, -1, SQLITE_STATIC);
                const int rc = sqlite3_step(s);
                sqlite3_finalize(s);
                if (rc != SQLITE_DONE)
                    std::abort();
                m_files.push_back(std::move(f));
                return;
            }
        sqlite3_open_v2(copy.toUtf8().constData(), &f.copy, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_key(f.copy, BenchKey, int(std::strlen(BenchKey)));
        sqlite3_busy_timeout(f.copy, 10000);
        m_files.push_back(std::move(f));
    }

    void start()
    {
        statements = 0;
        clear();
        for (File &f : m_files) {
            f.stamps.clear();
            for (const QString &t : f.database->tableNames())
                f.stamps[t] = f.database->writeStamp(t);
            f.foreignStamp = f.database->writeStamp(QStringLiteral("\x1f"));
        }
        for (size_t i = 0; i < m_files.size(); ++i) {
            sqlite3_trace_v2(m_files[i].engine, SQLITE_TRACE_STMT, &Floor::onTrace, this);
            m_files[i].database->rowWritten
                = [this, i](int op, const QString &table, qint64 rowid) {
                      // The engine's own bookkeeping is its cost, not a row of the sale.
                      if (!table.startsWith(QLatin1String("vendra_")))
                          m_writes.push_back(Write {int(i), op, table.toStdString(), rowid, {}});
                  };
        }
    }

    void stop()
    {
        for (File &f : m_files) {
            sqlite3_trace_v2(f.engine, 0, nullptr, nullptr);
            f.database->rowWritten = nullptr;
        }
        // A table emptied as a whole reports no rows: its write stamp moved further than its
        // rows written did. The floor empties it too.
        for (size_t i = 0; i < m_files.size(); ++i) {
            File &f = m_files[i];
            if (f.database->writeStamp(QStringLiteral("\x1f")) != f.foreignStamp)
                continue; // a write nobody saw: tables cannot be told apart
            for (auto it = f.stamps.cbegin(); it != f.stamps.cend(); ++it) {
                const std::string table = it.key().toStdString();
                const quint64 moved = f.database->writeStamp(it.key()) - it.value();
                const auto rowsOf = std::count_if(m_writes.begin(), m_writes.end(),
                    [&](const Write &w) { return w.file == int(i) && w.table == table; });
                if (moved > quint64(rowsOf))
                    m_writes.push_back(Write {int(i), SQLITE_DELETE, table, 0, {}});
            }
        }
        // The rows as they were committed, read back for the floor to write.
        for (Write &w : m_writes) {
            if (w.op == SQLITE_DELETE)
                continue;
            const File &f = m_files[size_t(w.file)];
            sqlite3_stmt *s = rowReader(f, f.engine, w.table);
            sqlite3_bind_int64(s, 1, w.rowid);
            if (sqlite3_step(s) == SQLITE_ROW)
                for (int i = 0; i < sqlite3_column_count(s); ++i)
                    w.values.push_back(sqlite3_value_dup(sqlite3_column_value(s, i)));
            sqlite3_reset(s);
            if (w.op == SQLITE_UPDATE)
                w.changed = changedColumns(w);
        }
    }

    // Lets go of the statements on the engine's handles, before the engine closes them.
    void releaseEngine()
    {
        for (auto it = m_rowReaders.begin(); it != m_rowReaders.end();) {
            const bool engine = std::any_of(m_files.begin(), m_files.end(),
                [&](const File &f) { return f.engine == it->first.first; });
            if (engine) {
                sqlite3_finalize(it->second);
                it = m_rowReaders.erase(it);
            } else {
                ++it;
            }
        }
    }

    // The rows written one by one (a table emptied whole is not counted).
    int rows() const
    {
        return int(std::count_if(m_writes.begin(), m_writes.end(),
            [](const Write &w) { return !(w.op == SQLITE_DELETE && w.rowid == 0); }));
    }

    // Writes the noted rows on the copies, one committed transaction per file; gives seconds.
    double write()
    {
        std::vector<sqlite3_stmt *> prepared;
        for (const Write &w : m_writes)
            prepared.push_back(statementFor(w));
        QElapsedTimer t;
        t.start();
        const double cpu0 = threadCpuSeconds();
        std::set<sqlite3 *> used;
        for (const Write &w : m_writes)
            used.insert(m_files[size_t(w.file)].copy);
        for (sqlite3 *db : used)
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (size_t i = 0; i < m_writes.size(); ++i) {
            const Write &w = m_writes[i];
            sqlite3_stmt *s = prepared[i];
            int n = 1;
            if (w.op == SQLITE_DELETE && w.rowid == 0) {
                // the whole table
            } else if (w.op == SQLITE_DELETE || w.values.empty()) {
                sqlite3_bind_int64(s, n, w.rowid);
            } else {
                if (w.op == SQLITE_INSERT) {
                    sqlite3_bind_int64(s, n++, w.rowid);
                    for (sqlite3_value *v : w.values)
                        sqlite3_bind_value(s, n++, v);
                } else {
                    for (int c : w.changed)
                        sqlite3_bind_value(s, n++, w.values[size_t(c)]);
                }
                if (w.op == SQLITE_UPDATE)
                    sqlite3_bind_int64(s, n, w.rowid);
            }
            if (sqlite3_step(s) != SQLITE_DONE)
                ++failures;
            sqlite3_reset(s);
        }
        for (sqlite3 *db : used)
            if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
                ++failures;
        cpuSeconds = threadCpuSeconds() - cpu0;
        return double(t.nsecsElapsed()) / 1e9;
    }

    ~Floor()
    {
        clear();
        for (auto &[key, s] : m_statements)
            sqlite3_finalize(s);
        for (auto &[key, s] : m_rowReaders)
            sqlite3_finalize(s);
        for (File &f : m_files)
            if (f.schema == "main")
                sqlite3_close(f.copy);
    }

    int statements = 0;
    int failures = 0; // writes of the floor that did not go through
    double cpuSeconds = 0; // the CPU time of the last write()
    bool trace = false; // prints each statement run ($VENDRA_BENCH_TRACE)

private:
    struct File
    {
        sqlite3 *engine = nullptr;
        sqlite3 *copy = nullptr; // shared by the files attached to one handle
        std::string schema = "main"; // the copy's name on that handle
        db::Database *database = nullptr;
        QHash<QString, quint64> stamps; // each table's write stamp at the start
        quint64 foreignStamp = 0;
    };

    // A table of the copy as its statements name it: identifiers cannot be bound, so the
    // schema and table names go through the engine's quoting, whatever they hold.
    static std::string copyTable(const File &f, const std::string &table)
    {
        return (db::Database::quoted(QString::fromStdString(f.schema)) + u'.'
            + db::Database::quoted(QString::fromStdString(table)))
            .toStdString();
    }

    // The statement that reads one row of a table by its row id, on the engine's handle or on
    // the copy: only a table of the file's own list (taken at start) is read, its name quoted
    // by the engine (identifiers cannot be bound), the row id bound. Prepared once per table.
    sqlite3_stmt *rowReader(const File &f, sqlite3 *handle, const std::string &table)
    {
        const QString name = QString::fromStdString(table);
        if (!f.stamps.contains(name))
            std::abort(); // a row of a table the file does not list
        sqlite3_stmt *&s = m_rowReaders[{handle, f.schema + '.' + table}];
        if (s)
            return s;
        const QString quotedTable = handle == f.engine
            ? f.database->qualified(name)
            : QString::fromStdString(copyTable(f, table));
        const QByteArray sql
            = (QStringLiteral("SELECT * FROM ") + quotedTable + QStringLiteral(" WHERE rowid = ?"))
                  .toUtf8();
        if (sqlite3_prepare_v2(handle, sql.constData(), -1, &s, nullptr) != SQLITE_OK)
            std::abort();
        return s;
    }

    static int onTrace(unsigned, void *ctx, void *, void *x)
    {
        // Statements of triggers come as comments; only statements the engine ran count.
        if (std::strncmp(static_cast<const char *>(x), "--", 2) != 0) {
            ++static_cast<Floor *>(ctx)->statements;
            if (static_cast<Floor *>(ctx)->trace)
                std::fprintf(stderr, "%s\n", static_cast<const char *>(x));
        }
        return 0;
    }

    sqlite3_stmt *statementFor(const Write &w)
    {
        const int columns = int(w.values.size());
        std::string key = std::to_string(w.file) + w.table + '/' + std::to_string(w.op) + '/'
            + std::to_string(columns) + (w.rowid == 0 ? "/all" : "");
        for (int c : w.changed)
            key += ',' + std::to_string(c);
        sqlite3_stmt *&s = m_statements[key];
        if (s)
            return s;
        sqlite3 *db = m_files[size_t(w.file)].copy;
        const std::string t = copyTable(m_files[size_t(w.file)], w.table);
        std::string sql;
        if (w.op == SQLITE_DELETE && w.rowid == 0) {
            sql = "DELETE FROM " + t;
        } else if (w.op == SQLITE_DELETE || columns == 0) {
            sql = w.op == SQLITE_DELETE ? "DELETE FROM " + t + " WHERE rowid = ?"
                                        : "INSERT INTO " + t + " (rowid) VALUES (?)";
        } else {
            std::vector<std::string> names;
            sqlite3_stmt *q = nullptr;
            sqlite3_prepare_v2(db, ("SELECT * FROM " + t).c_str(), -1, &q, nullptr);
            for (int i = 0; i < sqlite3_column_count(q); ++i)
                names.push_back(db::Database::quoted(QString::fromUtf8(sqlite3_column_name(q, i)))
                                    .toStdString());
            sqlite3_finalize(q);
            if (w.op == SQLITE_INSERT) {
                std::string cols = "rowid", marks = "?";
                for (const std::string &n : names) {
                    cols += ", " + n;
                    marks += ", ?";
                }
                sql = "INSERT INTO " + t + " (" + cols + ") VALUES (" + marks + ")";
            } else {
                std::string sets;
                for (int c : w.changed)
                    sets += (sets.empty() ? "" : ", ") + names[size_t(c)] + " = ?";
                sql = "UPDATE " + t + " SET " + sets + " WHERE rowid = ?";
            }
        }
        sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
        return s;
    }

    // The columns an update changed: those whose committed value differs from the row in the
    // copy, which is as it was before the sale (at least one, so the row is still written).
    std::vector<int> changedColumns(const Write &w)
    {
        const File &f = m_files[size_t(w.file)];
        sqlite3_stmt *s = rowReader(f, f.copy, w.table);
        sqlite3_bind_int64(s, 1, w.rowid);
        std::vector<int> changed;
        if (sqlite3_step(s) == SQLITE_ROW) {
            for (int i = 0; i < int(w.values.size()) && i < sqlite3_column_count(s); ++i) {
                sqlite3_value *was = sqlite3_column_value(s, i);
                sqlite3_value *now = w.values[size_t(i)];
                const int type = sqlite3_value_type(now);
                const bool same = sqlite3_value_type(was) == type
                    && (type == SQLITE_NULL
                        || (type == SQLITE_INTEGER
                            && sqlite3_value_int64(was) == sqlite3_value_int64(now))
                        || (type == SQLITE_FLOAT
                            && sqlite3_value_double(was) == sqlite3_value_double(now))
                        || ((type == SQLITE_TEXT || type == SQLITE_BLOB)
                            && sqlite3_value_bytes(was) == sqlite3_value_bytes(now)
                            && (sqlite3_value_bytes(now) == 0
                                || std::memcmp(sqlite3_value_blob(was), sqlite3_value_blob(now),
                                       size_t(sqlite3_value_bytes(now)))
                                    == 0)));
                if (!same)
                    changed.push_back(i);
            }
        }
        sqlite3_reset(s);
        if (changed.empty())
            changed.push_back(0);
        return changed;
    }

    void clear()
    {
        for (Write &w : m_writes)
            for (sqlite3_value *v : w.values)
                sqlite3_value_free(v);
        m_writes.clear();
    }

    std::vector<File> m_files;
    std::vector<Write> m_writes;
    std::map<std::string, sqlite3_stmt *> m_statements;
    std::map<std::pair<sqlite3 *, std::string>, sqlite3_stmt *> m_rowReaders;
};

// The tender of a cash sale paid in full, as the till's cash tender gives it to the posting.
SaleTender tenderCash()
{
    gTenderEntry = true;
    return {PayType::Cash, QStringLiteral("CASH01"), dmQuery->SaleTotals().net,
        QStringLiteral("PD"), {}, {}};
}

// On the server, the floors: raw libpq on one connection to a copy of the database, each
// statement prepared once, in one transaction holding the writers' lock, as the engine's.
//   same work (the floor of record): what the posting must do for its result, in its order:
//     its writes (a number drawn with its table's open lock runs as the draw alone) and its
//     reads of the schema's tables (the open sale, the currency, the number checks, the credit
//     days, the shift row, the accounts, the stock rows' accounts, the bank, the ledger check
//     per reference); not what it does only for its own structure: the engine's bookkeeping
//     (its auto-increment book, read and written) and the catalogue, a whole row read again from a
//     table the sale has written, a read repeated with the same values.
//   bare: the writes alone, for information.
class ServerFloor
{
public:
    explicit ServerFloor(const QString &uri)
        : m_db(uri)
    { }
    // The statements a floor runs of those the posting sent.
    static std::vector<const bench::Sent *> required(
        const std::vector<bench::Sent> &sent, bool withReads)
    {
        std::vector<const bench::Sent *> out;
        std::set<std::string> written; // tables the sale has written so far
        std::set<std::pair<std::string, std::vector<QByteArray>>> asked;
        for (const bench::Sent &s : sent) {
            // The engine's own: its auto-increment book and the row ids it draws ahead.
            const bool bookkeeping = tableOf(s.written()).starts_with("vendra_")
                || s.sql.find("nextval(pg_get_serial_sequence(") != std::string::npos;
            if (withReads && bookkeeping)
                continue; // the engine's own, its cost
            if (s.writes()) {
                written.insert(tableOf(s.written()));
                out.push_back(&s);
                continue;
            }
            if (!withReads || s.sql.find(" pg_") != std::string::npos)
                continue;
            const bool wholeRow = s.sql.starts_with("SELECT rowid, ");
            if (wholeRow && written.count(tableOf(s.sql)))
                continue; // a row it has just written, read back
            if (!asked.insert({s.sql, s.params}).second)
                continue; // asked already
            out.push_back(&s);
        }
        return out;
    }
    // Gives seconds.
    double run(const std::vector<const bench::Sent *> &statements)
    {
        const bench::RoundTrips r0 = bench::roundTrips();
        QElapsedTimer t;
        t.start();
        m_db.exec("BEGIN; SELECT pg_advisory_xact_lock(1447382596, 0)");
        for (const bench::Sent *s : statements)
            m_db.run(s->written().c_str(), s->params, s->nulls);
        m_db.exec("COMMIT");
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        trips += (bench::roundTrips() - r0).total();
        return seconds;
    }
    long trips = 0;

private:
    // The table a statement reads or writes: the name after its FROM, INTO or UPDATE, lower
    // case, without schema or quotes.
    static std::string tableOf(const std::string &sql)
    {
        const QString text = QString::fromStdString(sql).toLower();
        static const QRegularExpression table(
            QStringLiteral(R"re(\b(?:from|into|update)\s+(?:"?[\w$]+"?\.)?"?([\w$]+)"?)re"));
        const QRegularExpressionMatch m = table.match(text);
        return m.hasMatch() ? m.captured(1).toStdString() : std::string();
    }

    bench::RawPg m_db;
};

// The last message the posting showed, for the reason a sale was not posted.
std::string lastMessage()
{
    auto *scripted = dynamic_cast<ui::ScriptedDialogs *>(&ui::dialogs());
    return scripted ? scripted->lastMessage().toStdString() : std::string();
}

// Argument: 0 small, 1 large.
void postSale(benchmark::State &state, Backend backend)
{
    if (backend == Backend::Server && bench::skippedWithoutServer(state))
        return;
    const Size &size = Sizes[state.range(0)];
    openWorld(size, backend);
    std::mt19937 rng(42);
    Floor floor;
    std::unique_ptr<ServerFloor> serverFloor, bareFloor;
    if (backend == Backend::File) {
        for (db::Connection *c : {&dmRivex->dbRivex, &dmRivex->AdsCon, &dmQuery->AdTemp})
            floor.watch(c->database());
    } else {
        serverFloor = std::make_unique<ServerFloor>(serverDatabase(size, "floor"));
        bareFloor = std::make_unique<ServerFloor>(serverDatabase(size, "bare"));
    }
    double engine = 0, raw = 0, engineCpu = 0, rawCpu = 0, bare = 0;
    long floorStatements = 0;
    qint64 statements = 0, rows = 0;
    bench::RoundTrips trips;
    for (auto _ : state) {
        enterSale(rng, size.codes);
        const SaleTender paid = tenderCash();
        floor.trace = qEnvironmentVariableIsSet("VENDRA_BENCH_TRACE");
        const bench::RoundTrips r0 = bench::roundTrips();
        if (serverFloor)
            bench::startRecording();
        else
            floor.start();
        if (floor.trace)
            std::fprintf(stderr, "-- the sale posts --\n");
        QElapsedTimer t;
        t.start();
        const double cpu0 = threadCpuSeconds();
        const bool posted = PostPosSale(paid, tenderedSale(paid));
        const double cpu = threadCpuSeconds() - cpu0;
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        if (floor.trace)
            std::fprintf(stderr, "-- the sale is posted --\n");
        std::vector<bench::Sent> sent;
        if (serverFloor)
            sent = bench::stopRecording();
        else
            floor.stop();
        const bench::RoundTrips r = bench::roundTrips() - r0;
        state.SetIterationTime(seconds);
        gTenderEntry = false;
        if (!posted) {
            state.SkipWithError(("the sale was not posted: " + lastMessage()).c_str());
            break;
        }
        engine += seconds;
        engineCpu += cpu;
        if (serverFloor) {
            const auto same = ServerFloor::required(sent, true);
            raw += serverFloor->run(same);
            bare += bareFloor->run(ServerFloor::required(sent, false));
            floorStatements += long(same.size());
            trips += r;
            statements += qint64(sent.size());
            rows += std::count_if(
                sent.begin(), sent.end(), [](const bench::Sent &x) { return x.writes(); });
        } else {
            raw += floor.write();
            rawCpu += floor.cpuSeconds;
            if (floor.failures > 0) {
                state.SkipWithError("a write of the raw floor failed");
                break;
            }
            statements += floor.statements;
            rows += floor.rows();
        }
    }
    floor.releaseEngine();
    closeWorld();
    const double n = double(std::max<qint64>(1, state.iterations()));
    state.counters["statements"] = double(statements) / n;
    state.counters["rows"] = double(rows) / n; // on the server: the write statements
    state.counters["floor_ms"] = raw / n * 1e3;
    state.counters["ratio"] = raw > 0 ? engine / raw : 0;
    state.counters["cpu_ms"] = engineCpu / n * 1e3;
    if (!serverFloor) {
        state.counters["floor_cpu_ms"] = rawCpu / n * 1e3;
        state.counters["cpu_ratio"] = rawCpu > 0 ? engineCpu / rawCpu : 0;
    }
    if (serverFloor) {
        state.counters["trips"] = double(trips.total()) / n;
        state.counters["prepares"] = double(trips.prepare) / n;
        state.counters["describes"] = double(trips.describe) / n;
        state.counters["floor_trips"] = double(serverFloor->trips) / n;
        state.counters["floor_statements"] = double(floorStatements) / n;
        // Beside it for information, the bare floor: the writes alone.
        state.counters["bare_floor_ms"] = bare / n * 1e3;
        state.counters["bare_floor_trips"] = double(bareFloor->trips) / n;
        state.counters["ratio_bare"] = bare > 0 ? engine / bare : 0;
    }
}
BENCHMARK_CAPTURE(postSale, file, Backend::File)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(postSale, server, Backend::Server)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ---- four tills at once -------------------------------------------------------------------

using Clock = std::chrono::steady_clock;

// What a till process reports on its last line of output.
struct TillReport
{
    qint64 startNs = 0, endNs = 0, slowestNs = 0, totalNs = 0;
    double sold = 0; // quantities
    int sales = 0;
};

// A till process: posts `sales` sales at till `till` and prints its report; 0 when all posted.
int runTill(int till, int sales, Backend backend)
{
    const Size &size = Sizes[0];
    openWorld(size, backend, till);
    std::mt19937 rng(1000 + till);
    TillReport r;
    r.startNs = Clock::now().time_since_epoch().count();
    for (int i = 0; i < sales; ++i) {
        enterSale(rng, size.codes);
        db::Table &t = dmQuery->taTemp;
        for (t.first(); !t.eof(); t.next())
            r.sold += t.fieldByName(u"Quantity")->asFloat();
        const SaleTender paid = tenderCash();
        const auto t0 = Clock::now();
        const bool posted = PostPosSale(paid, tenderedSale(paid));
        const qint64 ns = (Clock::now() - t0).count();
        gTenderEntry = false;
        if (!posted) {
            std::fprintf(stderr, "till %d: sale %d was not posted: %s\n", till, i + 1,
                lastMessage().c_str());
            return 1;
        }
        r.slowestNs = std::max(r.slowestNs, ns);
        r.totalNs += ns;
        ++r.sales;
    }
    r.endNs = Clock::now().time_since_epoch().count();
    closeWorld();
    std::printf("till %lld %lld %lld %lld %.6f %d\n", static_cast<long long>(r.startNs),
        static_cast<long long>(r.endNs), static_cast<long long>(r.slowestNs),
        static_cast<long long>(r.totalNs), r.sold, r.sales);
    return 0;
}

// One value of a query over the tables, through the engine.
double scalar(const QString &sql, const QVariantList &args = {})
{
    db::Database::Statement s = dmRivex->dbRivex.database().prepare(sql);
    for (int i = 0; i < args.size(); ++i)
        s.bind(i + 1, args[i]);
    return s.step() ? s.column(0).toDouble() : 0;
}

void fourTills(benchmark::State &state, Backend backend)
{
    if (backend == Backend::Server && bench::skippedWithoutServer(state))
        return;
    const int sales = int(state.range(0));
    const Size &size = Sizes[0];
    for (auto _ : state) {
        openWorld(size, backend); // makes the tables when they are not there yet
        const QString stock = QStringLiteral("SELECT sum(ON_HAND) FROM RvStocks WHERE WHOUSE = ?");
        const double stockBefore = scalar(stock, {QStringLiteral("0001")});
        const qint64 lastHeader = qint64(scalar(QStringLiteral("SELECT max(rowid) FROM RvSales")));
        const qint64 lastLine = qint64(scalar(QStringLiteral("SELECT max(rowid) FROM Rvitems")));
        closeWorld();

        std::vector<std::unique_ptr<QProcess>> tills;
        for (int till = 1; till <= 4; ++till) {
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            if (backend == Backend::Server)
                env.insert(QStringLiteral("VENDRA_BENCH_PG"), serverUri());
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--till=%1").arg(till), QStringLiteral("--sales=%1").arg(sales),
                    backend == Backend::Server ? QStringLiteral("--server") : QString()});
            tills.push_back(std::move(p));
        }
        std::vector<TillReport> reports;
        bool failed = false;
        for (auto &p : tills) {
            p->waitForFinished(-1);
            const QList<QByteArray> words
                = p->readAllStandardOutput().trimmed().split('\n').last().split(' ');
            if (p->exitCode() != 0 || words.size() != 7 || words[0] != "till") {
                failed = true;
                continue;
            }
            reports.push_back({words[1].toLongLong(), words[2].toLongLong(), words[3].toLongLong(),
                words[4].toLongLong(), words[5].toDouble(), words[6].toInt()});
        }
        if (failed) {
            state.SkipWithError("a till failed");
            break;
        }

        openWorld(size, backend);
        const double stockAfter = scalar(stock, {QStringLiteral("0001")});
        const QVariantList newHeaders {lastHeader};
        // Each sale writes its header and its automatic receipt's: every document of a kind has
        // a number of its own, every sale a line number of its own.
        const double headers = scalar(
            QStringLiteral("SELECT count(*) FROM RvSales WHERE rowid > ? AND TRANSTYPE = 'CSL'"),
            newHeaders);
        const double twice = scalar(QStringLiteral("SELECT count(*) - count(DISTINCT TRANSTYPE || "
                                                   "'/' || TRANSNO) FROM RvSales WHERE rowid > ?"),
            newHeaders);
        const double lineNos = scalar(QStringLiteral("SELECT count(DISTINCT LINENO) FROM RvSales "
                                                     "WHERE rowid > ? AND TRANSTYPE = 'CSL'"),
            newHeaders);
        const double linesSold = scalar(
            QStringLiteral("SELECT sum(QUANTITY) FROM Rvitems WHERE rowid > ?"), {lastLine});
        closeWorld();

        double sold = 0;
        qint64 first = reports[0].startNs, last = reports[0].endNs, slowest = 0, total = 0;
        int posted = 0;
        for (const TillReport &r : reports) {
            sold += r.sold;
            first = std::min(first, r.startNs);
            last = std::max(last, r.endNs);
            slowest = std::max(slowest, r.slowestNs);
            total += r.totalNs;
            posted += r.sales;
        }
        const double wall = double(last - first) / 1e9;
        state.SetIterationTime(wall);
        state.counters["sales_per_s"] = posted / wall;
        state.counters["slowest_ms"] = double(slowest) / 1e6;
        state.counters["mean_ms"] = double(total) / 1e6 / std::max(1, posted);
        const auto differs = [](double a, double b) {
            return std::abs(a - b) > 1e-6 * std::max(1.0, std::abs(a));
        };
        if (posted != 4 * sales || int(headers) != posted || twice != 0
            || int(lineNos) != posted) {
            std::fprintf(stderr,
                "posted %d, new sales %g, numbers drawn twice %g, line numbers %g\n", posted,
                headers, twice, lineNos);
            state.SkipWithError("a number was drawn twice or a sale is missing");
            break;
        }
        if (differs(stockBefore - stockAfter, sold) || differs(linesSold, sold)) {
            std::fprintf(stderr, "stock fell by %.4f, lines hold %.4f, tills sold %.4f\n",
                stockBefore - stockAfter, linesSold, sold);
            state.SkipWithError("the stock did not move by what was sold");
            break;
        }
    }
}
BENCHMARK_CAPTURE(fourTills, file, Backend::File)
    ->Arg(50)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(fourTills, server, Backend::Server)
    ->Arg(50)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    // A till of fourTills: --till=<1..4> --sales=<n> [--server]
    if (argc > 2 && qstrncmp(argv[1], "--till=", 7) == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        ui::Application app(argc, argv);
        app.setDialogs(std::make_unique<ui::ScriptedDialogs>());
        const bool server = argc > 3 && qstrcmp(argv[3], "--server") == 0;
        return runTill(
            atoi(argv[1] + 7), atoi(argv[2] + 8), server ? Backend::Server : Backend::File);
    }
    return bench::runBenchmarks(argc, argv);
}
