/*
 * Drives the product batch jobs over the stock table and checks the rows they leave: rebuilding on
 * hand from item lines, recalculating prices, copying warehouse 0000's rows to other warehouses,
 * numbering stock-take cards and importing an old product table, and writing and reading a price
 * list. The fixture adds warehouses 0000 and 0002 and writes stock rows through helpers; stockRows
 * reads the whole table apart from the station's filtered view, so each job's result is compared
 * as sorted text. expectFailureChangesNothing adds an aborting trigger to show that a job's writes
 * all stand or all go. A last test reaches the F4 copy through the Back Office page and checks its
 * messages.
 */
#include "backoffice/ProductBatch.h"

#include "BackOfficeFixture.h"
#include "ProductFixture.h"
#include "backoffice/EdProduct.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "support/StationRow.h"
#include "support/WidgetDriving.h"

#include <QApplication>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

namespace {

using test::stored;

class ProductBatchTest : public test::ProductFixture
{
protected:
    void SetUp() override
    {
        ProductFixture::SetUp();
        // Warehouse 0009 is never added, so tests use it for rows of a warehouse the warehouse
        // table does not know.
        for (const char *code : {"0000", "0002"})
            insert("RvWarehouse", {{"CODE", code}, {"DESCRIPTION", "Store"}});
    }
    // UNIT_PRICE is the inclusive price over 1.16, so the default 116 stores 100; ignoreLevels
    // goes into the PRODUCT column, which the rebuild test uses to mark a product that ignores
    // stock levels.
    static void product(const QString &code, const QString &whouse, double onHand,
        double priceIncl = 116, bool ignoreLevels = false)
    {
        stock(code, whouse,
            {{"ON_HAND", onHand}, {"UNIT_PRICEINCL", priceIncl}, {"UNIT_PRICE", priceIncl / 1.16},
                {"PRODUCT", ignoreLevels}});
    }
    // Every stock row as "warehouse/code=on hand@price".
    static QStringList stockRows()
    {
        // A table of its own on the connection, not dmRivex->taStocks, so the station's filter on
        // that table does not hide rows of other warehouses.
        db::Table t(&dmRivex->dbRivex, "RvStocks");
        t.setIndexName("PRIMARY");
        t.open();
        QStringList rows;
        for (t.first(); !t.eof(); t.next())
            rows << QStringLiteral("%1/%2=%3@%4")
                        .arg(t.fieldByName(u"WHOUSE")->asString(),
                            t.fieldByName(u"PROD_CODE")->asString())
                        .arg(t.fieldByName(u"ON_HAND")->asFloat())
                        .arg(t.fieldByName(u"UNIT_PRICEINCL")->asFloat());
        // Sorted so the comparison does not depend on the order a job or an index left the rows
        // in; numbers print without trailing zeros, as 4 and 232.
        rows.sort();
        return rows;
    }
    void exec(const QString &sql) { dmRivex->dbRivex.database().exec(sql); }
    // The batch job fails on the update of a stock row that `when` picks (a trigger's
    // condition on NEW) and leaves every stock row as it was, the table browsing.
    template<typename Job> void expectFailureChangesNothing(const QString &when, Job job)
    {
        // Taken before the trigger exists, as the state the failed job must leave behind.
        const QStringList before = stockRows();
        // RAISE(ABORT) fails only the update that meets the condition; rows written earlier by the
        // same job stay unchanged only if the job undoes them, which the comparison below checks.
        exec("CREATE TRIGGER fail_row BEFORE UPDATE ON RvStocks WHEN " + when
            + " BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
        EXPECT_THROW(job(), db::Error);
        EXPECT_EQ(stockRows(), before);
        // The station's stock table must not be left in edit or insert after the error.
        EXPECT_EQ(dmRivex->taStocks.state(), db::DataSetState::Browse);
    }
};

TEST_F(ProductBatchTest, EachLineTypeMovesStockByItsRule)
{
    struct Case
    {
        const char *type;
        double q, in, out, balance;
    };
    // q is the line's quantity. TRN goes by its sign (-5 out, +5 in), while CSL moves stock out
    // even with a positive quantity: 4 gives out 4 and balance -4.
    for (const Case c : {Case {"ISS", -3, 0, 3, -3}, Case {"TRN", -5, 0, 5, -5},
             Case {"TRN", 5, 5, 0, 5}, Case {"CRN", 2, 2, 0, 2}, Case {"INV", -2, 0, 2, -2},
             Case {"CSL", 4, 0, 4, -4}, Case {"ADJ", -1, 0, 1, -1}, Case {"GRN", 6, 6, 0, 6}}) {
        // Names the failing case, since one loop checks all eight.
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.type).arg(c.q).toStdString());
        const product::Movement m = product::movementOf(c.type, c.q);
        EXPECT_DOUBLE_EQ(m.in, c.in);
        EXPECT_DOUBLE_EQ(m.out, c.out);
        EXPECT_DOUBLE_EQ(m.balance, c.balance);
    }
}

// P1 in 0001 traces as 10 - 3 - 5 + 2 = 4 and in 0002 as 5; P2 has no lines and P3 ignores stock
// levels, so both drop from 7 to 0, and the 0009 line creates no row.
TEST_F(ProductBatchTest, RebuildSetsOnHandFromEveryLineAndZeroesTheRest)
{
    product("P1", "0001", 99);
    product("P1", "0002", 99);
    product("P2", "0001", 7); // no lines
    product("P3", "0001", 7, 116, true); // ignores stock levels
    line("P1", "0001", "GRN", 10);
    line("P1", "0001", "ISS", -3);
    line("P1", "0001", "TRN", -5);
    line("P1", "0002", "TRN", 5);
    line("P1", "0001", "CRN", 2);
    line("P3", "0001", "GRN", 4);
    line("P1", "0009", "GRN", 50); // a warehouse the table does not know
    // The rows were written beside taStocks, so it is refreshed before the job, as in every test
    // here.
    dmRivex->taStocks.refresh();
    product::RebuildOnHand();
    EXPECT_EQ(stockRows(),
        QStringList({"0001/P1=4@116", "0001/P2=0@116", "0001/P3=0@116", "0002/P1=5@116"}));
}

// Lines of one type count each by its own sign: an outgoing line moves stock out whatever its
// sign, so lines of +2 and -3 on an invoice take 5 out, not 1.
TEST_F(ProductBatchTest, RebuildCountsEachLineOfATypeByItsOwnSign)
{
    product("P1", "0001", 99);
    product("P2", "0001", 99);
    line("P1", "0001", "INV", 2);
    line("P1", "0001", "INV", -3);
    line("P1", "0001", "INV", 2);
    line("P2", "0001", "ADJ", 4);
    line("P2", "0001", "ADJ", -1);
    line("P2", "0001", "CSL", -1);
    dmRivex->taStocks.refresh();
    product::RebuildOnHand();
    // P1: out 2 + 3 + 2 = 7 gives -7. P2: ADJ +4 in and -1 out, CSL -1 out, so 4 - 1 - 1 = 2.
    EXPECT_EQ(stockRows(), QStringList({"0001/P1=-7@116", "0001/P2=2@116"}));
}

// Lines are written as they are entered, before their header is saved: those of a document
// never saved (its program killed during entry) were never booked and move no stock.
TEST_F(ProductBatchTest, RebuildCountsOnlyLinesOfSavedDocuments)
{
    product("P1", "0001", 99);
    // Only the headers of GRN and INV document 1 exist, so only the lines numbered 1 count: 10 in
    // less 3 out gives 7, and the lines of 56 and -19 are dropped.
    insert("RvPurchases", {{"TRANSTYPE", "GRN"}, {"TRANSNO", "1"}, {"LINENO", 1}});
    insert("RvSales", {{"TRANSTYPE", "INV"}, {"TRANSNO", "1"}, {"LINENO", 1}});
    for (const auto &[lineNo, type, q] : {std::tuple {1, "GRN", 10.0}, std::tuple {2, "GRN", 56.0},
             std::tuple {1, "INV", -3.0}, std::tuple {2, "INV", -19.0}})
        insert("RvItems",
            {{"PROD_CODE", "P1"}, {"WHOUSE", "0001"}, {"TRANSTYPE", type}, {"LINENO", lineNo},
                {"QUANTITY", q}});
    dmRivex->taStocks.refresh();
    product::RebuildOnHand();
    EXPECT_EQ(stockRows(), QStringList({"0001/P1=7@116"}));
}

// P1 would go from 1 to 10 and P3's update aborts; all three rows must still read 1, 2 and 3.
TEST_F(ProductBatchTest, AFailureMidRebuildChangesNothing)
{
    product("P1", "0001", 1);
    product("P2", "0001", 2);
    product("P3", "0001", 3);
    line("P1", "0001", "GRN", 10);
    dmRivex->taStocks.refresh();
    expectFailureChangesNothing("NEW.PROD_CODE = 'P3'", [] { product::RebuildOnHand(); });
}

// Only the row of the filtered warehouse 0001 changes: its code is upper-cased, its name put in
// title case and its UNIT_PRICE, stored as 0, comes out as 100, while the 0002 row keeps its
// lower-case code.
TEST_F(ProductBatchTest, PriceRecalculationCoversTheStationsViewOnly)
{
    stock("x1", "0001", {{"PROD_NAME", "GREEN soap"}, {"UNIT_PRICE", 0.0}});
    stock("x1", "0002", {{"PROD_NAME", "GREEN soap"}, {"UNIT_PRICE", 0.0}});
    filterOn("0001");
    product::RecalculatePrices();
    db::Table t(&dmRivex->dbRivex, "RvStocks");
    t.open();
    ASSERT_TRUE(t.locate("WHOUSE", {"0001"}));
    EXPECT_EQ(t.fieldByName(u"PROD_CODE")->asString(), "X1");
    EXPECT_EQ(t.fieldByName(u"PROD_NAME")->asString(), "Green Soap");
    EXPECT_NEAR(t.fieldByName(u"UNIT_PRICE")->asFloat(), 100.0, 1e-9);
    ASSERT_TRUE(t.locate("WHOUSE", {"0002"}));
    EXPECT_EQ(t.fieldByName(u"PROD_CODE")->asString(), "x1");
    EXPECT_TRUE(dmRivex->taStocks.filtered());
}

// Warehouse 0000 holds the master rows. Existing rows keep their on hand but take the master price
// (0001/P1 stays 9 at 232), and rows missing in 0001 and 0002 are created with on hand 0.
TEST_F(ProductBatchTest, CopyToAllWarehousesKeepsQuantitiesAndCreatesMissingRows)
{
    product("P1", "0000", 3, 232);
    product("P2", "0000", 3, 116);
    product("P1", "0001", 9, 116);
    filterOn("0001");
    EXPECT_EQ(product::CopyMasterToAllWarehouses(), 3);
    EXPECT_EQ(stockRows(),
        QStringList({"0000/P1=3@232", "0000/P2=3@116", "0001/P1=9@232", "0001/P2=0@116",
            "0002/P1=0@232", "0002/P2=0@116"}));
    EXPECT_TRUE(dmRivex->taStocks.filtered());
}

// Each listed warehouse's first row of a master product takes the master's columns; a second
// row of it, rows of warehouses not in the warehouse table and products the master lacks stay
// as they were. The same whatever order the product window shows the stock table in.
TEST_F(ProductBatchTest, CopyToAllWarehousesWritesEachWarehousesFirstRowOfAProduct)
{
    insert("RvWarehouse", {{"CODE", "0003"}, {"DESCRIPTION", "Store"}});
    db::Table &stocks = dmRivex->taStocks;
    // Puts the primary index back even when an ASSERT leaves the loop early, so later tests do not
    // inherit the order set below.
    const auto back = qScopeGuard([&] { stocks.setIndexName("PRIMARY"); });
    // The same rows and expectations are run under both index orders; the table is emptied at the
    // start of each round.
    for (const char *order : {"PROD_CODE;WHOUSE", "WHOUSE;PROD_CODE"}) {
        SCOPED_TRACE(order);
        exec("DELETE FROM RvStocks");
        stock("A", "0000",
            {{"PROD_NAME", "Apple"}, {"ON_HAND", 3.0}, {"UNIT_PRICEINCL", 232.0},
                {"UNIT_PRICE", 200.0}, {"CURR_COST", 160.0}, {"MARKUP", 25.0}, {"MARGIN", 40.0},
                {"GROUPA", "0007"}});
        product("C", "0000", 3, 348);
        product("D", "0000", 3, 464);
        product("A", "0001", 9);
        // Of the two A rows in 0001, the one with 9 takes 232 and the one with 5 keeps 116 and its
        // quantity.
        product("A", "0001", 5); // the same product again
        product("A", "0009", 4); // no such warehouse
        product("A", "0003", 2);
        product("B", "0002", 6); // not a master product
        product("C", "0002", 1);
        // C's row in 0002 takes 348 but keeps on hand 1, C is created at 0 in 0001 and 0003, and
        // its 0009 row keeps 116.
        product("C", "0009", 1);
        for (const char *w : {"0001", "0002", "0003"})
            product("D", w, 1);
        stocks.setIndexFieldNames(order);
        filterOn("0001");
        EXPECT_EQ(product::CopyMasterToAllWarehouses(), 3);
        EXPECT_EQ(stockRows(),
            QStringList({"0000/A=3@232", "0000/C=3@348", "0000/D=3@464", "0001/A=5@116",
                "0001/A=9@232", "0001/C=0@348", "0001/D=1@464", "0002/A=0@232", "0002/B=6@116",
                "0002/C=1@348", "0002/D=1@464", "0003/A=2@232", "0003/C=0@348", "0003/D=1@464",
                "0009/A=4@116", "0009/C=1@116"}));
        db::Table t(&dmRivex->dbRivex, "RvStocks");
        t.open();
        for (const char *w : {"0002", "0003"}) {
            ASSERT_TRUE(t.locate("WHOUSE;PROD_CODE", {w, "A"})) << w;
            EXPECT_EQ(t.fieldByName(u"PROD_NAME")->asString(), "Apple");
            EXPECT_EQ(t.fieldByName(u"GROUPA")->asString(), "0007");
            EXPECT_DOUBLE_EQ(t.fieldByName(u"UNIT_PRICE")->asFloat(), 200.0);
            EXPECT_DOUBLE_EQ(t.fieldByName(u"CURR_COST")->asFloat(), 160.0);
            EXPECT_DOUBLE_EQ(t.fieldByName(u"MARKUP")->asFloat(), 25.0);
            EXPECT_DOUBLE_EQ(t.fieldByName(u"MARGIN")->asFloat(), 40.0);
        }
        EXPECT_TRUE(stocks.filtered());
        // The job also leaves the station's table positioned on a 0001 row.
        EXPECT_EQ(stocks.fieldByName(u"WHOUSE")->asString(), "0001");
    }
}

// The trigger hits B's existing row in 0002, after changes such as A's 0001 price could already
// have been made; all of them must be gone.
TEST_F(ProductBatchTest, AFailureMidCopyToAllWarehousesChangesNothing)
{
    product("A", "0000", 3, 232);
    product("B", "0000", 3, 348);
    product("A", "0001", 9);
    product("B", "0001", 9);
    product("B", "0002", 9);
    filterOn("0001");
    expectFailureChangesNothing("NEW.PROD_CODE = 'B' AND NEW.WHOUSE = '0002'",
        [] { product::CopyMasterToAllWarehouses(); });
    EXPECT_TRUE(dmRivex->taStocks.filtered());
}

TEST_F(ProductBatchTest, CopyToWarehouseLooksAtTheWholeTableAndCreatesNoDuplicate)
{
    product("P1", "0001", 4);
    product("P2", "0001", 4);
    product("P1", "0002", 8, 200); // not in the station's view
    filterOn("0001");
    // P1 already has a row in 0002, hidden by the filter, which keeps 8 at 200; only P2 is
    // created, at 0, so the count is 1.
    EXPECT_EQ(product::CopyToWarehouse("0001", "0002"), 1);
    EXPECT_EQ(stockRows(),
        QStringList({"0001/P1=4@116", "0001/P2=4@116", "0002/P1=8@200", "0002/P2=0@116"}));
    // An empty target, the source warehouse itself and an unknown warehouse each copy nothing.
    for (const char *target : {"", "0001", "0404"})
        EXPECT_EQ(product::CopyToWarehouse("0001", target), 0) << target;
}

TEST_F(ProductBatchTest, CardsAreNumberedWithFourDigitsAndGoOnPast999)
{
    // Numbers under 1000 are padded to four digits; from 1000 up they print in full, not cut back
    // to four.
    const std::pair<qint64, const char *> numbers[] = {
        {2, "0002"}, {15, "0015"}, {123, "0123"}, {999, "0999"}, {1000, "1000"}, {1001, "1001"}};
    for (const auto &[n, text] : numbers)
        EXPECT_EQ(product::CardNumber(n), text);

    // An existing card 0999 makes the imported products continue at 1000.
    insert("RvStockTake", {{"CARD", "0999"}, {"WHOUSE", "0001"}, {"PROD_CODE", "OLD"}});
    db::Connection &c = dmRivex->dbRivex;
    // The old product table, with its own column names, is created only for this test.
    c.createMissingTables({db::TableDef {"Stocks",
        {db::str("PROD_CODE", 13), db::str("PARTNO", 15), db::str("PROD_NAME", 63), db::dbl("QTY"),
            db::dbl("UPX"), db::dbl("AMT"), db::dbl("COST"), db::dbl("UNIT_PRICE"),
            db::str("Vat_code", 1), db::str("GroupA", 4), db::str("Barcode", 15)},
        {}}});
    insert("Stocks",
        {{"PROD_CODE", "N1"}, {"PROD_NAME", "GREEN SOAP"}, {"QTY", 3.0}, {"COST", 58.0},
            {"UNIT_PRICE", 116.10}, {"Vat_code", "A"}});
    insert("Stocks", {{"PROD_CODE", "N2"}, {"QTY", 1.0}});
    insert("Stocks", {{"PROD_CODE", "N3"}, {"QTY", 0.0}});
    // Rounding is on only for the import and turned off right after it.
    test::setRounding(*dmRivex, true);
    // Three rows are imported, but N3, with a quantity of 0, gets no stock-take card.
    EXPECT_EQ(product::ImportOldProducts(), 3);
    test::setRounding(*dmRivex, false);
    EXPECT_EQ(stored("RvStockTake", "PROD_CODE", "N1", "CARD").toString(), "1000");
    EXPECT_EQ(stored("RvStockTake", "PROD_CODE", "N2", "CARD").toString(), "1001");
    EXPECT_FALSE(stored("RvStockTake", "PROD_CODE", "N3", "CARD").isValid());
    EXPECT_EQ(stored("RvStocks", "PROD_CODE", "N1", "PROD_NAME").toString(), "Green Soap");
    EXPECT_DOUBLE_EQ(stored("RvStocks", "PROD_CODE", "N1", "UNIT_PRICE").toDouble(), 100.10);
    // COST 58 is stored as 50, that is 58 / 1.16.
    EXPECT_DOUBLE_EQ(stored("RvStocks", "PROD_CODE", "N1", "CURR_COST").toDouble(), 50.0);
    EXPECT_EQ(stored("RvStocks", "PROD_CODE", "N2", "VAT_CODE").toString(), "A");
    // N2 gave no group or VAT code: they are stored as 0000 and A.
    EXPECT_EQ(stored("RvStocks", "PROD_CODE", "N2", "GROUPA").toString(), "0000");
}

TEST_F(ProductBatchTest, PriceListGoesFromHeadOfficeToABranchAndOnToItsWarehouses)
{
    product("P1", "0000", 5, 232);
    product("P2", "0000", 5, 348);
    test::setWarehouse(*dmRivex, "0000");
    EXPECT_EQ(product::WritePriceList(), 2);
    EXPECT_EQ(product::WritePriceList(), 2); // emptied before it is written again

    // At the branch: its master rows are stale, one is missing, its shelf has stock.
    exec("UPDATE RvStocks SET UNIT_PRICEINCL = 1, ON_HAND = 7 WHERE PROD_CODE = 'P1'");
    exec("DELETE FROM RvStocks WHERE PROD_CODE = 'P2'");
    product("P1", "0001", 9, 1);
    test::setWarehouse(*dmRivex, "0001");
    filterOn("0001");
    EXPECT_EQ(product::ReadPriceList(), 2);
    // After reading, the 0000 rows are rebuilt from the list with on hand 0, and every other
    // warehouse's row takes the list's prices, keeping its quantity (0001/P1 stays 9).
    EXPECT_EQ(stockRows(),
        QStringList({"0000/P1=0@232", "0000/P2=0@348", "0001/P1=9@232", "0001/P2=0@348",
            "0002/P1=0@232", "0002/P2=0@348"}));
}

TEST_F(ProductBatchTest, AMalformedOrMissingPriceListIsRefusedBeforeAnythingIsWritten)
{
    product("P1", "0001", 9, 116);
    const QString file = dataDir + "/Tr_Stocks.db";
    try {
        product::ReadPriceList();
        ADD_FAILURE() << "a missing list was read";
    } catch (const db::Error &e) {
        EXPECT_TRUE(QString(e.what()).contains("Tr_Stocks is not in the data directory"));
    }
    {
        // Scoped so the connection to the list file closes before the job opens it.
        db::Connection tr;
        tr.setConnectPath(dataDir);
        tr.setFileName("Tr_Stocks.db");
        tr.setEncrypted(false);
        tr.createMissingTables({db::TableDef {"Tr_Stocks",
            {db::str("PROD_CODE", 15), db::str("WHOUSE", 4), db::dbl("ON_HAND"),
                db::dbl("UNIT_PRICEINCL"), db::dbl("CURR_COST")},
            {}}});
        // The second row puts text into a number column; the error must name that row, its product
        // and the value.
        tr.database().exec("INSERT INTO Tr_Stocks (PROD_CODE, UNIT_PRICEINCL, CURR_COST) "
                           "VALUES ('P1', 500, 10), ('P9', 'ten', 10)");
    }
    const QStringList before = stockRows();
    try {
        product::ReadPriceList();
        ADD_FAILURE() << "a malformed list was read";
    } catch (const db::Error &e) {
        EXPECT_TRUE(QString(e.what()).contains("row 2 (product P9) has UNIT_PRICEINCL \"ten\""))
            << e.what();
    }
    EXPECT_EQ(stockRows(), before);
    // The refused list file is left in place.
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(ProductBatchTest, TheWindowsPriceListAtABranchEndsWithItsMessages)
{
    product("P1", "0000", 5, 232);
    test::setWarehouse(*dmRivex, "0000");
    product::WritePriceList();
    test::setWarehouse(*dmRivex, "0001");
    filterOn("0001");
    TfmEdProduct w;
    w.FormActivate();
    // F6 at a branch runs the copy to all warehouses and then the price update, and reports each
    // in that order.
    w.F6Click();
    EXPECT_EQ(dialogs->messages(),
        QStringList({"End of Copy to All Warehouses", "End of Price Update"}));
    EXPECT_DOUBLE_EQ(stored("RvStocks", "WHOUSE", "0001", "UNIT_PRICEINCL").toDouble(), 232.0);
}

} // namespace

namespace {

using ProductBatchPageTest = test::BackOfficeFixture;

// The product window opened from the Back Office page copies the station's products into the
// warehouse typed after F4, on hand 0, and says how many; pressed again it creates no duplicate
// and says it copied nothing. A warehouse not on file, or the station's own, is refused.
TEST_F(ProductBatchPageTest, F4CopiesTheProductsIntoTheWarehouseTyped)
{
    set(dmRivex->taWhouse, {{"CODE", "0002"}, {"DESCRIPTION", "Depot"}});
    TfmEdProduct w;
    // The page's product button then opens this window modally, with the answers set below.
    RegisterBackOfficeWindow("TfmEdProduct", [&w] { ui::dialogs().showModal(w); });
    rights({2, 16});
    gUserLevel = 9;
    // Reads the rows of one warehouse straight from the database as code=on hand, in code order.
    const auto rowsIn = [](const QString &whouse) {
        db::Query q(&dmRivex->dbRivex);
        q.setSql("Select PROD_CODE, ON_HAND From RvStocks Where WHOUSE = :w Order By PROD_CODE");
        q.setParam("w", whouse);
        q.open();
        QStringList rows;
        for (; !q.eof(); q.next())
            rows << q.fieldByName(u"PROD_CODE")->asString() + "="
                    + QString::number(q.fieldByName(u"ON_HAND")->asFloat());
        return rows;
    };
    dialogs->answerModal(ui::mrOk, [&](QDialog &) {
        test::showActive(w);
        // An unknown warehouse, the station's own 0001, then 0002 twice: the second copy into 0002
        // must find every product present.
        for (const char *typed : {"9999", "0001", "0002", "0002"}) {
            dialogs->answerText(typed);
            ASSERT_TRUE(QApplication::focusWidget());
            // F4 goes to whichever widget has focus, as a user's key press would.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
            QApplication::processEvents(); // the notice gone, the window takes the keys back
        }
        QTest::mouseClick(w.bbClose, Qt::LeftButton);
    });
    // Opens the product window through the Stocks menu; the modal answer above then runs inside
    // it.
    QTest::mouseClick(page->sbStocks, Qt::LeftButton);
    QTest::mouseClick(page->button("sbP2"), Qt::LeftButton);
    EXPECT_EQ(dialogs->messages(),
        QStringList({"Warehouse [9999] is not on file: nothing was copied.",
            "Warehouse [0001] is this station's own: nothing was copied.",
            "End of Copy to Warehouse : [0002]\r4 product(s) copied.",
            "End of Copy to Warehouse : [0002]\rNothing was copied: the warehouse holds every "
            "product."}));
    EXPECT_TRUE(rowsIn("9999").isEmpty());
    // The four products of the station are copied into 0002 with on hand 0, and nothing is written
    // for 9999.
    EXPECT_EQ(rowsIn("0002"), QStringList({"BREAD=0", "MILK=0", "PHONE=0", "RICE=0"}));
    // The station's own warehouse still has its four rows after the refused copy into it.
    EXPECT_EQ(rowsIn("0001").size(), 4);
    // The user level set for this test is put back to 5.
    gUserLevel = 5;
}

} // namespace
