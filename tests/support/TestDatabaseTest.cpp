#include "support/TestDatabase.h"
#include "support/PgCluster.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <memory>

namespace {

// The values of `sql`'s first column on a fresh connection to `uri`, or the error.
QStringList column(const QString &uri, const char *sql)
{
    std::unique_ptr<PGconn, decltype(&PQfinish)> conn(
        PQconnectdb(uri.toUtf8().constData()), &PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK)
        return {QStringLiteral("connect: ") + PQerrorMessage(conn.get())};
    std::unique_ptr<PGresult, decltype(&PQclear)> res(PQexec(conn.get(), sql), &PQclear);
    const ExecStatusType status = PQresultStatus(res.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        return {QStringLiteral("query: ") + PQerrorMessage(conn.get())};
    QStringList out;
    for (int r = 0; r < PQntuples(res.get()); ++r)
        out << QString::fromUtf8(PQgetvalue(res.get(), r, 0));
    return out;
}

const char *userTables = "select tablename from pg_tables where schemaname = 'public'";

// Runs this process's server for the test whatever the environment says, as the server
// registration of a test program does.
class TestDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!test::serverMissing().isEmpty())
            GTEST_SKIP() << test::serverMissing().toStdString();
        qputenv("VENDRA_TEST_DB", "postgres");
    }
    void TearDown() override { qputenv("VENDRA_TEST_DB", m_old); }

    QTemporaryDir tmp;

private:
    QByteArray m_old = qgetenv("VENDRA_TEST_DB");
};

TEST_F(TestDatabaseTest, EachDataFolderHasItsOwnEmptyDatabaseKeptForItsLaterCalls)
{
    ASSERT_TRUE(test::onServer());
    const QString a = test::serverDatabase(tmp.path() + "/a");
    const QString b = test::serverDatabase(tmp.path() + "/b");
    EXPECT_NE(a, b);
    for (const QString &uri : {a, b})
        EXPECT_EQ(column(uri, userTables), QStringList()) << uri.toStdString();

    // Written through one, not in the other; the same folder again is the same database, also
    // written as a path with a detour.
    EXPECT_EQ(column(a, "create table only_a(x int)"), QStringList());
    EXPECT_EQ(column(a, userTables), QStringList {"only_a"});
    EXPECT_EQ(column(b, userTables), QStringList());
    EXPECT_EQ(test::serverDatabase(tmp.path() + "/x/../a/"), a);
    EXPECT_EQ(column(test::serverDatabase(tmp.path() + "/a"), userTables), QStringList {"only_a"});
}

TEST_F(TestDatabaseTest, AnotherWorkstationWritesAndLocksTheSameDatabase)
{
    const QString dir = tmp.path() + "/data";
    const QString uri = test::serverDatabase(dir);
    test::execElsewhere(dir,
        "create table rvclients(custno text); insert into rvclients "
        "values ('C1')");
    EXPECT_EQ(column(uri, "select custno from rvclients"), QStringList {"C1"});
    {
        test::WriteLockHolder lock(dir, "RvClients");
        // A writer waits for the holder; readers do not.
        EXPECT_EQ(column(uri, "select count(*) from rvclients"), QStringList {"1"});
        const QStringList refused
            = column(uri, "set lock_timeout = 50; insert into rvclients values ('C2')");
        ASSERT_EQ(refused.size(), 1);
        EXPECT_TRUE(refused[0].contains("lock timeout")) << refused[0].toStdString();
    }
    EXPECT_EQ(column(uri, "insert into rvclients values ('C2'); select count(*) from rvclients"),
        QStringList {"2"});
}

// A worker process the test starts reaches its parent's server and the folder's database.
TEST_F(TestDatabaseTest, AWorkerProcessReachesTheSameDatabase)
{
    const QString dir = tmp.path() + "/data";
    EXPECT_EQ(
        column(test::serverDatabase(dir), "create table made_by_parent(x int)"), QStringList());
    QProcess worker;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VENDRA_WORKER_DATA", dir);
    worker.setProcessEnvironment(env);
    worker.setProcessChannelMode(QProcess::ForwardedChannels);
    worker.start(QCoreApplication::applicationFilePath(),
        {"--gtest_filter=TestDatabaseWorker.DISABLED_AddTable",
            "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(worker.waitForFinished(120000));
    EXPECT_EQ(worker.exitCode(), 0);
    QStringList tables = column(test::serverDatabase(dir), userTables);
    tables.sort();
    EXPECT_EQ(tables, QStringList({"made_by_parent", "made_by_worker"}));
}

TEST(TestDatabaseWorker, DISABLED_AddTable)
{
    ASSERT_TRUE(test::onServer());
    // Its own server would not know the parent's tables.
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("VENDRA_TEST_PG_SERVER"));
    test::execElsewhere(
        qEnvironmentVariable("VENDRA_WORKER_DATA"), "create table made_by_worker(x int)");
}

} // namespace

namespace {

// Runs the shared server's script as the test run `run` would.
int runScript(const QString &command, const QString &run)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VENDRA_TEST_RUN"), run);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(test::sharedServerScript(), {command, test::sharedServerBase()});
    if (!p.waitForFinished(180000))
        return -1;
    return p.exitCode();
}

// Two runs of the tests of one build folder each start their own shared server: the second
// start leaves the first run's server running.
TEST(SharedTestServer, TwoRunsOfOneBuildFolderKeepTheirOwnServers)
{
    if (!test::serverMissing().isEmpty())
        GTEST_SKIP() << test::serverMissing().toStdString();
    const QString runs[] = {QStringLiteral("a%1").arg(QCoreApplication::applicationPid()),
        QStringLiteral("b%1").arg(QCoreApplication::applicationPid())};
    QStringList uris;
    for (const QString &run : runs) {
        ASSERT_EQ(runScript(QStringLiteral("start"), run), 0);
        QFile uri(test::sharedServerFolder(run) + QStringLiteral("/uri"));
        ASSERT_TRUE(uri.open(QIODevice::ReadOnly)) << uri.fileName().toStdString();
        uris << QString::fromUtf8(uri.readAll()).trimmed();
    }
    EXPECT_NE(uris[0], uris[1]);
    for (const QString &uri : uris)
        EXPECT_EQ(column(uri, "select 1"), QStringList {"1"}) << uri.toStdString();
    for (const QString &run : runs)
        EXPECT_EQ(runScript(QStringLiteral("stop"), run), 0);
    EXPECT_NE(column(uris[0], "select 1"), QStringList {"1"});
}

} // namespace
