#pragma once

#include <QString>

#include <gtest/gtest.h>

// The tests run on the data directory's files by default. With VENDRA_TEST_DB=postgres in the
// environment the client configuration names a database on a private PostgreSQL server
// instead, one database per data folder, so the same tests check the server backend.
namespace test {

// VENDRA_TEST_DB=postgres is set.
bool onServer();

// Why this process cannot run its tests on a server (no server binaries, no user to run them
// as, no client library), or empty when it can.
QString serverMissing();

// The folder of the server that a test run (by default this one: $VENDRA_TEST_RUN, else the
// parent process) shares among its cases; the script that starts and stops it, given the base.
QString sharedServerFolder(const QString &run = {});
QString sharedServerBase();
QString sharedServerScript();

// The connection URI of the server database standing for `dataDir`: made empty on the first
// call for that folder, the same database on later calls, also from worker processes this one
// starts (they reach its server through the environment). Starts the process's server on first
// use and stops it at exit. Throws std::runtime_error when the server cannot be had.
QString serverDatabase(const QString &dataDir);

// Runs `sql` as another workstation would: on its own connection to the tables of `dataDir`,
// outside this process's engine and anything it keeps in memory.
void execElsewhere(const QString &dataDir, const QByteArray &sql);

// How many workstations' station tables the server keeps in dataDir's database (their
// schemas), read outside the engine.
int serverStations(const QString &dataDir);

// Makes every `op` (INSERT, UPDATE or DELETE) of a row of `table` in dataDir's tables fail with
// `message`, as a full disk or a broken rule would; with `when`, a condition on the row (NEW. and
// OLD. fields), only the rows it holds for.
void failWrites(const QString &dataDir, const QString &op, const QString &table,
    const QString &message, const QString &when = {});

// Another workstation in the middle of a write: holds the write lock on `table` of dataDir's
// tables (on the data file, the whole file's) until release() or its end. Others may still read.
// With `rows`, a condition on the table's rows, the server's lock is on those rows alone, as a
// `select ... for update` of another till takes it.
class WriteLockHolder
{
public:
    WriteLockHolder(const QString &dataDir, const QString &table, const QString &rows = {});
    ~WriteLockHolder();
    WriteLockHolder(const WriteLockHolder &) = delete;
    WriteLockHolder &operator=(const WriteLockHolder &) = delete;

    void release();

private:
    struct Handle;
    Handle *m_handle = nullptr;
};

// The server gone for dataDir's tables, as a server stopped or out of reach: the connections
// to them are cut and no new one is taken until back() or its end. Server only.
class ServerGone
{
public:
    explicit ServerGone(const QString &dataDir);
    ~ServerGone();
    ServerGone(const ServerGone &) = delete;
    ServerGone &operator=(const ServerGone &) = delete;

    void back();

private:
    QString m_database;
    bool m_gone = false;
};

// The next commit of dataDir's tables that wrote is held on the server and its connection cut
// there, as a server stopped or a network lost while a till waits for its COMMIT's answer. With
// `saved` the server has saved the work when the connection goes (it waits for a standby that
// never answers); without, it has not (a check run at the commit waits). With `gone` the server
// stays gone for those tables (as ServerGone) until back(), so whoever lost the connection
// cannot ask again at once. join() waits for the cut. Server only; the destructor puts all
// back.
class CommitCut
{
public:
    CommitCut(const QString &dataDir, bool saved, bool gone);
    ~CommitCut();
    CommitCut(const CommitCut &) = delete;
    CommitCut &operator=(const CommitCut &) = delete;

    // The cut was made (or the commit never waited); true when it was made.
    bool join();
    void back();

private:
    struct State;
    State *m_state = nullptr;
};

} // namespace test

// For a test about the data files themselves (damaged, empty or read-only files, the
// fault-injecting file layer, the file key, file copies), which has no meaning on a server.
#define SKIP_ON_SERVER(why)                                                                       \
    if (::test::onServer())                                                                       \
    GTEST_SKIP() << (why)
