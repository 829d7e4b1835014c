#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace test {

// Copies a demo data directory, as apps/vendrademo makes it, into dataDir: the shared tables
// (rivex.db) and, as on a single-station shop, the station's tables (station.db) beside them.
// The demo is made once per test program, with the table password "K3Y9Z" that
// writeClientConfig gives; the test's own client configuration must use that password too.
// demoProgram is the path of the vendrademo program.
inline void copyDemoData(const QString &demoProgram, const QString &dataDir)
{
    static QTemporaryDir *made = [&] {
        auto *dir = new QTemporaryDir;
        const QString data = dir->path() + "/data";
        QDir().mkpath(data);
        QDir().mkpath(dir->path() + "/config/vendra");
        QFile ini(dir->path() + "/config/vendra/client.ini");
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Aliases]\nRivex=%1\n\n[Security]\nTablePassword=K3Y9Z\n")
                      .arg(data)
                      .toUtf8());
        ini.close();
        ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QProcess demo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", dir->path() + "/config");
        demo.setProcessEnvironment(env);
        demo.setWorkingDirectory(data);
        demo.start(demoProgram, {});
        EXPECT_TRUE(demo.waitForFinished(120000));
        EXPECT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().toStdString();
        return dir;
    }();
    QDir().mkpath(dataDir);
    for (const char *file : {"rivex.db", "station.db"}) {
        QFile::remove(dataDir + '/' + file);
        EXPECT_TRUE(QFile::copy(made->path() + "/data/" + file, dataDir + '/' + file));
    }
}

} // namespace test
