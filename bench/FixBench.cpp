// Maintenance utility benchmark: the utility's upgrade of a data directory of shop size from an
// older installation, and its re-index of every table, each through the maintenance window's own
// handler, on encrypted databases.
//
// Data: the older installation is the shop-size data directory of BenchData.h (1,000,000 lines,
// 50,000 headers, 50,000 products); the current data directory, <temp>/vendra-fix-bench, holds
// the same tables in a newer structure (each with one more text and one more logical field).
// A client configuration in that folder gives the table password.
//
// Each repetition starts from the same current data directory, made again untimed: its tables
// empty (a new installation), or, for the upgrade repeated, holding the rows an earlier upgrade
// wrote. An upgrade into tables that hold rows costs more, the program's as the floor's: the
// pages the emptying frees are used again in the same transaction, so the engine reads each
// one and keeps its old content in the rollback journal first, where an empty file just grows.
//
// Measures, with the goal each one checks:
//   upgrade        "Upgrade" from the older folder into empty tables: every current table
//                  emptied and the 1,100,000 rows copied field by field, converted, in one
//                  transaction                                                 under 60 s
//   upgradeAgain   the same into tables that hold the rows already
//   reindex        "&Reindex" of every table of the upgraded data directory    under 30 s
//   upgradeFloor, upgradeAgainFloor, reindexFloor: the floor of each through the raw engine,
//   the rows copied by one INSERT ... SELECT a table from the older file attached, and the
//   engine's REINDEX.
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
#include <optional>

namespace {

QString currentDir;
QString olderDir;

// The bench tables in the newer structure.
std::vector<db::TableDef> newerTables()
{
    std::vector<db::TableDef> tables = bench::benchTables();
    for (db::TableDef &t : tables) {
        t.fields.push_back(db::str(QStringLiteral("NEWTEXT"), 20));
        t.fields.push_back(db::boolean(QStringLiteral("NEWFLAG")));
    }
    return tables;
}

// The floor's work: every bench table of the connection's file emptied and filled from the
// older one's by one INSERT ... SELECT of the columns both have, in one transaction.
void copyRaw(db::Database &db)
{
    db.startTransaction();
    for (const db::TableDef &t : bench::benchTables()) {
        QStringList columns;
        for (const db::FieldDef &f : t.fields)
            columns << db::Database::quoted(f.name);
        const QString list = columns.join(QLatin1Char(','));
        const QString table = db::Database::quoted(t.name);
        db.exec(QStringLiteral("DELETE FROM main.%1").arg(table));
        db.exec(
            QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM older.%1").arg(table, list));
    }
    db.commit();
}

// The current data directory opened with the older one attached as "older".
void openWithOlder(db::Connection &c)
{
    bench::configure(c, currentDir);
    c.open();
    // The path and key are bound, not written into the statement.
    db::Database::Statement attach
        = c.database().prepare(QStringLiteral("ATTACH DATABASE ?1 AS older KEY ?2"));
    attach.bind(1, olderDir + QStringLiteral("/rivex.db"));
    attach.bind(2, QString::fromLatin1(bench::BenchKey));
    while (attach.step()) { }
}

enum class Start { Empty, Filled };

// The current data directory's file made again, its tables empty or holding the older rows.
void startFrom(Start start)
{
    for (const char *file : {"rivex.db", "rivex.db-journal"})
        QFile::remove(currentDir + '/' + QLatin1String(file));
    db::Connection c;
    c.setConnectPath(currentDir);
    c.setFileName(QStringLiteral("rivex.db"));
    c.createMissingTables(newerTables());
    if (start == Start::Filled) {
        db::Connection filler;
        openWithOlder(filler);
        copyRaw(filler.database());
    }
}

// The current data directory and the client configuration that gives its table password.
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
    QDir::setCurrent(currentDir);
    startFrom(Start::Empty);
}

ui::ScriptedDialogs &scripted()
{
    auto owned = std::make_unique<ui::ScriptedDialogs>();
    ui::ScriptedDialogs &d = *owned;
    ui::Application::instance()->setDialogs(std::move(owned));
    return d;
}

void upgradeFrom(benchmark::State &state, Start start)
{
    for (auto _ : state) {
        state.PauseTiming();
        startFrom(start);
        std::optional<fix::TfmReindex> window;
        window.emplace();
        ui::ScriptedDialogs &d = scripted();
        d.answerText(olderDir).answerYes();
        state.ResumeTiming();
        window->BitBtn1Click();
        if (!d.lastMessage().startsWith(QLatin1String("Upgrade completed Successfully")))
            state.SkipWithError(qPrintable(d.lastMessage()));
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    state.counters["rows_per_s"] = benchmark::Counter(
        double(bench::Lines + bench::Headers + bench::Products), benchmark::Counter::kIsRate);
}

void upgrade(benchmark::State &state)
{
    upgradeFrom(state, Start::Empty);
}
BENCHMARK(upgrade)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();

void upgradeAgain(benchmark::State &state)
{
    upgradeFrom(state, Start::Filled);
}
BENCHMARK(upgradeAgain)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();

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

// The floors, through the raw engine on the current data directory, from the same start as
// the program's: the older rows copied raw (copyRaw), and the engine's REINDEX of every index.
void upgradeFloorFrom(benchmark::State &state, Start start)
{
    for (auto _ : state) {
        state.PauseTiming();
        startFrom(start);
        db::Connection c;
        openWithOlder(c);
        state.ResumeTiming();
        copyRaw(c.database());
        state.PauseTiming();
        c.database().exec(QStringLiteral("DETACH DATABASE older"));
        c.close();
        state.ResumeTiming();
    }
}

void upgradeFloor(benchmark::State &state)
{
    upgradeFloorFrom(state, Start::Empty);
}
BENCHMARK(upgradeFloor)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();

void upgradeAgainFloor(benchmark::State &state)
{
    upgradeFloorFrom(state, Start::Filled);
}
BENCHMARK(upgradeAgainFloor)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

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
