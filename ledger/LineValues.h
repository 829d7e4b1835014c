#pragma once

// The one rule of a document line: from its quantity, unit price and discount, VAT and levy
// percents to its gross value, discount, VAT, levy and total, with the rounding of money to the
// cent and to the cash step. Nothing here touches a table: the data module's line fields and
// postings (through data/LineValues.h) and Vendrafix's ledger rebuild compute a line by it, so
// a line rebuilt from its inputs is worth what its posting booked.
//
// Invariants: every value comes back as the double its calculated field stores, and each step
// reads the earlier values as stored, so a value computed here equals the field's value read
// back; intermediate arithmetic runs in extended precision (long double), as the rule demands,
// so values on a rounding boundary fall the same way on every run. Every money value is whole
// cents (after the cash-step rounding where that applies), and a line's total is exactly its net
// plus its VAT and levy.

#include <QLatin1String>
#include <QString>

namespace ledger {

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

// x on the cash-step grid when `round` asks for it, else x as it is.
long double roundedForCash(long double x, bool round);

// The currency code of the local currency (TCURRENCY): the only one whose money rounds to the
// cash step.
inline constexpr QLatin1String LocalCurrency {"LOC"};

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

} // namespace ledger
