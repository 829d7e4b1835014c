#include "ledger/LineValues.h"

#include <cmath>

namespace ledger {

namespace {

using Ext = long double;

// What a calculated field keeps of an extended-precision money result: whole cents.
double stored(Ext x)
{
    return roundToCents(x);
}

} // namespace

long double roundedForCash(long double x, bool round)
{
    return round ? roundToCashStep(x) : x;
}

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
    const Ext amount = stored(roundedForCash(v * d, round));
    const Ext net = u > 0 ? Ext(stored(roundedForCash(amount / u, round))) : amount;
    LineValues out;
    out.gross = stored(roundedForCash(u > 0 ? d / u : d, round));
    out.discount = stored(Ext(out.gross) - net);
    out.vat = stored(amount - net);
    out.levy = stored(roundedForCash(net * levyRate, round));
    out.total = stored(amount + out.levy);
    return out;
}

} // namespace ledger
