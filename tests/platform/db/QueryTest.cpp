#include "DbFixture.h"

#include "platform/db/Error.h"
#include "platform/db/FieldRef.h"

namespace {

using db::Query;

class QueryTest : public test::DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        db::Table s(&conn, "RvSales"), c(&conn, "RvClients");
        s.open();
        c.open();
        s.appendRecord({"CSL", "1", 10, QDate(2026, 1, 5), "C1", 100.0});
        s.appendRecord({"INV", "2", 20, QDate(2026, 1, 6), "C2", 250.5});
        s.appendRecord({"CSL", "3", 30, QDate(2026, 1, 6), "C1", 50.0});
        c.appendRecord({"C1", "Alpha", "Nairobi"});
        c.appendRecord({"C2", "Beta", "Mombasa"});
        // Names that are words of SQL itself.
        conn.createMissingTables({{"User", {db::date("Date"), db::time("Time")}, {}}});
    }
};

TEST_F(QueryTest, NamedParametersAreBoundAsValues)
{
    Query q(&conn);
    q.setSql("Select * from RvSales where TRANSTYPE = :mtype and (TRANSDATE = :mdate or "
             "CUSTNO = :mtype)\nOrder by LINENO");
    EXPECT_EQ(q.paramNames(), QStringList({"mtype", "mdate"}));
    q.setParam("MTYPE", "CSL");
    q.setParam("mdate", QDate(2026, 1, 6));
    q.open();
    EXPECT_EQ(walk(q, "TRANSNO"), QStringList({"3"}));
    EXPECT_THROW(q.setParam("nosuch", 1), db::Error);
    q.setParam("mtype", "x' OR '1'='1");
    q.close();
    q.open();
    EXPECT_TRUE(q.isEmpty());
    // Replacing the text closes the query; parameters of the same name keep their value.
    q.setSql("Select Count(*) as N, Sum(TRANSNET) as Total from RvSales where TRANSTYPE = :mtype");
    EXPECT_FALSE(q.active());
    q.setParam("mtype", "CSL");
    q.open();
    EXPECT_EQ(q.fieldByName(u"N")->asInteger(), 2);
    EXPECT_DOUBLE_EQ(q.fieldByName(u"Total")->asFloat(), 150.0);
    EXPECT_EQ(q.recordCount(), 1);
}

// A field found once by name is found again when its query was opened on other columns, and
// a field of another query is never taken for it.
TEST_F(QueryTest, FieldsNamedOnceFollowTheQueryOpenedAgain)
{
    Query q(&conn), other(&conn);
    q.setSql("Select TRANSNO, CUSTNO from RvSales Order By LINENO");
    other.setSql("Select CUSTNO, TRANSNO from RvSales Order By LINENO Desc");
    q.open();
    other.open();
    const db::FieldRef custNo(QStringLiteral("custno"));
    EXPECT_EQ(custNo.in(q)->asString(), "C1");
    EXPECT_EQ(custNo.in(other)->asString(), "C1");
    EXPECT_EQ(custNo.in(other)->dataSet(), &other);
    q.close();
    q.setSql("Select CUSTNO as Other, LINENO, CUSTNO from RvSales Where LINENO = 20");
    q.open();
    EXPECT_EQ(custNo.in(q)->asString(), "C2");
    EXPECT_EQ(custNo.in(q), q.fieldByName(u"CUSTNO"));
    q.close();
    q.setSql("Select TRANSNO from RvSales");
    q.open();
    EXPECT_THROW(custNo.in(q), db::Error);
}

TEST_F(QueryTest, FieldsAreFoundByNameForTheTextNowOpen)
{
    Query q(&conn);
    q.setSql("Select 1 as AXBC, 2 as AYBC, 3 as Amount");
    q.open();
    // Names alike in length and in their first, middle and last letters, asked in turn.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(q.fieldByName(u"AXBC")->asInteger(), 1);
        EXPECT_EQ(q.fieldByName(u"AYBC")->asInteger(), 2);
        EXPECT_EQ(q.fieldByName(u"aybc")->asInteger(), 2);
    }
    const QString asked = QStringLiteral("Amount");
    EXPECT_EQ(q.fieldByName(asked)->asInteger(), 3);
    // Opened on another text, the same names find the new fields or none.
    q.close();
    q.setSql("Select 7 as Amount, 8 as AXBC");
    q.open();
    EXPECT_EQ(q.fieldByName(u"AXBC")->asInteger(), 8);
    EXPECT_EQ(q.fieldByName(asked)->asInteger(), 7);
    EXPECT_EQ(q.findField(u"AYBC"), nullptr);
    EXPECT_THROW(q.fieldByName(u"AYBC"), db::Error);
    // A second query of the same text has the same parameters, in the order first used.
    const QString text = QStringLiteral("Select * from RvSales where CUSTNO = :Cust and "
                                        "TRANSTYPE = :mtype or CUSTNO = :cust");
    Query a(&conn), b(&conn);
    a.setSql(text);
    b.setSql(text);
    EXPECT_EQ(a.paramNames(), QStringList({"Cust", "mtype"}));
    EXPECT_EQ(b.paramNames(), a.paramNames());
}

TEST_F(QueryTest, JoinsWithRepeatedColumnNames)
{
    Query q(&conn);
    q.setSql("Select * from RvSales s left join RvClients c on c.CUSTNO = s.CUSTNO "
             "order by s.LINENO");
    q.open();
    EXPECT_EQ(q.fieldByName(u"CUSTNO")->asString(), "C1");
    EXPECT_EQ(q.fieldByName(u"CUSTNO_1")->asString(), "C1");
    EXPECT_EQ(q.fieldByName(u"CUSTNAME")->asString(), "Alpha");
    EXPECT_EQ(q.fieldByName(u"TRANSDATE")->asDate(), QDate(2026, 1, 5)); // typed from column
    q.next();
    EXPECT_DOUBLE_EQ(q.fieldByName(u"TRANSNET")->asFloat(), 250.5);
    EXPECT_THROW(q.edit(), db::Error);
}

TEST_F(QueryTest, QuotedIdentifiersWorkAndMisspeltOnesAreErrors)
{
    conn.database().exec("INSERT INTO \"User\" VALUES ('2026-02-01', '10:00:00')");
    Query q(&conn);
    q.setSql("Select \"Date\", \"Time\" as \"When\" from \"User\"");
    q.open();
    EXPECT_EQ(q.fieldByName(u"Date")->asDate(), QDate(2026, 2, 1));
    EXPECT_EQ(q.fieldByName(u"When")->asString(), "10:00:00");
    Query bad(&conn);
    bad.setSql("Select \"Dtae\" from \"User\"");
    EXPECT_THROW(bad.open(), db::Error);
    EXPECT_FALSE(bad.active());
}

TEST_F(QueryTest, FiltersLocateLookupsAndCalculatedFieldsOnQueries)
{
    db::Table clients(&conn, "RvClients");
    clients.open();
    Query q(&conn);
    q.setSql("Select * from RvSales order by LINENO");
    auto *name = q.addLookupField(
        "CustName", db::FieldType::String, 40, "CUSTNO", &clients, "CUSTNO", "CUSTNAME");
    auto *twice = q.addCalcField("Twice", db::FieldType::Double);
    q.onCalcFields = [&](db::DataSet &ds) {
        ds.fieldByName(u"Twice")->setValue(ds.fieldByName(u"TRANSNET")->asFloat() * 2);
    };
    q.open();
    EXPECT_EQ(name->asString(), "Alpha");
    EXPECT_DOUBLE_EQ(twice->asFloat(), 200.0);
    EXPECT_TRUE(q.locate("TRANSNO", {"2"}));
    EXPECT_EQ(name->asString(), "Beta");
    EXPECT_FALSE(q.locate("TRANSNO", {"9"}));
    EXPECT_EQ(q.fieldByName(u"TRANSNO")->asString(), "2");
    EXPECT_EQ(q.lookup("CUSTNO", {"C1"}, "TRANSNO").toString(), "1");
    q.setFilter(db::Filter::eq("CUSTNO", "C1"));
    q.setFiltered(true);
    EXPECT_EQ(walk(q, "TRANSNO"), QStringList({"1", "3"}));
    EXPECT_EQ(q.recordCount(), 2);
}

TEST_F(QueryTest, ExecSqlChangesRowsWithBoundValues)
{
    Query q(&conn);
    q.setSql("Update RvSales set TRANSNET = TRANSNET + :madd where CUSTNO = :mcust");
    q.setParam("madd", 1.5);
    q.setParam("mcust", "C1");
    EXPECT_EQ(q.execSql(), 2);
    Query sum(&conn);
    sum.setSql("Select Sum(TRANSNET) as T from RvSales");
    sum.open();
    EXPECT_DOUBLE_EQ(sum.fieldByName(u"T")->asFloat(), 403.5);
    q.setSql("Select * from NoSuchTable");
    EXPECT_THROW(q.open(), db::Error);
}

// Values go to the named parameters in order of first use, a name used twice taking one value;
// a count of values that does not fit refuses the statement before it runs.
TEST_F(QueryTest, ExecuteBindsValuesToNamesInOrderOfFirstUse)
{
    EXPECT_EQ(Query::execute(conn,
                  "Update RvSales set TRANSNET = :mnet, CUSTNO = :mcust where CUSTNO = :mcust "
                  "or TRANSNO = :mno",
                  {7.0, "C1", "2"}),
        3);
    EXPECT_THROW(
        Query::execute(conn, "Update RvSales set TRANSNET = :mnet", {1.0, 2.0}), db::Error);
    EXPECT_THROW(Query::execute(conn, "Delete from RvSales where CUSTNO = :mcust", {}), db::Error);
    Query sum(&conn);
    sum.setSql("Select Sum(TRANSNET) as T, Count(*) as N from RvSales where CUSTNO = 'C1'");
    sum.open();
    EXPECT_DOUBLE_EQ(sum.fieldByName(u"T")->asFloat(), 21.0);
    EXPECT_EQ(sum.fieldByName(u"N")->asInteger(), 3);
}

// A forward-only query gives what a query read whole gives, over more rows than it keeps: the
// walk, a step back, a return to the first row or to a bookmark passed long ago, the last row,
// the count, a locate and a lookup, a filter, a refresh.
TEST_F(QueryTest, ForwardOnlyQueriesStreamTheSameRowsAndMovesAsWholeOnes)
{
    {
        db::Table s(&conn, "RvSales");
        s.open();
        conn.database().atomically([&] {
            for (int i = 4; i <= 300; ++i)
                s.appendRecord({i % 3 ? "CSL" : "INV", QString::number(i), i * 10,
                    QDate(2026, 2, 1), i % 2 ? "C1" : "C2", i * 1.5});
        });
    }
    Query whole(&conn), streamed(&conn);
    streamed.setForwardOnly(true);
    for (Query *q : {&whole, &streamed}) {
        q->setSql("Select TRANSNO, TRANSNET * 2 as Twice, CUSTNO from RvSales "
                  "where LINENO >= :mfrom order by LINENO");
        q->setParam("mfrom", 10);
        q->open();
    }
    // Each move, and the row it leaves the cursor on.
    const std::vector<std::pair<const char *, std::function<QString(Query &)>>> moves = {
        {"walk", [](Query &q) { return walk(q, "TRANSNO").join(','); }},
        {"first after the walk",
            [](Query &q) {
                q.first();
                return QString();
            }},
        {"next twice",
            [](Query &q) {
                q.next();
                q.next();
                return QString();
            }},
        {"bookmark far on",
            [](Query &q) {
                const db::Bookmark b = q.bookmark();
                for (int i = 0; i < 150; ++i)
                    q.next();
                q.prior();
                const QString far = q.fieldByName(u"TRANSNO")->asString();
                q.gotoBookmark(b);
                return far;
            }},
        {"last",
            [](Query &q) {
                q.last();
                return QString::number(q.recordCount());
            }},
        {"prior from the last",
            [](Query &q) {
                q.prior();
                return QString::number(int(q.bof())) + QString::number(int(q.eof()));
            }},
        {"locate", [](Query &q) { return QString::number(q.locate("TRANSNO", {"77"})); }},
        {"lookup", [](Query &q) { return q.lookup("TRANSNO", {"120"}, "Twice").toString(); }},
        {"moveBy back", [](Query &q) { return QString::number(q.moveBy(-40)); }},
        {"filter",
            [](Query &q) {
                q.setFilter(db::Filter::eq("CUSTNO", "C2"));
                q.setFiltered(true);
                return walk(q, "TRANSNO").join(',') + ';' + QString::number(q.recordCount());
            }},
        {"refresh",
            [](Query &q) {
                q.first();
                q.next();
                q.refresh();
                return QString();
            }},
    };
    for (const auto &[what, move] : moves) {
        SCOPED_TRACE(what);
        const QString a = move(whole), b = move(streamed);
        EXPECT_EQ(b, a);
        ASSERT_EQ(streamed.eof(), whole.eof());
        EXPECT_EQ(streamed.fieldByName(u"TRANSNO")->asString(),
            whole.fieldByName(u"TRANSNO")->asString());
        EXPECT_EQ(
            streamed.fieldByName(u"Twice")->asFloat(), whole.fieldByName(u"Twice")->asFloat());
    }
    // The computed column took its type from its values, as it does read whole.
    EXPECT_EQ(streamed.fieldByName(u"Twice")->dataType(), whole.fieldByName(u"Twice")->dataType());
}

// A streamed row keeps each column as the file gave it until it is read: every kind of value
// (text beyond ASCII, an empty text, none, whole and decimal numbers, stored columns of a join)
// reads as the query read whole gives it, on the current row and on rows stepped back to.
TEST_F(QueryTest, ForwardOnlyQueriesReadEveryKindOfValueAsWholeOnes)
{
    {
        db::Table c(&conn, "RvClients");
        c.open();
        c.appendRecord({"C3", QString::fromUtf8("Gamma \u00e9\u20ac \u4e2d"), QString()});
    }
    Query whole(&conn), streamed(&conn);
    streamed.setForwardOnly(true);
    for (Query *q : {&whole, &streamed}) {
        q->setSql("Select c.*, s.TRANSNO, s.TRANSNET, s.TRANSDATE,"
                  " 'x\u00e9' As Accented, '' As Blank, Null As Nothing, 7 As Whole,"
                  " 2.5 As Half From RvClients c Left Join RvSales s On s.CUSTNO = c.CUSTNO"
                  " Order By c.CUSTNO, s.LINENO");
        q->open();
    }
    ASSERT_EQ(whole.fields().size(), 11u);
    ASSERT_EQ(streamed.fields().size(), whole.fields().size());
    const auto sameRow = [&] {
        ASSERT_EQ(streamed.eof(), whole.eof());
        for (size_t i = 0; i < whole.fields().size(); ++i) {
            const db::Field *a = whole.fields()[i], *b = streamed.fields()[i];
            SCOPED_TRACE(a->fieldName().toStdString());
            EXPECT_EQ(b->dataType(), a->dataType());
            EXPECT_EQ(b->isNull(), a->isNull());
            EXPECT_EQ(b->asString(), a->asString());
            EXPECT_EQ(b->value(), a->value());
        }
    };
    int rows = 0;
    for (; !whole.eof(); whole.next(), streamed.next(), ++rows)
        sameRow();
    EXPECT_TRUE(streamed.eof());
    EXPECT_EQ(rows, 4);
    for (Query *q : {&whole, &streamed})
        q->prior();
    sameRow();
    for (Query *q : {&whole, &streamed})
        q->first();
    sameRow();
    EXPECT_EQ(streamed.fieldByName(u"CUSTNAME")->asString(), "Alpha");
}

} // namespace
