#include "pos/ItemEntry.h"

#include "PosFixture.h"
#include "support/StationRow.h"

#include <cmath>

namespace {

// The stored amounts of an open-sale line, worked examples included.
TEST(StoredAmounts, WorkedExamples)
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
        // Off the 0.05 grid every amount is whole cents: 8.6121 is 8.61 and 1.3776 is 1.38.
        {1, 9.99, 16, 0, false, 8.61, 0, 1.38, 9.99},
        // 86.198 -> 86.20; 79.735 -> 79.74 after 7.5 %; VAT 16 % of it 12.7584 -> 12.76.
        {3, 33.33, 16, 7.5, false, 86.20, 6.46, 12.76, 92.50},
        {-3, 33.33, 16, 7.5, false, -86.20, -6.46, -12.76, -92.50},
    };
    for (const Case &c : cases) {
        const pos::StoredAmounts a = pos::storedAmounts(c.qty, c.price, c.vat, c.disc, 0, c.round);
        EXPECT_NEAR(a.excl, c.excl, 1e-9) << c.qty << " x " << c.price;
        EXPECT_NEAR(a.disc, c.discount, 1e-9) << c.qty << " x " << c.price;
        EXPECT_NEAR(a.vat, c.vatAmount, 1e-9) << c.qty << " x " << c.price;
        EXPECT_NEAR(a.incl, c.incl, 1e-9) << c.qty << " x " << c.price;
        EXPECT_NEAR(a.incl, a.excl - a.disc + a.vat + a.levy, 1e-9);
        for (const double amount : {a.excl, a.disc, a.vat, a.levy, a.incl})
            EXPECT_EQ(amount, std::round(amount * 100) / 100) << amount;
    }
}

TEST(StoredAmounts, RediscountingAlwaysRounds)
{
    // 10 % on a line of 8.60 net at 16 %: 0.85 off, 1.25 VAT, 9.00 in all.
    const pos::StoredAmounts line {8.60, 0, 1.40, 0, 10.00};
    const pos::StoredAmounts a = pos::rediscounted(line, 16, 10);
    EXPECT_NEAR(a.disc, 0.85, 1e-9);
    EXPECT_NEAR(a.vat, 1.25, 1e-9);
    EXPECT_NEAR(a.incl, 9.00, 1e-9);
    EXPECT_NEAR(pos::rediscounted(line, 16, 0).incl, 10.00, 1e-9);
}

class ItemEntryTables : public test::PosFixture
{
};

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
