// Stock transfer receipt benchmark: F9 of a transfer file of 10,000 lines into a goods received
// advice being entered, through the import the stock transfer window runs.
//
// Data (made once in <temp>/vendra-transfer-bench, or under $VENDRA_BENCH_DIR, and reused while
// its marker file is there; delete the folder to make it again): the real schema with
//   RvWarehouse  the receiving warehouse 0002
//   RvStocks     10,000 products of warehouse 0002 (BenchData's codes)
// and, for each repetition, a transfer file of 10,000 lines (one a product, no serial numbers)
// written in ShiftFiles under a number of its own, so that none was received before.
//
// Measures:
//   receiveTransfer       the file checked row by row and its 10,000 working lines written in
//                         one transaction, the totals brought up to date; goal under 10 s and
//                         linear in the lines (/2500 beside /10000)
//   receiveTransferFloor  the same rows read from the file by one hand-written query through
//                         the raw engine and written into RvOrders by one prepared statement, in
//                         one transaction
//
// Run: build-bench/bench/transfer_bench
#include "backoffice/TransferExchange.h"
#include "backoffice/TransferFile.h"
#include "bench/BenchData.h"
#include "bench/BenchWorld.h"
#include "data/PostingRun.h"
#include "data/VarGlobal.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QDir>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {

const char *const Marker = "complete-v1";
const char *const Key = "bench-transfer-key";
const QString Receiver = QStringLiteral("0002");

QString dataDir;
int fileNo = 0;

void fill(db::Database &db)
{
    db.startTransaction();
    bench::insertRow(db, bench::insertSql("RvWarehouse", {"CODE", "DESCRIPTION"}),
        {Receiver, QStringLiteral("Town Branch")});
    const QString stockSql
        = bench::insertSql("RvStocks", {"PROD_CODE", "WHOUSE", "PROD_NAME", "ON_HAND"});
    for (int c = 0; c < bench::Codes; ++c)
        bench::insertRow(db, stockSql,
            {bench::productCode(c), Receiver, QStringLiteral("Product %1").arg(c), 100.0});
    db.commit();
}

// A transfer file of lines lines sent from 0005, numbered afresh; gives its base name.
QString writeFile(int lines)
{
    const QString base = QStringLiteral("BENCH%1").arg(++fileNo);
    const QString folder = dataDir + QStringLiteral("/ShiftFiles");
    QDir().mkpath(folder);
    QFile::remove(folder + '/' + base + exchange::TransferExtension);
    db::Connection file;
    file.setConnectPath(folder);
    file.setFileName(base + exchange::TransferExtension);
    file.setEncrypted(false);
    file.createMissingTables({exchange::transferTable()});
    const QString sql = bench::insertSql(QStringLiteral("TempItems"),
        {"TRANSTYPE", "INV_NO", "VSP", "INV_DATE", "WHOUSE", "WHOUSE2", "PROD_CODE", "ITEM_MEMO",
            "SERIALNO", "TOSERIALNO", "CUSTNO", "QUANTITY", "UNIT_PRICE", "DISC", "VAT",
            "SERVICE"});
    file.startTransaction();
    for (int l = 0; l < lines; ++l)
        bench::insertRow(file.database(), sql,
            {QStringLiteral("TRN"), QString::number(fileNo), QStringLiteral("A"),
                QStringLiteral("2026-01-01"), Receiver, QStringLiteral("0005"),
                bench::productCode(l % bench::Codes), QString(), 0.0, 0.0, QStringLiteral("0000"),
                1.0 + l % 5, 11.6, 0.0, 16.0, 0.0});
    file.commit();
    return base;
}

// The working lines of the advice let go, its header too: the next repetition starts afresh.
void dropAdvice()
{
    dmRivex->dbRivex.database().exec(QStringLiteral("Delete From RvOrders"));
    dmRivex->dbRivex.database().noteForeignWrite();
    dmRivex->taOrders.refresh();
    if (dmRivex->taLocal.state() != db::DataSetState::Browse)
        dmRivex->taLocal.cancel();
}

void receiveTransfer(benchmark::State &state)
{
    const int lines = int(state.range(0));
    auto &dialogs = dynamic_cast<ui::ScriptedDialogs &>(ui::dialogs());
    PostingDocument advice;
    advice.transType = QStringLiteral("GRA");
    advice.title = QStringLiteral("Goods Received Advice");
    for (auto _ : state) {
        state.PauseTiming();
        const QString base = writeFile(lines);
        PostingRun run(*dmRivex, advice);
        dmRivex->taLocal.insert();
        dialogs.clear();
        dialogs.answerText(base);
        state.ResumeTiming();
        try {
            exchange::importTransfer(QStringLiteral("GRA"), Receiver, dmRivex->taOrders, [] {});
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n%s\n", e.what(), qPrintable(dialogs.messages().join('|')));
            throw;
        }
        state.PauseTiming();
        const int received = dmRivex->taOrders.recordCount();
        dropAdvice();
        if (received != lines) {
            std::fprintf(stderr, "%d lines received: %s\n", received,
                qPrintable(dialogs.messages().join('|')));
            state.SkipWithError("not every line was received");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["lines"] = lines;
}
BENCHMARK(receiveTransfer)
    ->Arg(2500)
    ->Arg(10000)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

void receiveTransferFloor(benchmark::State &state)
{
    const int lines = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const QString base = writeFile(lines);
        state.ResumeTiming();
        db::Connection file;
        file.setConnectPath(dataDir + QStringLiteral("/ShiftFiles"));
        file.setFileName(base + exchange::TransferExtension);
        file.setEncrypted(false);
        file.open();
        db::Database &db = dmRivex->dbRivex.database();
        db::Database::Statement read = file.database().prepare(QStringLiteral(
            "Select TRANSTYPE, INV_NO, VSP, INV_DATE, WHOUSE, PROD_CODE, ITEM_MEMO, SERIALNO, "
            "TOSERIALNO, CUSTNO, QUANTITY, UNIT_PRICE, DISC, VAT, SERVICE From TempItems"));
        const QString sql = bench::insertSql(QStringLiteral("RvOrders"),
            {"TRANSTYPE", "ORDER_NO", "VSP", "INV_DATE", "WHOUSE", "PROD_CODE", "ITEM_MEMO",
                "FRSERIALNO", "TOSERIALNO", "CUSTNO", "QUANTITY", "UNIT_PRICE", "DISC", "VAT",
                "SERVICE", "LINENO"});
        db.startTransaction();
        int written = 0;
        while (read.step()) {
            QVariantList values;
            for (int i = 0; i < 15; ++i)
                values << read.column(i);
            values[0] = QStringLiteral("GRA");
            values << 1;
            bench::insertRow(db, sql, values);
            ++written;
        }
        db.commit();
        state.PauseTiming();
        if (written != lines)
            state.SkipWithError("not every line was written");
        dropAdvice();
        state.ResumeTiming();
    }
    state.counters["lines"] = lines;
}
BENCHMARK(receiveTransferFloor)
    ->Arg(2500)
    ->Arg(10000)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    app.setDialogs(std::make_unique<ui::ScriptedDialogs>());
    benchmark::Initialize(&argc, argv);
    gCurrencyCode = QStringLiteral("LOC");
    dataDir = bench::openDataModule(QStringLiteral("transfer-bench"), Key, Marker, fill);
    bench::setStation({{"TILLNO", QStringLiteral("Z")}, {"WHOUSE", Receiver}});
    dropAdvice(); // whatever an earlier run left
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::closeDataModule();
    return 0;
}
