/*
 * Tests the warehouse purge window against a demo data directory that also holds warehouse "0002",
 * with rows for both "0000" and "0002" in the item, order, batch and delivery-item tables and a
 * stock row for "0002". Each test sets a code, clicks purge and reads the tables back through the
 * fixture. Only a Yes answer purges: "0002"'s rows go, its stock row stays with its quantities and
 * cost at zero, and "0000" is untouched. Dialogs are scripted, except in one test that answers the
 * program's real message box, and one test injects a database failure.
 */
#include "FixFixture.h"

#include "fix/EdWhouse.h"

#include "platform/db/Field.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

class EdWhouseTest : public test::FixFixture
{
protected:
    void SetUp() override
    {
        FixFixture::SetUp();
        // The warehouse row is what lets the name field show "Branch Two" once the code is
        // entered.
        addRow("RvWarehouse", {{"CODE", "0002"}, {"DESCRIPTION", "Branch Two"}});
        for (const char *w : {"0000", "0002"}) {
            // Only "0002" gets a stock row here, so the stock checks below read back exactly these
            // values.
            if (QLatin1String(w) == QLatin1String("0002"))
                addRow("RvStocks",
                    {{"PROD_CODE", "1001"}, {"WHOUSE", w}, {"PROD_NAME", "White Bread 400g"},
                        {"UNIT_PRICE", 47.41}, {"ON_HAND", 5}, {"OP_STOCK", 2}, {"ON_ORDER", 3},
                        {"FORWARD", 1}, {"BACKORD", 1}, {"ALLOCATED", 1}, {"TOTAL_COST", 50}});
            addRow("Rvitems",
                {{"TRANSTYPE", "CSL"}, {"INV_NO", "1"}, {"WHOUSE", w}, {"PROD_CODE", "1001"},
                    {"QUANTITY", 1}});
            addRow("RvOrders",
                {{"TRANSTYPE", "ORD"}, {"INV_NO", "1"}, {"WHOUSE", w}, {"PROD_CODE", "1001"},
                    {"QUANTITY", 1}});
            addRow("RvBatch",
                {{"Serialno", 7}, {"WHOUSE", w}, {"Prod_Code", QStringLiteral("S%1").arg(w)}});
            addRow("RvDelitems", {{"WHOUSE", w}, {"PROD_CODE", "1001"}, {"QUANTITY", 1}});
        }
    }
    // The rows of a table that belong to a warehouse, as the fixture reads them.
    QStringList rowsOf(const QString &table, const QString &whouse)
    {
        QStringList out;
        // A row counts if any of its fields, not only WHOUSE, equals the code exactly; "S0002"
        // does not match "0002".
        for (const QString &r : rows(table))
            if (r.split('|').contains(whouse))
                out << r;
        return out;
    }
    QMap<QString, QStringList> warehouse(const QString &whouse)
    {
        QMap<QString, QStringList> all;
        for (const char *t : {"RvStocks", "Rvitems", "RvOrders", "RvBatch", "RvDelitems"})
            all.insert(t, rowsOf(t, whouse));
        return all;
    }
    void enter(fix::TfmEdWhouse &w, const QString &code)
    {
        // The window's activation runs first, then the code is set; the tests expect the name
        // field to be filled right after this.
        w.FormActivate();
        w.txtCode->setText(code);
    }
};

TEST_F(EdWhouseTest, PurgeAsksThenZeroesTheWarehousesStockAndRemovesItsRowsOnly)
{
    // Kept to show at the end that the purge leaves warehouse "0000" unchanged.
    const auto main = warehouse("0000");
    fix::TfmEdWhouse w;
    EXPECT_EQ(w.windowTitle(), "Purge Data From Warehouse");
    enter(w, "0002");
    EXPECT_EQ(w.txtWhouse->text(), "Branch Two");

    dialogs->answerNo();
    w.bbUpdateClick();
    // The one seeded item row for "0002" survives the No answer.
    EXPECT_EQ(rowsOf("Rvitems", "0002").size(), 1);
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].defaultButton, ui::mrNo); // Enter purges nothing

    dialogs->clear();
    dialogs->answerYes();
    w.bbUpdateClick();
    EXPECT_EQ(dialogs->messages(), QStringList {"Warehouse has been Cleared !!!"});
    EXPECT_TRUE(dialogs->shown().front().text.contains("0002"));
    EXPECT_EQ(w.result(), ui::mrYes);
    for (const char *t : {"Rvitems", "RvOrders", "RvBatch", "RvDelitems"})
        EXPECT_TRUE(rowsOf(t, "0002").isEmpty()) << t;
    auto c = connect(dataDir);
    db::Table stock(c.get(), "RvStocks");
    stock.open();
    // The stock row is kept: name and price unchanged, the seven quantity and cost fields zero.
    ASSERT_TRUE(stock.locate("WHOUSE;PROD_CODE", {"0002", "1001"}));
    EXPECT_EQ(stock.fieldByName(u"PROD_NAME")->asString(), "White Bread 400g");
    EXPECT_DOUBLE_EQ(stock.fieldByName(u"UNIT_PRICE")->asFloat(), 47.41);
    for (const char *f :
        {"ON_HAND", "OP_STOCK", "ON_ORDER", "FORWARD", "BACKORD", "ALLOCATED", "TOTAL_COST"})
        EXPECT_EQ(stock.fieldByName(QString::fromLatin1(f))->asFloat(), 0) << f;
    EXPECT_EQ(warehouse("0000"), main);
}

// The code typed into the shown window finds the warehouse; "&Purge" clicked and its question
// answered with Enter alone, on the program's own message box, purges nothing; clicked again
// and answered Yes, it purges.
TEST_F(EdWhouseTest, ACodeTypedAndPurgeClickedPurgesOnlyOnYes)
{
    const auto before = snapshot();
    fix::TfmEdWhouse w;
    test::showActive(w);
    test::click(w.txtCode);
    QTest::keyClicks(w.txtCode, "0002");
    EXPECT_EQ(w.txtWhouse->text(), "Branch Two");
    {
        // A single empty answer means the box gets Enter alone, so its default button decides, and
        // nothing must change.
        test::RealDialogs real({""});
        test::click(w.bbUpdate);
        ASSERT_EQ(real.said.size(), 1);
        EXPECT_TRUE(real.said[0].contains("0002")) << real.said[0].toStdString();
    }
    EXPECT_EQ(snapshot(), before);
    ASSERT_TRUE(w.isVisible());

    dialogs->answerYes();
    test::click(w.bbUpdate);
    EXPECT_EQ(dialogs->messages(), QStringList {"Warehouse has been Cleared !!!"});
    // After a purge the window closes.
    EXPECT_FALSE(w.isVisible());
    for (const char *t : {"Rvitems", "RvOrders", "RvBatch", "RvDelitems"})
        EXPECT_TRUE(rowsOf(t, "0002").isEmpty()) << t;
    EXPECT_EQ(rowsOf("Rvitems", "0000").size(), 1);
}

TEST_F(EdWhouseTest, AnUnknownCodeShowsNoNameAndPurgesNothing)
{
    const auto before = snapshot();
    fix::TfmEdWhouse w;
    enter(w, "0002");
    // Changing to an unknown code clears the name, and purge then asks no question at all.
    w.txtCode->setText("0007");
    EXPECT_TRUE(w.txtWhouse->text().isEmpty());
    w.bbUpdateClick();
    EXPECT_TRUE(dialogs->shown().empty());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(EdWhouseTest, AFailureMidwayChangesNothing)
{
    // Any delete from RvBatch aborts, partway through the purge; the unchanged snapshot shows that
    // earlier deletes were undone too.
    exec("CREATE TRIGGER fail_batch BEFORE DELETE ON RvBatch "
         "BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    const auto before = snapshot();
    fix::TfmEdWhouse w;
    enter(w, "0002");
    dialogs->answerYes();
    // The raised error surfaces as the last message shown rather than escaping the test.
    ui::handled([&] { w.bbUpdateClick(); });
    EXPECT_TRUE(dialogs->lastMessage().contains("injected failure"));
    EXPECT_EQ(snapshot(), before);
}

} // namespace
