#pragma once

// The arithmetic of a document line: from its quantity, unit price and discount, VAT and levy
// percents to its gross value, discount, VAT, levy and total. Nothing here touches a table; the
// data modules' calculated-field events read a row's inputs, call these and store the results.
//
// Invariants: every value comes back as the double its calculated field stores, and each step
// reads the earlier values as stored, so a value computed here equals the field's value read
// back; intermediate arithmetic runs in extended precision (long double), as the rule demands,
// so values on a rounding boundary fall the same way on every run. Every money value is whole
// cents (after the cash-step rounding where that applies), and a line's total is exactly its net
// plus its VAT and levy.

#include <QString>

namespace data {

// The inputs every document line carries, as stored.
struct LineInputs
{
    double quantity = 0; // may be negative
    double unitPrice = 0; // in the document's currency
    double disc = 0; // discount percent; not above 0 means no discount
    double vat = 0; // VAT percent; not above 0 means no VAT
    double levy = 0; // levy percent, charged on the discounted amount without VAT
};

// The values derived from them, as their calculated fields store them.
struct LineValues
{
    double gross = 0; // GrossValue: amount without VAT before discount
    double discount = 0; // DiscValue
    double vat = 0; // VatValue
    double levy = 0; // LevyValue
    double total = 0; // Total: what the customer pays for the line
};

// Money to the whole cent, a half cent away from zero. Every amount computed from a price, a
// quantity and a percent is kept so; prices, costs and quantities keep their decimals. The
// binary noise below a millionth of a cent is cleared first, so an amount written with a half
// cent (2.675) rounds as written.
double roundToCents(long double x);

// The cash rounding step: the smallest amount the till hands over in cash. Every value rounded
// for cash (lines, totals, prices and costs on the grid) goes through roundToCashStep, so the
// step is changed here alone.
inline constexpr long double CashStep = 0.05L;

// x to the nearest multiple of CashStep: x / CashStep to the nearest whole number, a value
// exactly half-way going to the even one, times CashStep (held in extended precision).
long double roundToCashStep(long double x);

// Whether a document's money values round to the cash step: only in the local currency and
// only when the station's switch (StationSettings::roundsCash) asks for it; a foreign-currency
// document is never rounded.
bool roundsToCashStep(const QString &currencyCode, bool roundSwitch);

// The one rule for a line whose unit price includes VAT: the till's open-sale lines, sales,
// purchase, order and imported lines and the sale queries. The customer pays quantity x price
// less the discount, rounded once (to the cent, or to the cash step when asked); its net is that
// amount / (1 + rate) rounded the same way, its VAT the difference. The gross is quantity x price
// / (1 + rate) rounded, the discount the gross less the net; the levy comes on top of the amount.
LineValues lineValues(const LineInputs &in, bool round);

// A line whose unit price excludes VAT: requisition and issue lines. Their Total is the gross
// value, before discount, VAT and levy.
LineValues lineValuesExcludingVat(const LineInputs &in, bool round);

// quantity x price in whole cents, on the cash-step grid when asked: journal account lines and
// stock-document lines.
double extension(double quantity, double unitPrice, bool round);

// The unit price after the line discount (Lprice of the sale query); for a quantity of 0 the
// discounted price itself, so nothing is divided by 0.
double discountedUnitPrice(double unitPrice, double quantity, double disc);

// The VAT inside a product's VAT-inclusive price at the rate of its VAT code: the price less
// the price without VAT, that net rounded when asked. 0 when the rate leaves no net price.
double productVat(double ratePercent, double priceIncl, bool round);

// The price proposed for a purchase or delivery line: the cost with VAT at the rate given, on
// the cash-step grid (cost / CashStep x (rate + 100) / 100 to the nearest whole number, halves to
// even, x CashStep), kept to 4 decimals.
double costInclVat(double cost, double vatRatePercent);

} // namespace data
