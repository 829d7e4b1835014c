#include "DbFixture.h"

#include "platform/db/Backend.h"
#include "platform/db/Error.h"
#include "support/FaultVfs.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <sqlite3.h>

namespace {

class DatabaseTest : public test::DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        db::Table n(&conn, "RvNextInv");
        n.open();
        n.appendRecord({100, 1});
    }

    // Another program opens RvNextInv exclusively: true when it was `expected` ("opened" or
    // "refused").
    bool exclusiveOpenElsewhere(const char *expected)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VENDRA_WORKER_HOME", tmp.path());
        env.insert("VENDRA_WORKER_EXPECT", expected);
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QCoreApplication::applicationFilePath(),
            {"--gtest_filter=OpenLockWorker.DISABLED_OpenExclusively",
                "--gtest_also_run_disabled_tests"});
        const bool finished = p.waitForFinished(120000);
        if (!finished) {
            p.kill();
            p.waitForFinished();
        }
        return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // Ends the open transaction, which holds RvNextInv: refused to another program before,
    // free after.
    void endHoldingRvNextInv(bool commit)
    {
        EXPECT_TRUE(exclusiveOpenElsewhere("refused"));
        if (commit)
            conn.commit();
        else
            conn.rollback();
        EXPECT_TRUE(exclusiveOpenElsewhere("opened"));
    }
};

TEST_F(DatabaseTest, CountersHandOutEachValueOnce)
{
    EXPECT_EQ(conn.nextCounter("RvNextInv", "NEXTINV"), 100);
    EXPECT_EQ(conn.nextCounter("rvnextinv.adt", "nextinv"), 101);
    conn.startTransaction();
    EXPECT_EQ(conn.nextCounter("RvNextInv", "NEXTINV"), 102);
    conn.rollback(); // a number drawn in a rolled back transaction was never drawn
    EXPECT_EQ(conn.nextCounter("RvNextInv", "NEXTINV"), 102);
    EXPECT_EQ(conn.nextCounter("RvNextInv", "NEXTCSL"), 1);
    EXPECT_THROW(conn.nextCounter("RvNextInv", "NOSUCH"), db::Error);
    conn.database().exec("UPDATE RvNextInv SET NEXTCSL = 2147483647");
    EXPECT_EQ(conn.nextCounter("RvNextInv", "NEXTCSL"), 2147483647);
    EXPECT_THROW(conn.nextCounter("RvNextInv", "NEXTCSL"), db::Error); // would pass 32 bits
    EXPECT_EQ(conn.nextCounter("RvNextInv", "NEXTINV"), 103);
    db::Table(&conn, "RvNextInv").emptyTable();
    EXPECT_THROW(conn.nextCounter("RvNextInv", "NEXTINV"), db::Error);
}

TEST_F(DatabaseTest, StructureIsReadBackFromTheFile)
{
    auto info = conn.database().tableInfo("rvstocks");
    EXPECT_EQ(info->def.name, "RvStocks");
    ASSERT_EQ(info->def.fields.size(), 7u);
    EXPECT_EQ(info->def.fields[1].name, "PROD_CODE");
    EXPECT_EQ(info->def.fields[1].type, db::FieldType::String);
    EXPECT_EQ(info->def.fields[1].size, 15);
    EXPECT_EQ(info->def.fields[4].type, db::FieldType::Double);
    const db::IndexDef *primary = info->def.index("primary");
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary->fields, QStringList({"WHOUSE", "PROD_CODE"}));
    auto log = conn.database().tableInfo("RvLogFile");
    EXPECT_EQ(log->def.fields[1].type, db::FieldType::Date);
    EXPECT_EQ(log->def.fields[2].type, db::FieldType::AutoInc);
    EXPECT_THROW(conn.database().tableInfo("NoSuch"), db::Error);
    EXPECT_FALSE(conn.database().tableNames().contains("vendra_autoinc"));
}

// A table made before an index was declared gets it, with the rows it holds, and keeps the
// ones it had; asking again makes nothing.
TEST_F(DatabaseTest, MissingDeclaredIndexesAreAddedToAnExistingTable)
{
    db::Database &db = conn.database();
    db::TableDef def = db.tableInfo("RvStocks")->def;
    db::Table stocks(&conn, "RvStocks");
    stocks.open();
    stocks.appendRecord({"0001", "P1", "", "Soap", 1.0, 5.0});
    stocks.close();
    def.indexes.push_back({"IDXNAME_CODE", {"prod_name", "PROD_CODE"}, false});
    db.createMissingIndexes(def);
    db.createMissingIndexes(def);
    auto info = db.tableInfo("RvStocks");
    const db::IndexDef *added = info->def.index("IDXNAME_CODE");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->fields, QStringList({"PROD_NAME", "PROD_CODE"}));
    EXPECT_NE(info->def.index("primary"), nullptr);
    stocks.setIndexName("IDXNAME_CODE");
    stocks.open();
    EXPECT_EQ(stocks.fieldByName(u"PROD_CODE")->asString(), "P1");
}

// A column is found by its name in any case; a name of no column is none, asked once or again.
TEST_F(DatabaseTest, AColumnIsFoundByItsNameInAnyCase)
{
    const auto info = conn.database().tableInfo("RvStocks");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(info->fieldIndex("PROD_CODE"), 1);
        EXPECT_EQ(info->fieldIndex("prod_code"), 1);
        EXPECT_EQ(info->fieldIndex("Prod_Code"), 1);
        EXPECT_EQ(info->fieldIndex("WHOUSE"), 0);
        EXPECT_EQ(info->fieldIndex("PROD_COD"), -1);
        EXPECT_EQ(info->fieldIndex(""), -1);
    }
}

TEST_F(DatabaseTest, ABusyDatabaseWaitsABoundedTimeThenSaysSo)
{
    addStock("0001", "A", 1);
    test::WriteLockHolder other(dataDir, "RvStocks");
    conn.database().setBusyTimeout(100);
    db::Table t(&conn, "RvStocks");
    t.open();
    t.fieldByName(u"QTY")->setValue(5);
    try {
        t.post();
        ADD_FAILURE() << "posted into a locked database";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.message().contains("in use by another workstation")) << e.what();
    }
    EXPECT_EQ(t.state(), db::DataSetState::Edit);
    other.release();
    t.post();
    EXPECT_EQ(t.fieldByName(u"QTY")->asFloat(), 5.0);
}

// A write that fails inside a transaction, in the middle of the work or at its commit, as on
// a full disk or a failing device: the engine may end the transaction itself. Nothing written
// after that runs outside it: every later statement fails, the commit fails, and after the
// rollback nothing of the work is there; the database then works again.
// Dates are stored as "yyyy-MM-dd" whatever the year's number of digits; no date is empty.
TEST(DatabaseDates, AreStoredAsIsoText)
{
    const std::pair<QDate, const char *> cases[] = {{QDate(2024, 2, 29), "2024-02-29"},
        {QDate(1, 1, 1), "0001-01-01"}, {QDate(999, 12, 31), "0999-12-31"},
        {QDate(1000, 10, 9), "1000-10-09"}, {QDate(9999, 12, 31), "9999-12-31"}, {QDate(), ""}};
    for (const auto &[date, text] : cases)
        EXPECT_EQ(db::isoDate(date), QLatin1String(text)) << text;
}

// Times are stored as "HH:mm:ss", milliseconds dropped; no time as an empty text.
TEST(DatabaseTimes, AreStoredAsIsoText)
{
    const std::pair<QTime, const char *> cases[]
        = {{QTime(0, 0), "00:00:00"}, {QTime(9, 5, 7), "09:05:07"},
            {QTime(13, 45, 10, 999), "13:45:10"}, {QTime(23, 59, 59), "23:59:59"}, {QTime(), ""}};
    for (const auto &[time, text] : cases)
        EXPECT_EQ(db::isoTime(time), QLatin1String(text)) << text;
}

// A name in a statement is quoted whole, its own quotes doubled.
TEST(DatabaseNames, AreQuotedWhole)
{
    EXPECT_EQ(db::Database::quoted("RvSales"), "\"RvSales\"");
    EXPECT_EQ(db::Database::quoted("a\"b\"\""), "\"a\"\"b\"\"\"\"\"");
    EXPECT_EQ(db::Database::quoted(""), "\"\"");
}

// Every workstation places a table's open lock at the same place, whatever case it names the
// table in: the FNV-1a hash of the lower-case name in UTF-8.
TEST(DatabaseNames, AnOpenLockIsPlacedByTheLowerCaseName)
{
    const auto expected = [](const QString &lower) {
        quint32 h = 2166136261u;
        for (const char c : lower.toUtf8()) {
            h ^= quint8(c);
            h *= 16777619u;
        }
        return qint64(h & 0x3fffffffu);
    };
    EXPECT_EQ(db::lockOffset("rvlineno"), expected("rvlineno"));
    EXPECT_EQ(db::lockOffset("RvLineno"), expected("rvlineno"));
    EXPECT_EQ(db::lockOffset("RVLINENO"), expected("rvlineno"));
    EXPECT_EQ(
        db::lockOffset(QStringLiteral("Caf\u00c9s")), expected(QStringLiteral("caf\u00e9s")));
    EXPECT_NE(db::lockOffset("RvLineno"), db::lockOffset("RvLinenos"));
}

TEST(DatabaseFaultTest, AFailedWriteLeavesNothingOfTheTransaction)
{
    SKIP_ON_SERVER("the fault-injecting file layer");
    test::FaultVfs::install();
    struct Case
    {
        int rc;
        bool atCommit;
    };
    for (const Case c : {Case {SQLITE_FULL, false}, Case {SQLITE_IOERR_WRITE, false},
             Case {SQLITE_FULL, true}, Case {SQLITE_IOERR_WRITE, true}}) {
        SCOPED_TRACE(testing::Message() << "rc " << c.rc << (c.atCommit ? " at commit" : ""));
        QTemporaryDir tmp;
        const QString dataDir = tmp.path() + "/data";
        QDir().mkpath(dataDir);
        test::writeClientConfig(tmp.path(), dataDir);
        db::Connection conn;
        conn.setAliasName("Rivex");
        conn.createMissingTables(test::sampleTables());
        db::Table stock(&conn, "RvStocks"), clients(&conn, "RvClients"), sales(&conn, "RvSales");
        for (db::Table *t : {&stock, &clients, &sales})
            t->open();

        conn.startTransaction();
        stock.appendRecord({"0001", "P1"});
        if (c.atCommit)
            clients.appendRecord({"C1"});
        test::FaultVfs::arm(dataDir, 1, c.rc);
        bool failed = false;
        try {
            if (!c.atCommit) {
                // A page of its own: its first write is the journal's.
                clients.appendRecord({"C1"});
                sales.appendRecord({"CSL", "1"});
            }
            conn.commit();
        } catch (const db::StorageError &e) {
            failed = true;
            EXPECT_TRUE(e.message().contains("nothing of it was saved")) << e.what();
        }
        test::FaultVfs::disarm();
        ASSERT_TRUE(test::FaultVfs::fired());
        ASSERT_TRUE(failed);
        if (!c.atCommit) {
            // Whatever the caller tries before its rollback fails and is not kept.
            EXPECT_THROW(sales.appendRecord({"CSL", "2"}), db::StorageError);
            EXPECT_THROW(conn.nextCounter("RvNextInv", "NEXTINV"), db::StorageError);
        }
        if (conn.inTransaction())
            conn.rollback();
        for (db::Table *t : {&stock, &clients, &sales}) {
            t->refresh();
            EXPECT_EQ(t->recordCount(), 0) << t->tableName().toStdString();
        }
        stock.appendRecord({"0001", "P2"});
        EXPECT_EQ(stock.recordCount(), 1);
    }
}

// A COMMIT of the main file and the station's together that fails after its commit point: the
// journal naming both files is gone, then flushing the folder fails. The work is there, so it is
// not reported as lost; when the files cannot be read back either, the failure says that it
// cannot tell rather than claiming either.
TEST(DatabaseFaultTest, ACommitThatFailsAfterReachingTheFilesIsNotCalledLost)
{
    SKIP_ON_SERVER("the fault-injecting file layer");
    test::FaultVfs::install();
    for (const bool unreadable : {false, true}) {
        SCOPED_TRACE(unreadable ? "the file unreadable afterwards" : "the file readable");
        QTemporaryDir tmp;
        const QString dataDir = tmp.path() + "/data";
        test::writeClientConfig(tmp.path(), dataDir);
        db::Connection conn, station;
        conn.setAliasName("Rivex");
        conn.createMissingTables(test::sampleTables());
        station.setConnectPath(tmp.path());
        station.setMainConnection(&conn);
        station.createMissingTables({db::TableDef {"RvLines", {db::str("CODE", 6)}, {}}});
        db::Table clients(&conn, "RvClients"), lines(&station, "RvLines");
        clients.open();
        lines.open();

        conn.startTransaction();
        clients.appendRecord({"C1"});
        lines.appendRecord({"L1"});
        test::FaultVfs::armDelete("-mj", unreadable);
        QString failure;
        try {
            conn.commit();
        } catch (const db::CommitUnknown &e) {
            failure = "unknown: " + e.message();
        } catch (const db::Error &e) {
            failure = e.message();
        }
        test::FaultVfs::disarm();
        ASSERT_TRUE(test::FaultVfs::fired());
        EXPECT_FALSE(conn.inTransaction());
        EXPECT_FALSE(failure.contains("nothing of it was saved")) << failure.toStdString();
        if (unreadable)
            EXPECT_TRUE(failure.startsWith("unknown: ")
                && failure.contains("cannot be told whether the work was saved"))
                << failure.toStdString();
        else
            EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        clients.refresh();
        lines.refresh();
        EXPECT_EQ(clients.recordCount(), 1);
        EXPECT_EQ(lines.recordCount(), 1);
    }
}

// Two processes sell the same product and draw numbers from the same counter, each sale in
// one transaction, and one draws numbers on its own too: no update is lost, no number shared.
// On a loaded machine a process may wait long for its turn: the workers wait far longer than
// a till would before giving up, since this is about correctness, not about waiting times.
constexpr int kSales = 150;
constexpr int kWorkerBusyMs = 120000;

TEST_F(DatabaseTest, TwoProcessesNeverLoseAnUpdateOrShareANumber)
{
    addStock("0001", "P1", 1000);
    conn.close();
    QList<QProcess *> workers;
    for (int w = 0; w < 2; ++w) {
        auto *p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VENDRA_WORKER_HOME", tmp.path());
        env.insert("VENDRA_WORKER_DATA", dataDir);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(QCoreApplication::applicationFilePath(),
            {"--gtest_filter=ConcurrencyWorker.DISABLED_Sell", "--gtest_also_run_disabled_tests"});
        workers << p;
    }
    for (QProcess *p : workers) {
        const bool finished = p->waitForFinished(240000);
        if (!finished) {
            p->kill();
            p->waitForFinished();
        }
        EXPECT_TRUE(finished);
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
        delete p;
    }
    if (HasFailure())
        return;
    conn.open();
    db::Table stock(&conn, "RvStocks");
    stock.open();
    EXPECT_EQ(stock.fieldByName(u"QTY")->asFloat(), 1000.0 - 2 * kSales);
    db::Query q(&conn);
    q.setSql("Select count(*) as N, count(distinct TRANSNO) as D from RvSales");
    q.open();
    EXPECT_EQ(q.fieldByName(u"N")->asInteger(), 4 * kSales);
    EXPECT_EQ(q.fieldByName(u"D")->asInteger(), 4 * kSales);
}

// A table opened and closed inside a transaction (a counter at each draw) keeps its shared
// lock until the transaction ends: another program's exclusive open waits for the end, then
// gets the table, whether the transaction was committed or rolled back.
TEST_F(DatabaseTest, ATableClosedInATransactionIsFreeForOthersOnceItEnds)
{
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "committed" : "rolled back");
        conn.startTransaction();
        EXPECT_GT(conn.nextCounter("RvNextInv", "NEXTINV"), 0);
        {
            db::Table t(&conn, "RvNextInv");
            t.open();
            t.close();
            t.open(); // again: the lock still held is the one it uses
        }
        endHoldingRvNextInv(commit);
    }
    // Here the table can still be opened exclusively, inside a transaction or not.
    db::Table excl(&conn, "RvNextInv");
    excl.setExclusive(true);
    conn.startTransaction();
    {
        db::Table t(&conn, "RvNextInv");
        t.open();
    }
    excl.open();
    excl.close();
    conn.commit();
    excl.open();
    EXPECT_TRUE(excl.active());
}

// A counter drawn with its table in use holds the table as an open closed in the transaction
// does, however many draws: another program's exclusive open is refused until the
// transaction ends; a draw while this handle has the table open exclusively is refused, the
// counter kept.
TEST_F(DatabaseTest, ACounterDrawnInUseHoldsItsTableUntilTheTransactionEnds)
{
    db::Database &d = conn.database();
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "committed" : "rolled back");
        conn.startTransaction();
        const qint64 first = d.nextCounterInUse("RvNextInv", "NEXTINV");
        EXPECT_EQ(d.nextCounterInUse("rvnextinv", "NEXTINV"), first + 1);
        EXPECT_GT(d.nextCounterInUse("RvNextInv", "NEXTCSL"), 0);
        endHoldingRvNextInv(commit);
        EXPECT_EQ(conn.nextCounter("RvNextInv", "NEXTINV"), commit ? first + 2 : first);
    }
    db::Table excl(&conn, "RvNextInv");
    excl.setExclusive(true);
    excl.open();
    const qint64 next = conn.nextCounter("RvNextInv", "NEXTINV");
    EXPECT_THROW(d.nextCounterInUse("RvNextInv", "NEXTINV"), db::Error);
    excl.close();
    EXPECT_EQ(d.nextCounterInUse("RvNextInv", "NEXTINV"), next + 1);
}

// A worker process opens the data its parent test made, through the configuration it wrote.
// Two workers rewriting that configuration at once would let one read it half written.
static void openParentsData(db::Connection &c)
{
    const QString home = qEnvironmentVariable("VENDRA_WORKER_HOME");
    ASSERT_FALSE(home.isEmpty());
    qputenv("XDG_CONFIG_HOME", (home + "/config").toUtf8());
    c.setAliasName("Rivex");
}

TEST(OpenLockWorker, DISABLED_OpenExclusively)
{
    db::Connection c;
    openParentsData(c);
    ASSERT_FALSE(HasFatalFailure());
    db::Table t(&c, "RvNextInv");
    t.setExclusive(true);
    bool opened = true;
    try {
        t.open();
    } catch (const db::Error &) {
        opened = false;
    }
    EXPECT_EQ(opened, qEnvironmentVariable("VENDRA_WORKER_EXPECT") == "opened");
}

TEST(ConcurrencyWorker, DISABLED_Sell)
{
    db::Connection c;
    openParentsData(c);
    ASSERT_FALSE(HasFatalFailure());
    db::Table stock(&c, "RvStocks"), sales(&c, "RvSales");
    stock.setIndexName("PRIMARY");
    stock.open();
    sales.open();
    c.database().setBusyTimeout(kWorkerBusyMs);
    for (int i = 0; i < kSales; ++i) {
        c.startTransaction();
        ASSERT_TRUE(stock.locate("WHOUSE;PROD_CODE", {"0001", "P1"}));
        stock.edit();
        stock.fieldByName(u"QTY")->setValue(stock.fieldByName(u"QTY")->asFloat() - 1);
        stock.post();
        sales.appendRecord({"CSL", QString::number(c.nextCounter("RvNextInv", "NEXTINV"))});
        c.commit();
        // And a number drawn outside any transaction.
        sales.appendRecord({"CSL", QString::number(c.nextCounter("RvNextInv", "NEXTINV"))});
    }
}

} // namespace
