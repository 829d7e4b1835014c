// Ledger and statement report benchmark: the summary trial balance over one year and over three
// years of general ledger, the account analysis of one account over three years, and the
// statements of every debtor, from opening the report's query to the last page laid out
// (nothing drawn), through the data modules on the encrypted data directory the program uses.
//
// Data (made once in <temp>/vendra-ledger-bench, or under $VENDRA_BENCH_DIR, and reused while its
// marker file is there; delete the folder to make it again), the tables of the real schema
// filled through the raw Database API in one transaction:
//   RvGeneral  3,000,000 ledger lines over 2021 to 2023, 200 accounts, balanced in pairs
//   RvClients     10,000 debtors, RvSales 50,000 documents (five per debtor)
//
// Measures, with the goal it checks:
//   trial_balance/1 (one year) about a second; trial_balance/3 (three years) and
//   account_analysis, statements: figures for the closing note.
//   trial_balance_floor/1 and /3, account_analysis_floor, statements_floor: the floor of each,
//   one hand-written query through the raw engine giving the report's rows. Goal: each report
//   within twice its floor, the trial balance's peak memory (peak_rss_kB) flat from one year to
//   three.
//
// Run: build-bench/bench/ledger_report_bench --benchmark_repetitions=3
//      --benchmark_report_aggregates_only=true
#include "bench/BenchData.h"
#include "bench/BenchWorld.h"
#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/db/Database.h"
#include "platform/report/Layout.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"
#include "reports/RptAnalysis.h"
#include "reports/RptStatement.h"
#include "reports/RptTrialB.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using bench::insertRow;
using bench::insertSql;

constexpr int LedgerLines = 3000000;
constexpr int Accounts = 200;
constexpr int Customers = 10000;
constexpr int DocumentsPerCustomer = 5;
const char *const Marker = "complete-v1";
const char *const BenchKey = "bench-ledger-key";

QString account(int n)
{
    return QString::number(1000 + n * 10);
}

QString customer(int n)
{
    return QStringLiteral("C%1").arg(n, 5, 10, QLatin1Char('0'));
}

void fill(db::Database &db)
{
    db.exec(QStringLiteral("PRAGMA cache_size = -262144"));
    db.startTransaction();
    const QString chartSql = insertSql(QStringLiteral("RvAcCharts"), {"ACCOUNTNO", "ACCOUNT"});
    for (int a = 0; a < Accounts; ++a)
        insertRow(db, chartSql, {account(a), QStringLiteral("Account %1").arg(a)});
    const QString ledgerSql = insertSql(QStringLiteral("RvGeneral"),
        {"TRANSNO", "ACCOUNTNO", "TRANSDATE", "TCURRENCY", "TRNSAMOUNT", "REF_1", "COMMENTS"});
    const QDate day0(2021, 1, 1);
    const qint64 days = day0.daysTo(QDate(2023, 12, 31)) + 1;
    for (int i = 0; i < LedgerLines; ++i) {
        const int ref = i / 2;
        const double amount = (i % 2 ? -1 : 1) * (10.0 + ref % 97);
        insertRow(db, ledgerSql,
            {QString::number(ref + 1), account((ref * 7 + i % 2 * 13) % Accounts),
                db::isoDate(day0.addDays(qint64(ref) * days / (LedgerLines / 2))),
                QStringLiteral("LOC"), amount, account(ref % 3),
                QStringLiteral("Posting %1").arg(ref + 1)});
    }
    const QString clientSql
        = insertSql(QStringLiteral("RvClients"), {"CUSTNO", "CUSTNAME", "ADD1", "TOWN"});
    const QString salesSql = insertSql(QStringLiteral("RvSales"),
        {"TRANSTYPE", "TRANSNO", "LINENO", "TRANSDATE", "CUSTNO", "TRANSNET", "TRNSAMOUNT",
            "TCURRENCY", "TRANSST", "AMOUNTPAID"});
    int lineNo = 0;
    for (int n = 0; n < Customers; ++n) {
        insertRow(db, clientSql,
            {customer(n), QStringLiteral("Customer %1").arg(n), QStringLiteral("Box %1").arg(n),
                QStringLiteral("Nairobi")});
        for (int k = 0; k < DocumentsPerCustomer; ++k) {
            ++lineNo;
            const bool receipt = k == DocumentsPerCustomer - 1;
            insertRow(db, salesSql,
                {receipt ? QStringLiteral("RCT") : QStringLiteral("INV"), QString::number(lineNo),
                    lineNo, db::isoDate(QDate(2023, 1, 1).addDays((n + k * 37) % 365)),
                    customer(n), 100.0 + k, 100.0 + k, QStringLiteral("LOC"), QStringLiteral("NP"),
                    0.0});
        }
    }
    db.commit();
}

void openWorld()
{
    gReportCurrency = QStringLiteral("LOC");
    gDetailedReport = false;
    bench::openDataModule(QStringLiteral("ledger-bench"), BenchKey, Marker, fill);
    bench::setStation({{"TILLNO", QStringLiteral("Z")}});
}

void closeWorld()
{
    bench::closeDataModule();
}

// One run: the parameters set, the query opened and every page laid out.
template<typename Window>
void runReport(benchmark::State &state, const std::function<void(db::Query &)> &params)
{
    openWorld();
    {
        Window window;
        int pages = 0;
        long peak = 0;
        for (auto _ : state) {
            bench::resetPeakKb();
            QElapsedTimer t;
            t.start();
            window.Query1.close();
            params(window.Query1);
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

void trial_balance(benchmark::State &state)
{
    const int years = int(state.range(0));
    runReport<TfmTrialBalance>(state, [years](db::Query &q) {
        q.setParam(QStringLiteral("mfromDate"), QDate(2024 - years, 1, 1));
        q.setParam(QStringLiteral("mtoDate"), QDate(2023, 12, 31));
        q.setParam(QStringLiteral("mtype"), QStringLiteral("LOC"));
    });
}
BENCHMARK(trial_balance)->Arg(1)->Arg(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The floor: the report's rows, each account's total over the period, added up by the engine
// in one query.
void trial_balance_floor(benchmark::State &state)
{
    const int years = int(state.range(0));
    openWorld();
    bench::runFloor(state, [years] {
        return bench::floorQuery(
            QStringLiteral("Select a.AccountNo, Account, Sum(TrnsAmount), a.Tcurrency\n"
                           "From RvGeneral a Left Join RvAcCharts b On a.AccountNo = b.AccountNo\n"
                           "Where a.TransNo <> '' And Transdate >= :mfromDate\n"
                           "And Transdate <= :mtoDate And a.Tcurrency = :mtype\n"
                           "Group By a.AccountNo, Account, a.Tcurrency Order By a.AccountNo"),
            {{"mfromDate", QDate(2024 - years, 1, 1)}, {"mtoDate", QDate(2023, 12, 31)},
                {"mtype", "LOC"}});
    });
    closeWorld();
}
BENCHMARK(trial_balance_floor)->Arg(1)->Arg(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void account_analysis(benchmark::State &state)
{
    runReport<TfmAnalysis>(state, [](db::Query &q) {
        q.setParam(QStringLiteral("maccount"), account(7));
        q.setParam(QStringLiteral("mfromdate"), QDate(2021, 1, 1));
        q.setParam(QStringLiteral("mtodate"), QDate(2023, 12, 31));
        q.setParam(QStringLiteral("mtype"), QStringLiteral("LOC"));
    });
}
BENCHMARK(account_analysis)->UseManualTime()->Unit(benchmark::kMillisecond);

// The floor: the account's lines of the period with the chart's name, the report's own query
// read raw (the report prints every line).
void account_analysis_floor(benchmark::State &state)
{
    openWorld();
    bench::runFloor(state, [] {
        return bench::floorQuery(TfmAnalysis::DesignSql(),
            {{"maccount", account(7)}, {"mfromdate", QDate(2021, 1, 1)},
                {"mtodate", QDate(2023, 12, 31)}, {"mtype", "LOC"}});
    });
    closeWorld();
}
BENCHMARK(account_analysis_floor)->UseManualTime()->Unit(benchmark::kMillisecond);

void statements(benchmark::State &state)
{
    runReport<TfmStatement>(state, [](db::Query &q) {
        q.setParam(QStringLiteral("mtoDate"), QDate(2023, 12, 31));
        q.setParam(QStringLiteral("mcurr"), QStringLiteral("LOC"));
    });
}
BENCHMARK(statements)->UseManualTime()->Unit(benchmark::kMillisecond);

// The floor: every debtor's documents up to the date with the debtor's address, the report's
// own query read raw (the report prints every document).
void statements_floor(benchmark::State &state)
{
    openWorld();
    bench::runFloor(state, [] {
        return bench::floorQuery(
            TfmStatement::DebtorsSql(), {{"mtoDate", QDate(2023, 12, 31)}, {"mcurr", "LOC"}});
    });
    closeWorld();
}
BENCHMARK(statements_floor)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runBenchmarks(argc, argv);
}
