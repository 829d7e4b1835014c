/*
 * Checks rows of document lines held as field maps, or as anything else that answers a RowValues
 * lookup. Names maps each RowField to its column name. readNumber reads null as 0 and accepts
 * numeric types and number strings. checkRow, serialCountFault, checkValues and checkTransferRow
 * each return an empty string when the row passes, and otherwise the text of the first problem
 * found. The QVariantMap overloads wrap the map in a MapValues for the duration of the call.
 */
#include "backoffice/ExchangeRows.h"

#include <cmath>

namespace exchange {

namespace {

// QString names: a QLatin1String would be turned into a QString for every look-up of a map.
const QString Names[] = {QStringLiteral("QUANTITY"), QStringLiteral("UNIT_PRICE"),
    QStringLiteral("DISC"), QStringLiteral("VAT"), QStringLiteral("SERVICE"),
    QStringLiteral("LEVY"), QStringLiteral("COST_PRICE"), QStringLiteral("SERIALNO"),
    QStringLiteral("TOSERIALNO"), QStringLiteral("TRNSAMOUNT"), QStringLiteral("TRANSDISC"),
    QStringLiteral("TRANSVAT"), QStringLiteral("TRANSSERV"), QStringLiteral("TRANSLEVY"),
    QStringLiteral("TRANSNET"), QStringLiteral("TCURR_RATE"), QStringLiteral("AMOUNTPAID"),
    QStringLiteral("PROD_CODE"), QStringLiteral("WHOUSE")};
// Names is indexed by RowField, so its entries must follow the enum's order. A field added to the
// enum without a name fails to compile.
static_assert(std::size(Names) == size_t(RowField::Count));

// The fields a check reads as numbers.
constexpr RowField NumberFields[]
    = {RowField::Quantity, RowField::UnitPrice, RowField::Disc, RowField::Vat, RowField::Service,
        RowField::Levy, RowField::CostPrice, RowField::SerialNo, RowField::ToSerialNo,
        RowField::TrnsAmount, RowField::TransDisc, RowField::TransVat, RowField::TransServ,
        RowField::TransLevy, RowField::TransNet, RowField::TcurrRate, RowField::AmountPaid};

// A map's values by their names.
class MapValues final : public RowValues
{
public:
    // MapValues keeps only a reference, so the map must outlive it. The overloads here use it only
    // as a temporary within a single call.
    explicit MapValues(const QVariantMap &row)
        : m_row(row)
    { }

    const QVariant *value(RowField field) const override
    {
        // A key that is missing gives nullptr, which is distinct from a key present with a null
        // value.
        const auto it = m_row.constFind(fieldName(field));
        return it == m_row.cend() ? nullptr : &*it;
    }

private:
    const QVariantMap &m_row;
};

// A field's number: 0 where the row has none or it reads as none.
double numberOf(const RowValues &row, RowField field)
{
    double number = 0;
    if (const QVariant *value = row.value(field))
        readNumber(*value, number);
    return number;
}

QString textOf(const RowValues &row, RowField field)
{
    const QVariant *value = row.value(field);
    // A missing field reads as an empty string. A present one is trimmed, so " W1 " reads as "W1".
    return value ? value->toString().trimmed() : QString();
}

} // namespace

const QString &fieldName(RowField field)
{
    // field must be below RowField::Count.
    return Names[size_t(field)];
}

bool readNumber(const QVariant &value, double &out)
{
    // Null reads as 0 and counts as a valid number.
    if (value.isNull()) {
        out = 0;
        return true;
    }
    bool ok = false;
    switch (value.typeId()) {
    // Read where the value holds them, as nearly every value of a file comes: every number of
    // every row of a pair passes here, twice.
    case QMetaType::Double:
        out = value.value<double>();
        // NaN and infinities are refused.
        return std::isfinite(out);
    case QMetaType::LongLong:
        out = double(value.value<qlonglong>());
        return true;
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        out = value.toDouble(&ok);
        break;
    case QMetaType::QString:
        // The string " 12.5 " reads as 12.5, while "12a" fails to read.
        out = value.toString().trimmed().toDouble(&ok);
        break;
    default:
        // Any other type fails, a boolean or a date for example.
        return false;
    }
    return ok && std::isfinite(out);
}

QString checkRow(const QVariantMap &row, const ProductCheck &productExists)
{
    return checkRow(MapValues(row), productExists);
}

QString checkRow(const RowValues &row, const ProductCheck &productExists)
{
    double value = 0;
    // Only fields that are present are read. The first one in NumberFields order that fails to
    // read names the problem.
    for (const RowField field : NumberFields)
        if (const QVariant *v = row.value(field); v && !readNumber(*v, value))
            return QStringLiteral("%1 is not a number").arg(fieldName(field));
    const QString product = textOf(row, RowField::ProdCode);
    const QString warehouse = textOf(row, RowField::Whouse);
    // A product code that is empty fails without productExists being asked. The callback receives
    // the warehouse first and the product second.
    if (product.isEmpty() || !productExists(warehouse, product))
        return QStringLiteral("product %1 is not in warehouse %2").arg(product, warehouse);
    const double quantity = numberOf(row, RowField::Quantity);
    const double from = numberOf(row, RowField::SerialNo);
    const double to = numberOf(row, RowField::ToSerialNo);
    // Both serial numbers at zero means the row has no serials, so the serial checks are skipped.
    if (from == 0 && to == 0)
        return {};
    const bool whole = from == std::floor(from) && to == std::floor(to) && from > 0 && to < 9.0e15;
    if (!whole || to < from)
        return QStringLiteral("the serial numbers %1 to %2 are not a range")
            .arg(QString::number(from, 'g', 17), QString::number(to, 'g', 17));
    // The range is compared with the quantity's magnitude. From 101 to 105 is 5 numbers, which
    // passes with a quantity of 5 or -5 and fails with 4.
    if (to - from + 1 > std::fabs(quantity))
        return QStringLiteral("the serial numbers %1 to %2 are more than the quantity")
            .arg(QString::number(from, 'g', 17), QString::number(to, 'g', 17));
    return {};
}

QString serialCountFault(const QVariantMap &row)
{
    return serialCountFault(MapValues(row));
}

QString serialCountFault(const RowValues &row)
{
    const double quantity = numberOf(row, RowField::Quantity);
    const double from = numberOf(row, RowField::SerialNo);
    const double to = numberOf(row, RowField::ToSerialNo);
    // For the range 101 to 105 the count is 5, and with no serials it is 0. The count must equal
    // the quantity exactly, so a negative quantity never matches a range.
    const double units = from == 0 && to == 0 ? 0 : to - from + 1;
    if (units == quantity)
        return {};
    return QStringLiteral("the serial numbers %1 to %2 of the serialised product %3 are %4 "
                          "unit(s), not its quantity %5")
        .arg(QString::number(from, 'g', 17), QString::number(to, 'g', 17),
            textOf(row, RowField::ProdCode), QString::number(units, 'g', 17),
            QString::number(quantity, 'g', 17));
}

QString checkValues(const QVariantMap &row, bool isLine)
{
    return checkValues(MapValues(row), isLine);
}

QString checkValues(const RowValues &row, bool isLine)
{
    static constexpr RowField Percentages[] = {RowField::Disc, RowField::Vat, RowField::Levy};
    static constexpr RowField Present[] = {RowField::Quantity, RowField::UnitPrice};
    // A field counts as missing when it is absent, invalid, null or a blank string.
    if (isLine)
        for (const RowField field : Present) {
            const QVariant *value = row.value(field);
            if (!value || !value->isValid() || value->isNull()
                || (value->typeId() == QMetaType::QString
                    && value->toString().trimmed().isEmpty()))
                return QStringLiteral("%1 is missing").arg(fieldName(field));
        }
    for (const RowField field : NumberFields) {
        const QVariant *v = row.value(field);
        if (!v)
            continue;
        double value = 0;
        if (!readNumber(*v, value))
            return QStringLiteral("%1 is not a number").arg(fieldName(field));
        // The serial numbers are exempt from the size limits.
        if (field == RowField::SerialNo || field == RowField::ToSerialNo)
            continue; // their own rule: a whole, ascending range
        // Quantity is checked against MaxQuantity and every other amount against MaxAmount.
        // Magnitudes are compared, so large negative values are caught too.
        const double limit = field == RowField::Quantity ? MaxQuantity : MaxAmount;
        if (std::fabs(value) > limit)
            return QStringLiteral("%1 %2 is beyond %3")
                .arg(fieldName(field), QString::number(value, 'g', 6),
                    QString::number(limit, 'g', 6));
    }
    for (const RowField field : Percentages) {
        double value = 0;
        // The bounds are inclusive, so 0 and 100 both pass. A value that failed to read was
        // already reported by the loop above.
        if (const QVariant *v = row.value(field);
            v && readNumber(*v, value) && (value < 0 || value > 100))
            return QStringLiteral("%1 %2 is not a percentage")
                .arg(fieldName(field), QString::number(value, 'g', 6));
    }
    if (isLine)
        for (const RowField field : Present) {
            // Negative quantities and prices are refused only for line rows.
            const double value = numberOf(row, field);
            if (value < 0)
                return QStringLiteral("%1 %2 is negative")
                    .arg(fieldName(field), QString::number(value, 'g', 6));
        }
    return {};
}

QString checkTransferRow(const QVariantMap &row, const ProductCheck &productExists)
{
    // The general row checks run first. Only a row that passes them gets the transfer limit.
    const QString fault = checkRow(row, productExists);
    if (!fault.isEmpty())
        return fault;
    double from = 0, to = 0;
    // A missing key gives a null QVariant, which reads as 0.
    readNumber(row.value(QStringLiteral("SERIALNO")), from);
    readNumber(row.value(QStringLiteral("TOSERIALNO")), to);
    // The range counts to - from + 1 numbers, so 1 to 10 is 10. A row without serial numbers is
    // never limited.
    if ((from != 0 || to != 0) && to - from + 1 > MaxTransferRange)
        return QStringLiteral("the serial numbers %1 to %2 are more than %3 numbers")
            .arg(QString::number(from, 'g', 17), QString::number(to, 'g', 17))
            .arg(MaxTransferRange);
    return {};
}

} // namespace exchange
