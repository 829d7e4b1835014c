#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace test {

// A throw-away PostgreSQL server for one test: its own data folder and unix socket in a
// temporary folder, no TCP listener, trust authentication, stopped and removed on destruction.
// Run as root it starts the server binaries as the unprivileged `postgres` user, since the
// server refuses to run as root.
class PgCluster
{
public:
    PgCluster();
    ~PgCluster();
    PgCluster(const PgCluster &) = delete;
    PgCluster &operator=(const PgCluster &) = delete;

    // The server binaries are not installed: the caller skips its test.
    bool missing() const { return m_missing; }
    bool running() const { return m_running; }
    // Why the server did not start, with the tool's own output.
    QString error() const { return m_error; }

    // libpq connection URI of the server's `postgres` database as its superuser.
    QString uri() const;
    QString folder() const { return m_dir.path(); }
    int port() const { return m_port; }

    // Stops the server as a crash or a restart would (open connections are cut), and starts it
    // again on the same files and socket; true when done.
    bool stop();
    bool start();

    // The folder holding initdb, pg_ctl and postgres, or empty when none is installed.
    static QString binDir();

private:
    bool run(const QString &tool, const QStringList &args);

    QTemporaryDir m_dir;
    QString m_bin;
    int m_port = 0;
    bool m_missing = false;
    bool m_running = false;
    QString m_error;
};

} // namespace test
