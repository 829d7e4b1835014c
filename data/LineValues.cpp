#include "data/LineValues.h"

#include "data/Codes.h"

#include <cmath>

namespace data {

namespace {

using Ext = long double;

// What a calculated field keeps of an extended-precision money result: whole cents.
double stored(Ext x)
{
    return roundToCents(x);
}

Ext rounded(Ext x, bool round)
{
    return round ? roundToCashStep(x) : x;
}

} // namespace

double roundToCents(long double x)
{
    const Ext cents = std::round(Ext(x) * 100 * 1000000) / 1000000;
    const Ext whole = std::round(cents); // halves away from zero
    if (whole == 0)
        return 0; // never a negative zero
    // The nearest double to the cents, the same a typed amount of those cents gives.
    return static_cast<double>(whole) / 100.0;
}

long double roundToCashStep(long double x)
{
    static constexpr Ext step = CashStep;
    const Ext q = x / step;
    Ext n = std::floor(q);
    const Ext fraction = q - n; // exact: n is q's integral part
    if (fraction > 0.5L || (fraction == 0.5L && std::fmod(n, 2.0L) != 0))
        n += 1;
    if (n == 0)
        return 0; // never a negative zero, which would show as "-0.00"
    return n * step;
}

bool roundsToCashStep(const QString &currencyCode, bool roundSwitch)
{
    return roundSwitch && currencyCode == LocalCurrency;
}

LineValues lineValues(const LineInputs &in, bool round)
{
    const Ext u = in.vat > 0 ? (Ext(in.vat) + 100) / 100 : 0;
    const Ext v = in.disc > 0 ? (100 - Ext(in.disc)) / 100 : 1;
    const Ext d = Ext(in.unitPrice) * in.quantity;
    const Ext levyRate = Ext(in.levy) / 100;

    // The discounted price is what the customer pays for the goods, rounded once; the net and
    // the VAT are split from it, so net + VAT is that amount to the cent whatever the rate.
    const Ext amount = stored(rounded(v * d, round));
    const Ext net = u > 0 ? Ext(stored(rounded(amount / u, round))) : amount;
    LineValues out;
    out.gross = stored(rounded(u > 0 ? d / u : d, round));
    out.discount = stored(Ext(out.gross) - net);
    out.vat = stored(amount - net);
    out.levy = stored(rounded(net * levyRate, round));
    out.total = stored(amount + out.levy);
    return out;
}

LineValues lineValuesExcludingVat(const LineInputs &in, bool round)
{
    LineValues out;
    out.gross = stored(rounded(Ext(in.quantity) * in.unitPrice, round));
    if (in.disc > 0)
        out.discount = stored(
            out.gross - Ext(stored(rounded(Ext(out.gross) * (100 - Ext(in.disc)) / 100, round))));
    const Ext net = Ext(out.gross) - out.discount;
    out.vat = stored(Ext(stored(rounded(net * (Ext(in.vat) + 100) / 100, round))) - net);
    out.levy = stored(rounded(net * in.levy / 100, round));
    out.total = out.gross;
    return out;
}

double extension(double quantity, double unitPrice, bool round)
{
    return stored(rounded(Ext(quantity) * unitPrice, round));
}

// A unit price keeps its decimals.
double discountedUnitPrice(double unitPrice, double quantity, double disc)
{
    const Ext v = disc > 0 ? (100 - Ext(disc)) / 100 : 1;
    if (quantity == 0)
        return double(unitPrice * v);
    const Ext gross = Ext(unitPrice) * quantity;
    return double(unitPrice - (gross - gross * v) / quantity);
}

// Part of a product's price: it keeps the decimals the price without VAT takes.
double productVat(double ratePercent, double priceIncl, bool round)
{
    const Ext u = (Ext(ratePercent) + 100) / 100;
    if (u <= 0)
        return 0;
    return double(priceIncl - rounded(priceIncl / u, round));
}

double costInclVat(double cost, double vatRatePercent)
{
    const Ext units = Ext(cost) / CashStep * ((Ext(vatRatePercent) + 100) / 100);
    Ext whole = std::floor(units);
    const Ext fraction = units - whole;
    if (fraction > 0.5L || (fraction == 0.5L && std::fmod(whole, 2.0L) != 0))
        whole += 1;
    return double(std::round(whole * CashStep * 10000) / 10000);
}

} // namespace data
