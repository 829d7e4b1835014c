/*
 * Checks the PostgreSQL side of the db layer. translate rewrites caller SQL into server text with
 * numbered $n parameters, folded quoted names, null-safe IS comparisons, SQLite's null ordering
 * and an added RETURNING rowid, and it reports parameter names, the written table and the rowid
 * flags. toParam and fromText turn values into the server's text form and back, keyed by type oid,
 * and columnType maps field types to column types. Each test walks a table of cases in one loop,
 * so a new case is one more row.
 */
#include "platform/db/PgDialect.h"

#include "support/QtPrinters.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace db::pg;

TEST(PgDialect, StatementsAreTranslatedForTheServer)
{
    struct Case
    {
        QString sql;
        // The expected server text, compared after decoding the UTF-8 bytes that translate
        // returns.
        QString text;
        // One entry per parameter number up to the largest used, holding the name given after a
        // colon or empty for the ? forms. In the mixed case below, $4 is never written yet still
        // gets an empty entry, and :B counts apart from :b.
        QStringList names;
        // The lower-cased, unquoted, unqualified table that an INSERT, UPDATE or DELETE writes;
        // empty for a SELECT.
        QString writeTable;
        // True only when RETURNING rowid was appended, which happens for an INSERT with no SELECT
        // or RETURNING of its own. The word returning inside a string literal does not count.
        bool returnsRowid;
        // True when rowid appears as a bare or dotted name in any case, quoted or not. A :rowid
        // parameter, a literal, rowids or a quoted rowid2 leave it false.
        bool namesRowid;
    };
    // A key with no NULLS clause gets NULLS FIRST going up and NULLS LAST after DESC, inside
    // subqueries and OVER too. The clause goes after any COLLATE and direction, but before LIMIT
    // or a comment.
    const Case cases[] = {
        // What callers write: named parameters numbered in order of first use.
        {"Update RvStocks Set ON_HAND = IfNull(ON_HAND, 0) + :mchange Where PROD_CODE = :mprod",
            "Update RvStocks Set ON_HAND = IfNull(ON_HAND, 0) + $1 Where PROD_CODE = $2",
            {"mchange", "mprod"}, "rvstocks", false, false},
        // What the table component writes: quoted names folded, null-safe comparisons.
        {R"(SELECT "A", "B" FROM "RvStocks" WHERE rowid = ? AND "A" IS ? AND "B" IS NOT ?)",
            R"(SELECT "a", "b" FROM "rvstocks" WHERE rowid = $1 AND "a" IS NOT DISTINCT FROM $2)"
            R"( AND "b" IS DISTINCT FROM $3)",
            {"", "", ""}, "", false, true},
        {R"(INSERT INTO "RvStocks" ("A", "B") VALUES (?, ?))",
            R"(INSERT INTO "rvstocks" ("a", "b") VALUES ($1, $2) RETURNING rowid)", {"", ""},
            "rvstocks", true, false},
        // Literals and comments are copied as they are, whatever they hold.
        {"SELECT 'it''s ? :x \"Q\" rowid' AS \"My\"\"Col\" -- ? :y IS ?\nFROM t /* :z ? */ "
         "WHERE a = :a",
            "SELECT 'it''s ? :x \"Q\" rowid' AS \"my\"\"col\" -- ? :y IS ?\nFROM t /* :z ? */ "
            "WHERE a = $1",
            {"a"}, "", false, false},
        // A cast is no parameter; a parameter may be cast.
        {"SELECT a::text, :v::bigint, '1'::int FROM t",
            "SELECT a::text, $1::bigint, '1'::int FROM t", {"v"}, "", false, false},
        // Repeated names share a number; ? follows the largest number so far.
        {"SELECT :a, ?, :b, :a, ?5, ?, ?2, :B", "SELECT $1, $2, $3, $1, $5, $6, $2, $7",
            {"a", "", "b", "", "", "", "B"}, "", false, false},
        // IS in any case and spacing; IS NULL and IS NOT NULL stay.
        {"DELETE FROM t WHERE x is\n not  :p OR y Is ?1 OR z IS NULL OR w IS NOT NULL",
            "DELETE FROM t WHERE x IS DISTINCT FROM  $1 OR y IS NOT DISTINCT FROM $1 OR z IS NULL "
            "OR w IS NOT NULL",
            {"p"}, "t", false, false},
        // The rowid goes before the closing semicolon and any trailing comment.
        {"insert into T default values;", "insert into T default values RETURNING rowid;", {}, "t",
            true, false},
        {"INSERT INTO t VALUES (1); -- note ?",
            "INSERT INTO t VALUES (1) RETURNING rowid; -- note ?", {}, "t", true, false},
        {"INSERT INTO t (a) VALUES ('select returning')",
            "INSERT INTO t (a) VALUES ('select returning') RETURNING rowid", {}, "t", true, false},
        // A statement with its own SELECT or RETURNING is left as written.
        {"/* lead */ INSERT INTO s.T (a) SELECT a FROM u",
            "/* lead */ INSERT INTO s.T (a) SELECT a FROM u", {}, "t", false, false},
        {R"(INSERT INTO "Sch"."My""T" (a) VALUES (1) RETURNING a;)",
            R"(INSERT INTO "sch"."my""t" (a) VALUES (1) RETURNING a;)", {}, "my\"t", false, false},
        {R"(UPDATE "Main".RvSales SET a = 1 WHERE "RowId" = ?)",
            R"(UPDATE "main".RvSales SET a = 1 WHERE "rowid" = $1)", {""}, "rvsales", false, true},
        {"SELECT t.ROWID, 'rowid', :rowid, rowids FROM t",
            "SELECT t.ROWID, 'rowid', $1, rowids FROM t", {"rowid"}, "", false, true},
        {"SELECT 'rowid', :rowid, rowids, \"rowid2\" FROM t",
            "SELECT 'rowid', $1, rowids, \"rowid2\" FROM t", {"rowid"}, "", false, false},
        // Nulls sort where SQLite puts them: first going up, last going down, unless placed.
        {"SELECT a FROM t ORDER BY a, f(b, c) DESC, d Nulls Last, \"E\" COLLATE \"C\" asc",
            "SELECT a FROM t ORDER BY a NULLS FIRST, f(b, c) DESC NULLS LAST, d Nulls Last, "
            "\"e\" COLLATE \"C\" asc NULLS FIRST",
            {}, "", false, false},
        {"SELECT (SELECT x FROM u ORDER BY x LIMIT 1), rank() OVER (ORDER BY b desc) FROM t "
         "Order By 1 Limit ?;",
            "SELECT (SELECT x FROM u ORDER BY x NULLS FIRST LIMIT 1), rank() OVER (ORDER BY b "
            "desc NULLS LAST) FROM t Order By 1 NULLS FIRST Limit $1;",
            {""}, "", false, false},
        {"SELECT a FROM t GROUP BY a ORDER BY (a + 1) -- by a\n",
            "SELECT a FROM t GROUP BY a ORDER BY (a + 1) NULLS FIRST -- by a\n", {}, "", false,
            false},
    };
    for (const Case &c : cases) {
        const Translated t = translate(c.sql);
        EXPECT_EQ(QString::fromUtf8(t.text), c.text) << c.sql.toStdString();
        EXPECT_EQ(t.names, c.names) << c.sql.toStdString();
        EXPECT_EQ(t.writeTable, c.writeTable) << c.sql.toStdString();
        EXPECT_EQ(t.returnsRowid, c.returnsRowid) << c.sql.toStdString();
        EXPECT_EQ(t.namesRowid, c.namesRowid) << c.sql.toStdString();
    }
}

TEST(PgDialect, TextIsSentAsUtf8)
{
    // Quoted names are lower-cased beyond ASCII too, while the literal keeps its case.
    EXPECT_EQ(translate(QStringLiteral("SELECT 'Ünï €' FROM \"ÄB\"")).text,
        QStringLiteral("SELECT 'Ünï €' FROM \"äb\"").toUtf8());
}

// Type ids must match exactly, so an expected qint64 and an int read back count as different. NaN
// never equals itself, so two NaN doubles are taken as the same.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.typeId() != b.typeId())
        return false;
    if (a.typeId() == QMetaType::Double && std::isnan(a.toDouble()))
        return std::isnan(b.toDouble());
    return a == b;
}

TEST(PgDialect, ValuesRoundTripThroughTheServersText)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        QVariant value;
        // param is the text that toParam must produce, and oid is the server type that fromText
        // reads it as. back is what that read must give, which need not be the type sent: booleans
        // and ints return as qint64, dates and times as strings.
        QByteArray param;
        unsigned oid;
        QVariant back;
    };
    const Case cases[] = {
        {true, "1", 20, qint64(1)},
        {false, "0", 20, qint64(0)},
        {int(-5), "-5", 23, qint64(-5)},
        {std::numeric_limits<qint64>::max(), "9223372036854775807", 20,
            std::numeric_limits<qint64>::max()},
        {std::numeric_limits<qint64>::min(), "-9223372036854775808", 20,
            std::numeric_limits<qint64>::min()},
        // A double goes as the shortest text that reads back as the same double.
        {0.1, "0.1", 701, 0.1},
        {2.675, "2.675", 701, 2.675},
        {1e21, "1e+21", 701, 1e21},
        {-1234.5, "-1234.5", 701, -1234.5},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308", 701,
            std::numeric_limits<double>::max()},
        {std::numeric_limits<double>::denorm_min(), "5e-324", 701,
            std::numeric_limits<double>::denorm_min()},
        {inf, "Infinity", 701, inf},
        {-inf, "-Infinity", 701, -inf},
        {std::numeric_limits<double>::quiet_NaN(), "NaN", 701,
            std::numeric_limits<double>::quiet_NaN()},
        {QDate(2026, 12, 12), "2026-12-12", 25, "2026-12-12"},
        {QTime(13, 45, 10), "13:45:10", 25, "13:45:10"},
        {QDateTime(QDate(2026, 12, 12), QTime(13, 45, 10)), "2026-12-12 13:45:10", 25,
            "2026-12-12 13:45:10"},
        {QByteArray("\x00\xff A", 4), "\\x00ff2041", 17, QByteArray("\x00\xff A", 4)},
        {QByteArray(""), "\\x", 17, QByteArray("")},
        {QStringLiteral("Ünï €"), "\xc3\x9cn\xc3\xaf \xe2\x82\xac", 1043, QStringLiteral("Ünï €")},
    };
    for (const Case &c : cases) {
        const Param p = toParam(c.value);
        EXPECT_FALSE(p.null) << c.param.toStdString();
        // Bytes go as \x followed by two hex digits per byte, so four bytes give eight digits and
        // no bytes give \x alone.
        EXPECT_EQ(p.text, c.param);
        const QVariant back = fromText(c.oid, p.text.constData(), int(p.text.size()));
        EXPECT_TRUE(sameValue(back, c.back))
            << c.param.toStdString() << " came back as " << back.toString().toStdString();
    }
    EXPECT_TRUE(toParam(QVariant()).null);
    EXPECT_TRUE(toParam(QVariant::fromValue(nullptr)).null);
}

TEST(PgDialect, ServerOnlyTextsAreRead)
{
    struct Case
    {
        unsigned oid;
        QByteArray text;
        QVariant value;
    };
    // These are types the program never sends but may read. Boolean t and f become 1 and 0.
    // Numeric text becomes qint64 when it is whole and fits, and a double otherwise, so twenty
    // nines read as 1e20. A timestamp stays a string.
    const Case cases[] = {
        {16, "t", qint64(1)},
        {16, "f", qint64(0)},
        {21, "-32768", qint64(-32768)},
        {700, "1.5", 1.5},
        {1700, "-12345678901234", qint64(-12345678901234)},
        {1700, "12.50", 12.5},
        {1700, "99999999999999999999", 1e20},
        {1700, "NaN", std::numeric_limits<double>::quiet_NaN()},
        {1700, "Infinity", std::numeric_limits<double>::infinity()},
        {1114, "2026-12-12 13:45:10", "2026-12-12 13:45:10"},
    };
    for (const Case &c : cases) {
        const QVariant v = fromText(c.oid, c.text.constData(), int(c.text.size()));
        EXPECT_TRUE(sameValue(v, c.value)) << c.oid << ' ' << c.text.toStdString() << " read as "
                                           << v.typeName() << ' ' << v.toString().toStdString();
    }
}

TEST(PgDialect, FieldsMapToServerTypes)
{
    using db::FieldType;
    // Text-like fields share one column type with the C collation, and all integer-like fields
    // become bigint; the size 10 given to each field changes none of these.
    const std::pair<FieldType, const char *> cases[] = {
        {FieldType::String, "text COLLATE \"C\""},
        {FieldType::Date, "text COLLATE \"C\""},
        {FieldType::Memo, "text COLLATE \"C\""},
        {FieldType::SmallInt, "bigint"},
        {FieldType::Boolean, "bigint"},
        {FieldType::AutoInc, "bigint"},
        {FieldType::Double, "double precision"},
        {FieldType::Blob, "bytea"},
    };
    for (const auto &[type, sqlType] : cases)
        EXPECT_EQ(columnType({"F", type, 10}), QLatin1String(sqlType));
}

TEST(PgDialect, ParametersBesideArithmeticAreMarkedAndReindexNamesATable)
{
    struct Case
    {
        QString sql;
        // One flag per parameter number, true when that parameter stands beside an arithmetic
        // operator. In the second case, -? is marked and ?5 / 2 marks the fifth entry, while ||,
        // parentheses and the unwritten $4 are not. A name used twice gives one entry.
        std::vector<bool> arithmetic;
    };
    const Case cases[] = {
        {"UPDATE t SET v = IfNull(v, 0) + :a * :b WHERE c = :c", {true, true, false}},
        {"SELECT -? , ? || 'x', (?) FROM t WHERE a = ?5 / 2", {true, false, false, false, true}},
        {"SELECT a FROM t WHERE b = :x AND c = :x", {false}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(translate(c.sql).arithmetic, c.arithmetic) << c.sql.toStdString();
    // A bare REINDEX of a name gains the TABLE keyword and the folded name; one that already names
    // its kind is left as written.
    EXPECT_EQ(translate("REINDEX \"RvStocks\"").text, "REINDEX TABLE \"rvstocks\"");
    EXPECT_EQ(translate("REINDEX INDEX x").text, "REINDEX INDEX x");
}

} // namespace
