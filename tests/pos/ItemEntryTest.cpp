#include "pos/ItemEntry.h"

#include "PosFixture.h"
#include "data/PostingRun.h"
#include "support/StationRow.h"

#include <cmath>

namespace {

class ItemEntryTables : public test::PosFixture
{
};

// The stored amounts of an open-sale line, from its own inputs, worked examples included.
TEST_F(ItemEntryTables, StoredAmountsWorkedExamples)
{
    struct Case
    {
        double qty, price, vat, disc;
        bool round;
        double excl, discount, vatAmount, incl;
    };
    const Case cases[] = {
        {2, 116, 16, 0, false, 200, 0, 32, 232},
        {1, 9.99, 16, 0, true, 8.60, 0, 1.40, 10.00},
        {1, 9.99, 16, 10, true, 8.60, 0.85, 1.25, 9.00},
        {3, 50, 0, 0, false, 150, 0, 0, 150}, // no VAT
        {2, 50, 0, 10, false, 100, 10, 0, 90}, // no VAT, discounted
        {0, 50, 16, 0, true, 0, 0, 0, 0}, // nothing divides by a quantity of 0
        {-1, 116, 16, 0, false, -100, 0, -16, -116}, // a returned item
        // Off the 0.05 grid every amount is whole cents: 8.6121 is 8.61 and the VAT is the rest.
        {1, 9.99, 16, 0, false, 8.61, 0, 1.38, 9.99},
        {1, 1.05, 16, 0, false, 0.91, 0, 0.14, 1.05}, // the shelf price, not 1.06
        {3, 27.20, 16, 0, false, 70.34, 0, 11.26, 81.60},
        // 99.99 less 7.5 % is 92.49075 -> 92.49 charged; its net 79.7328 -> 79.73; the gross
        // 86.198 -> 86.20, so 6.47 off.
        {3, 33.33, 16, 7.5, false, 86.20, 6.47, 12.76, 92.49},
        {-3, 33.33, 16, 7.5, false, -86.20, -6.47, -12.76, -92.49},
    };
    const DocumentEntry tillSale(*dmRivex, TillDocument("CSL", "Cash Sale (POS)"));
    db::Table &t = dmQuery->taTemp;
    t.open();
    for (const Case &c : cases) {
        t.append();
        t.fieldByName(u"Quantity")->setValue(c.qty);
        t.fieldByName(u"Unit_price")->setValue(c.price);
        t.fieldByName(u"Vat")->setValue(c.vat);
        t.fieldByName(u"Disc")->setValue(c.disc);
        pos::putAmounts(t, c.round);
        const double excl = t.fieldByName(u"AmountExcl")->asFloat();
        const double disc = t.fieldByName(u"AmountDisc")->asFloat();
        const double vat = t.fieldByName(u"AmountVAT")->asFloat();
        const double levy = t.fieldByName(u"AmountLevy")->asFloat();
        const double incl = t.fieldByName(u"AmountIncl")->asFloat();
        t.cancel();
        EXPECT_NEAR(excl, c.excl, 1e-9) << c.qty << " x " << c.price;
        EXPECT_NEAR(disc, c.discount, 1e-9) << c.qty << " x " << c.price;
        EXPECT_NEAR(vat, c.vatAmount, 1e-9) << c.qty << " x " << c.price;
        EXPECT_NEAR(incl, c.incl, 1e-9) << c.qty << " x " << c.price;
        EXPECT_NEAR(incl, excl - disc + vat + levy, 1e-9);
        for (const double amount : {excl, disc, vat, levy, incl})
            EXPECT_EQ(amount, std::round(amount * 100) / 100) << amount;
    }
}

TEST_F(ItemEntryTables, OfferPriceAppliesInsideItsDatesOnly)
{
    set(dmRivex->taStocks,
        {{"PROD_CODE", "P"}, {"WHOUSE", "0001"}, {"UNIT_PRICEINCL", 100.0}, {"SALE_PRICE", 80.0},
            {"SALEFROM", QDate(2026, 3, 1)}, {"SALETO", QDate(2026, 3, 31)}});
    db::Table &stock = dmRivex->taStocks;
    ASSERT_TRUE(stock.locate("PROD_CODE", {"P"}));
    for (auto [day, price] : {std::pair {QDate(2026, 3, 1), 80.0}, {QDate(2026, 3, 31), 80.0},
             {QDate(2026, 4, 1), 100.0}, {QDate(2026, 2, 28), 100.0}})
        EXPECT_EQ(pos::sellingPrice(stock, day), price) << day.toString().toStdString();
    stock.edit();
    stock.fieldByName(u"SALETO")->clear();
    stock.post();
    EXPECT_EQ(pos::sellingPrice(stock, QDate(2026, 3, 15)), 100.0);
}

TEST_F(ItemEntryTables, ReleasingSerialsTouchesOnlyTheLinesOwnRows)
{
    test::setTill(*dmRivex, "02");
    for (auto [serial, product, till] : {std::tuple {1000.0, "P", "02"}, {1001.0, "P", "02"},
             {1002.0, "P", "02"}, {1001.0, "P", "03"}, {1001.0, "Q", "02"}, {1003.0, "P", "02"}})
        set(dmRivex->taSerialno,
            {{"Serialno", serial}, {"Prod_Code", product}, {"TILLNO", till}, {"WHOUSE", "0001"}});
    const DocumentEntry tillSale(*dmRivex, TillDocument("CSL", "Cash Sale (POS)"));
    db::Table &temp = dmQuery->taTemp;
    temp.open();
    set(temp,
        {{"Prod_code", "P"}, {"Whouse", "0001"}, {"Serialno", 1000.0}, {"Toserialno", 1002.0}});
    pos::releaseSerials(temp);
    dmRivex->taSerialno.refresh();
    EXPECT_EQ(dmRivex->taSerialno.recordCount(), 3); // other till, other product, outside range
    set(temp, {{"Prod_code", "P"}, {"Whouse", "0001"}});
    pos::releaseSerials(temp); // a line without serial numbers releases none
    EXPECT_EQ(dmRivex->taSerialno.recordCount(), 3);
}

// The memo text of a captured range names its last number only for a quantity asked above 1.
TEST(SerialMemo, NamesTheRangeOfAnAskedQuantity)
{
    EXPECT_EQ(pos::serialMemoText(1001, 3, true), "1001 To : 1003\r");
    EXPECT_EQ(pos::serialMemoText(1001, 1, true), "1001\r");
    EXPECT_EQ(pos::serialMemoText(1001, 3, false), "1001\r");
}

} // namespace
