#include "DbFixture.h"

#include "platform/db/Schema.h"
#include "platform/db/StoredCopy.h"

namespace {

class StoredCopyTest : public test::DbFixture
{
};

// A stored value is bound as it is only where the field would store it unchanged; whatever is
// bound reaches the table whole, and a value refused is left to the field's conversion.
TEST_F(StoredCopyTest, BindsAValueAsItIsOnlyWhereTheFieldWouldStoreItUnchanged)
{
    struct Case
    {
        const char *name; // the source row's PROD_NAME
        db::FieldDef field;
        int column; // of the source row: 0 PROD_NAME, 1 QTY, 2 nothing (NULL)
        int bound; // 1 bound, 0 refused, -1 either (a text that fits in characters, not bytes)
    };
    const Case cases[] = {
        {"ABCDE", db::str("F", 5), 0, 1},
        {"ABCDEF", db::str("F", 5), 0, 0},
        {"ABCDEF", db::memo("F"), 0, 1},
        {"\u00e9\u00e9\u00e9", db::str("F", 5), 0, -1},
        {"X", db::dbl("F"), 1, 1},
        {"X", db::str("F", 5), 1, 0},
        {"X", db::str("F", 5), 2, 0},
        {"2024-01-02", db::date("F"), 0, 0},
    };
    db::Database &db = conn.database();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db.exec("DELETE FROM RvStocks");
        addStock("0001", "A", 2.5, QString::fromUtf8(c.name));
        db::Database::Statement from
            = db.prepare("SELECT PROD_NAME, QTY, NULL FROM RvStocks WHERE WHOUSE = '0001'");
        ASSERT_TRUE(from.step());
        const QVariant source = from.column(c.column);
        db::Database::Statement to = db.prepare(c.column == 1
                ? QStringLiteral("INSERT INTO RvStocks (WHOUSE, PROD_CODE, QTY) "
                                 "VALUES ('0002', 'A', ?)")
                : QStringLiteral("INSERT INTO RvStocks (WHOUSE, PROD_CODE, PROD_NAME) "
                                 "VALUES ('0002', 'A', ?)"));
        const bool bound = db::bindStoredAsIs(to, 1, from, c.column, c.field);
        if (c.bound >= 0) {
            EXPECT_EQ(bound, c.bound == 1);
        }
        if (!bound)
            continue;
        to.step();
        from.reset();
        db::Database::Statement back = db.prepare(c.column == 1
                ? QStringLiteral("SELECT QTY FROM RvStocks WHERE WHOUSE = '0002'")
                : QStringLiteral("SELECT PROD_NAME FROM RvStocks WHERE WHOUSE = '0002'"));
        ASSERT_TRUE(back.step());
        EXPECT_EQ(back.column(0), source);
    }
}

} // namespace

namespace {

// An older installation's file beside the data directory, attached to the shared tables' handle.
class TableAsIsTest : public test::DbFixture
{
protected:
    void SetUp() override
    {
        SKIP_ON_SERVER("a file is attached to the file of the tables");
        test::DbFixture::SetUp();
        older.setConnectPath(tmp.path());
        older.setFileName("older.db");
        older.setKey("OLD42");
        older.open();
    }

    // Remakes table T of the older file with one field and the rows given as SQL values, and
    // table T of the data directory with its current field; the current table holds no NULL in
    // it when keyed on it.
    void make(const db::FieldDef &was, const db::FieldDef &is, bool keyed, const QString &rows)
    {
        for (db::Database *d : {&older.database(), &conn.database()})
            if (d->hasTable("T"))
                d->dropTable("T");
        older.database().createTable({"T", {was}, {}});
        older.database().exec(QStringLiteral("INSERT INTO T VALUES %1").arg(rows));
        db::TableDef current {"T", {is}, {}};
        if (keyed)
            current.indexes.push_back({"K", {is.name}});
        conn.database().createTable(current);
    }

    // Each row's value as the engine quotes it (a text quoted, a number bare), in row order.
    static QStringList quoted(db::Database &d)
    {
        QStringList out;
        db::Database::Statement s = d.prepare("SELECT quote(V) FROM T ORDER BY rowid");
        while (s.step())
            out << s.column(0).toString();
        return out;
    }

    db::Connection older;
};

// A table is copied whole only when each value is one its current field's conversion gives back
// unchanged, the program's own conversion agreeing for each value taken; at the first value it
// does not take, the copy is given up with the table left empty.
TEST_F(TableAsIsTest, CopiesATableWholeOnlyWhenTheFieldsConversionGivesEveryValueBack)
{
    using namespace db;
    struct Case
    {
        const char *value; // SQL
        FieldDef was, is;
        bool keyed;
        bool whole;
    };
    const Case cases[] = {
        {"'ABC'", str("V", 10), str("V", 10), false, true},
        {"'ABCDE'", str("V", 5), str("V", 20), false, true},
        {"'ABCDEF'", str("V", 20), str("V", 5), false, false},
        {"'\u00e9\u00e9'", str("V", 4), str("V", 4), false, true},
        {"'\u00e9\u00e9\u00e9'", str("V", 3), str("V", 3), false, false},
        {"'a memo'", memo("V"), str("V", 10), false, true},
        {"2.5", dbl("V"), dbl("V"), false, true},
        {"'abc'", dbl("V"), dbl("V"), false, false},
        {"5", i32("V"), dbl("V"), false, false},
        {"-32768", i32("V"), i16("V"), false, true},
        {"70000", i32("V"), i16("V"), false, false},
        {"2147483647", i16("V"), i32("V"), false, true},
        {"'12'", str("V", 5), i32("V"), false, false},
        {"7", autoInc("V"), autoInc("V"), false, true},
        {"NULL", autoInc("V"), autoInc("V"), false, false},
        {"1", boolean("V"), boolean("V"), false, true},
        {"2", boolean("V"), boolean("V"), false, false},
        {"'2024-02-29'", date("V"), date("V"), false, true},
        {"'0001-01-01'", date("V"), date("V"), false, true},
        {"'2023-02-29'", date("V"), date("V"), false, false},
        {"'0000-01-01'", date("V"), date("V"), false, false},
        {"'2024-1-5'", date("V"), date("V"), false, false},
        {"'2024-01-05 10:00:00'", date("V"), date("V"), false, false},
        {"''", date("V"), date("V"), false, false},
        {"'23:59:59'", time("V"), time("V"), false, true},
        {"'24:00:00'", time("V"), time("V"), false, false},
        {"'9:05:00'", time("V"), time("V"), false, false},
        {"'2024-01-05 10:00:00'", dateTime("V"), dateTime("V"), false, false},
        {"NULL", str("V", 5), str("V", 5), false, true},
        {"NULL", str("V", 5), str("V", 5), true, false},
        {"''", str("V", 5), str("V", 5), true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.value) + " " + declaredType(c.is).toStdString());
        make(c.was, c.is, c.keyed, QStringLiteral("(%1), (%1)").arg(QString::fromUtf8(c.value)));
        qint64 copied = -2;
        {
            AttachedFile file(conn.database(), older.databaseFile(), "OLD42");
            ASSERT_TRUE(file.isAttached());
            copied = conn.database().atomically([&] {
                return copyTableAsIs(file, "T", "T", {{c.is, c.keyed, "V"}});
            });
        }
        EXPECT_EQ(copied, c.whole ? 2 : -1);
        if (!c.whole) {
            EXPECT_TRUE(quoted(conn.database()).isEmpty());
            continue;
        }
        EXPECT_EQ(quoted(conn.database()), quoted(older.database()));
        // What the program's conversion stores for the value is the value.
        Database::Statement raw = older.database().prepare("SELECT V FROM T");
        ASSERT_TRUE(raw.step());
        EXPECT_EQ(
            toStorage(convertTo(c.is, fromStorage(c.was.type, raw.column(0)))), raw.column(0));
    }
}

// The rows keep the older table's order; a logical field the older table lacks is False; a
// value refused after rows were copied leaves the table empty.
TEST_F(TableAsIsTest, KeepsTheRowOrderMakesAMissingLogicalFalseAndGivesUpOnARowRefused)
{
    using namespace db;
    make(str("V", 5), str("V", 5), false, "('A'), ('B'), ('C')");
    older.database().exec("UPDATE T SET rowid = 10 - rowid");
    conn.database().exec("ALTER TABLE T ADD COLUMN F LOGICAL");
    AttachedFile file(conn.database(), older.databaseFile(), "OLD42");
    ASSERT_TRUE(file.isAttached());
    EXPECT_EQ(
        copyTableAsIs(file, "T", "T", {{str("V", 5), false, "V"}, {boolean("F"), false, ""}}), 3);
    EXPECT_EQ(quoted(conn.database()), QStringList({"'C'", "'B'", "'A'"}));
    Database::Statement f = conn.database().prepare("SELECT quote(F) FROM T");
    while (f.step())
        EXPECT_EQ(f.column(0).toString(), "0");

    conn.database().exec("DELETE FROM T");
    older.database().exec("INSERT INTO T VALUES ('TOO LONG')");
    EXPECT_EQ(copyTableAsIs(file, "T", "T", {{str("V", 5), false, "V"}}), -1);
    EXPECT_TRUE(quoted(conn.database()).isEmpty());
}

} // namespace
