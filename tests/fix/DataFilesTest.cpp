#include "FixFixture.h"

#include "fix/DataFiles.h"

#include "platform/db/DataFolder.h"
#include "platform/db/Error.h"

#include <unistd.h>

namespace {

using DataFilesTest = test::FixFixture;

TEST_F(DataFilesTest, NamesMatchWithoutRegardToCaseOrTheOldExtension)
{
    EXPECT_TRUE(fix::sameTable("RvLastNo.ADT", "RVLASTNO"));
    EXPECT_TRUE(fix::sameTable("RvSystemid.adt", "RvSystemID.ADT"));
    EXPECT_FALSE(fix::sameTable("RvLastNo", "RvLineno"));
    fix::DataFiles files(dataDir);
    files.open();
    ASSERT_NE(files.find("rvstocks.adt"), nullptr);
    EXPECT_EQ(files.find("rvstocks.adt")->name, "RvStocks");
    EXPECT_EQ(files.find("NoSuchTable"), nullptr);
}

TEST_F(DataFilesTest, AFailedCommandIsUndoneInEveryFile)
{
    const auto before = snapshot();
    fix::DataFiles files(dataDir);
    files.open();
    EXPECT_THROW(files.atomically([&] {
        for (const fix::TableEntry &e : files.tables())
            db::Table(e.connection, e.name).emptyTable();
        throw db::Error("failed at the end");
    }),
        db::Error);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(snapshot()["RvLastno"].isEmpty()); // the station's file too
}

// A restore killed once its journal held the commit mark, before it put the shared tables'
// file in place: Vendrafix, the first to open the data directory, works on the restored tables,
// and the restore leaves nothing behind.
TEST_F(DataFilesTest, ARestoreKilledAfterItsCommitMarkIsFinishedBeforeVendrafixReads)
{
    SKIP_ON_SERVER("a restore of the data directory's files");
    const QStringList warehouses = rows("RvWarehouse");
    ASSERT_FALSE(warehouses.isEmpty());
    const QString archived = tmp.path() + "/archived.db";
    db::Database::snapshot(dataDir + "/rivex.db", archived);
    empty({"RvWarehouse"});
    {
        QFile copy(archived);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        db::StagedFiles set(dataDir);
        QString why;
        int fd = -1;
        ASSERT_FALSE(set.stage(dataDir + "/first.bin", why, fd).isEmpty()) << why.toStdString();
        ASSERT_EQ(::write(fd, "new", 3), 3);
        ::close(fd);
        ASSERT_FALSE(set.stage(dataDir + "/rivex.db", why, fd).isEmpty()) << why.toStdString();
        const QByteArray bytes = copy.readAll();
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(fd);
        struct Killed
        {
        };
        // Killed right after the first file was put in place.
        EXPECT_THROW(set.commit(why, [](const QString &) { throw Killed(); }), Killed);
    }
    ASSERT_TRUE(QFile::exists(dataDir + "/rivex.db.restoring"));

    fix::DataFiles files(dataDir);
    files.open();
    db::Table t(files.find("RvWarehouse")->connection, "RvWarehouse");
    t.open();
    EXPECT_EQ(t.recordCount(), warehouses.size());
    EXPECT_FALSE(QFile::exists(dataDir + "/rivex.db.restoring"));
    EXPECT_FALSE(QFile::exists(dataDir + "/.vendra-restore"));
}

using ServerTablesTest = test::ServerFixFixture;

TEST_F(ServerTablesTest, TheWorkingDirectorysTablesAreTheServersAndAFailureIsUndoneEverywhere)
{
    {
        // A single-table file that travels between branches stays a file of the folder.
        db::Connection tr;
        tr.setConnectPath(station);
        tr.setFileName("Tr_Sales.db");
        tr.setEncrypted(false);
        tr.createMissingTables({db::TableDef {"Tr_Sales", {db::str("TRANSNO", 10)}, {}}});
    }
    fix::DataFiles files(".", true);
    files.open();
    EXPECT_TRUE(files.onServer());
    // Shared, station and single-table file, each where it lives.
    for (const auto &[table, server] : {std::pair {"RvStocks", true}, {"RvNextInv", true},
             {"RvLastno", true}, {"RVTITEMS", true}, {"Tr_Sales", false}}) {
        const fix::TableEntry *e = files.find(table);
        ASSERT_NE(e, nullptr) << table;
        EXPECT_EQ(e->connection->database().onServer(), server) << table;
    }
    // The first start made the counters as on a new data directory.
    const auto before = contents();
    ASSERT_EQ(before["RvNextInv"].size(), 1);
    for (const QString &v : before["RvNextInv"][0].split('|'))
        EXPECT_EQ(v, "1");
    EXPECT_EQ(before["RvStocks"].size(), 20);
    ASSERT_EQ(before["RvLastno"].size(), 1);

    EXPECT_THROW(files.atomically([&] {
        for (const fix::TableEntry &e : files.tables())
            db::Table(e.connection, e.name).emptyTable();
        throw db::Error("failed at the end");
    }),
        db::Error);
    EXPECT_EQ(contents(), before);

    // Without the server's tables: the folder's files alone.
    fix::DataFiles plain(".");
    plain.open();
    EXPECT_FALSE(plain.onServer());
    ASSERT_EQ(plain.tables().size(), 1u);
    EXPECT_EQ(plain.tables()[0].name, "Tr_Sales");
}

// The utility started in a folder that is no workstation's sees the server's shared tables and
// no station's, and makes no station tables for that folder.
TEST_F(ServerTablesTest, AnotherFolderGetsNoStationTablesOnTheServer)
{
    const QString dataDir = tmp.path() + "/data";
    ASSERT_EQ(test::serverStations(dataDir), 1); // the demo's station
    const QString other = tmp.path() + "/other";
    QDir().mkpath(other);
    fix::DataFiles files(other, true);
    files.open();
    EXPECT_TRUE(files.onServer());
    EXPECT_NE(files.find("RvStocks"), nullptr);
    EXPECT_EQ(files.find("RvLastno"), nullptr);
    EXPECT_EQ(files.find("RVTITEMS"), nullptr);
    files.close();
    EXPECT_EQ(test::serverStations(dataDir), 1);
    EXPECT_TRUE(QDir(other).entryList(QDir::Files).isEmpty());
    // The station's own folder still has its tables.
    fix::DataFiles own(station, true);
    own.open();
    EXPECT_NE(own.find("RvLastno"), nullptr);
}

} // namespace
