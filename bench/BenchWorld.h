#pragma once

// The data modules opened on a benchmark's own data directory <temp>/vendra-<name> (or under
// $VENDRA_BENCH_DIR), with its client configuration and a fresh station directory as the
// working directory. The data is made once by the benchmark's filler and kept while the
// marker file is there: delete the folder, or change the marker, to make it again.
#include "bench/BenchData.h"
#include "data/Data.h"
#include "platform/db/Database.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/StationRow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace bench {

inline void writeClientConfig(const QString &dir, const QString &dataDir, const char *key)
{
    QDir().mkpath(dir + QStringLiteral("/config/vendra"));
    QFile f(dir + QStringLiteral("/config/vendra/client.ini"));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(QStringLiteral("[Aliases]\nRivex=%1\n\n[Security]\nTablePassword=%2\n")
                    .arg(dataDir, QLatin1String(key))
                    .toUtf8());
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    qputenv("XDG_CONFIG_HOME", (dir + QStringLiteral("/config")).toUtf8());
}

// This station's row, written as the local setup writes it (appended on a new station); the
// data module's station settings follow it.
inline void setStation(const std::vector<std::pair<const char *, QVariant>> &values)
{
    test::setStationValues(*dmRivex, values);
}

// Creates dmRivex on the named data directory and returns the directory; `fill` runs only
// when the data is made, with dmRivex open on the empty tables. With `server` (a connection
// URI) the tables are that database's instead, made when `fill` is given; the folder keeps
// the station directory. `station` names the station directory within the folder.
inline QString openDataModule(const QString &name, const char *key, const char *marker,
    const std::function<void(db::Database &)> &fill, const QString &server = {},
    const QString &station = QStringLiteral("station"))
{
    const QByteArray override = qgetenv("VENDRA_BENCH_DIR");
    const QString base = override.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(override);
    const QString dir = base + QStringLiteral("/vendra-") + name;
    const QString dataDir = server.isEmpty() ? dir + QStringLiteral("/data") : server;
    const QString markerFile = dir + '/' + QLatin1String(marker);
    const bool made = server.isEmpty() ? QFile::exists(markerFile) : !fill;
    if (!made)
        QDir(dir).removeRecursively();
    QDir(dir + '/' + station).removeRecursively();
    if (server.isEmpty())
        QDir().mkpath(dataDir);
    QDir().mkpath(dir + '/' + station);
    // Each station its own configuration: tills started together never write one file at once.
    writeClientConfig(dir + '/' + station + QStringLiteral("-config"), dataDir, key);
    QDir::setCurrent(dir + '/' + station);

    dmRivex = new TdmRivex;
    dmRivex->DataModuleCreate();
    if (!made) {
        std::fprintf(stderr, "Making the data directory %s ...\n",
            server.isEmpty() ? qPrintable(dataDir) : "on the server");
        QElapsedTimer t;
        t.start();
        fill(dmRivex->dbRivex.database());
        QFile f(markerFile);
        if (server.isEmpty() && f.open(QIODevice::WriteOnly))
            f.write("made\n");
        std::fprintf(stderr, "... made in %.1f s\n", t.elapsed() / 1000.0);
        // Reopen so the benchmark starts on tables as a fresh start-up finds them.
        dmRivex->CloseFiles();
        dmRivex->Openfiles();
    }
    return dataDir;
}

// The process's peak resident memory so far, in kB (VmHWM of /proc/self/status); -1 when
// unknown.
inline long peakResidentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The floor a report is measured beside: one hand-written query through the raw engine giving
// the rows the report shows, each column of each row read. Gives the rows.
inline qint64 floorQuery(
    const QString &sql, const std::vector<std::pair<QString, QVariant>> &params = {})
{
    db::Database &db = dmRivex->dbRivex.database();
    db::Database::Statement s = db.prepare(sql);
    for (const auto &[name, value] : params)
        s.bind(name, value);
    const int columns = s.columnCount();
    qint64 rows = 0;
    while (s.step()) {
        for (int i = 0; i < columns; ++i) {
            QVariant v = s.column(i);
            benchmark::DoNotOptimize(v);
        }
        ++rows;
    }
    return rows;
}

// Times the floor's work as its report is timed: counters rows and peak_rss_kB (the resident
// high-water mark during the run).
inline void runFloor(benchmark::State &state, const std::function<qint64()> &work)
{
    qint64 rows = 0;
    long peak = 0;
    for (auto _ : state) {
        resetPeakKb();
        QElapsedTimer t;
        t.start();
        rows = work();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        peak = statusKb("VmHWM:");
    }
    state.counters["rows"] = double(rows);
    state.counters["peak_rss_kB"] = double(peak);
}

inline void closeDataModule()
{
    delete dmRivex;
    dmRivex = nullptr;
}

// The main of a benchmark over the data modules: offscreen unless told otherwise, dialogs that
// answer from a script, then the benchmarks chosen on the command line.
inline int runBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    app.setDialogs(std::make_unique<ui::ScriptedDialogs>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
