#pragma once

// The data modules opened on a benchmark's own data directory <temp>/vendra-<name> (or under
// $VENDRA_BENCH_DIR), with its client configuration and a fresh station directory as the
// working directory. The data is made once by the benchmark's filler and kept while the
// marker file is there: delete the folder, or change the marker, to make it again.
#include "data/Data.h"
#include "platform/db/Database.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <functional>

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

// Creates dmRivex on the named data directory and returns the directory; `fill` runs only
// when the data is made, with dmRivex open on the empty tables.
inline QString openDataModule(const QString &name, const char *key, const char *marker,
    const std::function<void(db::Database &)> &fill)
{
    const QByteArray override = qgetenv("VENDRA_BENCH_DIR");
    const QString base = override.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(override);
    const QString dir = base + QStringLiteral("/vendra-") + name;
    const QString dataDir = dir + QStringLiteral("/data");
    const QString markerFile = dir + '/' + QLatin1String(marker);
    const bool made = QFile::exists(markerFile);
    if (!made)
        QDir(dir).removeRecursively();
    QDir(dir + QStringLiteral("/station")).removeRecursively();
    QDir().mkpath(dataDir);
    QDir().mkpath(dir + QStringLiteral("/station"));
    writeClientConfig(dir, dataDir, key);
    QDir::setCurrent(dir + QStringLiteral("/station"));

    dmRivex = new TdmRivex;
    dmRivex->DataModuleCreate();
    if (!made) {
        std::fprintf(stderr, "Making the data directory %s ...\n", qPrintable(dataDir));
        QElapsedTimer t;
        t.start();
        fill(dmRivex->dbRivex.database());
        QFile f(markerFile);
        if (f.open(QIODevice::WriteOnly))
            f.write("made\n");
        std::fprintf(stderr, "... made in %.1f s\n", t.elapsed() / 1000.0);
        // Reopen so the benchmark starts on tables as a fresh start-up finds them.
        dmRivex->CloseFiles();
        dmRivex->Openfiles();
    }
    return dataDir;
}

inline void closeDataModule()
{
    delete dmRivex;
    dmRivex = nullptr;
}

// The main of a benchmark of windows: offscreen unless told otherwise, scripted dialogs, then
// the benchmarks the command line asks for.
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
