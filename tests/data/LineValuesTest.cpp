#include "data/LineValues.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using data::LineInputs;
using data::LineValues;

constexpr double Tol = 1e-9;

void expectValues(const LineValues &got, const LineValues &want, const std::string &label)
{
    EXPECT_NEAR(got.gross, want.gross, Tol) << label;
    EXPECT_NEAR(got.discount, want.discount, Tol) << label;
    EXPECT_NEAR(got.vat, want.vat, Tol) << label;
    EXPECT_NEAR(got.levy, want.levy, Tol) << label;
    EXPECT_NEAR(got.total, want.total, Tol) << label;
}

TEST(LineValues, PriceIncludingVat)
{
    struct Case
    {
        const char *label;
        LineInputs in; // quantity, price, disc, vat, levy
        bool round;
        LineValues want; // gross, discount, vat, levy, total
    };
    const Case cases[] = {
        {"plain VAT line", {2, 116, 0, 16, 0}, false, {200, 0, 32, 0, 232}},
        {"discount lowers the VAT", {2, 116, 10, 16, 0}, false, {200, 20, 28.8, 0, 208.8}},
        {"levy on the discounted net", {2, 116, 10, 16, 2}, false, {200, 20, 28.8, 3.6, 212.4}},
        {"no VAT", {2, 50, 10, 0, 2}, false, {100, 10, 0, 1.8, 91.8}},
        {"negative VAT is no VAT", {2, 50, 10, -5, 2}, false, {100, 10, 0, 1.8, 91.8}},
        {"negative discount is no discount", {2, 116, -5, 16, 0}, false, {200, 0, 32, 0, 232}},
        {"negative quantity", {-1, 116, 0, 16, 0}, false, {-100, 0, -16, 0, -116}},
        {"quantity 0", {0, 116, 10, 16, 2}, true, {0, 0, 0, 0, 0}},
        {"rounded: VAT from the rounded gross", {1, 9.99, 0, 16, 0}, true,
            {8.60, 0, 1.40, 0, 10.00}},
        {"rounded: discount", {1, 9.99, 10, 16, 0}, true, {8.60, 0.85, 1.25, 0, 9.00}},
        {"rounded: levy half-way goes to even", {1, 0.5, 0, 0, 25}, true, {0.5, 0, 0, 0.10, 0.60}},
        // Without the 0.05 grid every amount is still whole cents: the net 8.6121 is 8.61 and
        // the VAT is what the price holds above it.
        {"whole cents: same line", {1, 9.99, 0, 16, 0}, false, {8.61, 0, 1.38, 0, 9.99}},
        {"whole cents: discount and levy", {3, 33.33, 7.5, 16, 1.5}, false,
            // 99.99 x 0.925 = 92.49075 -> 92.49 charged; / 1.16 = 79.7328 -> 79.73 net;
            // 99.99 / 1.16 = 86.198 -> 86.20 gross, so 6.47 off; levy 1.5 % of the net 1.20
            {86.20, 6.47, 12.76, 1.20, 93.69}},
        {"whole cents: a half cent goes away from zero", {-1, 0.125, 0, 0, 0}, false,
            {-0.13, 0, 0, 0, -0.13}},
    };
    for (const Case &c : cases)
        expectValues(data::lineValues(c.in, c.round), c.want, c.label);
}

// Every value is whole cents, and the total is exactly the net after discount plus the VAT and
// the levy, on the 0.05 grid or not, whatever the signs.
TEST(LineValues, TotalIsTheSumOfTheStoredValues)
{
    const auto cents = [](double x) {
        EXPECT_NEAR(x * 100, std::round(x * 100), 1e-6) << x;
        return std::llround(x * 100);
    };
    const LineInputs inputs[] = {{3, 19.99, 7.5, 16, 1.5}, {7, 0.333, 12.5, 16, 2},
        {-2, 14.99, 3, 16, 0}, {1.5, 2.675, 0, 0, 1}, {11, 0.07, 33.3, 14, 0}};
    for (const LineInputs &in : inputs)
        for (const bool round : {false, true}) {
            const LineValues v = data::lineValues(in, round);
            EXPECT_EQ(
                cents(v.total), cents(v.gross) - cents(v.discount) + cents(v.vat) + cents(v.levy))
                << in.quantity << " x " << in.unitPrice << (round ? " on the grid" : "");
            EXPECT_NEAR(
                v.total, in.quantity * in.unitPrice * (100 - in.disc) / 100 + v.levy, 0.05);
            const LineValues x = data::lineValuesExcludingVat(in, round);
            for (const double value : {x.gross, x.discount, x.vat, x.levy, x.total})
                cents(value);
        }
}

// Every shelf price from 0.01 to 100.00, one to three items, with VAT or without, with a line
// discount or without: the line charges quantity x price less the discount, rounded once to
// the cent, and its net and VAT add up to exactly that. The till and the back office both
// store what this rule gives (their own tests show it on a sample through their windows).
TEST(LineValues, TheCustomerPaysQuantityTimesTheShelfPrice)
{
    const auto cents = [](double x) { return std::llround(x * 100); };
    int wrong = 0;
    for (long long price = 1; price <= 10000; ++price)
        for (long long quantity = 1; quantity <= 3; ++quantity)
            for (const double vat : {0.0, 16.0})
                for (const long long disc : {0, 5}) {
                    // In whole cents, a half cent up: quantity x price x (100 - disc) / 100.
                    const long long want = (quantity * price * (100 - disc) + 50) / 100;
                    const LineValues v = data::lineValues(
                        {double(quantity), price / 100.0, double(disc), vat, 0}, false);
                    const bool ok = cents(v.total) == want
                        && cents(v.gross) - cents(v.discount) + cents(v.vat) == want && v.levy == 0
                        && (vat > 0 || v.vat == 0);
                    if (!ok && ++wrong <= 5)
                        ADD_FAILURE()
                            << quantity << " x " << price / 100.0 << " VAT " << vat << " disc "
                            << disc << ": " << v.total << " not " << want / 100.0;
                }
    EXPECT_EQ(wrong, 0);
}

// Money to the cent, halves away from zero, the binary remainder of a decimal amount ignored.
TEST(LineValues, RoundsToWholeCents)
{
    struct Case
    {
        long double x;
        double want;
    };
    const Case cases[] = {
        {2.675, 2.68}, // 2.67499999... as a double, written 2.675
        {-2.675, -2.68},
        {0.005, 0.01},
        {-0.005, -0.01},
        {0.125L, 0.13},
        {1.0049L, 1.00},
        {8.6120689655172413793L, 8.61},
        {99.99L / 1.16L, 86.20},
        {1234567.895, 1234567.90},
        {0.1L + 0.2L, 0.30},
    };
    for (const Case &c : cases)
        EXPECT_EQ(data::roundToCents(c.x), c.want) << double(c.x);
    EXPECT_FALSE(std::signbit(data::roundToCents(-0.004L)));
}

TEST(LineValues, RoundsToFiveCentsHalfToEven)
{
    struct Case
    {
        long double x, want;
    };
    const Case cases[] = {
        // Exact binary halves between two multiples of 0.05 go to the even multiple.
        {0.125L, 0.10L},
        {0.375L, 0.40L},
        {0.625L, 0.60L},
        {0.875L, 0.90L},
        {1.125L, 1.10L},
        {-0.125L, -0.10L},
        {-0.375L, -0.40L},
        // Decimal amounts on a half-way point are not exact doubles: they fall where the
        // extended-precision quotient puts them.
        {1.025, 1.00L},
        {1.075, 1.05L},
        {0.025, 0.05L},
        {8.6120689655172413793L, 8.60L},
        {9.99, 10.00L},
        {30.06, 30.05L},
        {0.024L, 0},
        {0.026L, 0.05L},
        {-0.02L, 0},
        {2.5L, 2.5L},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(double(data::roundToCashStep(c.x)), double(c.want), 1e-12) << double(c.x);
    EXPECT_FALSE(std::signbit(double(data::roundToCashStep(-0.02L))));
}

TEST(LineValues, OnlyTheLocalCurrencyIsRounded)
{
    EXPECT_TRUE(data::roundsToCashStep("LOC", true));
    EXPECT_FALSE(data::roundsToCashStep("LOC", false));
    EXPECT_FALSE(data::roundsToCashStep("USD", true));
    EXPECT_FALSE(data::roundsToCashStep("", true));
}

// Requisition and issue lines: the price excludes VAT; the total is the gross value.
TEST(LineValues, PriceExcludingVat)
{
    struct Case
    {
        const char *label;
        LineInputs in;
        bool round;
        LineValues want;
    };
    const Case cases[] = {
        {"VAT added on top of the discounted net", {1, 100, 10, 16, 2}, false,
            {100, 10, 14.4, 1.8, 100}},
        {"rounded gross", {3, 10.02, 0, 0, 0}, true, {30.05, 0, 0, 0, 30.05}},
        {"unrounded gross", {3, 10.02, 0, 0, 0}, false, {30.06, 0, 0, 0, 30.06}},
        {"whole cents", {3, 0.333, 10, 16, 0}, false, {1.00, 0.10, 0.14, 0, 1.00}},
        {"no discount when not above 0", {2, 10, -10, 0, 0}, false, {20, 0, 0, 0, 20}},
        {"rounded VAT", {1, 9.99, 0, 16, 0}, true, {10.00, 0, 1.60, 0, 10.00}},
    };
    for (const Case &c : cases)
        expectValues(data::lineValuesExcludingVat(c.in, c.round), c.want, c.label);
}

TEST(LineValues, ExtensionsAndSaleQueryPrices)
{
    EXPECT_NEAR(data::extension(3, 10.02, true), 30.05, Tol);
    EXPECT_NEAR(data::extension(3, 10.02, false), 30.06, Tol);
    struct Case
    {
        double price, quantity, disc, want;
    };
    const Case cases[] = {
        {50, 2, 10, 45},
        {50, 2, 0, 50},
        {50, 0, 10, 45}, // nothing divided by a quantity of 0
        {50, -2, 10, 45},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(data::discountedUnitPrice(c.price, c.quantity, c.disc), c.want, Tol)
            << c.quantity << " " << c.disc;
}

TEST(LineValues, ProductVatIsTheVatInsideThePrice)
{
    EXPECT_NEAR(data::productVat(16, 116, false), 16, Tol);
    EXPECT_NEAR(data::productVat(16, 10, true), 1.40, Tol);
    EXPECT_NEAR(data::productVat(16, 10, false), 10 - 10 / 1.16, Tol);
    EXPECT_NEAR(data::productVat(0, 10, false), 0, Tol);
    EXPECT_EQ(data::productVat(-100, 10, false), 0); // no net price to divide by
}

// The cost proposed with VAT lands on the 0.05 grid, halves going to the even step.
TEST(LineValues, CostIncludingVatOnTheFiveCentGrid)
{
    const struct
    {
        double cost, rate, want;
    } cases[] = {
        {10.00, 16, 11.60},
        {10.03, 16, 11.65},
        {0, 16, 0},
        {10.00, 0, 10.00},
        {0.125, 0, 0.10}, // 2.5 steps: halves to the even step
        {0.375, 0, 0.40}, // 7.5 steps
        {-10.03, 16, -11.65},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(data::costInclVat(c.cost, c.rate), c.want, Tol) << c.cost << " at " << c.rate;
}

} // namespace
