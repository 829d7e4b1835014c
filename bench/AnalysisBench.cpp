// Sales analysis and balance sheet benchmark: the sales/cost analysis by shift and product
// group over one year of sale lines (the shift condition left out, as a period run has it) and
// the balance sheet over three years of ledger lines, from opening the report's query to the
// last page laid out (nothing drawn), through the data modules on the encrypted data directory
// the program uses.
//
// Data (made once in <temp>/vendra-analysis-bench-<size>, or under $VENDRA_BENCH_DIR, and reused
// while its marker file is there; delete the folder to make it again), the tables of the real
// schema filled through the raw Database API in one transaction:
//   small   Rvitems    20,000 lines of 2025, RvGeneral    30,000 lines of 2023 to 2025
//   large   Rvitems 2,000,000 lines of 2025, RvGeneral 1,000,000 lines of 2023 to 2025
// Sales of 10 lines over 200 products in 10 groups; ledger lines over 200 accounts in 8
// categories of 16 ranges, a bank account among them.
//
// Measures, with the goal it checks:
//   salesAnalysis/0 and /1: one summary run (gDetailedReport clear) over the year, with the
//   query the command gives it (the engine gathers equal lines).
//   balanceSheet/0 and /1: one run over the three years.
//   salesAnalysisFloor, balanceSheetFloor: the floor of each, one hand-written query through
//   the raw engine giving the report's rows (the engine adds them up).
//   Goal: each report within twice its floor, with peak memory (peak_rss_kB, the resident
//   high-water mark during the run) that stays flat as the lines grow.
//
// Run: build-bench/bench/analysis_bench --benchmark_repetitions=3
//      --benchmark_report_aggregates_only=true
#include "bench/BenchData.h"
#include "bench/BenchWorld.h"
#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/db/Database.h"
#include "platform/report/Layout.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"
#include "reports/RptProLoss.h"
#include "reports/RptSalesAnal.h"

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
    int saleLines;
    int ledgerLines;
};
constexpr Size Sizes[] = {{"small", 20000, 30000}, {"large", 2000000, 1000000}};
constexpr int LinesPerSale = 10;
constexpr int Products = 200;
constexpr int Accounts = 200;
const char *const Marker = "complete-v1";
const char *const BenchKey = "bench-analysis-key";

using bench::Inserter;

QString code(const char *prefix, int n, int width = 4)
{
    return QLatin1String(prefix) + QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

void fillSales(db::Database &db, const Size &size)
{
    Inserter stock(db, "RvStocks", {"PROD_CODE", "WHOUSE", "PROD_NAME", "GROUPA"});
    for (int p = 0; p < Products; ++p)
        stock.row({code("P", p), "0001", QStringLiteral("Product %1").arg(p), code("", p % 10)});
    Inserter group(db, "RvGroups", {"CODE", "DESCRIPTION"});
    for (int g = 0; g < 10; ++g)
        group.row({code("", g), QStringLiteral("Group %1").arg(g)});
    Inserter header(db, "RvSales",
        {"TRANSTYPE", "TRANSNO", "LINENO", "VSP", "TRANSDATE", "CUSTNO", "TRANSNET", "SHIFTNO",
            "VOID", "Tillno", "TCURRENCY"});
    Inserter line(db, "Rvitems",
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
        header.row({type, QString::number(s), s, "A", day, "CASH01", 100.0, dayIndex + 1, false,
            "01", "LOC"});
    }
}

void fillLedger(db::Database &db, const Size &size)
{
    // Categories "01" to "04" are the profit and loss, "05" to "08" the balance sheet; two
    // ranges each; the bank (account 7010) lies in the ranges of "06" and "07".
    Inserter category(db, "RvCategories", {"Code", "Description"});
    Inserter range(db, "RvCatAccounts", {"CatCode", "Code", "Description", "Low", "High"});
    for (int c = 1; c <= 8; ++c) {
        category.row({code("", c, 2), QStringLiteral("Category %1").arg(c)});
        for (int r = 0; r < 2; ++r) {
            const int low = 1000 * c + 500 * r;
            range.row({code("", c, 2), code("", c * 10 + r, 2), QStringLiteral("Range %1").arg(r),
                QString::number(low), QString::number(low + 499)});
        }
    }
    range.row({"07", "72", "Bank overdraft", "6000", "6499"});
    Inserter chart(db, "RvAcCharts", {"ACCOUNTNO", "ACCOUNT", "BSCCODE"});
    for (int a = 0; a < Accounts; ++a) {
        const int number = 1000 + a * 40 + 10;
        chart.row({QString::number(number), QStringLiteral("Account %1").arg(a),
            number == 6010 ? QStringLiteral("B") : QString()});
    }
    Inserter ledger(db, "RvGeneral",
        {"TRANSNO", "ACCOUNTNO", "TRANSDATE", "TCURRENCY", "TRNSAMOUNT", "TRANSTYPE"});
    const QDate day0(2023, 1, 1);
    for (int i = 0; i < size.ledgerLines; i += 2) {
        const QString day = db::isoDate(day0.addDays(int(qint64(i) * 1095 / size.ledgerLines)));
        const QString account = QString::number(1000 + (i / 2 % Accounts) * 40 + 10);
        const QString other = QString::number(1000 + ((i / 2 + 77) % Accounts) * 40 + 10);
        const double amount = 10.0 + i % 97;
        ledger.row({QString::number(i / 2), account, day, "LOC", amount, "DR"});
        ledger.row({QString::number(i / 2), other, day, "LOC", -amount, "CR"});
    }
}

void openWorld(const Size &size)
{
    gCurrencyCode = QStringLiteral("LOC");
    gDetailedReport = false;
    const QString dataDir
        = bench::openDataModule(QStringLiteral("analysis-bench-") + QLatin1String(size.name),
            BenchKey, Marker, [&](db::Database &db) {
                db.exec(QStringLiteral("PRAGMA cache_size = -262144"));
                db.startTransaction();
                fillSales(db, size);
                fillLedger(db, size);
                db.commit();
            });
    bench::setStation({{"TILLNO", QStringLiteral("Z")}, {"WHOUSE", QStringLiteral("0001")}});
    benchmark::AddCustomContext(std::string("data_dir_") + size.name, dataDir.toStdString());
}

void closeWorld()
{
    bench::closeDataModule();
}

// Lays every page of the window's report out over the query as set up, and times it.
template<typename Window>
void runReport(benchmark::State &state, const std::function<void(Window &)> &setUp)
{
    const Size &size = Sizes[state.range(0)];
    openWorld(size);
    {
        Window window;
        int pages = 0;
        long peak = 0;
        for (auto _ : state) {
            bench::resetPeakKb();
            QElapsedTimer t;
            t.start();
            window.Query1.close();
            setUp(window);
            window.Query1.open();
            auto layout = window.Report.layout();
            layout->finish();
            pages = layout->pagesReady();
            state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
            peak = bench::statusKb("VmHWM:");
        }
        state.counters["pages"] = pages;
        state.counters["rows"] = window.Query1.recordCount();
        state.counters["peak_rss_kB"] = double(peak);
    }
    closeWorld();
}

// A floor: the query run beside a report on the same data directory.
void runFloorOn(benchmark::State &state, const QString &sql,
    const std::vector<std::pair<QString, QVariant>> &params)
{
    openWorld(Sizes[state.range(0)]);
    bench::runFloor(state, [&] { return bench::floorQuery(sql, params); });
    closeWorld();
}

void salesAnalysis(benchmark::State &state)
{
    runReport<TfmSalesAnal>(state, [](TfmSalesAnal &w) {
        // A period run as the command sets it up: the shift group blanked.
        ReportWindow::SetQueryLines(w.Query1, TfmSalesAnal::QueryLines(true, gDetailedReport));
        w.SetGroupExpression(*w.QRGroupShift, false);
        w.Query1.setParam(QStringLiteral("mfromDate"), QDate(2025, 1, 1));
        w.Query1.setParam(QStringLiteral("mtoDate"), QDate(2025, 12, 31));
        w.Query1.setParam(QStringLiteral("mtvsp"), QStringLiteral("A"));
        w.Query1.setParam(QStringLiteral("mcurrency"), QStringLiteral("LOC"));
    });
}
BENCHMARK(salesAnalysis)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The floor: the summary's rows (a product's quantity, values and cost within its group) added
// up by the engine in one query.
void salesAnalysisFloor(benchmark::State &state)
{
    runFloorOn(state,
        QStringLiteral(
            "Select GroupA, d.Description, a.Prod_code, Prod_name, Sum(Quantity),"
            " Sum(Quantity * a.Unit_price), Sum(Quantity * a.Unit_price * a.Disc / 100),"
            " Sum(Quantity * a.Unit_price * a.Vat / 100), Sum(Quantity * Cost_Price)\n"
            "From RvItems a\n"
            "Join RvSales b On b.Lineno = a.Lineno And b.Transtype = a.Transtype\n"
            "Left Join RvStocks c On a.Prod_Code = c.Prod_Code And a.Whouse = c.Whouse\n"
            "Left Join RvGroups d On c.GroupA = d.Code\n"
            "Where Inv_Date >= :mfromDate And Inv_Date <= :mtoDate\n"
            "And a.TransType In ('INV', 'CSL') And b.VSP = :mtvsp And b.Tcurrency = :mcurrency\n"
            "Group By GroupA, a.Prod_code Order By GroupA, a.Prod_code"),
        {{"mfromDate", QDate(2025, 1, 1)}, {"mtoDate", QDate(2025, 12, 31)}, {"mtvsp", "A"},
            {"mcurrency", "LOC"}});
}
BENCHMARK(salesAnalysisFloor)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void balanceSheet(benchmark::State &state)
{
    gFinReportMode = 2;
    runReport<TfmProLoss>(state, [](TfmProLoss &w) {
        w.Query1.setSql(TfmProLoss::StatementSql(2));
        w.Query1.setParam(QStringLiteral("mfromDate"), QDate(2023, 1, 1));
        w.Query1.setParam(QStringLiteral("mtoDate"), QDate(2025, 12, 31));
        w.Query1.setParam(QStringLiteral("mtype"), QStringLiteral("LOC"));
    });
}
BENCHMARK(balanceSheet)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The floor: each account's total within its range and category, added up by the engine.
void balanceSheetFloor(benchmark::State &state)
{
    runFloorOn(state,
        QStringLiteral("Select c.CatCode, c.Code, c.Description, a.AccountNo, Account,"
                       " Sum(TrnsAmount)\n"
                       "From RvGeneral a\n"
                       "Join RvCatAccounts c On a.AccountNo >= c.Low And a.AccountNo <= c.High\n"
                       "Left Join RvAcCharts b On a.AccountNo = b.AccountNo\n"
                       "Where a.TransNo <> '' And Transdate >= :mfromDate\n"
                       "And Transdate <= :mtoDate And TCurrency = :mtype And c.CatCode > '04'\n"
                       "Group By c.CatCode, c.Code, a.AccountNo\n"
                       "Order By c.CatCode, c.Code, a.AccountNo"),
        {{"mfromDate", QDate(2023, 1, 1)}, {"mtoDate", QDate(2025, 12, 31)}, {"mtype", "LOC"}});
}
BENCHMARK(balanceSheetFloor)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runBenchmarks(argc, argv);
}
