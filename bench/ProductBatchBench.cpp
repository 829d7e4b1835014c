// Product batch commands benchmark: the on-hand rebuild ("A") and the copy of the master
// warehouse to every other warehouse (F5), through the commands the product window runs.
//
// Data (made once in <temp>/vendra-product-batch-bench, or under $VENDRA_BENCH_DIR, and reused
// while its marker file is there; delete the folder to make it again), the real schema with
//   RvStocks   105,000 rows: 5,000 codes in the master warehouse "0000" and in 20 others
//   Rvitems  2,000,000 lines of those products, of every line type
//
// Measures:
//   rebuildOnHand      every product's on hand from all 2,000,000 lines, in one transaction
//   copyMasterToAll    the master's 5,000 products onto the 20 warehouses (100,000 rows)
//   rebuildOnHandFloor, copyMasterToAllFloor: the floor of each, the same rows read by one
//   hand-written query through the raw engine and written by row id through one prepared
//   statement, in one transaction. Goal: each command within twice its floor, memory flat.
//
// Run: build/bench/product_batch_bench
#include "backoffice/ProductBatch.h"
#include "bench/BenchData.h"
#include "bench/BenchWorld.h"
#include "data/SavedLines.h"
#include "data/VarGlobal.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {

const char *const Marker = "complete-v1";
const char *const Key = "bench-product-batch-key";
constexpr int Codes = 5000;
constexpr int Warehouses = 20; // besides the master
constexpr int Lines = 2000000;

void fill(db::Database &db)
{
    using bench::insertRow;
    using bench::insertSql;
    db.exec(QStringLiteral("PRAGMA cache_size = -262144")); // this connection only
    db.startTransaction();
    const QString warehouseSql = insertSql(QStringLiteral("RvWarehouse"), {"CODE", "DESCRIPTION"});
    const QString stockSql = insertSql(QStringLiteral("RvStocks"),
        {"PROD_CODE", "WHOUSE", "PROD_NAME", "ON_HAND", "CURR_COST", "UNIT_PRICE",
            "UNIT_PRICEINCL", "VAT_CODE", "PRODUCT"});
    for (int w = 0; w <= Warehouses; ++w) {
        const QString code = QStringLiteral("%1").arg(w, 4, 10, QLatin1Char('0'));
        insertRow(db, warehouseSql, {code, QStringLiteral("Store %1").arg(w)});
        for (int c = 0; c < Codes; ++c)
            insertRow(db, stockSql,
                {bench::productCode(c), code, QStringLiteral("Product number %1").arg(c), 50.0,
                    1.0 + c % 300, 1.5 + c % 300, (1.5 + c % 300) * 1.16, QStringLiteral("A"),
                    false});
    }
    const char *const types[] = {"GRN", "CSL", "INV", "ISS", "TRN", "ADJ", "CRN", "SRN"};
    const QString lineSql = insertSql(QStringLiteral("Rvitems"),
        {"TRANSTYPE", "INV_NO", "LINENO", "WHOUSE", "PROD_CODE", "QUANTITY", "INV_DATE"});
    for (int i = 0; i < Lines; ++i) {
        const int w = 1 + i % Warehouses;
        const double q = (i % 7 == 3 ? -1.0 : 1.0) * (1 + i % 5);
        insertRow(db, lineSql,
            {QLatin1String(types[i % 8]), QString::number(i / 10), i / 10,
                QStringLiteral("%1").arg(w, 4, 10, QLatin1Char('0')),
                bench::productCode((i / Warehouses) % Codes), q, QStringLiteral("2024-01-01")});
    }
    db.commit();
}

void openWorld()
{
    const QString dataDir
        = bench::openDataModule(QStringLiteral("product-batch-bench"), Key, Marker, fill);
    bench::setStation({{"TILLNO", QStringLiteral("Z")}, {"WHOUSE", QStringLiteral("0000")}});
    static bool told = false;
    if (!told)
        benchmark::AddCustomContext("data_dir", dataDir.toStdString());
    told = true;
    dmRivex->taStocks.setFiltered(false);
}

void timed(benchmark::State &state, const std::function<void()> &command)
{
    openWorld();
    long peak = 0;
    for (auto _ : state) {
        bench::resetPeakKb();
        QElapsedTimer t;
        t.start();
        command();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        peak = bench::statusKb("VmHWM:");
    }
    state.counters["peak_rss_kB"] = double(peak);
    bench::closeDataModule();
}

void rebuildOnHand(benchmark::State &state)
{
    timed(state, [] { product::RebuildOnHand(); });
    state.counters["lines"] = Lines;
    state.counters["products"] = Codes * (Warehouses + 1);
}
BENCHMARK(rebuildOnHand)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// The floor: the same balances added up by the engine in one query, then written into every
// stock row by row id through one prepared statement, in one transaction.
void rebuildOnHandFloor(benchmark::State &state)
{
    timed(state, [] {
        db::Database &db = dmRivex->dbRivex.database();
        QHash<QPair<QString, QString>, double> balances;
        {
            db::Database::Statement s = db.prepare(
                QStringLiteral("Select a.Whouse, a.Prod_code, Sum(Case"
                               " When Upper(Trim(a.TransType)) In ('INV', 'ISS', 'SRN', 'CSL')"
                               " Or (Upper(Trim(a.TransType)) In ('ADJ', 'TRN')"
                               " And a.Quantity < 0) Then -Abs(a.Quantity) Else a.Quantity End)\n"
                               "From RvItems a, RvStocks b, RvWarehouse c\n"
                               "Where a.Prod_Code = b.Prod_code And a.Whouse = b.Whouse\n"
                               "And b.Whouse = c.Code And Coalesce(b.Product, 0) = 0 And ")
                + data::savedLineCondition(QStringLiteral("a"))
                + QStringLiteral("\nGroup By a.Whouse, a.Prod_code"));
            while (s.step())
                balances.insert(
                    {s.column(0).toString(), s.column(1).toString()}, s.column(2).toDouble());
        }
        db.startTransaction();
        db::Database::Statement rows
            = db.prepare(QStringLiteral("Select rowid, Whouse, Prod_code From RvStocks"));
        while (rows.step()) {
            db::Database::Statement put
                = db.prepare(QStringLiteral("Update RvStocks Set On_Hand = ? Where rowid = ?"));
            put.bind(1, balances.value({rows.column(1).toString(), rows.column(2).toString()}));
            put.bind(2, rows.column(0));
            put.step();
        }
        db.commit();
    });
}
BENCHMARK(rebuildOnHandFloor)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void copyMasterToAll(benchmark::State &state)
{
    timed(state, [] { product::CopyMasterToAllWarehouses(); });
    state.counters["rows"] = Codes * Warehouses;
}
BENCHMARK(copyMasterToAll)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// The floor: every other warehouse's row of a master product paired with the master's row in
// one query, and the master's columns written into it by row id through one prepared
// statement, in one transaction (the bench's warehouses hold every product already).
void copyMasterToAllFloor(benchmark::State &state)
{
    timed(state, [] {
        db::Database &db = dmRivex->dbRivex.database();
        const QStringList columns
            = {"Prod_Name", "GroupA", "GroupB", "Vat_Code", "Unit", "Product", "Serialised",
                "Barcode", "Serv", "AskQuantity", "Curr_cost", "Unit_PriceIncl", "Unit_Price"};
        QStringList sets;
        for (const QString &c : columns)
            sets << c + QStringLiteral(" = ?");
        db.startTransaction();
        db::Database::Statement pairs = db.prepare(QStringLiteral("Select t.rowid, m.")
            + columns.join(QStringLiteral(", m."))
            + QStringLiteral("\nFrom RvStocks m Join RvStocks t On t.Prod_code = m.Prod_code"
                             " And t.Whouse <> m.Whouse\nWhere m.Whouse = '0000'"));
        const QString update = QStringLiteral("Update RvStocks Set ")
            + sets.join(QStringLiteral(", ")) + QStringLiteral(" Where rowid = ?");
        while (pairs.step()) {
            db::Database::Statement put = db.prepare(update);
            for (int i = 0; i < columns.size(); ++i)
                put.bind(i + 1, pairs.column(i + 1));
            put.bind(int(columns.size()) + 1, pairs.column(0));
            put.step();
        }
        db.commit();
    });
}
BENCHMARK(copyMasterToAllFloor)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runBenchmarks(argc, argv);
}
