#include "DbFixture.h"

#include "platform/db/ClientConfig.h"
#include "platform/db/Error.h"

namespace {

class ConnectionTest : public test::DbFixture
{
};

TEST_F(ConnectionTest, OpensByAliasAndReportsTheDirectory)
{
    EXPECT_TRUE(conn.connected());
    EXPECT_EQ(conn.directory(), QDir(dataDir).absolutePath());
    EXPECT_EQ(conn.databaseFile(), QDir(dataDir).absoluteFilePath("rivex.db"));
}

TEST_F(ConnectionTest, OpensThePathDotAsTheWorkingDirectory)
{
    const QString old = QDir::currentPath();
    QDir::setCurrent(tmp.path());
    db::Connection station;
    station.setConnectPath(".");
    station.open();
    QDir::setCurrent(old);
    EXPECT_EQ(station.databaseFile(), QDir(tmp.path()).absoluteFilePath("station.db"));
}

TEST_F(ConnectionTest, AWrongKeyFailsAtOpenWithoutShowingIt)
{
    // Through a handle already shared in this process, and through a fresh one.
    for (bool fresh : {false, true}) {
        if (fresh)
            conn.close();
        test::writeClientConfig(tmp.path(), dataDir, "WRONG1");
        db::Connection other;
        other.setAliasName("Rivex");
        try {
            other.open();
            ADD_FAILURE() << "opened with a wrong key";
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.message().contains("wrong table password")) << e.what();
            EXPECT_FALSE(e.message().contains("WRONG1"));
            EXPECT_FALSE(e.message().contains("K3Y9Z"));
        }
    }
}

TEST_F(ConnectionTest, ClientConfigurationMustExistAndBePrivate)
{
    const QString ini = db::ClientConfig::filePath();
    QFile::setPermissions(
        ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    EXPECT_THROW(db::ClientConfig::tablePassword(), db::Error);
    QFile::remove(ini);
    db::Connection c;
    c.setAliasName("Rivex");
    try {
        c.open();
        ADD_FAILURE() << "opened without a configuration";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.message().contains("client.ini")) << e.what();
    }
}

TEST_F(ConnectionTest, AHashWithCommasReadsBackWholeQuotedOrNot)
{
    const QString hash = "$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA";
    QFile f(db::ClientConfig::filePath());
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(QStringLiteral("Plain=%1\nQuoted=\"%1\"\n").arg(hash).toUtf8());
    f.close();
    EXPECT_EQ(db::ClientConfig::value("Security", "Plain"), hash);
    EXPECT_EQ(db::ClientConfig::value("Security", "Quoted"), hash);
}

TEST_F(ConnectionTest, ConnectionsToOneDirectoryShareTheTransaction)
{
    db::Connection second;
    second.setAliasName("Rivex");
    db::Table t(&second, "RvClients");
    t.open();
    conn.startTransaction();
    EXPECT_TRUE(second.inTransaction());
    t.appendRecord({"C9", "Gamma"});
    conn.rollback();
    EXPECT_EQ(t.recordCount(), 0);
    EXPECT_FALSE(second.inTransaction());
}

} // namespace
