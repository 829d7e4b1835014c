// Back-office re-index benchmark: "Reindex Data" of the technical menu over every table of the
// schema, on a data directory of shop size made with the program's own tables.
//
// Data (made once in <temp>/vendra-reindex-bench, or under $VENDRA_BENCH_DIR, and reused while
// its marker file is there; delete the folder to make it again): the real schema, with
//   Rvitems  1,000,000 lines (50,000 documents of 20)
//   RvStocks    50,000 products (10,000 codes in 5 warehouses)
// filled through the raw Database API in one transaction; every other table is empty.
//
// Measures, with the goal each one checks:
//   reindexCommand    the whole command (every table of the data and station databases, each
//                     opened exclusively, the data module closed and opened again)   under 30 s
//   reindexTable/N    one table's re-index alone: Rvitems, RvStocks, RvSales
//   reindexFloor      the floor: the engine's REINDEX of the whole data directory, raw
//
// Run: build-bench/bench/reindex_bench
#include "backoffice/Maintenance.h"
#include "bench/BenchData.h"
#include "data/Data.h"
#include "data/Querys.h"
#include "platform/db/Table.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QListWidget>
#include <QProgressBar>

#include <benchmark/benchmark.h>

namespace {

const char *const Marker = "complete-v1";
const char *const Key = "bench-reindex-key";

void fill(db::Database &db)
{
    using bench::insertRow;
    using bench::insertSql;
    db.exec(QStringLiteral("PRAGMA cache_size = -262144")); // this connection only
    db.startTransaction();
    const QString stockSql = insertSql(QStringLiteral("RvStocks"),
        {"PROD_CODE", "WHOUSE", "PROD_NAME", "ON_HAND", "UNIT_PRICE", "UNIT_PRICEINCL",
            "VAT_CODE"});
    for (int w = 0; w < bench::Warehouses; ++w)
        for (int c = 0; c < bench::Codes; ++c)
            insertRow(db, stockSql,
                {bench::productCode(c), bench::warehouse(w),
                    QStringLiteral("Product number %1").arg(c), 100.0, 1.0 + c % 500,
                    (1.0 + c % 500) * 1.16, QStringLiteral("A")});
    const QString lineSql = insertSql(QStringLiteral("Rvitems"),
        {"TRANSTYPE", "INV_NO", "LINENO", "RECNO", "VSP", "WHOUSE", "PROD_CODE", "QUANTITY",
            "UNIT_PRICE", "AMOUNTINCL"});
    qint64 recNo = 0;
    for (int h = 1; h <= bench::Headers; ++h)
        for (int l = 0; l < bench::LinesPerHeader; ++l) {
            const int p = (h * 31 + l * 7) % bench::Products;
            insertRow(db, lineSql,
                {QStringLiteral("CSL"), QString::number(h), h, ++recNo, QStringLiteral("A"),
                    bench::warehouse(p / bench::Codes), bench::productCode(p % bench::Codes),
                    1.0 + l % 5, 2.0, (1.0 + l % 5) * 2.32});
        }
    db.commit();
}

void prepare()
{
    const QByteArray override = qgetenv("VENDRA_BENCH_DIR");
    const QString base = override.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(override);
    const QString dir = base + QStringLiteral("/vendra-reindex-bench");
    const QString dataDir = dir + QStringLiteral("/data");
    const QString marker = dir + '/' + QLatin1String(Marker);
    const bool made = QFile::exists(marker);
    if (!made)
        QDir(dir).removeRecursively();
    QDir().mkpath(dataDir);
    QDir().mkpath(dir + QStringLiteral("/station"));
    QDir().mkpath(dir + QStringLiteral("/config/vendra"));
    QFile ini(dir + QStringLiteral("/config/vendra/client.ini"));
    if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ini.write(QStringLiteral("[Aliases]\nRivex=%1\n\n[Security]\nTablePassword=%2\n")
                      .arg(dataDir, QLatin1String(Key))
                      .toUtf8());
    ini.close();
    ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    qputenv("XDG_CONFIG_HOME", (dir + QStringLiteral("/config")).toUtf8());
    QDir::setCurrent(dir + QStringLiteral("/station"));
    dmRivex = new TdmRivex;
    dmRivex->DataModuleCreate();
    dmQuery = new TdmQuery(*dmRivex);
    dmQuery->DataModuleCreate();
    if (!made) {
        std::fprintf(stderr, "Making the data directory %s ...\n", qPrintable(dataDir));
        fill(dmRivex->dbRivex.database());
        QFile f(marker);
        if (f.open(QIODevice::WriteOnly))
            f.write("made\n");
    }
}

void reindexCommand(benchmark::State &state)
{
    auto owned = std::make_unique<ui::ScriptedDialogs>();
    ui::ScriptedDialogs &d = *owned;
    ui::Application::instance()->setDialogs(std::move(owned));
    QListWidget list;
    QProgressBar bar;
    for (auto _ : state) {
        ReindexData(&list, &bar);
        if (d.lastMessage() != QLatin1String("Reindex completed Successfully !!!!."))
            state.SkipWithError(qPrintable(d.lastMessage()));
    }
}
BENCHMARK(reindexCommand)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();

// The floor: the engine's own REINDEX of every index of the data directory, the data module's
// tables closed around it as the command closes them.
void reindexFloor(benchmark::State &state)
{
    dmRivex->CloseFiles();
    for (auto _ : state)
        dmRivex->dbRivex.database().exec(QStringLiteral("REINDEX"));
    dmRivex->Openfiles();
}
BENCHMARK(reindexFloor)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();

void reindexTable(benchmark::State &state)
{
    const char *names[] = {"Rvitems", "RvStocks", "RvSales"};
    const QString name = QLatin1String(names[state.range(0)]);
    state.SetLabel(qPrintable(name));
    dmRivex->CloseFiles();
    for (auto _ : state) {
        db::Table t(&dmRivex->dbRivex, name);
        t.setExclusive(true);
        t.open();
        t.reindex();
        t.close();
    }
    dmRivex->Openfiles();
}
BENCHMARK(reindexTable)
    ->DenseRange(0, 2)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    prepare();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete dmQuery;
    delete dmRivex;
    return 0;
}
