// Stock report benchmark: the stock status report and the stock take variance report over
// 10,000 and 100,000 products (2,000 and 20,000 codes in 5 warehouses), from opening the report's
// query to the last page laid out (nothing drawn), through the data modules on the encrypted data
// directory the program uses.
//
// Data (made once in <temp>/vendra-stock-bench-<size>, or under $VENDRA_BENCH_DIR, and reused
// while its marker file is there; delete the folder to make it again), the tables of the real
// schema filled through the raw Database API in one transaction: every product with stock on
// hand in one of 20 groups, and a stock take of one or two count cards for three products in
// four.
//
// Measures, with the goal it checks:
//   stockStatus/0 and /1: one run over every warehouse (the head-office station).
//   stockVariance/0 and /1: one run per warehouse, the five in turn (the report reads one
//     warehouse), without the stock update.
//   stockStatusFloor, stockVarianceFloor: the floor of each, one hand-written query through the
//     raw engine giving the report's rows (the variance's counts added up by the engine).
//   Goal: each report within twice its floor, with peak memory ("peak_rss_kB", the resident
//   high-water mark during the run) that stays flat as the products grow.
//
// Run: build-bench/bench/stock_bench --benchmark_repetitions=3
//      --benchmark_report_aggregates_only=true
#include "bench/BenchData.h"
#include "bench/BenchWorld.h"
#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/report/Layout.h"
#include "reports/RptStockStatus.h"
#include "reports/RptStockVar.h"

#include <QElapsedTimer>

#include <utility>

#include <benchmark/benchmark.h>

namespace {

using bench::insertRow;
using bench::insertSql;

constexpr int CodesOfSize[] = {2000, 20000};
constexpr int Warehouses = 5;
constexpr int Groups = 20;
const char *const Marker = "complete-v1";
const char *const BenchKey = "bench-stock-key";

void fill(db::Database &db, int Codes)
{
    db.exec(QStringLiteral("PRAGMA cache_size = -262144"));
    db.startTransaction();
    const QString warehouseSql = insertSql("RvWarehouse", {"CODE", "DESCRIPTION"});
    for (int w = 0; w < Warehouses; ++w)
        insertRow(db, warehouseSql, {bench::warehouse(w), QStringLiteral("Warehouse %1").arg(w)});
    const QString groupSql = insertSql("RvGroups", {"CODE", "DESCRIPTION"});
    for (int g = 0; g < Groups; ++g)
        insertRow(db, groupSql,
            {QStringLiteral("G%1").arg(g, 2, 10, QLatin1Char('0')),
                QStringLiteral("Group %1").arg(g)});
    const QString stockSql = insertSql("RvStocks",
        {"PROD_CODE", "WHOUSE", "PROD_NAME", "UNIT", "GROUPA", "ON_HAND", "AVG_COST", "LAST_COST",
            "PRODUCT"});
    const QString countSql = insertSql("RvStockTake", {"CARD", "WHOUSE", "PROD_CODE", "QUANTITY"});
    for (int w = 0; w < Warehouses; ++w)
        for (int c = 0; c < Codes; ++c) {
            const QString code = bench::productCode(c);
            const double onHand = double(1 + c % 40);
            insertRow(db, stockSql,
                {code, bench::warehouse(w), QStringLiteral("Product number %1").arg(c),
                    QStringLiteral("EACH"),
                    QStringLiteral("G%1").arg(c % Groups, 2, 10, QLatin1Char('0')), onHand,
                    1.0 + (c % 500) * 0.25, 1.0 + (c % 500) * 0.25, false});
            if (c % 4 == 3)
                continue;
            insertRow(db, countSql,
                {QString::number(1 + c / 50), bench::warehouse(w), code, onHand - c % 3});
            if (c % 2 == 0)
                insertRow(db, countSql,
                    {QString::number(100000 + c / 50), bench::warehouse(w), code, 1.0});
        }
    db.commit();
}

void openWorld(int size)
{
    gDetailedReport = false;
    gStockTakeUpdate = false;
    const QString dataDir = bench::openDataModule(QStringLiteral("stock-bench-%1").arg(size),
        BenchKey, Marker, [size](db::Database &db) { fill(db, CodesOfSize[size]); });
    bench::setStation({{"TILLNO", QStringLiteral("Z")}, {"WHOUSE", bench::warehouse(0)}});
    static bool told[2] = {};
    if (!std::exchange(told[size], true))
        benchmark::AddCustomContext("data_dir_" + std::to_string(size), dataDir.toStdString());
}

// Lays every page out for each set-up in turn and times the lot.
template<typename Window>
void runReport(benchmark::State &state, const std::vector<std::function<void(Window &)>> &runs)
{
    openWorld(int(state.range(0)));
    {
        Window window;
        int pages = 0, rows = 0;
        long peak = 0;
        for (auto _ : state) {
            bench::resetPeakKb();
            QElapsedTimer t;
            t.start();
            pages = rows = 0;
            for (const auto &setUp : runs) {
                window.Query1.close();
                setUp(window);
                window.Query1.open();
                auto layout = window.Report.layout();
                layout->finish();
                pages += layout->pagesReady();
                rows += window.Query1.recordCount();
            }
            state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
            peak = bench::statusKb("VmHWM:");
        }
        state.counters["pages"] = pages;
        state.counters["rows"] = rows;
        state.counters["peak_rss_kB"] = double(peak);
    }
    bench::closeDataModule();
}

void stockStatus(benchmark::State &state)
{
    runReport<TfmStockStatus>(
        state, {[](TfmStockStatus &w) { w.SetQuery(TfmStockStatus::QueryLines()); }});
}
BENCHMARK(stockStatus)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The floor: the report's rows (every product on hand, with its warehouse and group) read.
void stockStatusFloor(benchmark::State &state)
{
    openWorld(int(state.range(0)));
    bench::runFloor(state, [] {
        return bench::floorQuery(QStringLiteral(
            "Select Prod_code, Prod_Name, On_Hand, Avg_Cost, On_Hand * Avg_Cost, a.WHouse,"
            " GroupA, b.Description, c.Description\n"
            "From RvStocks a Join RvWarehouse b On a.Whouse = b.Code\n"
            "Left Join RvGroups c On a.Groupa = c.Code\n"
            "Where On_Hand <> 0 And Coalesce(Product, 0) = 0\n"
            "Order By a.Whouse, GroupA, Prod_code"));
    });
    bench::closeDataModule();
}
BENCHMARK(stockStatusFloor)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void stockVariance(benchmark::State &state)
{
    std::vector<std::function<void(TfmStockVar &)>> runs;
    for (int w = 0; w < Warehouses; ++w)
        runs.push_back([w](TfmStockVar &window) {
            window.Query1.setParam(QStringLiteral("mwhouse"), bench::warehouse(w));
        });
    runReport<TfmStockVar>(state, runs);
}
BENCHMARK(stockVariance)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The floor: each warehouse's products with their counts added up, in one query per warehouse.
void stockVarianceFloor(benchmark::State &state)
{
    openWorld(int(state.range(0)));
    bench::runFloor(state, [] {
        qint64 rows = 0;
        for (int w = 0; w < Warehouses; ++w)
            rows += bench::floorQuery(
                QStringLiteral("Select a.Prod_code, Prod_name, a.Whouse, Unit, On_hand, Avg_Cost,"
                               " b.Description, Coalesce(Sum(c.Quantity), 0) - On_hand,"
                               " (Coalesce(Sum(c.Quantity), 0) - On_hand) * Avg_Cost\n"
                               "From RvStocks a Join RvWarehouse b On a.Whouse = b.Code\n"
                               "Left Join RvStockTake c On c.Whouse = a.Whouse And c.Prod_Code = "
                               "a.Prod_code\n"
                               "Where Coalesce(Product, 0) = 0 And a.Whouse = :mwhouse\n"
                               "Group By a.Whouse, a.Prod_code Order By a.Whouse, a.Prod_code"),
                {{"mwhouse", bench::warehouse(w)}});
        return rows;
    });
    bench::closeDataModule();
}
BENCHMARK(stockVarianceFloor)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runBenchmarks(argc, argv);
}
