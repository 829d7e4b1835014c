#include "DbFixture.h"

#include "platform/db/Error.h"
#include "platform/db/PgLink.h"

#include "support/FaultVfs.h"

#include <QThread>
#include <functional>
#include <optional>
#include <sqlite3.h>

namespace {

using db::Filter;
using db::Table;

// Another workstation: its own connection to the data, writing outside this process's engine
// (and so outside anything it keeps in memory).
void otherWorkstation(const QString &dataDir, const char *sql)
{
    test::execElsewhere(dataDir, sql);
}

// 300 stock rows of warehouse 0003, P0100 to P0698 by twos with quantities 0 to 299, written by
// another workstation.
void addStockRowsElsewhere(const QString &dataDir)
{
    QString rows;
    for (int i = 0; i < 300; ++i)
        rows += QStringLiteral("INSERT INTO RvStocks (WHOUSE, PROD_CODE, QTY) VALUES ('0003', "
                               "'P%1', %2);")
                    .arg(i * 2 + 100, 4, 10, QLatin1Char('0'))
                    .arg(i);
    otherWorkstation(dataDir, rows.toUtf8().constData());
}

// Those rows added, and `t` open on them alone in key order.
void openStockRowsAddedElsewhere(Table &t, const QString &dataDir)
{
    addStockRowsElsewhere(dataDir);
    t.setIndexName("PRIMARY");
    t.open();
    t.setRange({"0003"}, {"0003"});
}

class TableTest : public test::DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // Inserted out of order; C02 twice in warehouse 0001 would break PRIMARY uniqueness,
        // so ties are shown on the BARCODE index instead.
        addStock("0002", "B01", 5);
        addStock("0001", "C03", 7);
        addStock("0001", "A01", 1);
        addStock("0001", "B02", 3);
    }
};

TEST_F(TableTest, WalksInIndexOrderAndInInsertionOrderWithoutIndex)
{
    Table t(&conn, "rvstocks.ADT");
    t.open();
    EXPECT_EQ(walk(t, "PROD_CODE"), QStringList({"B01", "C03", "A01", "B02"}));
    t.setIndexName("primary");
    EXPECT_EQ(walk(t, "PROD_CODE"), QStringList({"A01", "B02", "C03", "B01"}));
    // Equal keys (all barcodes empty in warehouse 0001) come out in insertion order.
    t.setIndexName("BARCODE");
    EXPECT_EQ(walk(t, "PROD_CODE"), QStringList({"C03", "A01", "B02", "B01"}));
    EXPECT_THROW(t.setIndexName("NOSUCH"), db::Error);
    EXPECT_EQ(t.indexName(), "BARCODE");
    t.setIndexFieldNames("PROD_CODE");
    EXPECT_EQ(walk(t, "PROD_CODE"), QStringList({"A01", "B01", "B02", "C03"}));
}

TEST_F(TableTest, CursorFlagsAndMoves)
{
    Table t(&conn, "RvStocks");
    t.setIndexName("PRIMARY");
    t.open();
    EXPECT_TRUE(t.bof());
    EXPECT_FALSE(t.eof());
    t.prior();
    EXPECT_EQ(t.fieldByName(u"PROD_CODE")->asString(), "A01");
    EXPECT_EQ(t.moveBy(2), 2);
    EXPECT_EQ(t.fieldByName(u"PROD_CODE")->asString(), "C03");
    EXPECT_EQ(t.moveBy(5), 1);
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.fieldByName(u"PROD_CODE")->asString(), "B01");
    t.last();
    EXPECT_TRUE(t.eof());
    t.prior();
    EXPECT_FALSE(t.eof());
    EXPECT_EQ(t.fieldByName(u"PROD_CODE")->asString(), "C03");
    EXPECT_EQ(t.recordCount(), 4);
    t.close();
    t.close(); // closing a closed table does nothing
    EXPECT_FALSE(t.active());
}

TEST_F(TableTest, EmptyViewReadsNullsAndIsBothEnds)
{
    Table t(&conn, "RvStocks");
    t.setFilter(Filter::eq("WHOUSE", "9999"));
    t.setFiltered(true);
    t.open();
    EXPECT_TRUE(t.isEmpty());
    EXPECT_EQ(t.recordCount(), 0);
    EXPECT_EQ(t.fieldByName(u"QTY")->asFloat(), 0.0);
    EXPECT_EQ(t.fieldByName(u"PROD_CODE")->asString(), "");
    EXPECT_THROW(t.remove(), db::Error);
}

TEST_F(TableTest, RangesFindKeyAndLocate)
{
    Table t(&conn, "RvStocks");
    t.setIndexName("PRIMARY");
    t.open();
    t.setRange({"0001", "B"}, {"0001", "C99"});
    EXPECT_EQ(walk(t, "PROD_CODE"), QStringList({"B02", "C03"}));
    EXPECT_EQ(t.recordCount(), 2);
    // findKey with fewer values than key fields matches the leading field.
    t.cancelRange();
    EXPECT_TRUE(t.findKey({"0002"}));
    EXPECT_EQ(t.fieldByName(u"PROD_CODE")->asString(), "B01");
    EXPECT_FALSE(t.findKey({"0003"}));
    EXPECT_EQ(t.fieldByName(u"PROD_CODE")->asString(), "B01"); // stays put

    EXPECT_TRUE(t.locate("WHOUSE;PROD_CODE", {"0001", "b0"}, {true, true}));
    EXPECT_EQ(t.fieldByName(u"PROD_CODE")->asString(), "B02");
    EXPECT_FALSE(t.locate("PROD_CODE", {"b02"}));
    EXPECT_EQ(t.fieldByName(u"PROD_CODE")->asString(), "B02");
    EXPECT_TRUE(t.locate("prod_code", {"b02"}, {false, true}));
    // A value longer than the field (15) finds nothing rather than its first 15 characters.
    EXPECT_FALSE(t.locate("PROD_CODE", {"B02" + QString(13, 'X')}));
}

TEST_F(TableTest, RangeWithTextBoundsOnADoubleKey)
{
    Table t(&conn, "RvStocks");
    t.open();
    for (double s : {9.0, 100.0, 20.0, 1000.0}) {
        t.append();
        t.fieldByName(u"PROD_CODE")->setValue(QString::number(s));
        t.fieldByName(u"SERIAL")->setValue(s);
        t.post();
    }
    t.setIndexName("SERIAL");
    // Text bounds compare as numbers on a double index, so "20".."100" is not empty.
    t.setRange({"20"}, {"100"});
    EXPECT_EQ(walk(t, "PROD_CODE"), QStringList({"20", "100"}));
}

TEST_F(TableTest, PostsThroughOneComponentShowInOthers)
{
    Table a(&conn, "RvStocks"), b(&conn, "RvStocks");
    a.setIndexName("PRIMARY");
    b.setIndexName("PRIMARY");
    a.open();
    b.open(); // on A01
    a.append();
    a.fieldByName(u"WHOUSE")->setValue("0001");
    a.fieldByName(u"PROD_CODE")->setValue("A02");
    a.post();
    EXPECT_EQ(a.fieldByName(u"PROD_CODE")->asString(), "A02"); // the posted row is current
    b.next();
    EXPECT_EQ(b.fieldByName(u"PROD_CODE")->asString(), "A02");
    EXPECT_EQ(b.recordCount(), 5);
}

TEST_F(TableTest, DeleteLeavesTheCursorOnTheNextRow)
{
    Table t(&conn, "RvStocks");
    t.setIndexName("PRIMARY");
    t.open();
    t.next(); // B02
    t.remove();
    EXPECT_EQ(t.fieldByName(u"PROD_CODE")->asString(), "C03");
    t.last();
    t.remove();
    EXPECT_EQ(t.fieldByName(u"PROD_CODE")->asString(), "C03");
    EXPECT_FALSE(t.isEmpty());
    while (!t.isEmpty())
        t.remove();
    EXPECT_EQ(t.recordCount(), 0);
}

TEST_F(TableTest, AWalkThatPostsEachRowNeitherSkipsNorRepeats)
{
    Table t(&conn, "RvStocks");
    t.setIndexName("PRIMARY");
    t.open();
    QStringList seen;
    for (t.first(); !t.eof(); t.next()) {
        seen << t.fieldByName(u"PROD_CODE")->asString();
        t.edit();
        t.fieldByName(u"QTY")->setValue(t.fieldByName(u"QTY")->asFloat() + 10);
        t.post();
    }
    EXPECT_EQ(seen, QStringList({"A01", "B02", "C03", "B01"}));
    EXPECT_EQ(walk(t, "QTY"), QStringList({"11", "13", "17", "15"}));
}

TEST_F(TableTest, ARowThatLeavesTheFilterOnPostIsNotSkippedPast)
{
    Table t(&conn, "RvStocks");
    t.setIndexName("PRIMARY");
    t.setFilter(Filter::lt("QTY", 100));
    t.setFiltered(true);
    t.open();
    QStringList seen;
    for (t.first(); !t.eof(); t.next()) {
        seen << t.fieldByName(u"PROD_CODE")->asString();
        t.fieldByName(u"QTY")->setValue(500); // leaves the filter
        t.post();
    }
    EXPECT_EQ(seen, QStringList({"A01", "B02", "C03", "B01"}));
    t.refresh();
    EXPECT_TRUE(t.isEmpty());
}

TEST_F(TableTest, EditConflictIsRefusedAndNothingIsOverwritten)
{
    Table a(&conn, "RvStocks"), b(&conn, "RvStocks");
    a.setIndexName("PRIMARY");
    b.setIndexName("PRIMARY");
    a.open();
    b.open();
    a.edit(); // a window left in edit mode
    a.fieldByName(u"QTY")->setValue(50);
    b.edit();
    b.fieldByName(u"QTY")->setValue(2);
    b.post(); // not blocked by a's edit
    EXPECT_THROW(a.post(), db::Error);
    EXPECT_EQ(a.state(), db::DataSetState::Edit);
    EXPECT_EQ(a.fieldByName(u"QTY")->asFloat(), 50.0); // typed value kept
    a.cancel();
    EXPECT_EQ(a.fieldByName(u"QTY")->asFloat(), 1.0);
    a.refresh();
    EXPECT_EQ(a.fieldByName(u"QTY")->asFloat(), 2.0);
    // An edit begun after the other post starts from the posted value.
    a.edit();
    EXPECT_EQ(a.fieldByName(u"QTY")->asFloat(), 2.0);
    a.fieldByName(u"QTY")->setValue(3);
    a.post();
    b.refresh();
    EXPECT_EQ(b.fieldByName(u"QTY")->asFloat(), 3.0);
}

TEST_F(TableTest, CancelRestoresValuesAndPosition)
{
    Table t(&conn, "RvStocks");
    t.setIndexName("PRIMARY");
    t.open();
    t.next();
    t.fieldByName(u"PROD_NAME")->setValue("changed"); // puts the table in edit
    EXPECT_EQ(t.state(), db::DataSetState::Edit);
    t.cancel();
    EXPECT_EQ(t.fieldByName(u"PROD_NAME")->asString(), "B02");
    t.insert();
    t.fieldByName(u"PROD_CODE")->setValue("ZZZ");
    t.cancel();
    EXPECT_EQ(t.fieldByName(u"PROD_CODE")->asString(), "B02");
    EXPECT_EQ(t.recordCount(), 4);
}

// A post of its own that storage fails (the disk full, the server gone) leaves nothing pending:
// the record is the stored one, and the next post writes only what it was given.
TEST(TableStorageTest, AWriteThatStorageFailedIsNeverWrittenLater)
{
    test::FaultVfs::install();
    for (const bool inserting : {true, false}) {
        SCOPED_TRACE(inserting ? "new record" : "edit");
        QTemporaryDir tmp;
        const QString dataDir = tmp.path() + "/data";
        test::writeClientConfig(tmp.path(), dataDir);
        db::Connection conn;
        conn.setAliasName("Rivex");
        conn.createMissingTables(test::sampleTables());
        Table t(&conn, "RvStocks");
        t.setIndexName("PRIMARY");
        t.open();
        t.appendRecord({"0001", "A01", "", "A01", 1.0});
        if (inserting) {
            t.append();
            t.fieldByName(u"WHOUSE")->setValue("0001");
            t.fieldByName(u"PROD_CODE")->setValue("LOST");
        } else {
            t.edit();
        }
        t.fieldByName(u"QTY")->setValue(50);
        // The storage fails between the typing and the post.
        std::optional<test::ServerGone> gone;
        if (test::onServer())
            gone.emplace(dataDir);
        else
            test::FaultVfs::arm(dataDir, 1, SQLITE_FULL);
        EXPECT_THROW(t.post(), db::StorageError);
        test::FaultVfs::disarm();
        if (gone)
            gone->back();
        EXPECT_EQ(t.state(), db::DataSetState::Browse);
        t.append();
        t.fieldByName(u"WHOUSE")->setValue("0001");
        t.fieldByName(u"PROD_CODE")->setValue("B01");
        t.fieldByName(u"QTY")->setValue(2);
        t.post();
        QStringList stored;
        for (t.first(); !t.eof(); t.next())
            stored << t.fieldByName(u"PROD_CODE")->asString() + ' '
                    + t.fieldByName(u"QTY")->asString();
        EXPECT_EQ(stored, (QStringList {"A01 1", "B01 2"}));
    }
}

TEST_F(TableTest, MovingPostsAPendingEdit)
{
    Table t(&conn, "RvStocks");
    t.setIndexName("PRIMARY");
    t.open();
    t.fieldByName(u"QTY")->setValue(42);
    t.next();
    t.first();
    EXPECT_EQ(t.fieldByName(u"QTY")->asFloat(), 42.0);
}

TEST_F(TableTest, EventsRunInOrderAndSilentAbortRestoresState)
{
    Table t(&conn, "RvStocks");
    t.setIndexName("PRIMARY");
    QStringList log;
    auto rec = [&](const char *n) { return [&log, n](db::DataSet &) { log << n; }; };
    t.beforeOpen = rec("beforeOpen");
    t.afterOpen = rec("afterOpen");
    t.beforeInsert = rec("beforeInsert");
    t.onNewRecord = [&](db::DataSet &ds) {
        log << "onNewRecord";
        ds.fieldByName(u"WHOUSE")->setValue("0009");
    };
    t.afterInsert = rec("afterInsert");
    t.beforeEdit = rec("beforeEdit");
    t.afterEdit = rec("afterEdit");
    t.beforePost = rec("beforePost");
    t.afterPost = rec("afterPost");
    t.beforeDelete = rec("beforeDelete");
    t.afterDelete = rec("afterDelete");
    t.afterScroll = rec("afterScroll");
    t.open();
    t.append();
    EXPECT_EQ(t.fieldByName(u"WHOUSE")->asString(), "0009");
    t.fieldByName(u"PROD_CODE")->setValue("N1");
    t.post();
    t.edit();
    t.post();
    EXPECT_EQ(log,
        QStringList({"beforeOpen", "afterOpen", "beforeInsert", "onNewRecord", "afterInsert",
            "beforePost", "afterPost", "beforeEdit", "afterEdit", "beforePost", "afterPost"}));

    t.beforePost = [](db::DataSet &) { throw SilentAbort(); };
    t.fieldByName(u"QTY")->setValue(9);
    EXPECT_THROW(t.post(), SilentAbort);
    EXPECT_EQ(t.state(), db::DataSetState::Edit);
    t.cancel();
    t.refresh();
    EXPECT_EQ(t.fieldByName(u"QTY")->asFloat(), 0.0);

    t.beforeDelete = [](db::DataSet &) { throw SilentAbort(); };
    EXPECT_THROW(t.remove(), SilentAbort);
    EXPECT_EQ(t.recordCount(), 5);
    t.beforeInsert = [](db::DataSet &) { throw SilentAbort(); };
    EXPECT_THROW(t.insert(), SilentAbort);
    EXPECT_EQ(t.state(), db::DataSetState::Browse);
    EXPECT_EQ(t.fieldByName(u"PROD_CODE")->asString(), "N1");
}

// A new record refused while it is made leaves the record read before current as it was read,
// whether it was read with the rows around it or written and kept alone.
TEST_F(TableTest, ARefusedNewRecordLeavesTheRecordReadBefore)
{
    Table t(&conn, "RvStocks");
    t.setIndexName("PRIMARY");
    t.open();
    t.onNewRecord = [](db::DataSet &) { throw SilentAbort(); };
    t.first();
    t.next();
    EXPECT_THROW(t.insert(), SilentAbort);
    EXPECT_EQ(t.state(), db::DataSetState::Browse);
    EXPECT_EQ(t.fieldByName(u"PROD_CODE")->asString(), "B02");
    EXPECT_EQ(t.fieldByName(u"QTY")->asFloat(), 3.0);
    t.edit();
    t.fieldByName(u"QTY")->setValue(5.0);
    t.post();
    EXPECT_THROW(t.insert(), SilentAbort);
    EXPECT_EQ(t.fieldByName(u"PROD_CODE")->asString(), "B02");
    EXPECT_EQ(t.fieldByName(u"QTY")->asFloat(), 5.0);
    t.next();
    EXPECT_EQ(t.fieldByName(u"PROD_CODE")->asString(), "C03");
    Table again(&conn, "RvStocks");
    again.open();
    ASSERT_TRUE(again.locate("PROD_CODE", {"B02"}));
    EXPECT_EQ(again.fieldByName(u"QTY")->asFloat(), 5.0);
    EXPECT_EQ(again.recordCount(), 4);
}

// A guard sees a pending record before anything posts it: beforeInsert before an insert's
// implicit post, beforeImplicitPost before a move's, refresh's or re-order's. A refusal keeps
// the record pending and unwritten; a guard that posts the record itself leaves nothing to post.
TEST_F(TableTest, GuardsHaveTheirSayBeforeAPendingRecordIsPostedImplicitly)
{
    Table t(&conn, "RvStocks");
    t.setIndexName("PRIMARY");
    t.open();
    QStringList log;
    t.beforePost = [&](db::DataSet &) { log << "beforePost"; };
    bool refuse = true;
    const auto guard = [&](const char *name) {
        return [&, name](db::DataSet &ds) {
            log << QString("%1 %2").arg(
                name, ds.state() == db::DataSetState::Browse ? "browse" : "pending");
            if (ds.state() != db::DataSetState::Browse && refuse)
                throw SilentAbort();
        };
    };
    t.beforeInsert = guard("beforeInsert");
    t.beforeImplicitPost = guard("beforeImplicitPost");
    const auto countRows = [this] {
        db::Query q(&conn);
        q.setSql("Select Count(*) From RvStocks");
        q.open();
        return int(q.fields().front()->asInteger());
    };
    const struct
    {
        const char *action;
        std::function<void()> run;
        const char *guard;
    } cases[] = {
        {"insert", [&] { t.insert(); }, "beforeInsert"},
        {"first", [&] { t.first(); }, "beforeImplicitPost"},
        {"locate", [&] { t.locate("PROD_CODE", {"A01"}); }, "beforeImplicitPost"},
        {"refresh", [&] { t.refresh(); }, "beforeImplicitPost"},
        {"index", [&] { t.setIndexName("BARCODE"); }, "beforeImplicitPost"},
    };
    int stored = 4;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        refuse = true;
        t.setIndexName("PRIMARY");
        t.append();
        t.fieldByName(u"PROD_CODE")->setValue("N1");
        log.clear();
        EXPECT_THROW(c.run(), SilentAbort);
        EXPECT_EQ(log, QStringList {QString(c.guard) + " pending"});
        EXPECT_EQ(t.state(), db::DataSetState::Insert);
        EXPECT_EQ(t.fieldByName(u"PROD_CODE")->asString(), "N1");
        EXPECT_EQ(t.indexName(), "PRIMARY");
        EXPECT_EQ(countRows(), stored);

        // Let through, the record is posted once, after the guard.
        refuse = false;
        log.clear();
        t.fieldByName(u"WHOUSE")->setValue(QString("%1").arg(stored, 4, 10, QChar('0')));
        c.run();
        EXPECT_EQ(log.value(0), QString(c.guard) + " pending");
        EXPECT_EQ(log.count("beforePost"), 1);
        EXPECT_EQ(countRows(), ++stored);
        if (t.state() == db::DataSetState::Insert)
            t.cancel();
    }
    // A record the guard posts itself is not posted again.
    t.beforeImplicitPost = [](db::DataSet &ds) { ds.post(); };
    t.append();
    t.fieldByName(u"PROD_CODE")->setValue("N2");
    log.clear();
    t.first();
    EXPECT_EQ(log, QStringList {"beforePost"});
    EXPECT_EQ(countRows(), ++stored);
}

TEST_F(TableTest, AfterPostMayWalkTheSameTableWhileAnOuterWalkGoesOn)
{
    Table t(&conn, "RvStocks");
    t.setIndexName("PRIMARY");
    t.open();
    int inner = 0;
    t.afterPost = [&](db::DataSet &ds) {
        const db::Bookmark b = ds.bookmark();
        ds.disableControls();
        for (ds.first(); !ds.eof(); ds.next())
            ++inner;
        ds.gotoBookmark(b);
        ds.enableControls();
    };
    QStringList seen;
    for (t.first(); !t.eof(); t.next()) {
        seen << t.fieldByName(u"PROD_CODE")->asString();
        t.edit();
        t.fieldByName(u"QTY")->setValue(0);
        t.post();
    }
    EXPECT_EQ(seen, QStringList({"A01", "B02", "C03", "B01"}));
    EXPECT_EQ(inner, 16);
}

TEST_F(TableTest, BookmarksSurviveRefreshAndFilterSwitching)
{
    Table t(&conn, "RvStocks");
    t.setIndexName("PRIMARY");
    t.setFilter(Filter::eq("WHOUSE", "0001"));
    t.setFiltered(true);
    t.open();
    t.next();
    const db::Bookmark b = t.bookmark();
    t.refresh();
    EXPECT_EQ(t.fieldByName(u"PROD_CODE")->asString(), "B02");
    t.setFiltered(false);
    t.setFiltered(true);
    t.gotoBookmark(b);
    EXPECT_EQ(t.fieldByName(u"PROD_CODE")->asString(), "B02");
    EXPECT_THROW(t.gotoBookmark(db::Bookmark {}), db::Error);
}

// A view kept while another filter is used comes back whole when the keeping ends: the filter
// it had, on or off as it was, also when the scope is left by an error.
TEST_F(TableTest, AKeptViewComesBackAsItWas)
{
    Table t(&conn, "RvStocks");
    t.setIndexName("PRIMARY");
    t.open();
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        t.setFilter(Filter::eq("WHOUSE", "0001"));
        t.setFiltered(on);
        try {
            const db::ViewKept kept(t);
            t.setFilter(Filter::eq("WHOUSE", "0002"));
            t.setFiltered(true);
            EXPECT_EQ(walk(t, "PROD_CODE"), QStringList({"B01"}));
            throw db::Error("left by an error");
        } catch (const db::Error &) { }
        EXPECT_EQ(t.filtered(), on);
        EXPECT_EQ(walk(t, "PROD_CODE"),
            on ? QStringList({"A01", "B02", "C03"}) : QStringList({"A01", "B02", "C03", "B01"}));
    }
}

TEST_F(TableTest, ExclusiveOpenStandsAlone)
{
    Table shared(&conn, "RvStocks"), excl(&conn, "RvStocks");
    excl.setExclusive(true);
    shared.open();
    EXPECT_THROW(excl.open(), db::Error);
    shared.close();
    excl.open();
    EXPECT_THROW(shared.open(), db::Error);
    excl.close();
    shared.open();
    EXPECT_TRUE(shared.active());
}

TEST_F(TableTest, EmptyTableRestartsAutoIncrementAndAssignedValuesWin)
{
    Table t(&conn, "RvLogFile");
    t.open();
    t.appendRecord({"ADM"});
    t.appendRecord({"ADM"});
    EXPECT_EQ(t.fieldByName(u"ID")->asInteger(), 2);
    t.append();
    t.fieldByName(u"ID")->setValue(10);
    t.post();
    t.appendRecord({"ADM"});
    EXPECT_EQ(t.fieldByName(u"ID")->asInteger(), 11);
    t.remove(); // a deleted last value is not handed out again
    t.appendRecord({"ADM"});
    EXPECT_EQ(t.fieldByName(u"ID")->asInteger(), 12);
    t.emptyTable();
    EXPECT_EQ(t.recordCount(), 0);
    t.appendRecord({"ADM"});
    EXPECT_EQ(t.fieldByName(u"ID")->asInteger(), 1);
    t.reindex();
    EXPECT_EQ(t.recordCount(), 1);
}

// Texts are kept letter for letter whatever their letters and length (the short plain ones
// and the others take different ways into the file): read back, found by a bound value, and
// equal to the same text written in a statement.
TEST_F(TableTest, TextsAreKeptLetterForLetter)
{
    const QString accented = QStringLiteral("Zo\u00eb \u00dcmlaut \u20ac");
    const QStringList texts {QString(), QStringLiteral("A01"), accented, QString(256, 'a'),
        QString(257, 'b'), QString(299, 'c') + QChar(0xe9)};
    Table t(&conn, "RvSales");
    t.open();
    for (int i = 0; i < texts.size(); ++i) {
        t.append();
        t.fieldByName(u"TRANSNO")->setValue(QString::number(i));
        t.fieldByName(u"DELIVERADD")->setValue(texts[i]);
        t.post();
    }
    Table again(&conn, "RvSales");
    again.open();
    for (int i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(again.locate("TRANSNO", {QString::number(i)}));
        EXPECT_EQ(again.fieldByName(u"DELIVERADD")->asString(), texts[i]);
        if (!texts[i].isEmpty()) {
            ASSERT_TRUE(again.locate("DELIVERADD", {texts[i]}));
            EXPECT_EQ(again.fieldByName(u"TRANSNO")->asString(), QString::number(i));
        }
    }
    db::Query q(&conn);
    q.setSql(QStringLiteral(
        "Select Count(*) As N from RvSales where DELIVERADD = 'Zo\u00eb \u00dcmlaut \u20ac'"));
    q.open();
    EXPECT_EQ(q.fieldByName(u"N")->asInteger(), 1);
}

TEST_F(TableTest, CalculatedAndChainedLookupFields)
{
    {
        Table c(&conn, "RvClients");
        c.open();
        c.appendRecord({"C1", "Alpha Stores", "Nairobi"});
    }
    Table clients(&conn, "RvClients");
    clients.setIndexName("PRIMARY");
    clients.open();
    Table sales(&conn, "RvSales");
    auto *custName = sales.addLookupField(
        "CustName", db::FieldType::String, 40, "CUSTNO", &clients, "CUSTNO", "CUSTNAME");
    // A second lookup keyed on the first one's result.
    auto *town = sales.addLookupField(
        "Town", db::FieldType::String, 20, "CustName", &clients, "CUSTNAME", "TOWN");
    auto *label = sales.addCalcField("Label", db::FieldType::String, 60);
    int calcs = 0;
    sales.onCalcFields = [&](db::DataSet &ds) {
        ++calcs;
        ds.fieldByName(u"Label")->setValue(
            ds.fieldByName(u"TRANSNO")->asString() + "/" + ds.fieldByName(u"Town")->asString());
    };
    sales.open();
    sales.append();
    sales.fieldByName(u"TRANSNO")->setValue("CSL1");
    sales.fieldByName(u"CUSTNO")->setValue("C1");
    EXPECT_EQ(custName->asString(), "Alpha Stores");
    EXPECT_EQ(town->asString(), "Nairobi");
    EXPECT_EQ(label->asString(), "CSL1/Nairobi");
    sales.post();
    sales.append();
    sales.fieldByName(u"CUSTNO")->setValue("NONE");
    EXPECT_TRUE(custName->isNull()); // a lookup that finds nothing is empty
    sales.cancel();
    EXPECT_EQ(label->asString(), "CSL1/Nairobi");
    EXPECT_GT(calcs, 0);
    custName->setValue("Assigned"); // lookups can be assigned in the buffer
    EXPECT_EQ(custName->asString(), "Assigned");
}

// A walk that edits every row without reading the calculated fields computes none of them;
// a read computes them once for the record it stands on, from that record's values.
TEST_F(TableTest, CalculatedFieldsWhenReadWaitForARead)
{
    Table t(&conn, "RvStocks");
    t.setIndexName("PRIMARY");
    auto *worth = t.addCalcField("Worth", db::FieldType::Double);
    int calcs = 0;
    t.onCalcFields = [&](db::DataSet &ds) {
        ++calcs;
        ds.fieldByName(u"Worth")->setValue(ds.fieldByName(u"QTY")->asFloat() * 10);
    };
    t.open();
    t.setCalcFieldsWhenRead(true);
    calcs = 0;
    for (t.first(); !t.eof(); t.next()) {
        t.edit();
        t.fieldByName(u"QTY")->setValue(t.fieldByName(u"QTY")->asFloat() + 1);
        t.post();
    }
    EXPECT_EQ(calcs, 0);
    t.last(); // 0002 B01: 5 + 1
    EXPECT_DOUBLE_EQ(worth->asFloat(), 60);
    EXPECT_DOUBLE_EQ(worth->asFloat(), 60);
    EXPECT_EQ(calcs, 1);
    t.edit();
    t.fieldByName(u"QTY")->setValue(2);
    EXPECT_DOUBLE_EQ(worth->asFloat(), 20); // the value just set
    EXPECT_EQ(calcs, 2);
    t.cancel();
    // Switched off, what is due is still computed when read, and each move computes again.
    t.setCalcFieldsWhenRead(false);
    EXPECT_DOUBLE_EQ(worth->asFloat(), 60);
    EXPECT_EQ(calcs, 3);
    t.first(); // 0001 A01: 1 + 1
    EXPECT_EQ(calcs, 4);
    EXPECT_DOUBLE_EQ(worth->asFloat(), 20);
    EXPECT_EQ(calcs, 4);
}

TEST_F(TableTest, RollbackResetsBuffersAndPositions)
{
    Table t(&conn, "RvStocks");
    t.setIndexName("PRIMARY");
    t.open();
    conn.startTransaction();
    EXPECT_THROW(conn.startTransaction(), db::Error);
    t.edit();
    t.fieldByName(u"QTY")->setValue(99);
    t.post();
    t.append();
    t.fieldByName(u"WHOUSE")->setValue("0000");
    t.fieldByName(u"PROD_CODE")->setValue("NEW");
    t.post();
    t.edit();
    t.fieldByName(u"QTY")->setValue(5);
    conn.rollback();
    EXPECT_EQ(t.state(), db::DataSetState::Browse);
    EXPECT_EQ(t.recordCount(), 4);
    t.first();
    EXPECT_EQ(t.fieldByName(u"QTY")->asFloat(), 1.0);
}

// Two customers, their table open by its primary index, and the sales with a lookup of the
// customer's name, not yet open (a test may add fields first).
struct SalesWithCustomers
{
    explicit SalesWithCustomers(db::Connection &conn)
        : clients(&conn, "RvClients")
        , sales(&conn, "RvSales")
    {
        {
            Table c(&conn, "RvClients");
            c.open();
            c.appendRecord({"C1", "Alpha Stores", "Nairobi"});
            c.appendRecord({"C2", "Beta Traders", "Mombasa"});
        }
        clients.setIndexName("PRIMARY");
        clients.open();
        custName = sales.addLookupField(
            "CustName", db::FieldType::String, 40, "CUSTNO", &clients, "CUSTNO", "CUSTNAME");
    }
    Table clients;
    Table sales;
    db::Field *custName = nullptr;
};

// What the engine keeps in memory (lookups found, rows read ahead, rows written) never hides
// what other workstations or other components wrote where the table is read again.
TEST_F(TableTest, KeptValuesFollowWritesElsewhere)
{
    SalesWithCustomers world(conn);
    Table &sales = world.sales;
    db::Field *custName = world.custName;
    sales.open();
    sales.appendRecord({"CSL", "1", 10, QVariant(), "C1"});
    sales.appendRecord({"CSL", "2", 20, QVariant(), "C2"});
    sales.first();
    EXPECT_EQ(custName->asString(), "Alpha Stores");

    // Another workstation renames the customer: the record read again shows it.
    otherWorkstation(dataDir, "UPDATE RvClients SET CUSTNAME = 'Alpha Ltd' WHERE CUSTNO = 'C1'");
    sales.next();
    sales.prior();
    EXPECT_EQ(custName->asString(), "Alpha Ltd");
    sales.refresh();
    EXPECT_EQ(custName->asString(), "Alpha Ltd");

    // A component of this program renames it: shown at once, on the same record.
    Table other(&conn, "RvClients");
    other.setIndexName("PRIMARY");
    other.open();
    ASSERT_TRUE(other.locate("CUSTNO", {"C1"}));
    other.fieldByName(u"CUSTNAME")->setValue("Alpha Group");
    other.post();
    EXPECT_EQ(custName->asString(), "Alpha Group");

    // A changed key finds its own row; an unrelated assignment keeps the one found.
    sales.edit();
    sales.fieldByName(u"CUSTNO")->setValue("C2");
    EXPECT_EQ(custName->asString(), "Beta Traders");
    sales.fieldByName(u"TRANSNET")->setValue(5.0);
    EXPECT_EQ(custName->asString(), "Beta Traders");
    sales.cancel();
    EXPECT_EQ(custName->asString(), "Alpha Group");
}

// Inside a transaction, lookups by the same keys are answered from one read of the row; a
// write to the looked-up table between them has every one of them found again.
TEST_F(TableTest, LookupsByTheSameKeysInATransactionFollowWritesBetweenThem)
{
    SalesWithCustomers world(conn);
    Table &clients = world.clients;
    Table &sales = world.sales;
    db::Field *custName = world.custName;
    auto *town = sales.addLookupField(
        "Town", db::FieldType::String, 20, "CUSTNO", &clients, "CUSTNO", "TOWN");
    sales.open();
    conn.startTransaction();
    sales.appendRecord({"CSL", "1", 10, QVariant(), "C1"});
    sales.appendRecord({"CSL", "2", 20, QVariant(), "C2"});
    sales.first();
    EXPECT_EQ(custName->asString(), "Alpha Stores");
    EXPECT_EQ(town->asString(), "Nairobi");
    sales.next();
    EXPECT_EQ(town->asString(), "Mombasa");
    EXPECT_EQ(custName->asString(), "Beta Traders");
    Table other(&conn, "RvClients");
    other.setIndexName("PRIMARY");
    other.open();
    ASSERT_TRUE(other.locate("CUSTNO", {"C2"}));
    other.edit();
    other.fieldByName(u"CUSTNAME")->setValue("Beta Ltd");
    other.fieldByName(u"TOWN")->setValue("Kisumu");
    other.post();
    EXPECT_EQ(custName->asString(), "Beta Ltd");
    EXPECT_EQ(town->asString(), "Kisumu");
    sales.first();
    EXPECT_EQ(town->asString(), "Nairobi");
    EXPECT_EQ(custName->asString(), "Alpha Stores");
    conn.commit();
}

TEST_F(TableTest, AWalkSeesRowsOtherWorkstationsAddAndRemoveAroundIt)
{
    // Enough rows that the walk reads ahead of its cursor.
    Table t(&conn, "RvStocks");
    openStockRowsAddedElsewhere(t, dataDir);
    ASSERT_EQ(t.recordCount(), 300);
    QStringList seen;
    t.first();
    for (int i = 0; i < 150 && !t.eof(); ++i, t.next())
        seen << t.fieldByName(u"PROD_CODE")->asString();
    EXPECT_EQ(seen.last(), "P0398");
    // Another workstation adds a row just behind and just ahead of the cursor, removes the
    // row after it and changes one further on, while this one is slow to take its next step.
    otherWorkstation(dataDir,
        "INSERT INTO RvStocks (WHOUSE, PROD_CODE) VALUES ('0003', 'P0397');"
        "INSERT INTO RvStocks (WHOUSE, PROD_CODE) VALUES ('0003', 'P0401');"
        "DELETE FROM RvStocks WHERE PROD_CODE = 'P0402';"
        "UPDATE RvStocks SET QTY = 999 WHERE PROD_CODE = 'P0404'");
    QThread::msleep(150);
    QStringList after;
    for (; !t.eof(); t.next())
        after << t.fieldByName(u"PROD_CODE")->asString();
    ASSERT_GE(after.size(), 4);
    EXPECT_EQ(after.mid(0, 3), QStringList({"P0400", "P0401", "P0404"}));
    EXPECT_EQ(after.size(), 150); // 149 left of the first rows, one added, one removed
    EXPECT_EQ(after.last(), "P0698");
    t.first();
    t.moveBy(153); // P0397 now stands behind P0398
    EXPECT_EQ(t.fieldByName(u"PROD_CODE")->asString(), "P0404");
    EXPECT_EQ(t.fieldByName(u"QTY")->asFloat(), 999.0);
    // Walking back over the same rows meets them in reverse, none twice.
    QStringList back;
    for (t.last(); !t.bof(); t.prior())
        back << t.fieldByName(u"PROD_CODE")->asString();
    EXPECT_EQ(back.size(), 301);
    EXPECT_EQ(back.last(), "P0100");
}

// A walk that edits each row in a transaction meets every row as the file holds it: rows
// another component or a raw statement wrote ahead of it, and, after it moved its own row
// elsewhere in the order, the rows after that place.
TEST_F(TableTest, AWalkEditingEachRowInATransactionSeesWritesAheadOfIt)
{
    Table t(&conn, "RvStocks");
    openStockRowsAddedElsewhere(t, dataDir);
    Table other(&conn, "RvStocks");
    other.setIndexName("PRIMARY");
    other.open();
    const auto code = [&] { return t.fieldByName(u"PROD_CODE")->asString(); };
    QStringList seen;
    QList<double> quantities;
    conn.startTransaction();
    for (t.first(); !t.eof(); t.next()) {
        seen << code();
        quantities << t.fieldByName(u"QTY")->asFloat();
        t.edit();
        t.fieldByName(u"QTY")->setValue(t.fieldByName(u"QTY")->asFloat() + 1000);
        if (code() == "P0200") // moved on to after P0298: the rows between are passed
            t.fieldByName(u"PROD_CODE")->setValue("P0299");
        t.post();
        if (code() == "P0110") {
            ASSERT_TRUE(other.locate("WHOUSE;PROD_CODE", {"0003", "P0120"}));
            other.edit();
            other.fieldByName(u"QTY")->setValue(-5.0);
            other.post();
        }
        if (code() == "P0130")
            conn.database().exec("UPDATE RvStocks SET QTY = -7 WHERE PROD_CODE = 'P0140'");
    }
    conn.commit();
    ASSERT_EQ(seen.size(), 300 - 49);
    EXPECT_EQ(seen.mid(49, 3), QStringList({"P0198", "P0200", "P0300"}));
    EXPECT_EQ(seen.last(), "P0698");
    EXPECT_EQ(quantities[10], -5.0); // P0120
    EXPECT_EQ(quantities[20], -7.0); // P0140
    EXPECT_EQ(quantities[51], 100.0); // P0300
    // Every row met was written; the rows passed were not.
    const QString counts = "SELECT count(*) FROM RvStocks WHERE WHOUSE = '0003' AND QTY >= 900";
    db::Database::Statement s = conn.database().prepare(counts);
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.column(0).toInt(), 300 - 49);
    ASSERT_TRUE(t.locate("WHOUSE;PROD_CODE", {"0003", "P0299"}));
    EXPECT_EQ(t.fieldByName(u"QTY")->asFloat(), 1050.0);
    ASSERT_TRUE(t.locate("WHOUSE;PROD_CODE", {"0003", "P0250"}));
    EXPECT_EQ(t.fieldByName(u"QTY")->asFloat(), 75.0);
}

TEST_F(TableTest, APostAfterAnotherWorkstationChangedTheRowIsRefused)
{
    Table t(&conn, "RvStocks");
    t.setIndexName("PRIMARY");
    t.open(); // A01
    t.edit();
    t.fieldByName(u"QTY")->setValue(50);
    // Another workstation changes a field this edit did not touch.
    otherWorkstation(dataDir, "UPDATE RvStocks SET PROD_NAME = 'renamed' WHERE PROD_CODE = 'A01'");
    EXPECT_THROW(t.post(), db::Error);
    EXPECT_EQ(t.state(), db::DataSetState::Edit);
    t.cancel();
    t.refresh();
    EXPECT_EQ(t.fieldByName(u"QTY")->asFloat(), 1.0);
    EXPECT_EQ(t.fieldByName(u"PROD_NAME")->asString(), "renamed");
    // Edited again, the post goes through and the row shows what was written.
    t.edit();
    t.fieldByName(u"QTY")->setValue(50);
    t.post();
    otherWorkstation(dataDir, "UPDATE RvStocks SET QTY = 7 WHERE PROD_CODE = 'A01'");
    t.refresh();
    EXPECT_EQ(t.fieldByName(u"QTY")->asFloat(), 7.0);
    EXPECT_EQ(t.fieldByName(u"PROD_NAME")->asString(), "renamed");
}

} // namespace

namespace {

// Inside a transaction the engine keeps what it read (the current record, lookup answers) and
// draws auto-increment values in memory: each of these follows every write made on the handle,
// and nothing of it outlives the transaction.
TEST_F(TableTest, WhatATransactionKeepsFollowsWritesOnTheHandle)
{
    {
        Table c(&conn, "RvClients");
        c.open();
        c.appendRecord({"C1", "Alpha Stores", "Nairobi"});
    }
    Table clients(&conn, "RvClients");
    clients.setIndexName("PRIMARY");
    clients.open();
    Table stock(&conn, "RvStocks");
    stock.setIndexName("PRIMARY");
    stock.open();
    db::Database &db = conn.database();
    auto name = [&] { return clients.lookup("CUSTNO", {"C1"}, "CUSTNAME").toString(); };
    auto qty = [&] { return stock.fieldByName(u"QTY")->asFloat(); };

    conn.startTransaction();
    EXPECT_EQ(name(), "Alpha Stores");
    ASSERT_TRUE(stock.locate("WHOUSE;PROD_CODE", {"0001", "A01"}));
    stock.refresh();
    EXPECT_EQ(qty(), 1);
    // Raw statements on the same handle: the next lookup, refresh and edit read them.
    db.exec("UPDATE RvClients SET CUSTNAME = 'Alpha Ltd' WHERE CUSTNO = 'C1'");
    db.exec("UPDATE RvStocks SET QTY = 42 WHERE PROD_CODE = 'A01'");
    EXPECT_EQ(name(), "Alpha Ltd");
    stock.refresh();
    EXPECT_EQ(qty(), 42);
    db.exec("UPDATE RvStocks SET QTY = 43 WHERE PROD_CODE = 'A01'");
    stock.edit();
    EXPECT_EQ(qty(), 43);
    stock.fieldByName(u"QTY")->setValue(44.0);
    stock.post();
    // A record written by another component of this program.
    Table other(&conn, "RvStocks");
    other.setIndexName("PRIMARY");
    other.open();
    ASSERT_TRUE(other.locate("WHOUSE;PROD_CODE", {"0001", "A01"}));
    other.edit();
    other.fieldByName(u"QTY")->setValue(45.0);
    other.post();
    stock.refresh();
    EXPECT_EQ(qty(), 45);
    stock.edit(); // starts from what the other component posted: no conflict
    stock.fieldByName(u"QTY")->setValue(46.0);
    EXPECT_NO_THROW(stock.post());
    conn.rollback();
    EXPECT_EQ(name(), "Alpha Stores");
    EXPECT_EQ(qty(), 1);

    // After the transaction, another workstation's changes show at once.
    otherWorkstation(dataDir, "UPDATE RvClients SET CUSTNAME = 'Alpha Group' WHERE CUSTNO = 'C1'");
    otherWorkstation(dataDir, "UPDATE RvStocks SET QTY = 7 WHERE PROD_CODE = 'A01'");
    conn.startTransaction();
    EXPECT_EQ(name(), "Alpha Group");
    stock.refresh();
    EXPECT_EQ(qty(), 7);
    conn.commit();
}

// The client C1 on file, looked up by one table and located by another, a stock table to read
// and write beside them, and each statement that reads the clients' table noted.
class ClientReads
{
public:
    explicit ClientReads(db::Connection &conn)
        : clients(&conn, "RvClients")
        , located(&conn, "RvClients")
        , stock(&conn, "RvStocks")
        , m_handle(conn.database().handle())
    {
        clients.setIndexName("PRIMARY");
        clients.open();
        clients.appendRecord({"C1", "Alpha Stores", "Nairobi"});
        located.open();
        stock.open();
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT, &ClientReads::note, this);
    }
    ~ClientReads() { sqlite3_trace_v2(m_handle, 0, nullptr, nullptr); }
    ClientReads(const ClientReads &) = delete;
    ClientReads &operator=(const ClientReads &) = delete;

    Table clients, located, stock;
    QStringList reads;

private:
    static int note(unsigned, void *self, void *, void *x)
    {
        const QString sql = QString::fromUtf8(static_cast<const char *>(x));
        if (sql.contains("FROM \"RvClients\""))
            static_cast<ClientReads *>(self)->reads << sql;
        return 0;
    }
    sqlite3 *m_handle;
};

// A lookup answered, or a record located, in one transaction is answered again in the next
// without reading, while no other workstation changed the file and nothing was written to the
// table here.
TEST_F(TableTest, WhatWasReadStandsInTheNextTransactionUntilTheFileChanges)
{
    SKIP_ON_SERVER("the data file's version");
    ClientReads c(conn);
    const auto namesInATransaction = [&] {
        conn.startTransaction();
        QString names = c.clients.lookup("CUSTNO", {"C1"}, "CUSTNAME").toString();
        EXPECT_TRUE(c.located.locate("CUSTNO", {"C1"}));
        names += "/" + c.located.fieldByName(u"CUSTNAME")->asString();
        c.stock.appendRecord({"0009", "Z01", 1}); // another table written meanwhile
        conn.commit();
        return names;
    };
    EXPECT_EQ(namesInATransaction(), "Alpha Stores/Alpha Stores");
    EXPECT_EQ(c.reads.size(), 2);
    EXPECT_EQ(namesInATransaction(), "Alpha Stores/Alpha Stores");
    EXPECT_EQ(c.reads.size(), 2);
    otherWorkstation(dataDir, "UPDATE RvClients SET CUSTNAME = 'Alpha Ltd' WHERE CUSTNO = 'C1'");
    EXPECT_EQ(namesInATransaction(), "Alpha Ltd/Alpha Ltd");
    c.clients.locate("CUSTNO", {"C1"});
    c.clients.edit();
    c.clients.fieldByName(u"CUSTNAME")->setValue("Alpha Group");
    c.clients.post();
    EXPECT_EQ(namesInATransaction(), "Alpha Group/Alpha Group");
    conn.startTransaction();
    db::Query rename(&conn);
    rename.setSql("UPDATE RvClients SET CUSTNAME = 'Alpha Co' WHERE CUSTNO = 'C1'");
    rename.execSql();
    conn.rollback();
    EXPECT_EQ(namesInATransaction(), "Alpha Group/Alpha Group");
}

TEST_F(TableTest, ARowReadInEveryTransactionOutlivesRowsReadOnce)
{
    SKIP_ON_SERVER("the data file's version");
    ClientReads c(conn);
    // As at the till: the station's own row found in every sale, beside the documents of each
    // sale, found once and never again, more of them over a day than are kept.
    for (int sale = 0; sale < 8; ++sale) {
        conn.startTransaction();
        c.clients.lookup("CUSTNO", {"C1"}, "CUSTNAME"); // asks the file's version
        EXPECT_TRUE(c.located.locate("CUSTNO", {"C1"}));
        for (int document = 0; document < 3; ++document)
            EXPECT_FALSE(c.stock.locate("PROD_CODE", {QString("S%1-%2").arg(sale).arg(document)}));
        conn.commit();
    }
    EXPECT_EQ(c.reads.size(), 2); // the lookup's and the locate's, in the first sale
    EXPECT_EQ(c.located.fieldByName(u"CUSTNAME")->asString(), "Alpha Stores");
}

TEST_F(TableTest, InsideATransactionAnEditIsRefusedWhenItsRowWasWrittenSinceItBegan)
{
    struct Case
    {
        const char *what;
        std::function<void(db::Connection &)> write;
    };
    const Case cases[] = {
        {"another component",
            [](db::Connection &c) {
                Table other(&c, "RvStocks");
                other.setIndexName("PRIMARY");
                other.open();
                ASSERT_TRUE(other.locate("WHOUSE;PROD_CODE", {"0001", "A01"}));
                other.edit();
                other.fieldByName(u"QTY")->setValue(2.0);
                other.post();
            }},
        {"a statement on the same handle",
            [](db::Connection &c) {
                c.database().exec("UPDATE RvStocks SET QTY = 2 WHERE PROD_CODE = 'A01'");
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Table stock(&conn, "RvStocks");
        stock.setIndexName("PRIMARY");
        stock.open();
        conn.startTransaction();
        ASSERT_TRUE(stock.locate("WHOUSE;PROD_CODE", {"0001", "A01"}));
        stock.edit();
        stock.fieldByName(u"QTY")->setValue(50.0);
        c.write(conn);
        EXPECT_THROW(stock.post(), db::Error);
        stock.cancel();
        stock.refresh();
        EXPECT_EQ(stock.fieldByName(u"QTY")->asFloat(), 2.0); // the other write stands
        // An edit begun after it starts from it, and the other fields stay as stored.
        stock.edit();
        stock.fieldByName(u"QTY")->setValue(51.0);
        EXPECT_NO_THROW(stock.post());
        stock.refresh();
        EXPECT_EQ(stock.fieldByName(u"QTY")->asFloat(), 51.0);
        EXPECT_EQ(stock.fieldByName(u"PROD_CODE")->asString(), "A01");
        conn.rollback();
        stock.refresh();
        EXPECT_EQ(stock.fieldByName(u"QTY")->asFloat(), 1.0);
    }
}

TEST_F(TableTest, AutoIncrementValuesDrawnInATransactionAreNeverHandedOutAgain)
{
    Table t(&conn, "RvLogFile");
    t.open();
    auto id = [&] { return t.fieldByName(u"ID")->asInteger(); };
    conn.startTransaction();
    t.appendRecord({"ADM"});
    t.appendRecord({"ADM"});
    t.append();
    t.fieldByName(u"ID")->setValue(7); // an assigned value counts as drawn
    t.post();
    conn.commit();
    // Every row gone, also by another workstation: the next values still go on.
    while (!t.isEmpty())
        t.remove();
    t.appendRecord({"ADM"});
    EXPECT_EQ(id(), 8);
    otherWorkstation(dataDir, "DELETE FROM RvLogFile");
    conn.startTransaction();
    t.appendRecord({"ADM"});
    EXPECT_EQ(id(), 9);
    t.appendRecord({"ADM"});
    EXPECT_EQ(id(), 10);
    // Rolled back, the values drawn were never taken.
    conn.rollback();
    t.appendRecord({"ADM"});
    EXPECT_EQ(id(), 9);
}

// A row a statement of the same transaction writes, with a number of its own, counts: the
// table's next number goes on after it; a statement writing another table changes nothing.
TEST_F(TableTest, AutoIncrementValuesGoOnAfterARowAStatementWrote)
{
    Table t(&conn, "RvLogFile");
    t.open();
    auto id = [&] { return t.fieldByName(u"ID")->asInteger(); };
    conn.startTransaction();
    t.appendRecord({"ADM"});
    t.appendRecord({"ADM"});
    EXPECT_EQ(id(), 2);
    db::Query::execute(conn, "INSERT INTO RvLogFile (USERCODE, ID) VALUES (:u, :i)", {"OTH", 40});
    t.appendRecord({"ADM"});
    EXPECT_EQ(id(), 41);
    db::Query::execute(
        conn, "INSERT INTO RvStocks (WHOUSE, PROD_CODE) VALUES (:w, :p)", {"0001", "P1"});
    t.appendRecord({"ADM"});
    EXPECT_EQ(id(), 42);
    conn.commit();
    t.appendRecord({"ADM"});
    EXPECT_EQ(id(), 43);
}

// Values kept from one transaction to the next go on from there, unless another workstation
// wrote to the file meanwhile: then its rows and its own drawing count.
TEST_F(TableTest, AutoIncrementValuesKeptAcrossTransactionsYieldToAnotherWorkstation)
{
    Table t(&conn, "RvLogFile");
    t.open();
    const auto drawn = [&] {
        conn.startTransaction();
        t.appendRecord({"ADM"});
        conn.commit();
        return t.fieldByName(u"ID")->asInteger();
    };
    EXPECT_EQ(drawn(), 1);
    EXPECT_EQ(drawn(), 2);
    otherWorkstation(dataDir, "INSERT INTO RvLogFile (USERCODE, ID) VALUES ('OTH', 40)");
    EXPECT_EQ(drawn(), 41);
    otherWorkstation(
        dataDir, "UPDATE vendra_autoinc SET last = 60 WHERE tbl = 'rvlogfile' AND fld = 'id'");
    EXPECT_EQ(drawn(), 61);
    EXPECT_EQ(drawn(), 62);
}

// A data directory whose auto-increment book an earlier version made (a table with row ids)
// goes on numbering from the book as it is.
TEST_F(TableTest, AnAutoIncrementBookMadeByAnEarlierVersionKeepsNumbering)
{
    SKIP_ON_SERVER("the data file's own auto-increment book");
    otherWorkstation(dataDir,
        "DROP TABLE IF EXISTS vendra_autoinc; CREATE TABLE vendra_autoinc (tbl TEXT NOT NULL, "
        "fld TEXT NOT NULL, last INTEGER NOT NULL, PRIMARY KEY (tbl, fld)); INSERT INTO "
        "vendra_autoinc VALUES ('rvlogfile', 'id', 7)");
    Table t(&conn, "RvLogFile");
    t.open();
    for (const qint64 expected : {8, 9}) {
        conn.startTransaction();
        t.appendRecord({"ADM"});
        conn.commit();
        EXPECT_EQ(t.fieldByName(u"ID")->asInteger(), expected);
    }
    t.last();
    t.remove();
    conn.startTransaction();
    t.appendRecord({"ADM"});
    conn.commit();
    EXPECT_EQ(t.fieldByName(u"ID")->asInteger(), 10);
}

// Emptied in a transaction, a table reads as empty, without reading it again, until a row is
// written to it again, by it or by another data set on the same table; a rollback brings the
// rows back.
TEST_F(TableTest, ATableEmptiedInATransactionShowsTheRowsWrittenAfter)
{
    Table t(&conn, "RvLogFile"), other(&conn, "RvLogFile");
    t.open();
    other.open();
    t.appendRecord({"A"});
    t.appendRecord({"B"});
    conn.startTransaction();
    QList<QByteArray> sent;
    db::PgLink::observeStatements([&sent](const QByteArray &sql) { sent << sql; });
    t.emptyTable();
    EXPECT_TRUE(t.isEmpty());
    db::PgLink::observeStatements({});
    for (const QByteArray &sql : sent)
        EXPECT_FALSE(sql.trimmed().toUpper().startsWith("SELECT")) << sql.constData();
    other.appendRecord({"C"});
    EXPECT_EQ(walk(t, "USERCODE"), QStringList({"C"}));
    t.emptyTable();
    EXPECT_TRUE(t.isEmpty());
    t.appendRecord({"D"});
    EXPECT_EQ(walk(t, "USERCODE"), QStringList({"D"}));
    conn.rollback();
    t.refresh();
    EXPECT_EQ(walk(t, "USERCODE"), QStringList({"A", "B"}));
}

class MasterDetailTest : public test::DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        Table s(&conn, "RvSales"), i(&conn, "Rvitems");
        s.open();
        i.open();
        s.appendRecord({"CSL", "1", 10});
        s.appendRecord({"INV", "2", 20});
        s.appendRecord({"CSL", "3", 30});
        for (auto [line, type, code] : {std::tuple {10, "CSL", "A"}, {10, "CSL", "B"},
                 {20, "INV", "C"}, {10, "INV", "X"}, {30, "CSL", "D"}})
            i.appendRecord({line, type, "", code});
    }
};

TEST_F(MasterDetailTest, DetailFollowsTheMastersCurrentRecord)
{
    Table sales(&conn, "RvSales"), items(&conn, "Rvitems");
    db::DataSource dsSales(&sales);
    sales.setIndexName("IDXLINENO_TYPE_TRANSNO");
    items.setIndexName("IDXITEMS_LINENO_TRANSTYPE");
    items.setMasterSource(&dsSales, "LINENO;TRANSTYPE");
    items.open(); // the detail may open before its master
    EXPECT_TRUE(items.isEmpty());
    sales.open();
    EXPECT_EQ(walk(items, "PROD_CODE"), QStringList({"A", "B"}));
    sales.next();
    EXPECT_EQ(walk(items, "PROD_CODE"), QStringList({"C"}));
    EXPECT_EQ(items.recordCount(), 1);
    // A new detail record takes the master's key.
    items.append();
    EXPECT_EQ(items.fieldByName(u"LINENO")->asInteger(), 20);
    EXPECT_EQ(items.fieldByName(u"TRANSTYPE")->asString(), "INV");
    items.fieldByName(u"PROD_CODE")->setValue("C2");
    items.post();
    EXPECT_EQ(items.recordCount(), 2);
    // Filter and link combine.
    items.setFilter(Filter::startsWith("PROD_CODE", "c2"));
    items.setFiltered(true);
    EXPECT_EQ(walk(items, "PROD_CODE"), QStringList({"C2"}));
    items.setFiltered(false);
    // A master being inserted whose key fields were just set.
    sales.append();
    EXPECT_TRUE(items.isEmpty());
    sales.fieldByName(u"TRANSTYPE")->setValue("CSL");
    sales.fieldByName(u"LINENO")->setValue(30);
    EXPECT_EQ(walk(items, "PROD_CODE"), QStringList({"D"}));
    sales.cancel();
    // Detached, the detail shows every line; attached to another master, that one's.
    items.setMasterSource(nullptr, {});
    EXPECT_EQ(items.recordCount(), 6);
    Table other(&conn, "RvSales");
    db::DataSource dsOther(&other);
    other.setIndexName("IDXLINENO_TYPE_TRANSNO");
    other.open();
    other.last();
    items.setMasterSource(&dsOther, "LINENO;TRANSTYPE");
    EXPECT_EQ(walk(items, "PROD_CODE"), QStringList({"D"}));
    other.close();
    EXPECT_TRUE(items.isEmpty()); // no current master record, no details
}

// Two details on the same link inside a transaction show the same rows, and each shows a row
// the other wrote once the master comes back to its record.
TEST_F(MasterDetailTest, TwoDetailsOnOneLinkInATransactionSeeEachOthersRows)
{
    Table sales(&conn, "RvSales"), items(&conn, "Rvitems"), lines(&conn, "Rvitems");
    db::DataSource dsSales(&sales);
    sales.setIndexName("IDXLINENO_TYPE_TRANSNO");
    for (Table *t : {&items, &lines}) {
        t->setIndexName("IDXITEMS_LINENO_TRANSTYPE");
        t->setMasterSource(&dsSales, "LINENO;TRANSTYPE");
        t->open();
    }
    conn.startTransaction();
    sales.open();
    EXPECT_EQ(walk(items, "PROD_CODE"), QStringList({"A", "B"}));
    EXPECT_EQ(walk(lines, "PROD_CODE"), QStringList({"A", "B"}));
    items.append();
    items.fieldByName(u"PROD_CODE")->setValue("A2");
    items.post();
    sales.next();
    EXPECT_EQ(walk(lines, "PROD_CODE"), QStringList({"C"}));
    lines.append();
    lines.fieldByName(u"PROD_CODE")->setValue("C2");
    lines.post();
    sales.prior();
    EXPECT_EQ(walk(lines, "PROD_CODE"), QStringList({"A", "B", "A2"}));
    EXPECT_EQ(walk(items, "PROD_CODE"), QStringList({"A", "B", "A2"}));
    sales.next();
    EXPECT_EQ(walk(items, "PROD_CODE"), QStringList({"C", "C2"}));
    EXPECT_EQ(walk(lines, "PROD_CODE"), QStringList({"C", "C2"}));
    conn.rollback();
}

// A detail nothing shows or follows reads its rows when it is next used, not at each move of
// its master; whatever uses it first sees the master's current lines.
TEST_F(MasterDetailTest, AnUnfollowedDetailReadsWhenNextUsed)
{
    const std::vector<std::pair<const char *, std::function<QString(Table &)>>> uses = {
        {"a field", [](Table &t) { return t.fieldByName(u"PROD_CODE")->asString(); }},
        {"eof", [](Table &t) { return QString::number(t.eof()); }},
        {"a record", [](Table &t) { return QString::number(t.hasRecord()); }},
        {"next",
            [](Table &t) {
                t.next();
                return QString::number(t.eof());
            }},
        {"a failed locate",
            [](Table &t) {
                t.locate("PROD_CODE", {"Z"});
                return t.fieldByName(u"PROD_CODE")->asString();
            }},
        {"a locate of another master's line",
            [](Table &t) {
                const bool found = t.locate("PROD_CODE", {"A"});
                return t.fieldByName(u"PROD_CODE")->asString() + QString::number(found);
            }},
        {"a locate",
            [](Table &t) {
                const bool found = t.locate("PROD_CODE", {"C"});
                return t.fieldByName(u"PROD_CODE")->asString() + QString::number(found);
            }},
        {"a bookmark",
            [](Table &t) {
                t.gotoBookmark(t.bookmark());
                return t.fieldByName(u"PROD_CODE")->asString();
            }},
        {"an edit",
            [](Table &t) {
                t.edit();
                const QString code = t.fieldByName(u"PROD_CODE")->asString();
                t.cancel();
                return code;
            }},
        {"an insert cancelled",
            [](Table &t) {
                t.append();
                t.cancel();
                return t.fieldByName(u"PROD_CODE")->asString();
            }},
        {"an insert posted",
            [](Table &t) {
                t.append();
                t.fieldByName(u"PROD_CODE")->setValue("D");
                t.post();
                const QString posted = t.fieldByName(u"PROD_CODE")->asString();
                t.first();
                return posted + t.fieldByName(u"PROD_CODE")->asString();
            }},
    };
    const QStringList expected = {"C", "0", "1", "1", "C", "C0", "C1", "C", "C", "C", "DC"};
    for (size_t i = 0; i < uses.size(); ++i) {
        SCOPED_TRACE(uses[i].first);
        Table sales(&conn, "RvSales"), items(&conn, "Rvitems");
        db::DataSource dsSales(&sales);
        sales.setIndexName("IDXLINENO_TYPE_TRANSNO");
        items.setIndexName("IDXITEMS_LINENO_TRANSTYPE");
        items.setMasterSource(&dsSales, "LINENO;TRANSTYPE");
        int reads = 0;
        items.addCalcField("N", db::FieldType::Integer);
        items.onCalcFields = [&reads](db::DataSet &) { ++reads; };
        sales.open();
        items.open();
        reads = 0;
        sales.next();
        sales.next();
        sales.prior(); // on INV 20 again: lines C
        EXPECT_EQ(reads, 0);
        EXPECT_EQ(uses[i].second(items), expected[qsizetype(i)]);
        EXPECT_GE(reads, 1);
    }
}

// Whatever follows a detail (a control, a detail of its own) or a scroll event on it keeps it
// reading at every move of its master.
TEST_F(MasterDetailTest, AFollowedDetailReadsAtEachMasterMove)
{
    for (const int follower : {0, 1}) {
        SCOPED_TRACE(follower == 0 ? "a listener" : "a scroll event");
        Table sales(&conn, "RvSales"), items(&conn, "Rvitems");
        db::DataSource dsSales(&sales), dsItems(&items);
        sales.setIndexName("IDXLINENO_TYPE_TRANSNO");
        items.setIndexName("IDXITEMS_LINENO_TRANSTYPE");
        items.setMasterSource(&dsSales, "LINENO;TRANSTYPE");
        QStringList seen;
        if (follower == 0)
            dsItems.addListener([&](db::DataSource::Event e, db::Field *) {
                if (e == db::DataSource::Event::Scrolled)
                    seen << items.fieldByName(u"PROD_CODE")->asString();
            });
        else
            items.afterScroll
                = [&](db::DataSet &t) { seen << t.fieldByName(u"PROD_CODE")->asString(); };
        sales.open();
        items.open();
        seen.clear();
        sales.next();
        sales.next();
        EXPECT_EQ(seen, QStringList({"C", "D"}));
    }
}

TEST_F(MasterDetailTest, LinkAndRangeCombine)
{
    Table sales(&conn, "RvSales"), items(&conn, "Rvitems");
    db::DataSource dsSales(&sales);
    sales.setIndexName("IDXLINENO_TYPE_TRANSNO");
    sales.open();
    items.setIndexName("IDXITEMS_LINENO_TRANSTYPE");
    items.setMasterSource(&dsSales, "LINENO");
    items.open();
    EXPECT_EQ(walk(items, "PROD_CODE"), QStringList({"A", "B", "X"}));
    items.setRange({10, "CSL"}, {10, "CSL"});
    EXPECT_EQ(walk(items, "PROD_CODE"), QStringList({"A", "B"}));
}

TEST_F(MasterDetailTest, ADetailFollowsAnEditedLinkField)
{
    Table sales(&conn, "RvSales"), items(&conn, "Rvitems");
    db::DataSource dsSales(&sales);
    sales.setIndexName("IDXLINENO_TYPE_TRANSNO");
    items.setIndexName("IDXITEMS_LINENO_TRANSTYPE");
    items.setMasterSource(&dsSales, "LINENO;TRANSTYPE");
    sales.open();
    items.open();
    EXPECT_EQ(walk(items, "PROD_CODE"), QStringList({"A", "B"}));
    // The master's link field edited in place: the detail shows the new key's lines.
    sales.edit();
    sales.fieldByName(u"LINENO")->setValue(30);
    EXPECT_EQ(walk(items, "PROD_CODE"), QStringList({"D"}));
    // An unrelated field keeps the detail where it stands.
    items.first();
    sales.fieldByName(u"CUSTNO")->setValue("C9");
    EXPECT_EQ(items.fieldByName(u"PROD_CODE")->asString(), "D");
    sales.cancel();
    EXPECT_EQ(walk(items, "PROD_CODE"), QStringList({"A", "B"}));
    // Posted, and a line added elsewhere under the new key.
    sales.edit();
    sales.fieldByName(u"LINENO")->setValue(20);
    sales.fieldByName(u"TRANSTYPE")->setValue("INV");
    sales.post();
    Table other(&conn, "Rvitems");
    other.open();
    other.appendRecord({20, "INV", "", "C3"});
    EXPECT_EQ(walk(items, "PROD_CODE"), QStringList({"C", "C3"}));
}

} // namespace

TEST_F(MasterDetailTest, ALineMovedToAnotherMasterLeavesTheDetailOnRefresh)
{
    Table sales(&conn, "RvSales"), items(&conn, "Rvitems");
    db::DataSource dsSales(&sales);
    sales.setIndexName("IDXLINENO_TYPE_TRANSNO");
    items.setIndexName("IDXITEMS_LINENO_TRANSTYPE");
    items.setMasterSource(&dsSales, "LINENO;TRANSTYPE");
    sales.open();
    items.open();
    // Inside a transaction (rolled back) and outside one, the same.
    for (const bool inTransaction : {true, false}) {
        SCOPED_TRACE(inTransaction ? "in a transaction" : "on its own");
        if (inTransaction)
            conn.startTransaction();
        ASSERT_TRUE(items.locate("PROD_CODE", {"A"}));
        items.edit();
        items.fieldByName(u"LINENO")->setValue(30);
        items.post();
        items.refresh();
        EXPECT_EQ(items.fieldByName(u"PROD_CODE")->asString(), "B");
        EXPECT_EQ(walk(items, "PROD_CODE"), QStringList({"B"}));
        if (inTransaction) {
            conn.rollback();
            EXPECT_EQ(walk(items, "PROD_CODE"), QStringList({"A", "B"}));
        }
    }
}

// Rows added inside a transaction (on a server sent without waiting for each answer) are the
// table's rows at once: each can be edited or removed before the commit, they read back as
// written, and their row ids follow the order they were added in, a row added by SQL among them.
TEST_F(TableTest, RowsAddedInATransactionCanBeChangedBeforeTheCommitAndReadBackAsWritten)
{
    Table t(&conn, "RvStocks");
    t.setIndexName("PRIMARY");
    t.open();
    conn.startTransaction();
    const quint64 waits = db::PgLink::waits();
    for (const char *code : {"N01", "N02", "N03", "N04", "N05", "N06"}) {
        t.append();
        t.fieldByName(u"WHOUSE")->setValue("0004");
        t.fieldByName(u"PROD_CODE")->setValue(code);
        t.fieldByName(u"QTY")->setValue(1.5);
        t.post();
    }
    if (test::onServer())
        EXPECT_LT(db::PgLink::waits() - waits, 6u);
    db::Query::execute(conn, "INSERT INTO RvStocks (WHOUSE, PROD_CODE, QTY) VALUES (:W, :P, :Q)",
        {"0004", "R01", 2});
    t.append();
    t.fieldByName(u"WHOUSE")->setValue("0004");
    t.fieldByName(u"PROD_CODE")->setValue("N07");
    t.post();
    ASSERT_TRUE(t.locate("WHOUSE;PROD_CODE", {"0004", "N02"}));
    t.edit();
    t.fieldByName(u"QTY")->setValue(8);
    t.post();
    ASSERT_TRUE(t.locate("WHOUSE;PROD_CODE", {"0004", "N05"}));
    t.remove();
    conn.commit();

    Table back(&conn, "RvStocks");
    back.setIndexName("PRIMARY");
    back.open();
    back.setRange({"0004"}, {"0004"});
    QStringList stored;
    for (back.first(); !back.eof(); back.next())
        stored << back.fieldByName(u"PROD_CODE")->asString() + ' '
                + back.fieldByName(u"QTY")->asString();
    EXPECT_EQ(stored,
        (QStringList {"N01 1.5", "N02 8", "N03 1.5", "N04 1.5", "N06 1.5", "N07 ", "R01 2"}));
    db::Database::Statement byId = conn.database().prepare(
        "SELECT PROD_CODE FROM RvStocks WHERE WHOUSE = '0004' ORDER BY rowid");
    QStringList added;
    while (byId.step())
        added << byId.column(0).toString();
    EXPECT_EQ(added, (QStringList {"N01", "N02", "N03", "N04", "N06", "R01", "N07"}));
}

// A transaction of the same shape as the last draws the ids of all its tables' new rows at
// once; a row whose insert waits (it draws its own number) still keeps the order the rows were
// added in; a table made again between two transactions still takes rows.
TEST_F(TableTest, RowsOfATransactionLikeTheLastKeepTheirOrderWhateverTableWasMadeAgain)
{
    const auto make = [&](const QString &name) {
        conn.database().createTable(
            db::TableDef {name, {db::str("CODE", 4), db::autoInc("NO"), db::dbl("QTY")},
                {{"PRIMARY", {"CODE"}, true}}});
    };
    make("Tag");
    make("Tog");
    Table tag(&conn, "Tag"), tog(&conn, "Tog");
    for (Table *t : {&tag, &tog}) {
        t->setIndexName("PRIMARY");
        t->open();
    }
    const auto add = [](Table &t, const QString &code) {
        t.append();
        t.fieldByName(u"CODE")->setValue(code);
        t.fieldByName(u"QTY")->setValue(1.5);
        t.post();
    };
    const auto sale = [&](const QString &round) {
        conn.startTransaction();
        const quint64 waits = db::PgLink::waits();
        for (const char *n : {"1", "2", "3"}) {
            add(tag, round + n);
            add(tog, round + n);
        }
        conn.commit();
        return db::PgLink::waits() - waits;
    };
    const quint64 first = sale("A");
    const quint64 second = sale("B");
    if (test::onServer())
        EXPECT_LT(second, first);
    tog.close();
    conn.database().dropTable("Tog");
    make("Tog");
    tog.open();
    sale("C");
    for (const char *name : {"Tag", "Tog"}) {
        SCOPED_TRACE(name);
        db::Database::Statement byId = conn.database().prepare(
            QStringLiteral("SELECT CODE, NO FROM %1 ORDER BY rowid").arg(name));
        QStringList added;
        qint64 lastNo = 0;
        while (byId.step()) {
            added << byId.column(0).toString();
            EXPECT_GT(byId.column(1).toLongLong(), lastNo);
            lastNo = byId.column(1).toLongLong();
        }
        EXPECT_EQ(added,
            QString(name) == "Tag"
                ? (QStringList {"A1", "A2", "A3", "B1", "B2", "B3", "C1", "C2", "C3"})
                : (QStringList {"C1", "C2", "C3"}));
    }
}

// A transaction adding rows to many tables, and one after it of the same shape, keep every
// row in its table in the order it was added.
TEST_F(TableTest, ATransactionAddingRowsToManyTablesKeepsEachTablesOrder)
{
    std::vector<std::unique_ptr<Table>> tables;
    for (int i = 0; i < 100; ++i) {
        const QString name = QStringLiteral("Many%1").arg(i);
        conn.database().createTable(db::TableDef {
            name, {db::str("CODE", 4), db::dbl("QTY")}, {{"PRIMARY", {"CODE"}, true}}});
        tables.push_back(std::make_unique<Table>(&conn, name));
        tables.back()->setIndexName("PRIMARY");
        tables.back()->open();
    }
    for (const char *round : {"A", "B"}) {
        conn.startTransaction();
        for (const char *n : {"1", "2"})
            for (auto &t : tables) {
                t->append();
                t->fieldByName(u"CODE")->setValue(QString(round) + n);
                t->fieldByName(u"QTY")->setValue(1.5);
                t->post();
            }
        conn.commit();
    }
    for (auto &t : tables) {
        db::Database::Statement byId = conn.database().prepare(
            QStringLiteral("SELECT CODE FROM %1 ORDER BY rowid").arg(t->tableName()));
        QStringList added;
        while (byId.step())
            added << byId.column(0).toString();
        EXPECT_EQ(added, (QStringList {"A1", "A2", "B1", "B2"})) << t->tableName().toStdString();
    }
}

// A row added inside a transaction that the file refuses (a key already there) fails the
// transaction before its commit, with the same error it gives when added alone; nothing of the
// transaction is kept, and the table takes rows again afterwards.
TEST_F(TableTest, ARefusedRowAddedInATransactionFailsItBeforeTheCommitAndNothingIsKept)
{
    conn.database().createTable(
        db::TableDef {"Tag", {db::str("CODE", 4), db::dbl("QTY")}, {{"PRIMARY", {"CODE"}, true}}});
    Table t(&conn, "Tag");
    t.setIndexName("PRIMARY");
    t.open();
    const auto add = [&](const char *code) {
        t.append();
        t.fieldByName(u"CODE")->setValue(code);
        t.fieldByName(u"QTY")->setValue(1);
        t.post();
    };
    add("A");
    QString alone;
    try {
        add("A");
    } catch (const db::Error &e) {
        alone = e.message();
    }
    ASSERT_FALSE(alone.isEmpty());
    t.cancel();
    for (const bool atCommit : {false, true}) {
        SCOPED_TRACE(atCommit ? "told at the commit" : "told at the next read");
        try {
            conn.startTransaction();
            add("B");
            add("A");
            add("C");
            if (!atCommit)
                t.locate("CODE", {"B"});
            conn.commit();
            ADD_FAILURE() << "the refused row went in";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.message(), alone);
            EXPECT_EQ(dynamic_cast<const db::StorageError *>(&e), nullptr) << e.what();
        }
        if (conn.inTransaction())
            conn.rollback();
        t.cancel();
        EXPECT_EQ(t.recordCount(), 1);
    }
    add("D");
    EXPECT_EQ(t.recordCount(), 2);
}
