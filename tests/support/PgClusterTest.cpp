/*
 * Tests that PgCluster starts a server that answers through its socket URI, removes its folder on
 * destruction, and keeps two clusters in one process apart. Each test goes through START_OR_SKIP,
 * so a machine without the server binaries skips the test, while a server that failed to start
 * fails it. Queries go through firstValue, which opens a new connection for each call.
 */
#include "support/PgCluster.h"

#include <QDir>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <memory>

namespace {

// The first value of `sql` on a fresh connection to `uri`, or the connection's error.
std::string firstValue(const QString &uri, const char *sql)
{
    // The deleter closes the connection on every return, including the error returns that still
    // read its message.
    std::unique_ptr<PGconn, decltype(&PQfinish)> conn(
        PQconnectdb(uri.toUtf8().constData()), &PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK)
        return std::string("connect: ") + PQerrorMessage(conn.get());
    std::unique_ptr<PGresult, decltype(&PQclear)> res(PQexec(conn.get(), sql), &PQclear);
    if (PQresultStatus(res.get()) != PGRES_TUPLES_OK)
        return std::string("query: ") + PQerrorMessage(conn.get());
    // For several statements in one string, PQexec returns the last result, so "create table …;
    // select 'made'" yields "made".
    return PQgetvalue(res.get(), 0, 0);
}

// GTEST_SKIP and ASSERT_TRUE both return from the test, so the lines after the macro run only on a
// running server.
#define START_OR_SKIP(c)                                                                          \
    if ((c).missing())                                                                            \
        GTEST_SKIP() << (c).error().toStdString();                                                \
    ASSERT_TRUE((c).running()) << (c).error().toStdString()

TEST(PgClusterTest, StartsAServerThatAnswersOnItsSocketAndRemovesItsFolder)
{
    QString folder;
    {
        test::PgCluster pg;
        START_OR_SKIP(pg);
        folder = pg.folder();
        EXPECT_TRUE(QDir(folder).exists());
        EXPECT_EQ(firstValue(pg.uri(), "select 1"), "1");
        // Nothing listens on TCP: only the socket in the folder serves.
        EXPECT_EQ(firstValue(pg.uri(), "show listen_addresses"), "");
    }
    // The inner block has ended, so the cluster's destructor has already stopped the server and
    // deleted the folder.
    EXPECT_FALSE(QDir(folder).exists());
}

TEST(PgClusterTest, TwoClustersInOneProcessAreSeparateServers)
{
    test::PgCluster a;
    START_OR_SKIP(a);
    test::PgCluster b;
    START_OR_SKIP(b);
    EXPECT_NE(a.port(), b.port());
    EXPECT_NE(a.folder(), b.folder());
    // A table made on one server is not on the other.
    EXPECT_EQ(firstValue(a.uri(), "create table only_a(x int); select 'made'"), "made");
    EXPECT_EQ(
        firstValue(a.uri(), "select count(*) from pg_tables where tablename = 'only_a'"), "1");
    EXPECT_EQ(
        firstValue(b.uri(), "select count(*) from pg_tables where tablename = 'only_a'"), "0");
}

} // namespace
