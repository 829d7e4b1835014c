// The engine's copy of a whole database into a file and back: structure, rows, their order and
// auto-increment values survive the round trip, and a copy the target refuses changes nothing.
#include "DbFixture.h"

#include "platform/db/DatabaseCopy.h"
#include "platform/db/Error.h"

namespace {

class DatabaseCopyTest : public test::DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        copy = tmp.path() + "/copy.db";
        db::Table sales(&conn, "RvSales");
        sales.open();
        // Every type, a null among them, and rows out of key order.
        sales.appendRecord({"INV", "B2", 2, QDate(2024, 2, 29), "C1", 12.5, true, 3,
            QTime(23, 59, 58), "Line one\nLine 'two'"});
        sales.appendRecord({"INV", "A1", 1, QVariant(), "", -0.125, false, 0, QTime(0, 0), ""});
        db::Table log(&conn, "RvLogFile");
        log.open();
        for (const char *user : {"ADM", "CLK", "MGR"})
            log.appendRecord({user, QDate(2024, 1, 1)});
        log.first();
        log.remove(); // the largest number drawn stays the last row's
        addStock("0001", "P1", 4, "Bread");
        addStock("0001", "P2", 1.5, "Milk \u00e9");
    }

    // Every table's rows in rowid order, as text.
    static QStringList contents(db::Database &d)
    {
        QStringList out;
        for (const QString &name : d.tableNames()) {
            const auto info = d.tableInfo(name);
            QStringList cols;
            for (const db::FieldDef &f : info->def.fields)
                cols << db::Database::quoted(f.name);
            db::Database::Statement s
                = d.prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                .arg(cols.join(", "), d.qualified(name)));
            while (s.step()) {
                QStringList row;
                for (size_t i = 0; i < info->def.fields.size(); ++i)
                    row << db::fromStorage(info->def.fields[i].type, s.column(int(i))).toString();
                out << name.toLower() + ": " + row.join('|');
            }
        }
        return out;
    }
    static QStringList structure(db::Database &d)
    {
        QStringList out;
        for (const QString &name : d.tableNames()) {
            const auto info = d.tableInfo(name);
            QString line = name.toLower() + ":";
            for (const db::FieldDef &f : info->def.fields)
                line += QStringLiteral(" %1/%2/%3")
                            .arg(f.name.toUpper())
                            .arg(int(f.type))
                            .arg(f.size);
            for (const db::IndexDef &x : info->def.indexes)
                line += QStringLiteral(" [%1%2 %3]")
                            .arg(x.unique ? "unique " : "", x.name.toUpper(),
                                x.fields.join(',').toUpper());
            out << line;
        }
        return out;
    }

    QString copy;
};

TEST_F(DatabaseCopyTest, AFileCopyRestoresTheTablesAsTheyWere)
{
    db::Database &live = conn.database();
    const QStringList rows = contents(live);
    const QStringList tables = structure(live);
    ASSERT_EQ(rows.size(), 6);
    db::copyToFile(live, copy, "K3Y9Z");
    {
        const auto file = db::Database::open(copy, "K3Y9Z");
        EXPECT_EQ(structure(*file), tables);
        EXPECT_EQ(contents(*file), rows);
    }
    EXPECT_THROW(db::Database::open(copy, "WRONG"), db::Error); // encrypted with the key given

    // Changed afterwards: a new row, a removed one, a table the copy does not have.
    addStock("0001", "P3", 7);
    db::Table sales(&conn, "RvSales");
    sales.open();
    sales.remove();
    live.createTable(db::TableDef {"RvExtra", {db::str("CODE", 4)}, {}});
    live.exec(
        QStringLiteral("INSERT INTO %1 (\"CODE\") VALUES ('X')").arg(live.qualified("RvExtra")));

    db::replaceFromFile(live, copy, "K3Y9Z");
    const QStringList restored = contents(live);
    EXPECT_EQ(restored, rows); // RvExtra emptied
    EXPECT_TRUE(live.hasTable("RvExtra"));
    EXPECT_EQ(structure(live).filter("rvextra").size(), 1);

    // Numbering goes on after the largest number restored.
    db::Table log(&conn, "RvLogFile");
    log.open();
    log.last();
    const qint64 last = log.fieldByName(u"ID")->asInteger();
    log.appendRecord({"NEW", QDate(2024, 1, 2)});
    EXPECT_EQ(log.fieldByName(u"ID")->asInteger(), last + 1);
}

TEST_F(DatabaseCopyTest, ACopyTheTargetRefusesLeavesEveryTableAsItWas)
{
    db::Database &live = conn.database();
    db::copyToFile(live, copy, "K3Y9Z");
    {
        // A key field holding NULL, which the target's tables never allow; sorted after the
        // tables that would have been replaced before it.
        const auto file = db::Database::open(copy, "K3Y9Z");
        file->createTable(db::TableDef {"RvZzz", {db::str("K", 4)}, {}});
        file->exec("INSERT INTO \"RvZzz\" (\"K\") VALUES (NULL)");
        file->exec("CREATE INDEX \"RvZzz$PRIMARY\" ON \"RvZzz\" (\"K\")");
        // A table of the same name and another structure is made anew, in the same transaction.
        file->dropTable("RvClients");
        file->createTable(db::TableDef {"RvClients", {db::str("CUSTNO", 8)}, {}});
    }
    addStock("0001", "P9", 9);
    const QStringList before = contents(live);
    const QStringList tables = structure(live);
    EXPECT_THROW(db::replaceFromFile(live, copy, "K3Y9Z"), db::Error);
    EXPECT_EQ(contents(live), before);
    EXPECT_EQ(structure(live), tables);
    EXPECT_FALSE(live.hasTable("RvZzz"));
    EXPECT_THROW(db::replaceFromFile(live, tmp.path() + "/none.db", "K3Y9Z"), db::Error);
    EXPECT_THROW(db::replaceFromFile(live, copy, "WRONG"), db::Error);
    EXPECT_EQ(contents(live), before);
}

} // namespace
