#include "platform/db/PgLink.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Schema.h"

#include "support/PgCluster.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <libpq-fe.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

// The address the name "vendra-switch.test" stands for (IPv4, network order; 0: none), which a
// test changes between connections as a hosts file edited would. Every other name is looked up
// as ever.
static std::atomic<quint32> switchedAddress {0};

extern "C" int getaddrinfo(
    const char *node, const char *service, const struct addrinfo *hints, struct addrinfo **res)
{
    using Lookup = int (*)(const char *, const char *, const addrinfo *, addrinfo **);
    static const auto real = reinterpret_cast<Lookup>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    if (!node || std::strcmp(node, "vendra-switch.test") != 0)
        return real(node, service, hints, res);
    const in_addr address {switchedAddress.load()};
    if (address.s_addr == 0)
        return EAI_NONAME;
    char text[INET_ADDRSTRLEN];
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    addrinfo numeric = hints ? *hints : addrinfo {};
    numeric.ai_family = AF_INET;
    numeric.ai_flags |= AI_NUMERICHOST;
    return real(text, service, &numeric, res);
}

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
        // A mode the environment gives is taken as written, not raised.
        {"postgresql:///vendra?user=vendra&port=5432", "192.0.2.7", "prefer", "sslmode=prefer"},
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
            // A loopback address needs no TLS: nothing listens there, so the connect fails.
            EXPECT_FALSE(why.isEmpty()) << c.uri;
            EXPECT_FALSE(why.contains("must use TLS")) << c.uri << ": " << why.toStdString();
        }
    }
}

// A socket connected to `address` (IPv4 or IPv6) on a port of its own listener, or -1 when
// this machine cannot have one there.
// The server ends of the connections made here, closed when the case ends.
std::vector<int> &acceptedSides()
{
    static std::vector<int> sides;
    return sides;
}

int connectedTo(const char *address)
{
    sockaddr_storage at {};
    socklen_t size = 0;
    auto *v4 = reinterpret_cast<sockaddr_in *>(&at);
    auto *v6 = reinterpret_cast<sockaddr_in6 *>(&at);
    if (::inet_pton(AF_INET, address, &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        size = sizeof *v4;
    } else if (::inet_pton(AF_INET6, address, &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        size = sizeof *v6;
    } else {
        return -1;
    }
    const int listener = ::socket(at.ss_family, SOCK_STREAM, 0);
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&at), size) != 0
        || ::listen(listener, 1) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&at), &size) != 0) {
        if (listener >= 0)
            ::close(listener);
        return -1;
    }
    const int client = ::socket(at.ss_family, SOCK_STREAM, 0);
    const bool made = ::connect(client, reinterpret_cast<sockaddr *>(&at), size) == 0;
    // The connection is taken and kept: a listener closed on a waiting connection resets it,
    // and a reset socket has no peer to read.
    const int taken = made ? ::accept(listener, nullptr, nullptr) : -1;
    ::close(listener);
    if (taken < 0) {
        ::close(client);
        return -1;
    }
    acceptedSides().push_back(taken);
    return client;
}

// Whether a server is on this machine is read from the socket the connection reached: a unix
// socket and every loopback address are, whatever name led there; an address elsewhere is not.
TEST(PgLinkTest, TheAddressReachedTellsWhetherTheServerIsOnThisMachine)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(db::PgLink::reachedLocally(pair[0]));
    ::close(pair[0]);
    ::close(pair[1]);
    for (const char *loopback : {"127.0.0.1", "127.0.0.2", "127.255.0.9", "::1"}) {
        const int s = connectedTo(loopback);
        if (s < 0 && QByteArray(loopback) == "::1")
            continue; // no IPv6 here
        ASSERT_GE(s, 0) << loopback;
        EXPECT_TRUE(db::PgLink::reachedLocally(s)) << loopback;
        ::close(s);
        for (const int side : acceptedSides())
            ::close(side);
        acceptedSides().clear();
    }
    // A datagram socket takes its peer without sending anything; 192.0.2.7 is a documentation
    // address. Where no route leads there, the case has nothing to show.
    const int elsewhere = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(5432);
    ::inet_pton(AF_INET, "192.0.2.7", &to.sin_addr);
    if (::connect(elsewhere, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0)
        EXPECT_FALSE(db::PgLink::reachedLocally(elsewhere));
    ::close(elsewhere);
    EXPECT_FALSE(db::PgLink::reachedLocally(-1));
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

// A statement whose parameter's type comes with its value (beside arithmetic) is parsed by the
// server once per connection for each set of types, not at every run; a new connection
// prepares it again.
TEST_F(PgReconnectTest, AStatementTypedByItsValuesIsPreparedOncePerSetOfTypes)
{
    const auto add = [&](const QVariant &value) {
        db::Database::Statement s = db->prepare("UPDATE sold SET n = n + ?1");
        s.bind(1, value);
        s.step();
    };
    const auto prepared = [&] {
        db::Database::Statement s = db->prepare(
            "SELECT count(*) FROM pg_prepared_statements WHERE statement LIKE 'UPDATE sold%'");
        return s.step() ? s.column(0).toLongLong() : -1;
    };
    add(1);
    add(2);
    add(3);
    EXPECT_EQ(prepared(), 1);
    add(4.0);
    add(5.0);
    EXPECT_EQ(prepared(), 2);
    {
        db::Database::Statement s = db->prepare("SELECT n FROM sold");
        ASSERT_TRUE(s.step());
        EXPECT_EQ(s.column(0).toLongLong(), 16);
    }
    restart();
    add(6);
    EXPECT_EQ(prepared(), 1);
    db::Database::Statement s = db->prepare("SELECT n FROM sold");
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.column(0).toLongLong(), 22);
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

// Inside a transaction a write sent ahead that the server refuses is told as that write's own
// failure, at the next statement that waits or at the commit, and nothing of the transaction
// is kept.
TEST_F(PgReconnectTest, AWriteSentAheadThatIsRefusedIsToldAtTheNextReadOrTheCommit)
{
    db->createTable(db::TableDef {"tag", {db::str("code", 4)}, {{"PRIMARY", {"code"}, true}}});
    db->exec("INSERT INTO tag (code) VALUES ('A')");
    const struct
    {
        const char *what;
        const char *sql;
        QVariant warm; // run once first, so the statement is prepared on the connection
        QVariant refused;
    } cases[] = {
        {"a duplicate on a unique index", "INSERT INTO tag (code) VALUES (?1)", "B", "A"},
        {"a value too wide", "UPDATE sold SET n = n * ?1", 1.0, 1e30},
    };
    for (const auto &c : cases)
        for (const bool atCommit : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (atCommit ? ", at the commit" : ", at a read"));
            const auto run = [&](const QVariant &value, bool ahead) {
                db::Database::Statement s = db->prepare(c.sql);
                s.bind(1, value);
                if (ahead)
                    s.stepAhead("sold");
                else
                    s.step();
            };
            if (!atCommit)
                db->atomically([&] { run(c.warm, false); });
            QString alone;
            try {
                db->atomically([&] { run(c.refused, false); });
            } catch (const db::Error &e) {
                alone = e.message();
            }
            ASSERT_FALSE(alone.isEmpty());
            const qint64 before = count(*db);
            try {
                db->atomically([&] {
                    sell(*db, 7);
                    EXPECT_NO_THROW(run(c.refused, true));
                    if (!atCommit)
                        count(*db);
                });
                ADD_FAILURE() << "the refused write went through";
            } catch (const db::Error &e) {
                EXPECT_EQ(e.message(), "sold: " + alone);
                EXPECT_EQ(dynamic_cast<const db::StorageError *>(&e), nullptr) << e.what();
            }
            EXPECT_FALSE(db->inTransaction());
            EXPECT_EQ(count(*db), before);
        }
}

// A write sent ahead whose count its caller checks (an update of a row another connection
// removed meanwhile changes none) raises the caller's error at the next statement that waits,
// or at the commit, as it would have at once; nothing of the transaction is kept.
TEST_F(PgReconnectTest, AWriteSentAheadThatChangedNoRowIsToldByItsCheckAtTheNextReadOrCommit)
{
    const auto removedElsewhere = [&](qint64 n) {
        PGconn *other = PQconnectdb(pg.uri().toUtf8().constData());
        const QByteArray value = QByteArray::number(n);
        const char *values[] = {value.constData()};
        PQclear(PQexecParams(
            other, "DELETE FROM sold WHERE n = $1", 1, nullptr, values, nullptr, nullptr, 0));
        PQfinish(other);
    };
    const auto gone = [](int changed) {
        if (changed == 0)
            throw db::Error("sold", "The record was deleted by another user.");
    };
    for (const bool atCommit : {false, true}) {
        SCOPED_TRACE(atCommit ? "at the commit" : "at a read");
        sell(*db, 5);
        const qint64 before = count(*db);
        removedElsewhere(5);
        try {
            db->atomically([&] {
                sell(*db, 7);
                db::Database::Statement s = db->prepare("UPDATE sold SET n = 6 WHERE n = ?1");
                s.bind(1, 5);
                const quint64 waits = db::PgLink::waits();
                EXPECT_NO_THROW(s.stepAhead("sold", gone));
                EXPECT_EQ(db::PgLink::waits(), waits); // sent without waiting
                if (!atCommit)
                    count(*db);
            });
            ADD_FAILURE() << "the write that changed nothing went through";
        } catch (const db::Error &e) {
            EXPECT_STREQ(e.what(), "sold: The record was deleted by another user.");
        }
        EXPECT_FALSE(db->inTransaction());
        EXPECT_EQ(count(*db), before - 1);
    }
}

// A server lost while a write sent ahead waits for its answer is a lost connection where the
// answers are collected (told as the write's when its own answer is what was lost): the
// transaction is lost whole, and the next action connects again.
TEST_F(PgReconnectTest, AServerLostWhileAWriteSentAheadWaitsForItsAnswerLosesTheTransaction)
{
    try {
        db->atomically([&] {
            sell(*db, 2);
            db::Database::Statement s = db->prepare("DELETE FROM sold WHERE n = ?1");
            s.bind(1, 1);
            const quint64 waits = db::PgLink::waits();
            s.stepAhead("sold");
            EXPECT_EQ(db::PgLink::waits(), waits); // sent without waiting
            restart();
            sell(*db, 3);
        });
        FAIL() << "the cut transaction went through";
    } catch (const db::StorageError &e) {
        EXPECT_TRUE(e.message().contains(
            QRegularExpression("^(sold: )?The connection to the database .* was lost")))
            << e.what();
    }
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(count(*db), 1);
    db->atomically([&] { sell(*db, 4); });
    EXPECT_EQ(count(*db), 2);
}

// An address of this machine that is not a loopback one (IPv4, network order), or 0.
quint32 addressOfThisMachine()
{
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
        return 0;
    quint32 found = 0;
    for (ifaddrs *i = list; i && !found; i = i->ifa_next)
        if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET) {
            const quint32 a = reinterpret_cast<sockaddr_in *>(i->ifa_addr)->sin_addr.s_addr;
            if ((ntohl(a) >> 24) != 127)
                found = a;
        }
    ::freeifaddrs(list);
    return found;
}

int listenOn(quint32 address, quint16 port)
{
    sockaddr_in at {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = address;
    at.sin_port = htons(port);
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(s, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0 || ::listen(s, 4) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

quint16 portOf(int socket)
{
    sockaddr_in at {};
    socklen_t size = sizeof at;
    ::getsockname(socket, reinterpret_cast<sockaddr *>(&at), &size);
    return ntohs(at.sin_port);
}

// Serves the connections a listener takes, one at a time, until stopped.
class Service
{
public:
    Service(int listener, std::function<void(int client, const std::atomic<bool> &stop)> serve)
        : m_listener(listener)
        , m_thread([this, serve] {
            while (!m_stop) {
                pollfd p {m_listener, POLLIN, 0};
                if (::poll(&p, 1, 50) <= 0)
                    continue;
                const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (client < 0)
                    continue;
                serve(client, m_stop);
                ::close(client);
            }
        })
    { }
    ~Service()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }

private:
    int m_listener;
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};

// Reads what is there within a short wait; false at the connection's end.
bool readSome(int fd, QByteArray &into, const std::atomic<bool> &stop)
{
    while (!stop) {
        pollfd p {fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        into.append(buffer, n);
        return true;
    }
    return false;
}

// A name that led to the server on this machine leads elsewhere when the connection is made
// again (the hosts file changed, say): the new connection is judged by the address it reaches
// before the start-up or the password is sent, as the first was. Elsewhere a machine that
// would take them in the clear gets neither; back on this machine the next action goes on.
TEST(PgLinkTest, AReconnectionIsJudgedByTheAddressItReachesBeforeAnythingIsSent)
{
    const quint32 elsewhere = addressOfThisMachine();
    if (!elsewhere)
        GTEST_SKIP() << "this machine has no address but its loopback ones";
    test::PgCluster pg;
    START_OR_SKIP(pg);
    const int near = listenOn(htonl(INADDR_LOOPBACK), 0);
    ASSERT_GE(near, 0);
    const quint16 port = portOf(near);
    const int far = listenOn(elsewhere, port);
    if (far < 0) {
        ::close(near);
        GTEST_SKIP() << "the port is taken on this machine's other address";
    }

    // This machine: each connection relayed to the server's socket, until cut.
    std::atomic<bool> cut {false};
    const QByteArray socketPath
        = QFile::encodeName(pg.folder()) + "/.s.PGSQL." + QByteArray::number(pg.port());
    Service relay(near, [&](int client, const std::atomic<bool> &stop) {
        const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un at {};
        at.sun_family = AF_UNIX;
        std::strncpy(at.sun_path, socketPath.constData(), sizeof at.sun_path - 1);
        if (::connect(server, reinterpret_cast<sockaddr *>(&at), sizeof at) == 0)
            while (!stop && !cut) {
                pollfd p[2] {{client, POLLIN, 0}, {server, POLLIN, 0}};
                if (::poll(p, 2, 50) <= 0)
                    continue;
                char buffer[8192];
                const int from = (p[0].revents & (POLLIN | POLLHUP)) ? 0 : 1;
                const ssize_t n = ::read(p[from].fd, buffer, sizeof buffer);
                if (n <= 0 || ::write(p[1 - from].fd, buffer, size_t(n)) != n)
                    break;
            }
        ::close(server);
        cut = false;
    });
    // Elsewhere: a machine that says no to TLS and asks for the password in the clear.
    std::mutex heardLock;
    QByteArray heard;
    Service stranger(far, [&](int client, const std::atomic<bool> &stop) {
        QByteArray in;
        while (readSome(client, in, stop)) {
            {
                const std::lock_guard<std::mutex> hold(heardLock);
                heard += in;
            }
            if (in.size() == 8 && in.startsWith(QByteArray("\0\0\0\x08", 4))) {
                (void)::write(client, "N", 1); // no TLS (nor GSS) here
            } else if (in.size() >= 8 && in.mid(4, 4) == QByteArray("\0\x03\0\0", 4)) {
                (void)::write(client, "R\0\0\0\x08\0\0\0\x03", 9); // a password in the clear
            }
            in.clear();
        }
    });

    switchedAddress = htonl(INADDR_LOOPBACK);
    const QString uri
        = QStringLiteral("postgresql://vendra-switch.test:%1/postgres?user=vendra").arg(port);
    std::shared_ptr<db::Database> db = db::Database::open(uri, QStringLiteral("s3cret-word"));
    db->createTable(db::TableDef {"sold", {db::i32("n")}, {}});
    sell(*db, 1);
    EXPECT_EQ(count(*db), 1);

    switchedAddress = elsewhere;
    cut = true;
    try {
        count(*db);
        ADD_FAILURE() << "read elsewhere without TLS";
    } catch (const db::StorageError &e) {
        EXPECT_TRUE(e.message().contains("could not be made again")) << e.what();
    }
    {
        const std::lock_guard<std::mutex> hold(heardLock);
        EXPECT_FALSE(heard.isEmpty()) << "the name did not lead elsewhere";
        EXPECT_FALSE(heard.contains("s3cret-word")) << "the password went in the clear";
        EXPECT_FALSE(heard.contains("vendra")) << "the start-up went in the clear";
        // Only requests for TLS (or GSS) were heard: 8 bytes each.
        EXPECT_EQ(heard.size() % 8, 0) << heard.toHex().toStdString();
    }

    switchedAddress = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(count(*db), 1);
    sell(*db, 2);
    EXPECT_EQ(count(*db), 2);
}

// A TLS server's side made for one test: a key and a certificate signed by itself, which no
// root certificate vouches for.
class SelfSignedTls
{
public:
    SelfSignedTls()
    {
        EVP_PKEY *key = EVP_EC_gen("P-256");
        X509 *cert = X509_new();
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME *name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
            reinterpret_cast<const unsigned char *>("vendra-switch.test"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        X509_sign(cert, key, EVP_sha256());
        m_ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(m_ctx, cert);
        SSL_CTX_use_PrivateKey(m_ctx, key);
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    ~SelfSignedTls() { SSL_CTX_free(m_ctx); }
    SelfSignedTls(const SelfSignedTls &) = delete;
    SelfSignedTls &operator=(const SelfSignedTls &) = delete;

    // Takes the TLS handshake on `fd`, then reads what the client sends inside it (the
    // start-up); false when the client gave the handshake up.
    bool serve(int fd, QByteArray &inside)
    {
        SSL *ssl = SSL_new(m_ctx);
        SSL_set_fd(ssl, fd);
        const bool accepted = SSL_accept(ssl) == 1;
        if (accepted) {
            char buffer[4096];
            const int n = SSL_read(ssl, buffer, sizeof buffer);
            if (n > 0)
                inside.append(buffer, n);
        }
        SSL_free(ssl);
        return accepted;
    }

private:
    SSL_CTX *m_ctx = nullptr;
};

// A name that led to the server on this machine, with no TLS mode given, leads elsewhere when
// the connection is made again, to a machine that speaks TLS with a certificate nobody vouches
// for: the program asks for TLS itself, checks the certificate, and sends neither the start-up
// nor the password; its refusal names the setting that would take the certificate unchecked.
TEST(PgLinkTest, TlsRaisedForAReconnectionElsewhereChecksTheServerBeforeAnythingIsSent)
{
    const quint32 elsewhere = addressOfThisMachine();
    if (!elsewhere)
        GTEST_SKIP() << "this machine has no address but its loopback ones";
    test::PgCluster pg;
    START_OR_SKIP(pg);
    const int near = listenOn(htonl(INADDR_LOOPBACK), 0);
    ASSERT_GE(near, 0);
    const quint16 port = portOf(near);
    const int far = listenOn(elsewhere, port);
    if (far < 0) {
        ::close(near);
        GTEST_SKIP() << "the port is taken on this machine's other address";
    }
    std::atomic<bool> cut {false};
    const QByteArray socketPath
        = QFile::encodeName(pg.folder()) + "/.s.PGSQL." + QByteArray::number(pg.port());
    Service relay(near, [&](int client, const std::atomic<bool> &stop) {
        const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un at {};
        at.sun_family = AF_UNIX;
        std::strncpy(at.sun_path, socketPath.constData(), sizeof at.sun_path - 1);
        if (::connect(server, reinterpret_cast<sockaddr *>(&at), sizeof at) == 0)
            while (!stop && !cut) {
                pollfd p[2] {{client, POLLIN, 0}, {server, POLLIN, 0}};
                if (::poll(p, 2, 50) <= 0)
                    continue;
                char buffer[8192];
                const int from = (p[0].revents & (POLLIN | POLLHUP)) ? 0 : 1;
                const ssize_t n = ::read(p[from].fd, buffer, sizeof buffer);
                if (n <= 0 || ::write(p[1 - from].fd, buffer, size_t(n)) != n)
                    break;
            }
        ::close(server);
        cut = false;
    });
    SelfSignedTls tls;
    std::mutex heardLock;
    QByteArray inTheClear, inside;
    Service stranger(far, [&](int client, const std::atomic<bool> &stop) {
        const timeval wait {10, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        QByteArray in;
        while (readSome(client, in, stop)) {
            const std::lock_guard<std::mutex> hold(heardLock);
            inTheClear += in;
            if (in == QByteArray("\0\0\0\x08\x04\xd2\x16\x2f", 8)) { // TLS, please
                (void)::write(client, "S", 1);
                tls.serve(client, inside);
                return;
            }
            if (in.size() == 8 && in.startsWith(QByteArray("\0\0\0\x08", 4)))
                (void)::write(client, "N", 1); // no GSS here
            in.clear();
        }
    });

    switchedAddress = htonl(INADDR_LOOPBACK);
    const QString uri
        = QStringLiteral("postgresql://vendra-switch.test:%1/postgres?user=vendra").arg(port);
    std::shared_ptr<db::Database> db = db::Database::open(uri, QStringLiteral("s3cret-word"));
    db->createTable(db::TableDef {"sold", {db::i32("n")}, {}});
    sell(*db, 1);

    switchedAddress = elsewhere;
    cut = true;
    try {
        count(*db);
        ADD_FAILURE() << "read from a server whose certificate nobody vouches for";
    } catch (const db::StorageError &e) {
        EXPECT_TRUE(e.message().contains("sslmode=require")) << e.what();
    }
    {
        const std::lock_guard<std::mutex> hold(heardLock);
        EXPECT_FALSE(inTheClear.isEmpty()) << "the name did not lead elsewhere";
        EXPECT_TRUE(inside.isEmpty()) << "the start-up went to the stranger";
        EXPECT_FALSE(inTheClear.contains("s3cret-word"));
    }

    switchedAddress = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(count(*db), 1);
}

// Several tills post while the server is stopped at once (its connections cut wherever they
// are, a COMMIT among them) and started again: what each commit said holds. A sale told saved
// is there, one told not saved is not, and one whose outcome could not be told is found out
// from the data once the server is back; no sale is there twice.
TEST_F(PgReconnectTest, WhatEachCommitSaysHoldsWhenTheServerStopsWhileTillsPost)
{
    db->exec("CREATE TABLE sale (till integer, n integer, PRIMARY KEY (till, n))");
    constexpr int kTills = 3;
    constexpr int kSales = 150;
    enum Outcome { Saved, NotSaved, Unknown };
    std::vector<std::vector<Outcome>> told(kTills);
    std::atomic<int> started {0};
    std::vector<std::thread> tills;
    for (int till = 0; till < kTills; ++till)
        tills.emplace_back([&, till] {
            std::shared_ptr<db::PgLink> link = db::PgLink::connect(pg.uri(), {});
            for (int n = 0; n < kSales; ++n) {
                Outcome outcome = NotSaved;
                try {
                    link->begin();
                    link->run(QByteArray("INSERT INTO sale VALUES (") + QByteArray::number(till)
                        + ", " + QByteArray::number(n) + ")");
                    link->commit();
                    outcome = Saved;
                } catch (const db::CommitUnknown &) {
                    outcome = Unknown;
                } catch (const db::Error &) {
                    if (link->inTransaction())
                        link->rollback();
                }
                if (n == 0)
                    ++started;
                told[size_t(till)].push_back(outcome);
            }
        });
    // The stop comes once every till has posted its first sale.
    while (started < kTills)
        std::this_thread::yield();
    ASSERT_TRUE(pg.stop()) << pg.error().toStdString();
    ASSERT_TRUE(pg.start()) << pg.error().toStdString();
    for (std::thread &t : tills)
        t.join();

    int rows = 0;
    for (int till = 0; till < kTills; ++till) {
        ASSERT_EQ(told[size_t(till)].size(), size_t(kSales));
        for (int n = 0; n < kSales; ++n) {
            db::Database::Statement s
                = db->prepare("SELECT count(*) FROM sale WHERE till = ?1 AND n = ?2");
            s.bind(1, till);
            s.bind(2, n);
            ASSERT_TRUE(s.step());
            const qint64 there = s.column(0).toLongLong();
            rows += int(there);
            const Outcome outcome = told[size_t(till)][size_t(n)];
            if (outcome == Saved)
                EXPECT_EQ(there, 1) << till << "/" << n << " told saved";
            else if (outcome == NotSaved)
                EXPECT_EQ(there, 0) << till << "/" << n << " told not saved";
        }
    }
    db::Database::Statement all = db->prepare("SELECT count(*) FROM sale");
    ASSERT_TRUE(all.step());
    EXPECT_EQ(all.column(0).toLongLong(), rows);
    EXPECT_GE(rows, 1);
}

} // namespace
