#pragma once

// The arithmetic of a document line as the data layer uses it: the one line rule and its
// rounding (ledger/LineValues.h, shared with Vendrafix's ledger rebuild) under their data names,
// and the computations of other kinds of line and price. Nothing here touches a table; the data
// modules' calculated-field events read a row's inputs, call these and store the results.

#include "ledger/LineValues.h"

namespace data {

using ledger::CashStep;
using ledger::LineInputs;
using ledger::LineValues;
using ledger::lineValues;
using ledger::roundedForCash;
using ledger::roundsToCashStep;
using ledger::roundToCashStep;
using ledger::roundToCents;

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
