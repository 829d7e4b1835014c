#include "platform/db/PgLink.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Schema.h"

#include "support/PgCluster.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

#define START_OR_SKIP(c)                                                                          \
    if ((c).missing())                                                                            \
        GTEST_SKIP() << (c).error().toStdString();                                                \
    ASSERT_TRUE((c).running()) << (c).error().toStdString()

// Sets environment variables for the length of a test, and puts back what was there.
class Environment
{
public:
    ~Environment()
    {
        for (auto it = m_was.cbegin(); it != m_was.cend(); ++it)
            if (it.value().isNull())
                qunsetenv(it.key().constData());
            else
                qputenv(it.key().constData(), it.value());
    }
    void set(const char *name, const QByteArray &value)
    {
        if (!m_was.contains(name))
            m_was.insert(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        qputenv(name, value);
    }

private:
    QHash<QByteArray, QByteArray> m_was;
};

// The error of connecting to `uri`, or empty when it connected.
QString connectError(const QString &uri)
{
    try {
        db::PgLink::connect(uri, {});
    } catch (const db::Error &e) {
        return e.message();
    }
    return {};
}

qint64 count(db::Database &db)
{
    db::Database::Statement s = db.prepare("SELECT count(*) FROM sold");
    return s.step() ? s.column(0).toLongLong() : -1;
}

void sell(db::Database &db, int n)
{
    db::Database::Statement s = db.prepare("INSERT INTO sold (n) VALUES (?1)");
    s.bind(1, n);
    s.step();
}

// A server that is not on this machine is reached over TLS only, whatever names it: the
// address, the environment or a service file. 192.0.2.7 is a documentation address that
// nothing answers for: a refusal comes before any wait for it.
TEST(PgLinkTest, AServerElsewhereWithoutTlsIsRefusedWhereverTheAddressComesFrom)
{
    QTemporaryDir dir;
    QFile services(dir.filePath("pg_service.conf"));
    ASSERT_TRUE(services.open(QIODevice::WriteOnly));
    services.write("[shop]\nhost=192.0.2.7\nport=5432\ndbname=vendra\nsslmode=disable\n");
    services.close();
    struct Case
    {
        const char *uri;
        QByteArray pghost, pgsslmode;
        const char *refused; // the mode named in the message; empty: refused by the connect
    };
    const Case cases[] = {
        {"postgresql://192.0.2.7/vendra?sslmode=disable", {}, {}, "sslmode=disable"},
        {"postgresql:///vendra?user=vendra&port=5432", "192.0.2.7", "disable", "sslmode=disable"},
        // Nothing listens on this loopback port: refused at once, after the mode was decided.
        {"postgresql:///vendra?user=vendra&port=1", "127.0.0.2", "prefer", nullptr},
        {"postgresql:///?service=shop", {}, {}, "sslmode=disable"},
        {"postgresql:///?service=shop", {}, "require", "sslmode=disable"},
    };
    for (const Case &c : cases) {
        Environment env;
        env.set("PGSERVICEFILE", QFile::encodeName(services.fileName()));
        if (!c.pghost.isEmpty())
            env.set("PGHOST", c.pghost);
        if (!c.pgsslmode.isEmpty())
            env.set("PGSSLMODE", c.pgsslmode);
        const QString why = connectError(QString::fromLatin1(c.uri));
        if (c.refused) {
            EXPECT_TRUE(why.contains("must use TLS")) << c.uri << ": " << why.toStdString();
            EXPECT_TRUE(why.contains(c.refused)) << c.uri << ": " << why.toStdString();
            EXPECT_TRUE(why.contains("192.0.2.7")) << c.uri << ": " << why.toStdString();
        } else {
            // "prefer" from the environment is made "require": it fails to connect, never
            // connects in the clear.
            EXPECT_FALSE(why.isEmpty()) << c.uri;
            EXPECT_FALSE(why.contains("must use TLS")) << c.uri << ": " << why.toStdString();
        }
    }
}

TEST(PgLinkTest, AServerOnThisMachineNeedsNoTlsWhateverTheEnvironmentSays)
{
    test::PgCluster pg;
    START_OR_SKIP(pg);
    Environment env;
    env.set("PGSSLMODE", "disable");
    EXPECT_EQ(connectError(pg.uri()), QString());
}

class PgReconnectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (pg.missing())
            GTEST_SKIP() << pg.error().toStdString();
        ASSERT_TRUE(pg.running()) << pg.error().toStdString();
        db = db::Database::open(pg.uri(), {});
        db->createTable(db::TableDef {"sold", {db::i32("n")}, {}});
        sell(*db, 1);
    }
    void restart()
    {
        ASSERT_TRUE(pg.stop()) << pg.error().toStdString();
        ASSERT_TRUE(pg.start()) << pg.error().toStdString();
    }

    test::PgCluster pg;
    std::shared_ptr<db::Database> db;
};

// After a restart the next statement finds the connection lost and makes it again, with its
// prepared statements and the session's settings: the action goes through.
TEST_F(PgReconnectTest, TheNextActionAfterARestartConnectsAgainAndGoesThrough)
{
    EXPECT_EQ(count(*db), 1);
    restart();
    EXPECT_EQ(count(*db), 1);
    sell(*db, 2);
    restart();
    db->atomically([&] { sell(*db, 3); });
    EXPECT_EQ(count(*db), 3);
}

// A transaction cut by the restart is lost whole and said so; nothing of it is kept, and the
// next action connects again.
TEST_F(PgReconnectTest, AWriteCutByARestartIsRolledBackAndTheNextActionGoesOn)
{
    try {
        db->atomically([&] {
            sell(*db, 2);
            restart();
            sell(*db, 3);
        });
        FAIL() << "the cut transaction went through";
    } catch (const db::StorageError &e) {
        EXPECT_TRUE(e.message().contains("connection")) << e.what();
    }
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(count(*db), 1);
    db->atomically([&] { sell(*db, 4); });
    EXPECT_EQ(count(*db), 2);
}

// With the server still gone each action gives one error at once, and works again once it is
// back.
TEST_F(PgReconnectTest, AServerStillGoneGivesOneErrorPerActionUntilItIsBack)
{
    ASSERT_TRUE(pg.stop());
    for (int action = 0; action < 2; ++action) {
        try {
            count(*db);
            FAIL() << "read from a stopped server";
        } catch (const db::StorageError &e) {
            EXPECT_TRUE(e.message().contains("could not be made again")) << e.what();
        }
    }
    ASSERT_TRUE(pg.start());
    EXPECT_EQ(count(*db), 1);
}

} // namespace
