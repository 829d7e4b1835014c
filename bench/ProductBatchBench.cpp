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
//
// Run: build/bench/product_batch_bench
#include "backoffice/ProductBatch.h"
#include "bench/BenchData.h"
#include "bench/BenchWorld.h"
#include "data/VarGlobal.h"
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
    gTillNo = QStringLiteral("Z");
    gWarehouse = QStringLiteral("0000");
    const QString dataDir
        = bench::openDataModule(QStringLiteral("product-batch-bench"), Key, Marker, fill);
    static bool told = false;
    if (!told)
        benchmark::AddCustomContext("data_dir", dataDir.toStdString());
    told = true;
    dmRivex->taStocks.setFiltered(false);
}

void timed(benchmark::State &state, const std::function<void()> &command)
{
    openWorld();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        command();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    bench::closeDataModule();
}

void rebuildOnHand(benchmark::State &state)
{
    timed(state, [] { product::RebuildOnHand(); });
    state.counters["lines"] = Lines;
    state.counters["products"] = Codes * (Warehouses + 1);
}
BENCHMARK(rebuildOnHand)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void copyMasterToAll(benchmark::State &state)
{
    timed(state, [] { product::CopyMasterToAllWarehouses(); });
    state.counters["rows"] = Codes * Warehouses;
}
BENCHMARK(copyMasterToAll)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runBenchmarks(argc, argv);
}
