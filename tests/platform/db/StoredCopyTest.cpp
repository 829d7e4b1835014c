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
