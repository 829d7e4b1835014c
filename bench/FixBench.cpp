// Maintenance utility benchmark: the utility's upgrade of a data directory of shop size from an
// older installation, and its re-index of every table, each through the maintenance window's own
// handler, on encrypted databases.
//
// Data: the older installation is the shop-size data directory of BenchData.h (1,000,000 lines,
// 50,000 headers, 50,000 products); the current data directory, <temp>/vendra-fix-bench, holds
// the same tables in a newer structure (each with one more text and one more logical field).
// A client configuration in that folder gives the table password.
//
// Measures, with the goal each one checks:
//   upgrade   "Upgrade" from the older folder: every current table emptied and the 1,100,000
//             rows copied field by field, converted, in one transaction        under 60 s
//   reindex   "&Reindex" of every table of the upgraded data directory        under 30 s
//   upgradeFloor, reindexFloor: the floor of each through the raw engine, the rows copied by one
//   INSERT ... SELECT a table from the older file attached, and the engine's REINDEX.
// Shown as counters: rows per second of the upgrade.
//
// Run: build-bench/bench/fix_bench
#include "bench/BenchData.h"
#include "fix/EdUtilities.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

QString currentDir;
QString olderDir;

// The current data directory with the newer structure of the bench tables, and the client
// configuration that gives their table password.
void prepare()
{
    olderDir = bench::shopDataDir();
    const QString home = QDir::tempPath() + QStringLiteral("/vendra-fix-bench");
    currentDir = home + QStringLiteral("/data");
    QDir(home).removeRecursively();
    QDir().mkpath(currentDir);
    QDir().mkpath(home + QStringLiteral("/config/vendra"));
    QFile ini(home + QStringLiteral("/config/vendra/client.ini"));
    if (ini.open(QIODevice::WriteOnly))
        ini.write(QStringLiteral("[Aliases]\nRivex=%1\n\n[Security]\nTablePassword=%2\n")
                      .arg(currentDir, QLatin1String(bench::BenchKey))
                      .toUtf8());
    ini.close();
    ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toUtf8());
    std::vector<db::TableDef> tables = bench::benchTables();
    for (db::TableDef &t : tables) {
        t.fields.push_back(db::str(QStringLiteral("NEWTEXT"), 20));
        t.fields.push_back(db::boolean(QStringLiteral("NEWFLAG")));
    }
    db::Connection c;
    c.setConnectPath(currentDir);
    c.setFileName(QStringLiteral("rivex.db"));
    c.createMissingTables(tables);
    QDir::setCurrent(currentDir);
}

ui::ScriptedDialogs &scripted()
{
    auto owned = std::make_unique<ui::ScriptedDialogs>();
    ui::ScriptedDialogs &d = *owned;
    ui::Application::instance()->setDialogs(std::move(owned));
    return d;
}

void upgrade(benchmark::State &state)
{
    fix::TfmReindex window;
    for (auto _ : state) {
        ui::ScriptedDialogs &d = scripted();
        d.answerText(olderDir).answerYes();
        window.BitBtn1Click();
        if (!d.lastMessage().startsWith(QLatin1String("Upgrade completed Successfully")))
            state.SkipWithError(qPrintable(d.lastMessage()));
    }
    state.counters["rows_per_s"] = benchmark::Counter(
        double(bench::Lines + bench::Headers + bench::Products), benchmark::Counter::kIsRate);
}
BENCHMARK(upgrade)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();

void reindex(benchmark::State &state)
{
    fix::TfmReindex window;
    for (auto _ : state) {
        ui::ScriptedDialogs &d = scripted();
        window.bbReindexClick();
        if (d.lastMessage() != QLatin1String("Reindex completed Successfully !!!!."))
            state.SkipWithError(qPrintable(d.lastMessage()));
    }
}
BENCHMARK(reindex)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();

// The floors, through the raw engine on the current data directory: every bench table
// emptied and filled from the older one's by one INSERT ... SELECT of the columns both have,
// in one transaction; and the engine's REINDEX of every index.
void upgradeFloor(benchmark::State &state)
{
    db::Connection c;
    bench::configure(c, currentDir);
    c.open();
    db::Database &db = c.database();
    // The path and key are bound, not written into the statement.
    db::Database::Statement attach
        = db.prepare(QStringLiteral("ATTACH DATABASE ?1 AS older KEY ?2"));
    attach.bind(1, olderDir + QStringLiteral("/rivex.db"));
    attach.bind(2, QString::fromLatin1(bench::BenchKey));
    while (attach.step()) { }
    for (auto _ : state) {
        db.startTransaction();
        for (const db::TableDef &t : bench::benchTables()) {
            QStringList columns;
            for (const db::FieldDef &f : t.fields)
                columns << db::Database::quoted(f.name);
            const QString list = columns.join(QLatin1Char(','));
            const QString table = db::Database::quoted(t.name);
            db.exec(QStringLiteral("DELETE FROM main.%1").arg(table));
            db.exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM older.%1")
                        .arg(table, list));
        }
        db.commit();
    }
    db.exec(QStringLiteral("DETACH DATABASE older"));
}
BENCHMARK(upgradeFloor)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();

void reindexFloor(benchmark::State &state)
{
    db::Connection c;
    bench::configure(c, currentDir);
    c.open();
    for (auto _ : state)
        c.database().exec(QStringLiteral("REINDEX"));
}
BENCHMARK(reindexFloor)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();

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
    return 0;
}
