#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>

// The check of one row of a file another branch wrote, before anything of it is written here.
namespace exchange {

// The fields the checks of a row read: the numbers first (quantities, prices, percentages,
// serial numbers and a header's amounts), then the line's product and warehouse.
enum class RowField {
    Quantity,
    UnitPrice,
    Disc,
    Vat,
    Service,
    Levy,
    CostPrice,
    SerialNo,
    ToSerialNo,
    TrnsAmount,
    TransDisc,
    TransVat,
    TransServ,
    TransLevy,
    TransNet,
    TcurrRate,
    AmountPaid,
    ProdCode,
    Whouse,
    Count
};

// A field's name, upper case, as a row spells it.
const QString &fieldName(RowField field);

// A row's values as the checks read them, by field: null where the row has no such field. A
// file read by column position answers from where each value lies; a map by its names.
class RowValues
{
public:
    virtual const QVariant *value(RowField field) const = 0;

protected:
    ~RowValues() = default;
};

// Whether a warehouse holds a product.
using ProductCheck = std::function<bool(const QString &warehouse, const QString &product)>;

// Checks one row of a branch file (header and line fields by upper-case name): the product
// exists in the line's warehouse, quantities and amounts are numbers, a serial range is made of
// whole numbers and no longer than the line's quantity. Gives the fault, empty when none.
QString checkRow(const QVariantMap &row, const ProductCheck &productExists);
QString checkRow(const RowValues &row, const ProductCheck &productExists);

// The fault of a line of a serialised product whose serial range (SERIALNO to TOSERIALNO, none
// when both are 0) does not count as many units as its QUANTITY: each unit a line moves is
// named. Empty when they agree.
QString serialCountFault(const QVariantMap &row);
QString serialCountFault(const RowValues &row);

// The longest serial range one line of a transfer file may carry: each of its numbers becomes a
// pending capture at the receiving branch.
inline constexpr double MaxTransferRange = 100000;

// The most a whole transfer file may carry: lines, and serial numbers over all its lines (each
// a pending capture here). A real transfer is a delivery of goods; a file beyond either is
// refused whole.
inline constexpr int MaxTransferLines = 10000;
inline constexpr double MaxTransferSerials = MaxTransferRange;

// Checks one row of a transfer file: as checkRow, and a serial range no longer than
// MaxTransferRange. Gives the fault, empty when none.
QString checkTransferRow(const QVariantMap &row, const ProductCheck &productExists);

// The largest quantity and the largest amount or price a line read from another branch's file
// may carry; beyond them a value is no quantity or money this program books.
inline constexpr double MaxQuantity = 1.0e9;
inline constexpr double MaxAmount = 1.0e12;

// Checks the values the posting of a row uses (upper-case names; a header's amounts, a line's
// quantity and prices): those present are finite and within range, percentages from 0 to 100;
// with isLine, QUANTITY and UNIT_PRICE are present and not negative (every document type of
// these files keeps its quantities positive: the type gives the direction). Gives the fault,
// empty when none.
QString checkValues(const QVariantMap &row, bool isLine);
QString checkValues(const RowValues &row, bool isLine);

// A number as a branch file may hold it: a stored number, or a text that reads as one; an
// empty field counts as 0. False for anything else, and for a number that is not finite.
bool readNumber(const QVariant &value, double &out);

} // namespace exchange
