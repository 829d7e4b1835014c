#pragma once

#include <QDate>
#include <QString>

namespace db {
class DataSet;
class Table;
} // namespace db

// The one item-entry helper of the till: the amounts an open-sale line stores, the price a
// product sells at today, the stock check over the whole open sale, and the bookkeeping of a
// line taken out again (its log row and its captured serial numbers).
//
// Invariants: a line's stored amounts always satisfy Incl = Excl - Disc + VAT + Levy; nothing
// is ever divided by a quantity of 0 (such a line keeps its price and stores amounts of 0);
// releasing a line's serial numbers touches only the rows this till captured for that product
// in that warehouse and range.
namespace pos {

struct StoredAmounts
{
    double excl = 0;
    double disc = 0;
    double vat = 0;
    double levy = 0;
    double incl = 0;
};

// The amounts of a line of `quantity` at the VAT-inclusive unit `price`, rounded to 0.05 when
// `round` says so; each value is taken as the double it is stored as before the next step.
StoredAmounts storedAmounts(double quantity, double price, double vatPct, double discPct,
                            double levyPct, bool round);
// A line's discount changed: its discount and VAT again from its stored net amount, always
// rounded to 0.05.
StoredAmounts rediscounted(const StoredAmounts &line, double vatPct, double discPct);
// Writes the amounts into the line's AmountExcl, AmountDisc, AmountVAT, AmountLevy, AmountIncl.
void putAmounts(db::DataSet &line, const StoredAmounts &amounts);
StoredAmounts amountsOf(const db::DataSet &line);

// The special offer price when today lies inside its date range, else the selling price.
double sellingPrice(const db::DataSet &product, const QDate &today);

// The quantity of a product already in the open sale, all its lines together.
double quantityInSale(db::DataSet &openSale, const QString &productCode,
                      const QString &warehouse);

// Logs a line taken out of the open sale (RvDelitems) and posts the row.
void logClearedLine(const db::DataSet &line);
// Deletes the serial numbers this till captured for the line's product, warehouse and range.
void releaseSerials(const db::DataSet &line);

} // namespace pos
