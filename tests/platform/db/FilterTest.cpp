/*
 * Checks db::Filter against a table of seven stock records whose names hold quote, percent,
 * underscore and star characters and mixed case. Each filter's result is read as the sorted
 * PROD_CODE values of the rows it lets through. So typed text must match literally, prefixes match
 * without regard to case, and filters combine with &&, || and !.
 */
#include "DbFixture.h"

#include "platform/db/Error.h"

namespace {

using db::Filter;

class FilterTest : public test::DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        db::Table t(&conn, "RvStocks");
        t.open();
        // The blank name is stored with the code EMPTY, so the one record that an emptiness test
        // on PROD_NAME finds shows up by its code.
        for (const char *name : {"O'Brien", "100% Pure", "A_B", "A*B", "Abc", "aXc", "  "})
            t.appendRecord({"0001", QString::fromLatin1(name).trimmed().isEmpty() ? "EMPTY" : name,
                {}, name, 1});
    }

    QStringList names(const Filter &f)
    {
        db::Table t(&conn, "RvStocks");
        t.setIndexFieldNames("PROD_CODE");
        t.setFilter(f);
        t.setFiltered(true);
        t.open();
        return walk(t, "PROD_CODE");
    }
};

TEST_F(FilterTest, TypedTextIsMatchedLiterally)
{
    struct Case
    {
        Filter filter;
        QStringList expected;
    };
    const Case cases[] = {
        {Filter::eq("PROD_NAME", "O'Brien"), {"O'Brien"}},
        {Filter::startsWith("PROD_NAME", "100%"), {"100% Pure"}},
        {Filter::startsWith("PROD_NAME", "A_"), {"A_B"}},
        {Filter::startsWith("PROD_NAME", "A*"), {"A*B"}},
        {Filter::startsWith("PROD_NAME", "a"), {"A*B", "A_B", "Abc", "aXc"}},
        {Filter::contains("PROD_NAME", "%"), {"100% Pure"}},
        {Filter::eq("PROD_NAME", "' OR 1=1 --"), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(names(c.filter), c.expected);
}

TEST_F(FilterTest, EmptyMeansNullOrBlanksAndCombines)
{
    EXPECT_EQ(names(Filter::isEmpty("PROD_NAME")), QStringList({"EMPTY"}));
    EXPECT_EQ(names(Filter::isEmpty("BARCODE")).size(), 7); // never assigned: null
    // startsWith matches A and a alike, so the prefix keeps four codes and the negated equality
    // drops only Abc, leaving three.
    EXPECT_EQ(names(Filter::startsWith("PROD_CODE", "A") && !Filter::eq("PROD_CODE", "Abc")),
        QStringList({"A*B", "A_B", "aXc"}));
    EXPECT_EQ(names(Filter::eq("PROD_CODE", "Abc") || Filter::eq("PROD_CODE", "aXc")),
        QStringList({"Abc", "aXc"}));
    // QTY is 1 on every row, so ge with the text 1 and lt with the number 2 both hold for all
    // seven rows, while gt 1 holds for none.
    EXPECT_EQ(names(Filter::ge("QTY", "1") && Filter::lt("QTY", 2)).size(), 7);
    EXPECT_EQ(names(Filter::gt("QTY", 1)), QStringList());
    EXPECT_THROW(names(Filter::eq("NOSUCH", 1)), db::Error);
}

TEST_F(FilterTest, SwitchingTheFilterKeepsItsDefinition)
{
    db::Table t(&conn, "RvStocks");
    t.setFilter(Filter::eq("PROD_CODE", "Abc"));
    t.open();
    EXPECT_EQ(t.recordCount(), 7); // defined but off
    t.setFiltered(true);
    EXPECT_EQ(t.recordCount(), 1);
    t.setFiltered(false);
    EXPECT_EQ(t.recordCount(), 7);
}

} // namespace
