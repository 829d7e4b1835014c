/*
 * Tests the defaults and derived values the main data module gives its tables: new-row field
 * values, markup and margin from price and cost, the net price and VAT from a VAT-inclusive price,
 * cost defaults on post, code descriptions, budget totals, and the budget rows a posted department
 * receives. Every test runs on the DefaultsTest fixture, which enters a station in a temporary
 * directory, creates the module and seeds it with a company row, two VAT codes, station values and
 * a shift. TearDown undoes these steps in reverse order. Tests append rows and then cancel them,
 * or post and remove them, so each case starts with the table browsing.
 */
#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/db/DbFixture.h"
#include "platform/db/Error.h"
#include "support/EnteredDocument.h"
#include "support/StationRow.h"

#include <QLocale>

namespace {

using Values = std::initializer_list<std::pair<const char16_t *, QVariant>>;

// The main data module open on a fresh data directory, with the station and company settings
// the defaults read, a company row and the VAT codes A (16 %) and E (0 %).
class DefaultsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every later step writes under this directory, so an invalid one stops the test before
        // anything is created elsewhere.
        ASSERT_TRUE(tmp.isValid());
        // enterStation returns the previous working directory, which TearDown restores with
        // QDir::setCurrent.
        oldDir = test::enterStation(tmp.path());
        // The C locale keeps number formatting, such as the "16.00 %" descriptions, independent of
        // the machine; TearDown sets the system locale back.
        QLocale::setDefault(QLocale::c());
        dm = std::make_unique<TdmRivex>();
        // The entered document is bound before DataModuleCreate runs, and TearDown leaves it
        // before the module is destroyed.
        test::entered().bind(*dm);
        dm->DataModuleCreate();
        // SALES 4000 and DEBTORS 1100 are the values the stock SL_NLCAT and client NLACC defaults
        // are expected to show.
        add(dm->taSystemId,
            {{u"COMPANY", "Vendra Ltd"}, {u"SALES", "4000"}, {u"DEBTORS", "1100"}});
        // Rate 16 means 116 inclusive holds 16 of VAT; code E at 0 is the expected stock VAT_CODE
        // default.
        add(dm->taVatRates, {{u"Code", "A"}, {u"Rate", 16.0}});
        add(dm->taVatRates, {{u"Code", "E"}, {u"Rate", 0.0}});
        // WHOUSE 0002 is expected on new stock and stock-take rows; CASHIER and TILLNO are
        // expected on new suspend rows.
        test::setStationValues(*dm, {{"WHOUSE", "0002"}, {"CASHIER", "JO"}, {"TILLNO", "03"}});
        // Shift 41 is the expected Shiftno default on suspend rows.
        test::setShift(*dm, 41);
    }
    void TearDown() override
    {
        // Reverse of SetUp: leave the document, destroy the module, then restore the directory.
        test::entered().leave();
        dm.reset();
        QDir::setCurrent(oldDir);
        QLocale::setDefault(QLocale::system());
    }

    // Posting runs the table's post handlers, so a call here can also write descriptions or budget
    // rows, or throw from them.
    static void add(db::Table &table, Values values)
    {
        table.append();
        for (const auto &[name, value] : values)
            table.fieldByName(name)->setValue(value);
        table.post();
    }
    // A product row in insert state with the given values typed.
    void newProduct(Values values)
    {
        dm->taStocks.append();
        dm->taStocks.fieldByName(u"PROD_CODE")->setValue("P1");
        for (const auto &[name, value] : values)
            dm->taStocks.fieldByName(name)->setValue(value);
    }
    // Reads from whichever stocks row is current, whether inserting, editing or browsing.
    double num(const char16_t *field) { return dm->taStocks.fieldByName(field)->asFloat(); }

    QTemporaryDir tmp;
    QString oldDir;
    std::unique_ptr<TdmRivex> dm;
};

// The field holds the value: a null is empty, a flag, number, date or text is that value.
void expectValue(const db::Field &f, const QVariant &value)
{
    // Names the field in any failure message from this check.
    SCOPED_TRACE(f.fieldName().toStdString());
    // A null expectation demands a null field, as for the supplier CREDIT_LMT and NLACC, which
    // clients do fill.
    if (value.isNull()) {
        EXPECT_TRUE(f.isNull());
        return;
    }
    // ASSERT returns from this helper, so the typed reads below never run on a null field.
    ASSERT_FALSE(f.isNull());
    switch (value.typeId()) {
    case QMetaType::Bool:
        EXPECT_EQ(f.asBoolean(), value.toBool());
        break;
    // Integer expectations such as Category 1 are compared as floats, so they match numeric fields
    // of either kind.
    case QMetaType::Int:
    case QMetaType::Double:
        EXPECT_DOUBLE_EQ(f.asFloat(), value.toDouble());
        break;
    case QMetaType::QDate:
        EXPECT_EQ(f.asDate(), value.toDate());
        break;
    // Text literals in the case tables become QString variants and land here as a string
    // comparison.
    default:
        EXPECT_EQ(f.asString(), value.toString());
    }
}

// Every new-record default, table by table, as a freshly inserted row shows it.
TEST_F(DefaultsTest, NewRowsStartWithTheirDefaults)
{
    struct Case
    {
        // A pointer to member, applied to the fixture's module, picks the table for each case.
        db::Table TdmRivex::*component;
        Values expected;
    };
    const QDate today = QDate::currentDate();
    const Case cases[] = {
        {&TdmRivex::taAccCharts,
            {{u"OP_BAL", 0.0}, {u"MTD_DEBITS", 0.0}, {u"YTD_DEBITS", 0.0}, {u"MTD_CREDIT", 0.0},
                {u"YTD_CREDIT", 0.0}, {u"BUDGET_1", 0.0}, {u"BUDGET_12", 0.0}}},
        {&TdmRivex::taAssets,
            {{u"Category", 1}, {u"Department", "0000"}, {u"MethodofDep", 1}, {u"HasSerial", false},
                {u"Retired", false}}},
        {&TdmRivex::taBanks, {{u"TCURRENCY", "LOC"}}},
        {&TdmRivex::taBudgets,
            {{u"OP_BAL", 0.0}, {u"BUDGET_1", 0.0}, {u"BUDGET_12", 0.0}, {u"ACTUAL_1", 0.0},
                {u"ACTUAL_12", 0.0}}},
        {&TdmRivex::taClients,
            {{u"LOCATION", "0000"}, {u"BSP", false}, {u"TCURRENCY", "LOC"}, {u"SALESMAN", "0000"},
                {u"SUSPENDED", false}, {u"DISC_CODE", "N"}, {u"CREDIT_LMT", 0.0},
                {u"CREDITDAYS", 0}, {u"NLACC", "1100"}}},
        {&TdmRivex::taSuppliers,
            {{u"LOCATION", "0000"}, {u"BSP", false}, {u"TCURRENCY", "LOC"}, {u"SALESMAN", "0000"},
                {u"CREDIT_LMT", QVariant()}, {u"NLACC", QVariant()}}},
        {&TdmRivex::taGeneral, {{u"DEPARTMENT", "0000"}, {u"TCURRENCY", "LOC"}}},
        {&TdmRivex::taSystemId,
            {{u"TERM", "01"}, {u"MARKUP", 0.0}, {u"PREINV", false}, {u"PRESTATE", false},
                {u"MULTI_INV", false}, {u"SCHANGE", false}}},
        {&TdmRivex::taUsers, {{u"MENU1", false}, {u"MENU25", false}, {u"MENU50", false}}},
        {&TdmRivex::taStocks,
            {{u"WHOUSE", "0002"}, {u"GROUPA", "0000"}, {u"GROUPB", "0000"}, {u"SERV", false},
                {u"LEVY", false}, {u"PRODUCT", false}, {u"WEIGHTED", false},
                {u"NONBARCODE", false}, {u"Serialised", false}, {u"ASKQUANTITY", true},
                {u"ON_HAND", 0.0}, {u"CURR_COST", 0.0}, {u"UNIT_PRICE", 0.0},
                {u"UNIT_PRICEINCL", 0.0}, {u"MARKUP", 0.0}, {u"MARGIN", 0.0}, {u"SALE_PRICE", 0.0},
                {u"VAT_CODE", "E"}, {u"SL_NLCAT", "4000"}}},
        {&TdmRivex::taStockTake, {{u"WHOUSE", "0002"}}},
        {&TdmRivex::taSuspend,
            {{u"DateSuspended", today}, {u"Cashier", "JO"}, {u"Tillno", "03"}, {u"Shiftno", 41},
                {u"Suspend", true}}},
        {&TdmRivex::taLastno, {{u"POS", true}, {u"BOffice", false}, {u"FCourt", false}}},
        {&TdmRivex::taShifts,
            {{u"Cash1", 0.0}, {u"Void5", 0.0}, {u"Payout10", 0.0}, {u"Drop7", 0},
                {u"Amount10", 0.0}, {u"OpeningBalance", 0.0}, {u"ClosingBalance", 0.0},
                {u"Balance1", QVariant()}}},
        {&TdmRivex::taPayout, {{u"Date", today}}},
        {&TdmRivex::taDrops, {{u"Droptype", 1}, {u"Date", today}}},
        {&TdmRivex::taPaytypes, {{u"DRCTBANK", false}}},
        {&TdmRivex::taDelitems, {{u"COST_PRICE", 0.0}}},
    };
    // Each table gets one appended row whose defaults are checked, then it is cancelled, so
    // nothing is written and the next case starts browsing.
    for (const Case &c : cases) {
        db::Table &t = (*dm).*c.component;
        SCOPED_TRACE(t.name.toStdString());
        t.append();
        for (const auto &[name, value] : c.expected)
            expectValue(*t.fieldByName(name), value);
        t.cancel();
    }
    // Every one of the fifty shift slot columns, and the times of the till rows.
    dm->taShifts.append();
    // Ten slots times five columns give the fifty fields Cash1 through Amount10, each of which
    // must be a non-null zero.
    for (int n = 1; n <= 10; ++n)
        for (const char *column : {"Cash", "Void", "Payout", "Drop", "Amount"}) {
            db::Field *f = dm->taShifts.fieldByName(QString(column + QString::number(n)));
            EXPECT_FALSE(f->isNull()) << f->fieldName().toStdString();
            EXPECT_EQ(f->asFloat(), 0) << f->fieldName().toStdString();
        }
    dm->taShifts.cancel();
    // Time defaults are taken at append, so they are accepted within 2 seconds of the current
    // time.
    for (auto [table, field] : {std::pair {&dm->taPayout, u"Time"}, {&dm->taDrops, u"Time"},
             {&dm->taSuspend, u"Transtime"}, {&dm->taDelitems, u"TRANSTTIME"}}) {
        table->append();
        EXPECT_LE(std::abs(table->fieldByName(field)->asTime().secsTo(QTime::currentTime())), 2)
            << table->name.toStdString();
        table->cancel();
    }
}

TEST_F(DefaultsTest, ANewAccountAsksTheWindowToFocusItsNumber)
{
    int focused = 0;
    // The handler counts calls; a single append must call it exactly once.
    dm->AccChartsNewRecordFocus = [&focused] { ++focused; };
    dm->taAccCharts.append();
    EXPECT_EQ(focused, 1);
    dm->taAccCharts.cancel();
}

// Markup to the nearest 0.05 percent and margin follow price and cost; with either at 0
// both stay as they were.
TEST_F(DefaultsTest, MarkupAndMarginFollowPriceAndCost)
{
    struct Case
    {
        double price, cost, markup, margin;
    };
    // Price 100 over cost 80 gives markup (100/80 − 1) × 100 = 25 and margin 100 − 80 = 20; 10
    // over 3 gives 233.333…, and 4666.67 steps of 0.05 round to 4667, which is 233.35.
    const Case cases[] = {
        {100, 80, 25.00, 20}, {116, 100, 16.00, 16},
        {10, 3, 233.35, 7}, // 233.33... to the nearest 0.05
        {50, 80, -37.50, -30}, {100, 0, 7, 3}, // no cost: untouched
        {0, 80, 7, 3}, // no price: untouched
        {100, 0.004, 7, 3}, // less than half a cent is no cost
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.price << " over " << c.cost);
        // Markup and margin start at 7 and 3, so the untouched cases must still show those values.
        newProduct({{u"MARKUP", 7.0}, {u"MARGIN", 3.0}});
        // Either order of typing gives the same result.
        for (bool priceFirst : {true, false}) {
            dm->taStocks.fieldByName(u"MARKUP")->setValue(7.0);
            dm->taStocks.fieldByName(u"MARGIN")->setValue(3.0);
            // Zeroing the field about to be typed first, then resetting markup and margin, makes
            // the result depend only on this order's two typings.
            dm->taStocks.fieldByName(priceFirst ? u"UNIT_PRICE" : u"CURR_COST")->setValue(0.0);
            dm->taStocks.fieldByName(u"MARKUP")->setValue(7.0);
            dm->taStocks.fieldByName(u"MARGIN")->setValue(3.0);
            if (priceFirst) {
                dm->taStocks.fieldByName(u"UNIT_PRICE")->setValue(c.price);
                dm->taStocks.fieldByName(u"CURR_COST")->setValue(c.cost);
            } else {
                dm->taStocks.fieldByName(u"CURR_COST")->setValue(c.cost);
                dm->taStocks.fieldByName(u"UNIT_PRICE")->setValue(c.price);
            }
            EXPECT_NEAR(num(u"MARKUP"), c.markup, 1e-9);
            EXPECT_NEAR(num(u"MARGIN"), c.margin, 1e-9);
        }
        dm->taStocks.cancel();
    }
}

// The VAT inside the VAT-inclusive price, with and without the station's rounding; editing the
// product sets its price without VAT from it, and markup follows.
TEST_F(DefaultsTest, ThePriceWithoutVatFollowsTheVatInclusivePrice)
{
    struct Case
    {
        double priceIncl;
        const char *vatCode;
        bool round;
        double vat;
        double net;
    };
    const Case cases[] = {
        {116, "A", false, 16, 100}, {116, "A", true, 16, 100}, {10, "A", true, 1.40, 8.60},
        {10, "A", false, 10 - 10 / 1.16, 10 / 1.16}, {10, "E", false, 0, 10},
        {10, "Z", false, 0, 10}, // no such code: no VAT
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.priceIncl << " " << c.vatCode << " " << c.round);
        test::setRounding(*dm, c.round);
        newProduct({{u"UNIT_PRICEINCL", c.priceIncl}, {u"VAT_CODE", c.vatCode},
            {u"CURR_COST", 5.0}, {u"ON_HAND", 12.0}, {u"ALLOCATED", 5.0}});
        dm->taStocks.post();
        EXPECT_NEAR(num(u"VatValue"), c.vat, 1e-9);
        EXPECT_DOUBLE_EQ(num(u"PriceIncl"), c.priceIncl);
        EXPECT_DOUBLE_EQ(num(u"FreeStock"), 7);
        // UNIT_PRICE is left at 0 by the post and is set only once the row enters edit.
        EXPECT_DOUBLE_EQ(num(u"UNIT_PRICE"), 0); // not yet edited
        dm->taStocks.edit();
        EXPECT_NEAR(num(u"UNIT_PRICE"), c.net, 1e-9);
        EXPECT_NEAR(num(u"MARGIN"), c.net - 5, 1e-9);
        // For 116 at code A the net is 100, so markup is (100/5 − 1) × 100 = 1900, on the 0.05
        // grid.
        EXPECT_NEAR(num(u"MARKUP"), std::round((c.net / 5 - 1) * 100 / 0.05) * 0.05, 1e-6);
        dm->taStocks.post();
        // Removing the posted row leaves no P1 before the next case adds it again.
        dm->taStocks.remove();
    }
    // A rate of -100 % leaves no net price to divide by: no VAT, no failure.
    test::setRounding(*dm, false);
    // The net price is the inclusive price divided by 1 + rate/100, so −100 % makes that divisor
    // 0.
    add(dm->taVatRates, {{u"Code", "X"}, {u"Rate", -100.0}});
    newProduct({{u"UNIT_PRICEINCL", 10.0}, {u"VAT_CODE", "X"}});
    EXPECT_DOUBLE_EQ(num(u"VatValue"), 0);
    dm->taStocks.cancel();
}

TEST_F(DefaultsTest, CostsDefaultFromTheCurrentCostWhenPosted)
{
    struct Case
    {
        double last, curr, avg;
        double expectLast, expectAvg;
    };
    // LAST_COST falls back to CURR_COST when 0, and AVG_COST then to the resulting LAST_COST: for
    // 30/50/0 the average becomes 30, not 50.
    const Case cases[] = {
        {0, 50, 0, 50, 50},
        {0, 50, 40, 50, 40},
        {30, 50, 0, 30, 30},
        {30, 50, 40, 30, 40},
        {0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.last << "/" << c.curr << "/" << c.avg);
        newProduct({{u"CURR_COST", c.curr}, {u"LAST_COST", c.last}, {u"AVG_COST", c.avg}});
        dm->taStocks.post();
        EXPECT_DOUBLE_EQ(num(u"LAST_COST"), c.expectLast);
        EXPECT_DOUBLE_EQ(num(u"AVG_COST"), c.expectAvg);
        dm->taStocks.remove();
    }
}

TEST_F(DefaultsTest, CodesAreDescribedByCodeAndRate)
{
    struct Case
    {
        db::Table TdmRivex::*component;
        const char *code;
        double rate;
        const char *typed;
        const char *expected;
    };
    // The description becomes code, rate to two decimals and "%", replacing typed text: 2.125
    // shows as 2.13. Discount N at 0 keeps its typed "No Discount".
    const Case cases[] = {
        {&TdmRivex::taVatRates, "B", 16, "anything", "B - 16.00 %"},
        {&TdmRivex::taVatRates, "C", 12.5, "", "C - 12.50 %"},
        {&TdmRivex::taVatRates, "D", 0, "", "D - 0.00 %"},
        {&TdmRivex::taDiscounts, "B", 5, "", "B - 5.00 %"},
        {&TdmRivex::taDiscounts, "C", 2.125, "", "C - 2.13 %"},
        {&TdmRivex::taDiscounts, "N", 0, "No Discount", "No Discount"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        db::Table &t = (*dm).*c.component;
        add(t, {{u"Code", c.code}, {u"Rate", c.rate}, {u"Description", c.typed}});
        // Locating the posted row reads back the description as stored, not as typed.
        ASSERT_TRUE(t.locate("Code", {c.code}));
        EXPECT_EQ(t.fieldByName(u"Description")->asString(), c.expected);
    }
    // The description follows a changed rate.
    dm->taVatRates.locate("Code", {"B"});
    dm->taVatRates.edit();
    dm->taVatRates.fieldByName(u"Rate")->setValue(14.0);
    dm->taVatRates.post();
    EXPECT_EQ(dm->taVatRates.fieldByName(u"Description")->asString(), "B - 14.00 %");
}

TEST_F(DefaultsTest, ABudgetTotalsItsOpeningBalanceAndBudgets)
{
    // No accounts exist yet, so this department gets no budget rows and the table is still empty.
    add(dm->taDepartments, {{u"CODE", "D1"}});
    dm->taBudgets.first();
    ASSERT_TRUE(dm->taBudgets.isEmpty());
    dm->taBudgets.append();
    dm->taBudgets.fieldByName(u"ACCOUNTNO")->setValue("9000");
    dm->taBudgets.fieldByName(u"OP_BAL")->setValue(10.0);
    dm->taBudgets.fieldByName(u"BUDGET_1")->setValue(5.0);
    dm->taBudgets.fieldByName(u"BUDGET_12")->setValue(2.5);
    dm->taBudgets.fieldByName(u"ACTUAL_1")->setValue(100.0);
    dm->taBudgets.post();
    // Total is OP_BAL + BUDGET_1 + BUDGET_12 = 10 + 5 + 2.5 = 17.5; ACTUAL_1 of 100 is not
    // counted.
    EXPECT_DOUBLE_EQ(dm->taBudgets.fieldByName(u"Total")->asFloat(), 17.5);
}

// Posting a department gives it a budget row for every account it lacks one for: a second post
// adds rows only for the accounts created in between.
TEST_F(DefaultsTest, ADepartmentGetsABudgetRowPerAccountOnce)
{
    // A separate Table on the same database reads the stored rows without moving taBudgets.
    auto budgets = [this](const QString &department) {
        db::Table t(&dm->dbRivex, "RvBudgets");
        t.open();
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            if (t.fieldByName(u"DEPARTMENT")->asString() == department)
                out << t.fieldByName(u"ACCOUNTNO")->asString();
        out.sort();
        return out;
    };
    add(dm->taAccCharts, {{u"ACCOUNTNO", "1100"}});
    add(dm->taAccCharts, {{u"ACCOUNTNO", "4000"}});
    add(dm->taDepartments, {{u"CODE", "D1"}, {u"DESCRIPTION", "Shop"}});
    EXPECT_EQ(budgets("D1"), QStringList({"1100", "4000"}));
    EXPECT_EQ(dm->taBudgets.recordCount(), 2);
    // Creating the budget rows is expected to leave the account chart positioned at its end.
    EXPECT_TRUE(dm->taAccCharts.eof());

    add(dm->taAccCharts, {{u"ACCOUNTNO", "2200"}});
    dm->taDepartments.locate("CODE", {"D1"});
    dm->taDepartments.edit();
    dm->taDepartments.fieldByName(u"DESCRIPTION")->setValue("Main Shop");
    dm->taDepartments.post();
    // The edit's post adds only 2200, the account created since the first post.
    EXPECT_EQ(budgets("D1"), QStringList({"1100", "2200", "4000"}));

    dm->taDepartments.edit();
    dm->taDepartments.fieldByName(u"DESCRIPTION")->setValue("Shop");
    dm->taDepartments.post();
    // A post with no new accounts adds no rows.
    EXPECT_EQ(budgets("D1"), QStringList({"1100", "2200", "4000"}));

    add(dm->taDepartments, {{u"CODE", "D2"}});
    EXPECT_EQ(budgets("D2"), QStringList({"1100", "2200", "4000"}));
    // Rows for D2 leave D1's count unchanged.
    EXPECT_EQ(budgets("D1").size(), 3);
    // The new rows start with their defaults.
    ASSERT_TRUE(dm->taBudgets.locate("ACCOUNTNO", {"2200"}));
    EXPECT_EQ(dm->taBudgets.fieldByName(u"BUDGET_5")->value(), QVariant(0.0));
}

// The budget rows of one post are written all or none: a failure on one leaves none of them,
// and posting the department again adds them all.
TEST_F(DefaultsTest, BudgetRowsAreWrittenAllOrNone)
{
    for (const char *account : {"1100", "2200", "4000"})
        add(dm->taAccCharts, {{u"ACCOUNTNO", account}});
    // The hook fails the post of the 2200 budget row, partway through one department post.
    dm->taBudgets.beforePost = [](db::DataSet &ds) {
        if (ds.fieldByName(u"ACCOUNTNO")->asString() == "2200")
            throw db::Error("RvBudgets", "The record is locked.");
    };
    // The failure reaches the caller of the department add.
    EXPECT_THROW(add(dm->taDepartments, {{u"CODE", "D1"}}), db::Error);
    // taBudgets must be back in browse, not left with a row in insert.
    EXPECT_EQ(dm->taBudgets.state(), db::DataSetState::Browse);
    db::Table all(&dm->dbRivex, "RvBudgets");
    all.open();
    // No budget row survives, though the department row itself is posted.
    EXPECT_EQ(all.recordCount(), 0);
    EXPECT_EQ(dm->taDepartments.recordCount(), 1);

    // With the hook cleared, posting the department again finds all three accounts missing a row
    // and adds three.
    dm->taBudgets.beforePost = nullptr;
    dm->taDepartments.first();
    dm->taDepartments.edit();
    dm->taDepartments.fieldByName(u"DESCRIPTION")->setValue("Shop");
    dm->taDepartments.post();
    all.refresh();
    EXPECT_EQ(all.recordCount(), 3);
}

} // namespace
