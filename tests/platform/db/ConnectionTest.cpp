#include "DbFixture.h"

#include "platform/db/ClientConfig.h"
#include "platform/db/Error.h"
#include "support/FaultVfs.h"
#include "support/WaitingFifo.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <memory>
#include <sqlite3.h>

namespace {

class ConnectionTest : public test::DbFixture
{
protected:
    // A station made in folder (created), with an open sale's line "OPEN1": its file.
    QString stationWithALine(const QString &folder)
    {
        QDir().mkpath(folder);
        db::Connection station;
        station.setConnectPath(folder);
        station.setMainConnection(&conn);
        station.createMissingTables({db::TableDef {"RvLines", {db::str("CODE", 6)}, {}}});
        db::Table t(&station, "RvLines");
        t.open();
        t.appendRecord({"OPEN1"});
        return folder + "/station.db";
    }
};

void touch(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST_F(ConnectionTest, OpensByAliasAndReportsTheDirectory)
{
    SKIP_ON_SERVER("names the data file");
    EXPECT_TRUE(conn.connected());
    EXPECT_EQ(conn.directory(), QDir(dataDir).absolutePath());
    EXPECT_EQ(conn.databaseFile(), QDir(dataDir).absoluteFilePath("rivex.db"));
}

TEST_F(ConnectionTest, OpensThePathDotAsTheWorkingDirectory)
{
    SKIP_ON_SERVER("names the station file");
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
    SKIP_ON_SERVER("the data file key");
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
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Anyone else who may read it learns the table password; anyone who may write it can put
    // another data directory or password in.
    const struct
    {
        QFileDevice::Permissions extra;
        const char *refusal;
    } cases[] = {{QFileDevice::ReadOther, "readable by its owner only"},
        {QFileDevice::ReadGroup, "readable by its owner only"},
        {QFileDevice::WriteGroup, "writable by its owner only"},
        {QFileDevice::WriteOther, "writable by its owner only"}};
    for (const auto &c : cases) {
        QFile::setPermissions(ini, owner | c.extra);
        try {
            db::ClientConfig::tablePassword();
            ADD_FAILURE() << "accepted " << c.refusal;
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.message().contains(c.refusal)) << e.what();
            EXPECT_TRUE(e.message().contains(ini)) << e.what();
        }
    }
    QFile::setPermissions(ini, owner);
    EXPECT_EQ(db::ClientConfig::tablePassword(), "K3Y9Z");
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

// A station opened existing-only makes nothing where there is none (no file, no station tables
// on a server): it is refused at the open; once there, it opens as it is.
TEST_F(ConnectionTest, AStationOpenedExistingOnlyIsNeverMade)
{
    const QString folder = tmp.path() + "/station";
    QDir().mkpath(folder);
    auto station = [&] {
        auto c = std::make_unique<db::Connection>();
        c->setConnectPath(folder);
        c->setMainConnection(&conn);
        return c;
    };
    const auto reader = station();
    reader->setExistingOnly(true);
    EXPECT_FALSE(reader->exists());
    EXPECT_THROW(reader->open(), db::Error);
    EXPECT_FALSE(reader->connected());
    EXPECT_FALSE(reader->exists());
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    if (test::onServer()) {
        EXPECT_EQ(test::serverStations(dataDir), 0);
    }

    station()->createMissingTables({db::TableDef {"RvLastno", {db::str("TILLNO", 2)}, {}}});
    EXPECT_TRUE(reader->exists());
    reader->open();
    EXPECT_TRUE(reader->database().hasTable("RvLastno"));
}

// A station is known by the identity made with it and kept in its working directory, never by
// the machine's name and the folder: another machine of the same name, in a folder of the same
// path (without that identity), is a station of its own; a copy of the working directory is the
// same till.
TEST_F(ConnectionTest, AStationIsKnownByTheIdentityMadeWithIt)
{
    const QString folder = tmp.path() + "/till", aside = tmp.path() + "/aside";
    QDir().mkpath(folder);
    QDir().mkpath(aside);
    const QString idFile = folder + "/station.id";
    const auto lines = [&](const QString &where) {
        db::Connection station;
        station.setConnectPath(where);
        station.setMainConnection(&conn);
        station.createMissingTables({db::TableDef {"RvLines", {db::str("CODE", 6)}, {}}});
        db::Table t(&station, "RvLines");
        t.open();
        return walk(t, "CODE");
    };
    const auto addLine = [&](const QString &code) {
        db::Connection station;
        station.setConnectPath(folder);
        station.setMainConnection(&conn);
        db::Table t(&station, "RvLines");
        t.open();
        t.appendRecord({code});
    };
    EXPECT_EQ(lines(folder), QStringList());
    addLine("OPEN1");
    ASSERT_TRUE(QFileInfo::exists(idFile));
    EXPECT_EQ(QFileInfo(idFile).permissions(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
            | QFileDevice::WriteUser);
    const QString id = db::stationIdentity(folder + "/station.db");
    EXPECT_EQ(id.size(), 32);
    EXPECT_NE(id, db::hostFolderStationKey(folder + "/station.db"));

    // The other machine's folder has the same path and none of this one's files.
    const QStringList ownFiles = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString &f : ownFiles)
        ASSERT_TRUE(QFile::rename(folder + '/' + f, aside + '/' + f));
    EXPECT_EQ(lines(folder), QStringList());
    EXPECT_NE(db::stationIdentity(folder + "/station.db"), id);
    if (test::onServer()) {
        EXPECT_EQ(test::serverStations(dataDir), 2);
    }
    // Back on the first machine, its open sale is there.
    for (const QString &f : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        ASSERT_TRUE(QFile::remove(folder + '/' + f));
    for (const QString &f : ownFiles)
        ASSERT_TRUE(QFile::rename(aside + '/' + f, folder + '/' + f));
    EXPECT_EQ(lines(folder), QStringList {"OPEN1"});

    // A copy of the working directory is the same till.
    const QString copy = tmp.path() + "/copy";
    QDir().mkpath(copy);
    for (const QString &f : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        ASSERT_TRUE(QFile::copy(folder + '/' + f, copy + '/' + f));
    EXPECT_EQ(lines(copy), QStringList {"OPEN1"});
    EXPECT_EQ(db::stationIdentity(copy + "/station.db"), id);
}

// A station runs in one program at a time, whichever copy of its folder starts it: while its
// tables are open, another copy of the folder, in this program or another, is refused with a
// message naming the station and what to do; once they are closed, the copy opens.
TEST_F(ConnectionTest, AStationOpenInOneProgramRefusesAnyOtherCopyOfItsFolder)
{
    const QString folder = tmp.path() + "/till", copy = tmp.path() + "/copy";
    QDir().mkpath(folder);
    QDir().mkpath(copy);
    auto station = std::make_unique<db::Connection>();
    station->setConnectPath(folder);
    station->setMainConnection(&conn);
    station->createMissingTables({db::TableDef {"RvLines", {db::str("CODE", 6)}, {}}});
    station->open();
    const QString id = db::stationIdentity(folder + "/station.db");
    for (const QString &f : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        ASSERT_TRUE(QFile::copy(folder + '/' + f, copy + '/' + f));
    // The same folder again, in this program: the same station, not a copy.
    {
        db::Connection again;
        again.setConnectPath(folder);
        again.setMainConnection(&conn);
        EXPECT_NO_THROW(again.open());
    }
    const auto refusedHere = [&] {
        db::Connection other;
        other.setConnectPath(copy);
        other.setMainConnection(&conn);
        try {
            other.open();
        } catch (const db::Error &e) {
            return e.message();
        }
        return QString();
    };
    const auto refusedElsewhere = [&] {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VENDRA_WORKER_HOME", copy);
        QProcess worker;
        worker.setProcessEnvironment(env);
        worker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        worker.start(QCoreApplication::applicationFilePath(),
            {"--gtest_filter=StationWorker.DISABLED_Open", "--gtest_also_run_disabled_tests"});
        EXPECT_TRUE(worker.waitForFinished(120000));
        QFile said(copy + "/said");
        return said.open(QIODevice::ReadOnly) ? QString::fromUtf8(said.readAll()) : QString();
    };
    for (const QString &said : {refusedHere(), refusedElsewhere()}) {
        EXPECT_TRUE(said.contains("The station " + id + " is already running"))
            << said.toStdString();
        EXPECT_TRUE(said.contains("new, empty folder")) << said.toStdString();
        EXPECT_TRUE(said.contains("not for a second till")) << said.toStdString();
    }
    station.reset();
    EXPECT_EQ(refusedHere(), QString());
    EXPECT_EQ(refusedElsewhere(), "opened");
}

// A station made before identities were kept (known by this machine and its folder) is found
// again, with its open sale, and takes an identity of its own: another machine of the same name
// and folder does not find it after that.
TEST_F(ConnectionTest, AStationKnownByItsMachineAndFolderIsTakenOverOnce)
{
    const QString folder = tmp.path() + "/till";
    const QString file = stationWithALine(folder);
    const QString old = db::hostFolderStationKey(file);
    if (test::onServer()) {
        // As an older version named it.
        test::execElsewhere(dataDir,
            QStringLiteral("ALTER SCHEMA \"station_%1\" RENAME TO \"station_%2\"; UPDATE "
                           "vendra_stations SET schema_name = 'station_%2'")
                .arg(db::stationIdentity(file), old)
                .toUtf8());
    }
    conn.close();
    ASSERT_TRUE(QFile::remove(folder + "/station.id"));
    conn.open();

    db::Connection station;
    station.setConnectPath(folder);
    station.setMainConnection(&conn);
    station.setExistingOnly(true);
    EXPECT_TRUE(station.exists());
    {
        db::Table t(&station, "RvLines");
        t.open();
        EXPECT_EQ(walk(t, "CODE"), QStringList {"OPEN1"});
    }
    // A station file keeps what it was known by; on a server its tables move to a new one.
    EXPECT_EQ(db::stationKey(file) == old, !test::onServer());
    EXPECT_FALSE(db::stationIdentity(file).isEmpty());
    station.close();
    if (!test::onServer())
        return;
    EXPECT_EQ(test::serverStations(dataDir), 1);
    conn.close();
    ASSERT_TRUE(QFile::remove(folder + "/station.id"));
    conn.open();
    EXPECT_FALSE(station.exists());
}

// The station's identity is read only from a regular file, opened without waiting on what
// stands at its name: a FIFO there (the working directory is the user's) is refused at once,
// never read, and the station's tables are not reached through it.
TEST_F(ConnectionTest, AStationIdentityThatIsNoRegularFileIsRefusedAtOnce)
{
    const QString folder = tmp.path() + "/till";
    const QString file = stationWithALine(folder);
    const QString id = db::stationIdentity(file);
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(QFile::remove(folder + "/station.id"));
    test::WaitingFifo fifo(folder + "/station.id", id.toLatin1() + '\n');
    ASSERT_TRUE(fifo.made());
    QString said;
    try {
        db::stationIdentity(file);
    } catch (const db::Error &e) {
        said = e.message();
    }
    EXPECT_EQ(said,
        "Cannot read the station's identity: " + QFileInfo(file).absolutePath()
            + "/station.id: not a regular file.");
}

// A file opened within the main file's transactions (the station's): written in one
// transaction with the main file, both are kept or neither; on its own it is written without
// waiting for the main file, and it reopens with its rows.
TEST_F(ConnectionTest, AFileOpenedInTheMainTransactionsCommitsAndRollsBackWithIt)
{
    SKIP_ON_SERVER("the station file, its locks and copies");
    const db::TableDef lines {"RvLines", {db::str("CODE", 6)}, {}};
    const auto station = std::make_unique<db::Connection>();
    station->setConnectPath(tmp.path());
    station->setMainConnection(&conn);
    station->createMissingTables({lines});
    EXPECT_EQ(station->databaseFile(), QDir(tmp.path()).absoluteFilePath("station.db"));
    db::Table line(station.get(), "RvLines"), clients(&conn, "RvClients");
    line.open();
    clients.open();
    EXPECT_FALSE(conn.database().hasTable("RvLines")); // each file keeps its own tables
    EXPECT_FALSE(station->database().hasTable("RvClients"));

    for (const bool keep : {false, true}) {
        conn.startTransaction();
        EXPECT_TRUE(station->inTransaction());
        line.appendRecord({"L1"});
        clients.appendRecord({"C1"});
        keep ? conn.commit() : conn.rollback();
        line.refresh();
        clients.refresh();
        EXPECT_EQ(line.recordCount(), keep ? 1 : 0);
        EXPECT_EQ(clients.recordCount(), keep ? 1 : 0);
    }

    // Its own writes do not wait for the main file's write lock, which another process holds.
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(conn.databaseFile().toUtf8().constData(), &other), SQLITE_OK);
    sqlite3_key(other, "K3Y9Z", 5);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    conn.database().setBusyTimeout(100);
    line.appendRecord({"L2"});
    EXPECT_THROW(clients.appendRecord({"C2"}), db::Error);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // A copy taken while it is open is of its own tables.
    db::Database::snapshot(station->databaseFile(), tmp.path() + "/copy.db");
    {
        db::Connection copied;
        copied.setConnectPath(tmp.path());
        copied.setFileName("copy.db");
        db::Table copiedLines(&copied, "RvLines");
        copiedLines.open();
        EXPECT_EQ(copiedLines.recordCount(), 2);
        EXPECT_FALSE(copied.database().hasTable("RvClients"));
    }

    line.close();
    station->close();
    db::Connection again;
    again.setConnectPath(tmp.path());
    again.setMainConnection(&conn);
    db::Table reread(&again, "RvLines");
    reread.open();
    EXPECT_EQ(reread.recordCount(), 2);
}

// Only a missing file is made anew. A damaged, empty or read-only file, the main one or one
// opened in its transactions, is named, refused at open and left as it was.
TEST_F(ConnectionTest, ADamagedEmptyOrReadOnlyFileIsNamedAndNeverReplaced)
{
    SKIP_ON_SERVER("damaged and read-only data files");
    test::FaultVfs::install(); // for the read-only files, whoever runs the test
    conn.close();
    const auto connect = [this](db::Connection &main, db::Connection &station) {
        main.setAliasName("Rivex");
        station.setConnectPath(tmp.path());
        station.setMainConnection(&main);
        station.createMissingTables({db::TableDef {"RvLines", {db::str("CODE", 6)}, {}}});
        db::Table(&station, "RvLines").emptyTable();
    };
    {
        db::Connection main, station;
        connect(main, station);
        db::Table t(&main, "RvClients");
        t.open();
        main.startTransaction();
        for (int i = 0; i < 200; ++i)
            t.appendRecord({QString::number(i), QString(30, 'x')});
        main.commit();
    }
    const QString files[] = {QDir(dataDir).absoluteFilePath("rivex.db"),
        QDir(tmp.path()).absoluteFilePath("station.db")};
    for (const QString &f : files)
        ASSERT_TRUE(QFile::copy(f, f + ".good"));

    enum class Damage { Cut, Empty, Garbage, ReadOnly };
    const struct
    {
        Damage damage;
        const char *says;
    } cases[] = {{Damage::Cut, "the file is damaged"}, {Damage::Empty, "the file is damaged"},
        {Damage::Garbage, "the file is damaged"}, {Damage::ReadOnly, "the file is read-only"}};
    for (const QString &file : files) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << file.toStdString() << " " << int(c.damage));
            for (const QString &f : files) {
                QFile::remove(f);
                ASSERT_TRUE(QFile::copy(f + ".good", f));
            }
            QFile damaged(file);
            ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
            if (c.damage == Damage::Cut)
                damaged.resize(damaged.size() / 3);
            if (c.damage == Damage::Empty)
                damaged.resize(0);
            if (c.damage == Damage::Garbage)
                damaged.write(QByteArray(4096, '\x5a'));
            damaged.close();
            const qint64 size = QFileInfo(file).size();
            test::FaultVfs::setReadOnly(c.damage == Damage::ReadOnly ? file : QString());
            try {
                db::Connection main, station;
                connect(main, station);
                db::Table(&main, "RvClients").open();
                ADD_FAILURE() << "opened";
            } catch (const db::StorageError &e) {
                EXPECT_TRUE(e.message().contains(file)) << e.what();
                EXPECT_TRUE(e.message().contains(c.says)) << e.what();
            }
            test::FaultVfs::setReadOnly({});
            EXPECT_EQ(QFileInfo(file).size(), size);
        }
    }
}

// A first start killed while it makes the data directory's file or a station's, before the
// file has its first page, leaves it empty; the next start makes it again rather than calling
// it damaged, and the file then keeps what is written to it.
TEST_F(ConnectionTest, AFileWhoseMakingWasKilledIsMadeAgain)
{
    SKIP_ON_SERVER("the data files");
    conn.close();
    const struct
    {
        const char *file;
        int dieAt; // the write to that file (or its journal) the worker is killed at
    } cases[] = {{"rivex.db", 1}, {"rivex.db", 2}, {"station.db", 1}, {"station.db", 2}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " " << c.dieAt);
        const QString home = tmp.path() + QStringLiteral("/start%1").arg(++n);
        const QString data = home + "/data", station = home + "/station";
        QDir().mkpath(station);
        test::writeClientConfig(home, data);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VENDRA_WORKER_HOME", station);
        env.insert("VENDRA_WORKER_DIE", QStringLiteral("%1:%2").arg(c.file).arg(c.dieAt));
        QProcess worker;
        worker.setProcessEnvironment(env);
        worker.setProcessChannelMode(QProcess::ForwardedChannels);
        worker.start(QCoreApplication::applicationFilePath(),
            {"--gtest_filter=KilledMakingWorker.DISABLED_Open",
                "--gtest_also_run_disabled_tests"});
        ASSERT_TRUE(worker.waitForFinished(120000));
        ASSERT_EQ(worker.exitStatus(), QProcess::CrashExit);
        const QString file
            = (QLatin1String(c.file) == QLatin1String("rivex.db") ? data : station) + '/' + c.file;
        ASSERT_TRUE(QFileInfo::exists(file));
        ASSERT_EQ(QFileInfo(file).size(), 0); // killed before its first page

        db::Connection main, own;
        main.setAliasName("Rivex");
        own.setConnectPath(station);
        own.setMainConnection(&main);
        EXPECT_FALSE(own.exists());
        main.createMissingTables(test::sampleTables());
        own.createMissingTables({db::TableDef {"RvLines", {db::str("CODE", 6)}, {}}});
        db::Table clients(&main, "RvClients"), lines(&own, "RvLines");
        clients.open();
        lines.open();
        main.startTransaction();
        clients.appendRecord({"C1", "Alpha"});
        lines.appendRecord({"L1"});
        main.commit();
        clients.close();
        lines.close();
        own.close();
        main.close();
        for (const QString &made : {data + "/rivex.db", station + "/station.db"}) {
            EXPECT_GT(QFileInfo(made).size(), 0) << made.toStdString();
            EXPECT_FALSE(QFileInfo::exists(made + "-new")) << made.toStdString();
        }
        db::Connection again, againOwn;
        again.setAliasName("Rivex");
        againOwn.setConnectPath(station);
        againOwn.setMainConnection(&again);
        db::Table rereadClients(&again, "RvClients"), rereadLines(&againOwn, "RvLines");
        rereadClients.open();
        rereadLines.open();
        EXPECT_EQ(rereadClients.recordCount(), 1);
        EXPECT_EQ(rereadLines.recordCount(), 1);
    }
}

// The data files are made readable by their owner alone, as the client configuration is.
TEST_F(ConnectionTest, NewDataFilesAreTheOwnersAlone)
{
    SKIP_ON_SERVER("the data files");
    db::Connection station;
    station.setConnectPath(tmp.path());
    station.setMainConnection(&conn);
    station.createMissingTables({db::TableDef {"RvLines", {db::str("CODE", 6)}, {}}});
    for (const QString &file : {conn.databaseFile(), station.databaseFile()}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(QFileInfo(file).permissions(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                | QFileDevice::WriteUser);
    }
}

// A sale writes the data directory's file and the station's in one commit. Killed after the
// journal naming both was written but before they name it, the program leaves that journal
// behind; the next start removes it when no other workstation has the directory open, and the
// sale is not there.
TEST_F(ConnectionTest, AJournalLeftByAKilledCommitGoesAtTheNextStart)
{
    SKIP_ON_SERVER("the data files and their journals");
    const db::TableDef lines {"RvLines", {db::str("CODE", 6)}, {}};
    {
        db::Connection station;
        station.setConnectPath(tmp.path());
        station.setMainConnection(&conn);
        station.createMissingTables({lines});
    }
    conn.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VENDRA_WORKER_HOME", tmp.path());
    const auto worker = [&env](QProcess &p, const char *test) {
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=KilledCommitWorker.DISABLED_%1").arg(test),
                "--gtest_also_run_disabled_tests"});
    };
    // Another workstation has the directory open all along.
    QProcess other;
    worker(other, "HoldOpen");
    ASSERT_TRUE(other.waitForStarted());
    const QString ready = tmp.path() + "/ready";
    for (int i = 0; i < 6000 && !QFile::exists(ready) && other.state() == QProcess::Running; ++i)
        QThread::msleep(20);
    ASSERT_TRUE(QFile::exists(ready));

    QProcess till;
    worker(till, "Sell");
    ASSERT_TRUE(till.waitForFinished(120000));
    ASSERT_EQ(till.exitStatus(), QProcess::CrashExit);
    const auto superJournals
        = [this] { return QDir(dataDir).entryList({"rivex.db-mj*"}, QDir::Files | QDir::Hidden); };
    ASSERT_EQ(superJournals().size(), 1);
    {
        // It may be committing: the journal stays.
        db::Connection again;
        again.setAliasName("Rivex");
        again.open();
        EXPECT_EQ(superJournals().size(), 1);
    }
    touch(tmp.path() + "/release");
    ASSERT_TRUE(other.waitForFinished(120000));
    EXPECT_EQ(other.exitCode(), 0);

    conn.open();
    EXPECT_TRUE(superJournals().isEmpty());
    db::Connection station;
    station.setConnectPath(tmp.path());
    station.setMainConnection(&conn);
    db::Table clients(&conn, "RvClients"), line(&station, "RvLines");
    clients.open();
    line.open();
    EXPECT_EQ(clients.recordCount(), 0);
    EXPECT_EQ(line.recordCount(), 0);
}

// Writes to both files and is killed at the commit, once the journal naming both is written.
TEST(KilledCommitWorker, DISABLED_Sell)
{
    const QString home = qEnvironmentVariable("VENDRA_WORKER_HOME");
    ASSERT_FALSE(home.isEmpty());
    test::FaultVfs::install();
    db::Connection conn, station;
    conn.setAliasName("Rivex");
    station.setConnectPath(home);
    station.setMainConnection(&conn);
    db::Table clients(&conn, "RvClients"), line(&station, "RvLines");
    clients.open();
    line.open();
    conn.startTransaction();
    clients.appendRecord({"C1"});
    line.appendRecord({"L1"});
    test::FaultVfs::arm("-journal", 1, test::FaultVfs::Die, "-mj");
    conn.commit();
    ADD_FAILURE() << "the commit was not killed";
}

// Makes the data directory's file and a station's, and is killed at the chosen write to one of
// them (VENDRA_WORKER_DIE: file:write).
TEST(KilledMakingWorker, DISABLED_Open)
{
    const QString home = qEnvironmentVariable("VENDRA_WORKER_HOME");
    const QStringList die = qEnvironmentVariable("VENDRA_WORKER_DIE").split(':');
    ASSERT_FALSE(home.isEmpty());
    ASSERT_EQ(die.size(), 2);
    test::FaultVfs::install();
    test::FaultVfs::arm(die[0], die[1].toInt(), test::FaultVfs::Die);
    db::Connection conn, station;
    conn.setAliasName("Rivex");
    station.setConnectPath(home);
    station.setMainConnection(&conn);
    conn.createMissingTables(test::sampleTables());
    station.createMissingTables({db::TableDef {"RvLines", {db::str("CODE", 6)}, {}}});
    ADD_FAILURE() << "the making was not killed";
}

// Opens the station of its folder and writes what became of it into the folder's file "said".
TEST(StationWorker, DISABLED_Open)
{
    const QString home = qEnvironmentVariable("VENDRA_WORKER_HOME");
    ASSERT_FALSE(home.isEmpty());
    db::Connection conn, station;
    conn.setAliasName("Rivex");
    station.setConnectPath(home);
    station.setMainConnection(&conn);
    QString said = QStringLiteral("opened");
    try {
        station.open();
    } catch (const db::Error &e) {
        said = e.message();
    }
    QFile out(home + "/said");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(said.toUtf8());
}

// Keeps the data directory open until told to let go.
TEST(KilledCommitWorker, DISABLED_HoldOpen)
{
    const QString home = qEnvironmentVariable("VENDRA_WORKER_HOME");
    ASSERT_FALSE(home.isEmpty());
    db::Connection conn;
    conn.setAliasName("Rivex");
    db::Table clients(&conn, "RvClients");
    clients.open();
    touch(home + "/ready");
    for (int i = 0; i < 6000 && !QFile::exists(home + "/release"); ++i)
        QThread::msleep(20);
}

} // namespace
