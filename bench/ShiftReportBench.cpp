// Shift report benchmark: the shift reconciliation and the shift report with product columns
// for the last shift of a data directory, from opening the report's query to the last page
// laid out (detail lines included, nothing drawn), through the data modules on the encrypted
// data directory the program uses.
//
// Data (made once in <temp>/vendra-shift-bench-<size>, or under $VENDRA_BENCH_DIR, and reused
// while its marker file is there; delete the folder to make it again), the tables of the real
// schema filled through the raw Database API in one transaction. Every shift is alike: 100
// sales of 10 lines by three cashiers at two tills, with their shift rows and two pay-outs.
//   small   Rvitems    10,000 lines,     10 shifts
//   large   Rvitems 1,000,000 lines,  1,000 shifts
//
// Measures, with the goal it checks:
//   reconciliation/0 and /1, columns/0 and /1: the wall time of one report of the last shift.
//   reconciliationFloor, columnsFloor: the floor of each, the report's own query read raw
//   through the engine with the same shift and till.
//   Goal: within twice the floor, and the same time for both sizes, well under a second: the
//   queries find the shift's sales, their lines and pay-outs through indexes, never by reading the
//   tables whole.
//
// Run: build-bench/bench/shift_report_bench --benchmark_repetitions=5
//      --benchmark_report_aggregates_only=true
#include "bench/BenchData.h"
#include "bench/BenchWorld.h"
#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/db/Database.h"
#include "platform/report/Layout.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"
#include "reports/RptDShiftRec.h"
#include "reports/RptShift.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using bench::insertRow;
using bench::insertSql;

struct Size
{
    const char *name;
    int shifts;
};
constexpr Size Sizes[] = {{"small", 10}, {"large", 1000}};
constexpr int SalesPerShift = 100;
constexpr int LinesPerSale = 10;
constexpr int Products = 50;
const char *const Marker = "complete-v1";
const char *const BenchKey = "bench-shift-key";

QString productCode(int n)
{
    return QStringLiteral("P%1").arg(n, 4, 10, QLatin1Char('0'));
}

void fill(db::Database &db, const Size &size)
{
    db.exec(QStringLiteral("PRAGMA cache_size = -262144"));
    db.startTransaction();
    const QString stockSql = insertSql(QStringLiteral("RvStocks"),
        {"PROD_CODE", "WHOUSE", "PROD_NAME", "GROUPA", "UNIT_PRICEINCL"});
    for (int p = 0; p < Products; ++p)
        insertRow(db, stockSql,
            {productCode(p), QStringLiteral("0001"), QStringLiteral("Product %1").arg(p),
                QStringLiteral("0001"), 10.0 + p});
    insertRow(db, insertSql(QStringLiteral("RvGroups"), {"CODE", "DESCRIPTION"}),
        {QStringLiteral("0001"), QStringLiteral("Goods")});
    const QString columnSql
        = insertSql(QStringLiteral("RvShiftRpt"), {"ITEMNO", "PROD_CODE", "DESCRIPTION"});
    for (int i = 1; i <= 13; ++i)
        insertRow(db, columnSql, {i, productCode(i), QString()});
    const QString cashiers[] = {"ANNE", "JO", "MARY"};
    const QString tills[] = {"01", "01", "02"};
    for (int c = 0; c < 3; ++c)
        insertRow(db, insertSql(QStringLiteral("Rvusers"), {"USER", "NAME"}),
            {cashiers[c], cashiers[c] + QStringLiteral(" Cashier")});

    const QString headerSql = insertSql(QStringLiteral("RvSales"),
        {"TRANSTYPE", "TRANSNO", "LINENO", "VSP", "TRANSDATE", "TRANSTIME", "CUSTNO", "TRNSAMOUNT",
            "TRANSVAT", "TRANSNET", "SHIFTNO", "VOID", "Tillno", "CASHIER", "PAYTYPE"});
    const QString lineSql = insertSql(QStringLiteral("Rvitems"),
        {"TRANSTYPE", "INV_NO", "LINENO", "VSP", "INV_DATE", "WHOUSE", "PROD_CODE", "CUSTNO",
            "QUANTITY", "UNIT_PRICE", "DISC", "VAT", "LEVY"});
    const QString shiftSql = insertSql(QStringLiteral("RvShifts"), {"Shiftno", "Cashier", "Till"});
    const QString payoutSql = insertSql(QStringLiteral("RvPayout"),
        {"Payoutno", "Date", "Time", "Shiftno", "Cashier", "Tillno", "Amount", "Transtype"});
    int sale = 0, payout = 0;
    const QDate day0(2023, 1, 1);
    for (int shift = 1; shift <= size.shifts; ++shift) {
        const QString day = db::isoDate(day0.addDays(shift));
        for (int c = 0; c < 3; ++c) {
            insertRow(db, shiftSql, {shift, cashiers[c], tills[c]});
            if (c < 2)
                insertRow(db, payoutSql,
                    {++payout, day, QStringLiteral("10:00:00"), shift, cashiers[c], tills[c], 25.0,
                        false});
        }
        for (int s = 0; s < SalesPerShift; ++s) {
            ++sale;
            const int c = s % 3;
            const QString number = QString::number(sale);
            double net = 0;
            for (int l = 0; l < LinesPerSale; ++l) {
                const int p = (sale + l * 7) % Products;
                net += 2 * (10.0 + p);
                insertRow(db, lineSql,
                    {QStringLiteral("CSL"), number, sale, QStringLiteral("A"), day,
                        QStringLiteral("0001"), productCode(p), QStringLiteral("CASH01"), 2.0,
                        10.0 + p, 0.0, 16.0, 0.0});
            }
            insertRow(db, headerSql,
                {QStringLiteral("CSL"), number, sale, QStringLiteral("A"), day,
                    QStringLiteral("12:00:00"), QStringLiteral("CASH01"), net / 1.16,
                    net - net / 1.16, net, shift, s % 50 == 0, tills[c], cashiers[c], 1 + s % 3});
        }
    }
    db.commit();
}

void openWorld(const Size &size)
{
    gCurrencyCode = QStringLiteral("LOC");
    gDetailedReport = true;
    const QString dataDir
        = bench::openDataModule(QStringLiteral("shift-bench-") + QLatin1String(size.name),
            BenchKey, Marker, [&](db::Database &db) { fill(db, size); });
    bench::setStation({{"TILLNO", QStringLiteral("Z")}, {"WHOUSE", QStringLiteral("0001")}});
    benchmark::AddCustomContext(std::string("data_dir_") + size.name, dataDir.toStdString());
}

void closeWorld()
{
    bench::closeDataModule();
}

// One run of the report over the last shift: the query opened and every page laid out.
template<typename Window> void runReport(benchmark::State &state)
{
    const Size &size = Sizes[state.range(0)];
    openWorld(size);
    {
        Window window;
        int pages = 0;
        for (auto _ : state) {
            QElapsedTimer t;
            t.start();
            window.Query1.close();
            window.Query1.setParam(QStringLiteral("mshiftno"), size.shifts);
            if (window.Query1.paramNames().contains(
                    QStringLiteral("mtillno"), Qt::CaseInsensitive))
                window.Query1.setParam(QStringLiteral("mtillno"), QStringLiteral("01"));
            window.Query1.open();
            auto layout = window.Report.layout();
            layout->finish();
            pages = layout->pagesReady();
            state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        }
        state.counters["pages"] = pages;
        state.counters["rows"] = window.Query1.recordCount();
    }
    closeWorld();
}

void reconciliation(benchmark::State &state)
{
    runReport<TfmDShiftRecRpt>(state);
}
BENCHMARK(reconciliation)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void columns(benchmark::State &state)
{
    runReport<TfmShiftRpt>(state);
}
BENCHMARK(columns)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The floor of a report: its own query read raw, with the same shift and till.
template<typename Window> void runFloor(benchmark::State &state)
{
    const Size &size = Sizes[state.range(0)];
    openWorld(size);
    QString sql;
    std::vector<std::pair<QString, QVariant>> params {{QStringLiteral("mshiftno"), size.shifts}};
    {
        Window window;
        sql = window.Query1.sql();
        if (window.Query1.paramNames().contains(QStringLiteral("mtillno"), Qt::CaseInsensitive))
            params.emplace_back(QStringLiteral("mtillno"), QStringLiteral("01"));
    }
    bench::runFloor(state, [&] { return bench::floorQuery(sql, params); });
    closeWorld();
}

void reconciliationFloor(benchmark::State &state)
{
    runFloor<TfmDShiftRecRpt>(state);
}
BENCHMARK(reconciliationFloor)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void columnsFloor(benchmark::State &state)
{
    runFloor<TfmShiftRpt>(state);
}
BENCHMARK(columnsFloor)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runBenchmarks(argc, argv);
}
