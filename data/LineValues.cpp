/*
 * Works out a line's money amounts in long double, cutting each to cents through roundToCents
 * after roundedForCash. The VAT is the rounded VAT-inclusive net minus the net. The total stays
 * the gross.
 */
#include "data/LineValues.h"

#include <cmath>

namespace data {

namespace {

using Ext = long double;

} // namespace

LineValues lineValuesExcludingVat(const LineInputs &in, bool round)
{
    LineValues out;
    out.gross = roundToCents(roundedForCash(Ext(in.quantity) * in.unitPrice, round));
    if (in.disc > 0)
        out.discount = roundToCents(out.gross
            - Ext(
                roundToCents(roundedForCash(Ext(out.gross) * (100 - Ext(in.disc)) / 100, round))));
    // For example, quantity 2 at 10.50 with disc 10 gives gross 21.00, discounted 18.90, discount
    // 2.10 and net 18.90.
    const Ext net = Ext(out.gross) - out.discount;
    out.vat = roundToCents(
        Ext(roundToCents(roundedForCash(net * (Ext(in.vat) + 100) / 100, round))) - net);
    out.levy = roundToCents(roundedForCash(net * in.levy / 100, round));
    out.total = out.gross;
    return out;
}

double extension(double quantity, double unitPrice, bool round)
{
    return roundToCents(roundedForCash(Ext(quantity) * unitPrice, round));
}

// A unit price keeps its decimals.
double discountedUnitPrice(double unitPrice, double quantity, double disc)
{
    const Ext v = disc > 0 ? (100 - Ext(disc)) / 100 : 1;
    // A zero quantity would divide by zero below, so the price is scaled directly.
    if (quantity == 0)
        return double(unitPrice * v);
    const Ext gross = Ext(unitPrice) * quantity;
    return double(unitPrice - (gross - gross * v) / quantity);
}

// Part of a product's price: it keeps the decimals the price without VAT takes.
double productVat(double ratePercent, double priceIncl, bool round)
{
    const Ext u = (Ext(ratePercent) + 100) / 100;
    // A rate of -100 or less would divide by zero or by a negative.
    if (u <= 0)
        return 0;
    return double(priceIncl - roundedForCash(priceIncl / u, round));
}

double costInclVat(double cost, double vatRatePercent)
{
    const Ext units = Ext(cost) / CashStep * ((Ext(vatRatePercent) + 100) / 100);
    Ext whole = std::floor(units);
    const Ext fraction = units - whole;
    // A fraction of exactly half goes to the even whole: 2.5 steps stay 2, while 3.5 become 4.
    if (fraction > 0.5L || (fraction == 0.5L && std::fmod(whole, 2.0L) != 0))
        whole += 1;
    return double(std::round(whole * CashStep * 10000) / 10000);
}

} // namespace data
