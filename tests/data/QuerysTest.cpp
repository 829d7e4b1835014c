/*
 * Tests the query module TdmQuery on top of the main data module TdmRivex. It covers the open-sale
 * table taTemp with its defaults, totals and calculated fields, and the product, sale, shift-sale
 * and pay-out queries. Before each test the fixture makes a temporary data and station directory,
 * makes the station one the working directory, creates TdmRivex, binds the entered document to it
 * and sets warehouse 0001, and only then constructs TdmQuery from it. Rows go straight into
 * TdmRivex's tables through add, with their event handlers cleared, and each query is opened with
 * its parameters and read back field by field. TearDown undoes these steps in reverse.
 */
#include "data/Querys.h"
#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/db/DbFixture.h"
#include "support/EnteredDocument.h"
#include "support/StationRow.h"

namespace {

using Values = std::initializer_list<std::pair<const char16_t *, QVariant>>;

// A data directory and a station working directory with the main data module open on them and
// the query module created after it, as at start-up.
class QuerysTest : public test::DbFixture
{
protected:
    void SetUp() override
    {
        // tmp comes from the fixture base; without a valid temporary directory every path below
        // would be meaningless, so the test stops here.
        ASSERT_TRUE(tmp.isValid());
        dataDir = tmp.path() + "/data";
        stationDir = tmp.path() + "/station";
        QDir().mkpath(dataDir);
        QDir().mkpath(stationDir);
        test::writeClientConfig(tmp.path(), dataDir);
        // The station database is looked for in the working directory, as the open-sale test
        // checks against stationDir, so the current directory moves there and TearDown puts it
        // back.
        oldDir = QDir::currentPath();
        QDir::setCurrent(stationDir);
        // Clears what an earlier test may have left in the entered document, the currency code and
        // the last item price before the modules are created and read them.
        resetGlobals();
        rivex = std::make_unique<TdmRivex>();
        rivex->DataModuleCreate();
        // The new-line defaults checked later, Transtype CSL and Whouse 0001, come from the type
        // and warehouse set on this bound document.
        test::entered().bind(*rivex);
        test::enterType("CSL"); // the till's sale
        test::setWarehouse(*rivex, "0001");
        // Only the rows matter here; the posting events are other tests' business.
        for (db::Table *t : {&rivex->taSales, &rivex->taItems, &rivex->taHeader}) {
            t->onNewRecord = t->beforeInsert = t->afterInsert = nullptr;
            t->beforePost = t->afterPost = t->beforeCancel = t->afterCancel = nullptr;
            t->beforeDelete = t->afterDelete = t->afterScroll = nullptr;
        }
        // TearDown resets query before rivex, so the query module never outlives the data module
        // it was built from.
        query = std::make_unique<TdmQuery>(*rivex);
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the query module first, then the entered document, then the data
        // module, and the working directory only once both modules are gone.
        query.reset();
        test::entered().leave();
        rivex.reset();
        QDir::setCurrent(oldDir);
        resetGlobals();
    }
    static void resetGlobals()
    {
        // Called from both SetUp and TearDown, so these globals are at their cleared values at the
        // start and end of every test.
        test::entered().leave();
        gCurrencyCode.clear();
        gLastItemPrice = 0;
    }

    // Appends one row, assigns each listed field in turn and posts it in a single step. Fields
    // that are not listed keep whatever the append gave them.
    static void add(db::Table &table, Values values)
    {
        table.append();
        for (const auto &[name, value] : values)
            table.fieldByName(name)->setValue(value);
        table.post();
    }

    // One cash sale "100" of shift 3 at till "01" by cashier "JO", with three lines, its delivery
    // header, products, shift and user; and an invoice of the same number with one line.
    void addSale()
    {
        add(rivex->taWhouse, {{u"CODE", "0001"}, {u"DESCRIPTION", "Main Store"}});
        add(rivex->taStocks, {{u"PROD_CODE", "P1"}, {u"WHOUSE", "0001"}, {u"PROD_NAME", "Milk"}});
        add(rivex->taStocks, {{u"PROD_CODE", "P2"}, {u"WHOUSE", "0001"}, {u"PROD_NAME", "Tea"}});
        add(rivex->taShifts, {{u"Shiftno", 3}, {u"Cashier", "JO"}, {u"Till", "01"}});
        add(rivex->taUsers, {{u"USER", "JO"}, {u"NAME", "Joan"}, {u"LEVEL", 5}});
        // Two sales share number 100: the invoice INV on shift 4 first, then the cash sale CSL on
        // shift 3. Each is followed at once by its own delivery header row.
        for (auto [type, lineNo, shift] : {std::tuple {"INV", 8, 4}, {"CSL", 7, 3}}) {
            add(rivex->taSales,
                {{u"TRANSTYPE", type}, {u"TRANSNO", "100"}, {u"LINENO", lineNo},
                    {u"SHIFTNO", shift}, {u"Tillno", "01"}, {u"CASHIER", "JO"},
                    {u"AMOUNTPAID", 500}, {u"TRANSNET", 432.5}});
            add(rivex->taHeader, {{u"DELIVERTO", "Front desk"}});
        }
        // The three cash-sale lines are P1, two at 50 with 10 discount; P2, three at 116 with VAT
        // 16; and P2 with quantity 0. taSales is moved to the invoice before the fourth line, so
        // that line is counted as the invoice's single line.
        add(rivex->taItems,
            {{u"INV_NO", "100"}, {u"PROD_CODE", "P1"}, {u"WHOUSE", "0001"}, {u"QUANTITY", 2},
                {u"UNIT_PRICE", 50}, {u"DISC", 10}});
        add(rivex->taItems,
            {{u"INV_NO", "100"}, {u"PROD_CODE", "P2"}, {u"WHOUSE", "0001"}, {u"QUANTITY", 3},
                {u"UNIT_PRICE", 116}, {u"VAT", 16}});
        add(rivex->taItems,
            {{u"INV_NO", "100"}, {u"PROD_CODE", "P2"}, {u"WHOUSE", "0001"}, {u"QUANTITY", 0},
                {u"UNIT_PRICE", 5}});
        ASSERT_TRUE(rivex->taSales.locate("TRANSTYPE;TRANSNO", {"INV", "100"}));
        add(rivex->taItems, {{u"INV_NO", "100"}, {u"PROD_CODE", "P1"}, {u"QUANTITY", 9}});
    }

    // QSales is closed before its type and number are set, so the reopened query runs with the new
    // values.
    void openSale(const QString &type, const QString &number)
    {
        query->QSales.close();
        query->QSales.setParam("mtype", type);
        query->QSales.setParam("mtransno", number);
        query->QSales.open();
    }

    static double num(db::DataSet &ds, const char16_t *field)
    {
        return ds.fieldByName(field)->asFloat();
    }

    QString stationDir, oldDir;
    std::unique_ptr<TdmRivex> rivex;
    std::unique_ptr<TdmQuery> query;
};

TEST_F(QuerysTest, CreationOpensTheQueriesAndLeavesTheOpenSaleClosed)
{
    // P1 is stocked in warehouses 0001 and 0002; QProducts returning one row shows it is limited
    // to the warehouse set in SetUp.
    add(rivex->taStocks, {{u"PROD_CODE", "P1"}, {u"WHOUSE", "0001"}, {u"PROD_NAME", "Milk"}});
    add(rivex->taStocks, {{u"PROD_CODE", "P1"}, {u"WHOUSE", "0002"}, {u"PROD_NAME", "Milk"}});
    query->DataModuleCreate();
    EXPECT_TRUE(query->QProducts.active());
    EXPECT_EQ(query->QProducts.recordCount(), 1);
    EXPECT_TRUE(query->QSales.active());
    EXPECT_EQ(query->QSales.recordCount(), 0);
    EXPECT_FALSE(query->taTemp.active());
    // Destroying the module closes both queries that creation opened.
    query->DataModuleDestroy();
    EXPECT_FALSE(query->QProducts.active());
    EXPECT_FALSE(query->QSales.active());
}

// The open sale lies in the working directory's station database; a new line takes the sale's
// defaults.
TEST_F(QuerysTest, ANewOpenSaleLineTakesItsDefaults)
{
    // Expected file locations: on a server the station's part of the database is simply different
    // from the main one; locally it is station.db under stationDir, which SetUp made the working
    // directory.
    query->taTemp.open();
    if (test::onServer()) // the station's own part of the server database
        EXPECT_NE(query->AdTemp.databaseFile(), rivex->dbRivex.databaseFile());
    else
        EXPECT_EQ(query->AdTemp.databaseFile(), QDir(stationDir).absolutePath() + "/station.db");
    query->taTemp.append();
    db::Table &t = query->taTemp;
    EXPECT_EQ(t.fieldByName(u"Vsp")->asString(), "A");
    EXPECT_EQ(t.fieldByName(u"Transtype")->asString(), "CSL");
    EXPECT_EQ(t.fieldByName(u"Whouse")->asString(), "0001");
    EXPECT_EQ(num(t, u"Quantity"), 1);
    // Each amount starts at zero rather than null.
    for (const char16_t *zero : {u"Unit_price", u"Vat", u"Disc", u"Levy", u"Cost_Price"}) {
        EXPECT_FALSE(t.fieldByName(zero)->isNull());
        EXPECT_EQ(num(t, zero), 0);
    }
    EXPECT_EQ(t.fieldByName(u"Inv_date")->asDate(), QDate::currentDate());
    t.post();
    EXPECT_EQ(t.recordCount(), 1);
}

// The till's totals are the amounts the item entry stored on each line, not recomputed ones;
// they follow every post and delete and leave the cursor where it was.
TEST_F(QuerysTest, OpenSaleTotalsSumTheStoredAmounts)
{
    query->taTemp.open();
    struct Line
    {
        double price, excl, disc, vat, levy;
    };
    // Worked totals: gross 100+50+200 = 350, discount 10+0+20 = 30, VAT 14.4+8+28.8 = 51.2, levy
    // 1.8+0+3.6 = 5.4, and net 350−30+51.2+5.4 = 376.6. Each AmountIncl of 999 plays no part.
    const Line lines[] = {{10, 100, 10, 14.4, 1.8}, {20, 50, 0, 8, 0}, {30, 200, 20, 28.8, 3.6}};
    for (const Line &l : lines)
        add(query->taTemp,
            {{u"Prod_code", "P1"}, {u"Quantity", 1}, {u"Unit_price", l.price},
                {u"AmountExcl", l.excl}, {u"AmountDisc", l.disc}, {u"AmountVAT", l.vat},
                {u"AmountLevy", l.levy}, {u"AmountIncl", 999}});
    DocumentTotals totals = query->SaleTotals();
    EXPECT_NEAR(totals.gross, 350, 1e-9);
    EXPECT_NEAR(totals.discount, 30, 1e-9);
    EXPECT_NEAR(totals.vat, 51.2, 1e-9);
    EXPECT_NEAR(totals.levy, 5.4, 1e-9);
    EXPECT_NEAR(totals.net, 376.6, 1e-9);
    // gLastItemPrice is the unit price of the last line, 30.
    EXPECT_EQ(gLastItemPrice, 30);

    // The cursor stands on the second line so the checks can show that neither UpdateTempTotals
    // nor SaleTotals moves it.
    query->taTemp.first();
    query->taTemp.next();
    query->UpdateTempTotals();
    EXPECT_EQ(num(query->taTemp, u"Unit_price"), 20);
    query->SaleTotals();
    EXPECT_EQ(num(query->taTemp, u"Unit_price"), 20);

    // With the third line removed, gross is 100+50 = 150 and net is 150−10+22.4+1.8 = 164.2. The
    // last price falls back to the second line's 20.
    query->taTemp.last();
    query->taTemp.remove();
    totals = query->SaleTotals();
    EXPECT_NEAR(totals.gross, 150, 1e-9);
    EXPECT_NEAR(totals.net, 164.2, 1e-9);
    EXPECT_EQ(gLastItemPrice, 20);

    // Once no lines are left, every total and gLastItemPrice return to zero.
    while (!query->taTemp.isEmpty())
        query->taTemp.remove();
    totals = query->SaleTotals();
    for (double total :
        {totals.gross, totals.discount, totals.vat, totals.levy, totals.net, gLastItemPrice})
        EXPECT_EQ(total, 0);
}

TEST_F(QuerysTest, OpenSaleLinesLookUpTheirProductAndCalculateTheirValues)
{
    // P1 exists in two warehouses; the line takes on-hand 12 and AskQty from warehouse 0001, not
    // the 99 of 0002.
    add(rivex->taStocks,
        {{u"PROD_CODE", "P1"}, {u"WHOUSE", "0001"}, {u"PROD_NAME", "Milk"}, {u"ON_HAND", 12},
            {u"ASKQUANTITY", true}});
    add(rivex->taStocks,
        {{u"PROD_CODE", "P1"}, {u"WHOUSE", "0002"}, {u"PROD_NAME", "Milk"}, {u"ON_HAND", 99}});
    query->taTemp.open();
    add(query->taTemp,
        {{u"Prod_code", "P1"}, {u"Quantity", 2}, {u"Unit_price", 116}, {u"Vat", 16}, {u"Disc", 10},
            {u"Levy", 2}});
    db::Table &t = query->taTemp;
    EXPECT_EQ(t.fieldByName(u"Description")->asString(), "Milk");
    EXPECT_EQ(num(t, u"On_Hand"), 12);
    EXPECT_TRUE(t.fieldByName(u"AskQty")->asBoolean());
    // The expected values fit this reading: 116 includes 16% VAT, so a unit is 100 and gross is
    // 200. A 10% discount leaves 180, VAT is 16% of 180 = 28.8, levy is 2% of 180 = 3.6, and the
    // total is 180+28.8+3.6 = 212.4.
    EXPECT_NEAR(num(t, u"GrossValue"), 200, 1e-9);
    EXPECT_NEAR(num(t, u"VatValue"), 28.8, 1e-9);
    EXPECT_NEAR(num(t, u"Total"), 212.4, 1e-9);
    t.edit();
    t.fieldByName(u"Quantity")->setValue(0);
    // A quantity of 0 leaves Total null rather than zero.
    EXPECT_TRUE(t.fieldByName(u"Total")->isNull());
}

TEST_F(QuerysTest, ProductsOfOneWarehouseWithTheirVat)
{
    add(rivex->taVatRates, {{u"Code", "A"}, {u"Rate", 16}});
    for (auto [code, wh, name] :
        {std::tuple {"P1", "0001", "Tea"}, {"P2", "0001", "Bread"}, {"P3", "0002", "Apples"}})
        add(rivex->taStocks,
            {{u"PROD_CODE", code}, {u"WHOUSE", wh}, {u"PROD_NAME", name}, {u"VAT_CODE", "A"},
                {u"UNIT_PRICEINCL", 10}});
    query->DataModuleCreate();
    db::Query &q = query->QProducts;
    // Only warehouse 0001 products, with Bread before Tea even though Tea was added first.
    EXPECT_EQ(walk(q, "PROD_NAME"), QStringList({"Bread", "Tea"}));
    q.first();
    EXPECT_EQ(num(q, u"VatAmount"), 16);
    // The price of 10 includes 16% VAT, so the VAT part is 10 − 10/1.16, about 1.379; with
    // rounding switched on it becomes 1.40.
    EXPECT_NEAR(num(q, u"VatValue"), 10 - 10 / 1.16, 1e-9);
    EXPECT_EQ(num(q, u"Total"), 10);
    test::setRounding(*rivex, true);
    q.refresh();
    q.first();
    EXPECT_NEAR(num(q, u"VatValue"), 1.40, 1e-9);

    q.close();
    q.setParam("mwhouse", "0002");
    q.open();
    EXPECT_EQ(walk(q, "PROD_NAME"), QStringList({"Apples"}));
}

TEST_F(QuerysTest, SaleQueryReturnsTheSaleLineByLine)
{
    addSale();
    openSale("CSL", "100");
    db::Query &q = query->QSales;
    // Only the cash sale's three lines come back; the invoice line sharing number 100 is left out.
    ASSERT_EQ(q.recordCount(), 3);
    EXPECT_EQ(walk(q, "PROD_CODE"), QStringList({"P1", "P2", "P2"}));
    q.first();
    EXPECT_EQ(q.fieldByName(u"PROD_NAME")->asString(), "Milk");
    EXPECT_EQ(q.fieldByName(u"NAME")->asString(), "Joan");
    EXPECT_EQ(q.fieldByName(u"Till")->asString(), "01");
    EXPECT_EQ(q.fieldByName(u"DELIVERTO")->asString(), "Front desk");
    // Lprice 45 is 50 less 10% discount, Ltotal 90 is 2 × 45, and TChange 67.5 is the amount paid,
    // 500, less the net, 432.5.
    EXPECT_EQ(num(q, u"Lprice"), 45);
    EXPECT_EQ(num(q, u"Ltotal"), 90);
    EXPECT_NEAR(num(q, u"TChange"), 67.5, 1e-9);
    EXPECT_NEAR(num(q, u"Total"), 90, 1e-9);
    q.next();
    // Second line: 3 × 116/1.16 gives a gross of 300, and 16% of that is 48 VAT.
    EXPECT_NEAR(num(q, u"GrossValue"), 300, 1e-9);
    EXPECT_NEAR(num(q, u"VatValue"), 48, 1e-9);
    q.next(); // quantity 0: still computed, and nothing divided by it
    EXPECT_FALSE(q.fieldByName(u"GrossValue")->isNull());
    EXPECT_EQ(num(q, u"Total"), 0);
    EXPECT_EQ(num(q, u"Lprice"), 5);

    openSale("INV", "100");
    EXPECT_EQ(q.recordCount(), 1);
    // A number containing quotes is matched as literal text, so it finds no sale.
    openSale("CSL", "100' OR '1'='1");
    EXPECT_EQ(q.recordCount(), 0);
}

// A reprint keeps every line: a product, user or shift row that is gone leaves its columns
// empty. Only a sale without a delivery header has no rows.
TEST_F(QuerysTest, SaleQueryKeepsLinesWhoseProductUserOrShiftIsGone)
{
    addSale();
    struct Gone
    {
        const char *label;
        db::Table &table;
        QString keys;
        QVariantList values;
        const char16_t *emptied;
    };
    // The removals add up across the cases: each removes one more joined row, and the first line
    // must still come back with that row's column null.
    const Gone cases[] = {
        {"product", rivex->taStocks, "PROD_CODE;WHOUSE", {"P1", "0001"}, u"PROD_NAME"},
        {"user", rivex->taUsers, "USER", {"JO"}, u"NAME"},
        {"shift", rivex->taShifts, "Shiftno;Cashier;Till", {3, "JO", "01"}, u"Till"},
    };
    for (const Gone &g : cases) {
        ASSERT_TRUE(g.table.locate(g.keys, g.values)) << g.label;
        g.table.remove();
        openSale("CSL", "100");
        EXPECT_EQ(query->QSales.recordCount(), 3) << g.label;
        query->QSales.first();
        EXPECT_TRUE(query->QSales.fieldByName(g.emptied)->isNull()) << g.label;
        EXPECT_EQ(query->QSales.fieldByName(u"PROD_CODE")->asString(), "P1") << g.label;
    }
    // taSales is put on the cash sale first, so the header removed is that sale's and not the
    // invoice's.
    ASSERT_TRUE(rivex->taSales.locate("TRANSTYPE;TRANSNO", {"CSL", "100"}));
    rivex->taHeader.remove();
    openSale("CSL", "100");
    EXPECT_EQ(query->QSales.recordCount(), 0);
}

TEST_F(QuerysTest, ShiftSalesCarryTheirLineValuesAndWarehouse)
{
    addSale();
    db::Query &q = query->QShiftSales;
    // Shift 3 holds only the cash sale, whose first line totals 2 × 45 = 90.
    q.setParam("mshiftno", 3);
    q.open();
    ASSERT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.fieldByName(u"TRANSTYPE")->asString(), "CSL");
    EXPECT_EQ(q.fieldByName(u"Warehouse")->asString(), "Main Store");
    EXPECT_EQ(q.fieldByName(u"NAME")->asString(), "Joan");
    EXPECT_NEAR(num(q, u"Total"), 90, 1e-9);
    q.close();
    // Shift 4 holds only the invoice, whose single line has quantity 9.
    q.setParam("mshiftno", 4);
    q.open();
    EXPECT_EQ(walk(q, "QUANTITY"), QStringList({"9"}));
}

TEST_F(QuerysTest, PayOutsOfOneShiftTillAndCashierInTimeOrder)
{
    struct Payout
    {
        int no;
        const char *date, *time;
        int shift;
        const char *cashier, *till;
    };
    // Only rows 1 to 3 match shift 3, till 01 and cashier JO; rows 4 to 6 each differ in one of
    // those three. The expected order 3, 2, 1 follows date and then time, so the 4 January row
    // comes first.
    const Payout rows[] = {
        {1, "2026-01-05", "10:00:00", 3, "JO", "01"},
        {2, "2026-01-05", "09:00:00", 3, "JO", "01"},
        {3, "2026-01-04", "18:00:00", 3, "JO", "01"},
        {4, "2026-01-05", "08:00:00", 3, "AL", "01"},
        {5, "2026-01-05", "08:00:00", 4, "JO", "01"},
        {6, "2026-01-05", "08:00:00", 3, "JO", "02"},
    };
    for (const Payout &p : rows)
        add(rivex->taPayout,
            {{u"Payoutno", p.no}, {u"Date", p.date}, {u"Time", p.time}, {u"Shiftno", p.shift},
                {u"Cashier", p.cashier}, {u"Tillno", p.till}});
    db::Query &q = query->QPay;
    // The shift number is passed as the text "3" although it was stored as a number.
    q.setParam("mshiftno", "3");
    q.setParam("mtillno", "01");
    q.setParam("mcashier", "JO");
    q.open();
    EXPECT_EQ(walk(q, "Payoutno"), QStringList({"3", "2", "1"}));
}

} // namespace
