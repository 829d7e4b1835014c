// Sales analysis cube benchmark: the cube reading its query (every invoice and cash-sale line of
// the year with its header and product) and the window's first cross-tabulation (cashier,
// department, product and quantity down, pay type across, with subtotals and totals), through
// the data module on the encrypted data directory the program uses.
//
// Data (made once in <temp>/vendra-cube-bench-<size>, or under $VENDRA_BENCH_DIR, and reused
// while its marker file is there; delete the folder to make it again), the tables of the real
// schema filled through the raw Database API in one transaction:
//   small   Rvitems    20,000 lines of 2025
//   large   Rvitems 2,000,000 lines of 2025
// Sales of 10 lines over 200 products in 10 groups, 20 cashiers, 5 pay types, 8 departments.
//
// Measures, with the goal it checks:
//   cube/0 and /1: reading the query into the cube and the first cross-tabulation; counters:
//   rows read, pivot lines, the peak resident size during the run (rss_peak_kB) and what the
//   cube keeps (rss_kept_kB).
//   cubeFloor/0 and /1: the floor, one hand-written query through the raw engine adding up the
//   first cross-tabulation's cells (peak_rss_kB: the resident high-water mark during it).
//   Goal: time and memory grow no faster than the lines; the large run within a minute and
//   under 1 GB.
//
// Run: build-bench/bench/cube_bench --benchmark_repetitions=3
//      --benchmark_report_aggregates_only=true
#include "bench/BenchData.h"
#include "bench/BenchWorld.h"
#include "data/Data.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"
#include "reports/DSales.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {

struct Size
{
    const char *name;
    int saleLines;
};
constexpr Size Sizes[] = {{"small", 20000}, {"large", 2000000}};
constexpr int LinesPerSale = 10;
constexpr int Products = 200;
const char *const Marker = "complete-v1";
const char *const BenchKey = "bench-cube-key";

QString code(const char *prefix, int n, int width = 4)
{
    return QLatin1String(prefix) + QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

void fillSales(db::Database &db, const Size &size)
{
    bench::Inserter stock(db, "RvStocks", {"PROD_CODE", "WHOUSE", "PROD_NAME", "GROUPA"});
    for (int p = 0; p < Products; ++p)
        stock.row({code("P", p), "0001", QStringLiteral("Product %1").arg(p), code("", p % 10)});
    bench::Inserter header(db, "RvSales",
        {"TRANSTYPE", "TRANSNO", "LINENO", "VSP", "TRANSDATE", "TRANSTIME", "CUSTNO", "TRANSNET",
            "SHIFTNO", "VOID", "Tillno", "CASHIER", "PAYTYPE", "DEPARTMENT", "TCURRENCY"});
    bench::Inserter line(db, "Rvitems",
        {"TRANSTYPE", "INV_NO", "LINENO", "VSP", "INV_DATE", "WHOUSE", "PROD_CODE", "QUANTITY",
            "UNIT_PRICE", "COST_PRICE", "DISC", "VAT", "LEVY"});
    const int sales = size.saleLines / LinesPerSale;
    const QDate day0(2025, 1, 1);
    for (int s = 1; s <= sales; ++s) {
        const int dayIndex = int(qint64(s) * 365 / (sales + 1));
        const QString day = db::isoDate(day0.addDays(dayIndex));
        const QString type = s % 4 == 0 ? QStringLiteral("INV") : QStringLiteral("CSL");
        for (int l = 0; l < LinesPerSale; ++l) {
            const int p = (s + l * 7) % Products;
            line.row({type, QString::number(s), s, "A", day, "0001", code("P", p), 1.0 + l % 3,
                10.0 + p, 7.0 + p / 2.0, 0.0, 16.0, 0.0});
        }
        header.row({type, QString::number(s), s, "A", day,
            QStringLiteral("%1:00:00").arg(8 + s % 12, 2, 10, QLatin1Char('0')), "CASH01", 100.0,
            dayIndex + 1, false, "01", code("C", s % 20), 1 + s % 5, code("", s % 8), "LOC"});
    }
}

void cube(benchmark::State &state)
{
    const Size &size = Sizes[state.range(0)];
    const QString dataDir
        = bench::openDataModule(QStringLiteral("cube-bench-") + QLatin1String(size.name), BenchKey,
            Marker, [&](db::Database &db) {
                db.exec(QStringLiteral("PRAGMA cache_size = -262144"));
                db.startTransaction();
                fillSales(db, size);
                db.commit();
            });
    benchmark::AddCustomContext(std::string("data_dir_") + size.name, dataDir.toStdString());
    {
        TfmDsalesView window;
        long peak = 0, kept = 0;
        for (auto _ : state) {
            const long before = bench::residentKb();
            bench::resetPeakKb();
            QElapsedTimer t;
            t.start();
            window.OpenCube();
            state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
            peak = bench::statusKb("VmHWM:") - before;
            kept = bench::residentKb() - before;
            state.counters["rows"] = double(window.DecisionCube1.RowCount());
            state.counters["pivot_lines"] = double(window.CurrentPivot().rows.size());
            window.DropCube();
        }
        state.counters["rss_peak_kB"] = double(peak);
        state.counters["rss_kept_kB"] = double(kept);
    }
    bench::closeDataModule();
}
BENCHMARK(cube)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The floor: the first cross-tabulation's cells (cashier, department, product, quantity and
// pay type, with the two sums) added up by the engine in one query.
void cubeFloor(benchmark::State &state)
{
    const Size &size = Sizes[state.range(0)];
    bench::openDataModule(QStringLiteral("cube-bench-") + QLatin1String(size.name), BenchKey,
        Marker, [&](db::Database &db) {
            db.startTransaction();
            fillSales(db, size);
            db.commit();
        });
    bench::runFloor(state, [] {
        return bench::floorQuery(QStringLiteral(
            "Select a.CASHIER, a.DEPARTMENT, b.PROD_CODE, b.QUANTITY, a.PAYTYPE,"
            " Sum(a.TRANSNET), Sum(b.QUANTITY)\n"
            "From RvSales a\n"
            "Join RvItems b On a.TRANSNO = b.Inv_no And a.LINENO = b.LINENO"
            " And a.TRANSTYPE = b.TRANSTYPE\n"
            "Where a.TransType In ('INV', 'CSL')\n"
            "Group By a.CASHIER, a.DEPARTMENT, b.PROD_CODE, b.QUANTITY, a.PAYTYPE"));
    });
    bench::closeDataModule();
}
BENCHMARK(cubeFloor)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runBenchmarks(argc, argv);
}
