#include "backoffice/ExchangeRows.h"

#include <cmath>

namespace exchange {

namespace {

// QString keys: a QLatin1String would be turned into a QString for every look-up of a row.
const QString NumberFields[] = {QStringLiteral("QUANTITY"), QStringLiteral("UNIT_PRICE"),
    QStringLiteral("DISC"), QStringLiteral("VAT"), QStringLiteral("SERVICE"),
    QStringLiteral("LEVY"), QStringLiteral("COST_PRICE"), QStringLiteral("SERIALNO"),
    QStringLiteral("TOSERIALNO"), QStringLiteral("TRNSAMOUNT"), QStringLiteral("TRANSDISC"),
    QStringLiteral("TRANSVAT"), QStringLiteral("TRANSSERV"), QStringLiteral("TRANSLEVY"),
    QStringLiteral("TRANSNET"), QStringLiteral("TCURR_RATE"), QStringLiteral("AMOUNTPAID")};

} // namespace

bool readNumber(const QVariant &value, double &out)
{
    if (value.isNull()) {
        out = 0;
        return true;
    }
    bool ok = false;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        out = value.toDouble(&ok);
        break;
    case QMetaType::QString:
        out = value.toString().trimmed().toDouble(&ok);
        break;
    default:
        return false;
    }
    return ok && std::isfinite(out);
}

QString checkRow(const QVariantMap &row, const ProductCheck &productExists)
{
    double value = 0;
    for (const QString &field : NumberFields)
        if (const auto it = row.constFind(field); it != row.cend() && !readNumber(*it, value))
            return QStringLiteral("%1 is not a number").arg(field);
    const QString product = row.value(QStringLiteral("PROD_CODE")).toString().trimmed();
    const QString warehouse = row.value(QStringLiteral("WHOUSE")).toString().trimmed();
    if (product.isEmpty() || !productExists(warehouse, product))
        return QStringLiteral("product %1 is not in warehouse %2").arg(product, warehouse);
    double quantity = 0, from = 0, to = 0;
    readNumber(row.value(QStringLiteral("QUANTITY")), quantity);
    readNumber(row.value(QStringLiteral("SERIALNO")), from);
    readNumber(row.value(QStringLiteral("TOSERIALNO")), to);
    if (from == 0 && to == 0)
        return {};
    const bool whole = from == std::floor(from) && to == std::floor(to) && from > 0 && to < 9.0e15;
    if (!whole || to < from)
        return QStringLiteral("the serial numbers %1 to %2 are not a range")
            .arg(QString::number(from, 'g', 17), QString::number(to, 'g', 17));
    if (to - from + 1 > std::fabs(quantity))
        return QStringLiteral("the serial numbers %1 to %2 are more than the quantity")
            .arg(QString::number(from, 'g', 17), QString::number(to, 'g', 17));
    return {};
}

QString serialCountFault(const QVariantMap &row)
{
    double quantity = 0, from = 0, to = 0;
    readNumber(row.value(QStringLiteral("QUANTITY")), quantity);
    readNumber(row.value(QStringLiteral("SERIALNO")), from);
    readNumber(row.value(QStringLiteral("TOSERIALNO")), to);
    const double units = from == 0 && to == 0 ? 0 : to - from + 1;
    if (units == quantity)
        return {};
    return QStringLiteral("the serial numbers %1 to %2 of the serialised product %3 are %4 "
                          "unit(s), not its quantity %5")
        .arg(QString::number(from, 'g', 17), QString::number(to, 'g', 17),
            row.value(QStringLiteral("PROD_CODE")).toString().trimmed(),
            QString::number(units, 'g', 17), QString::number(quantity, 'g', 17));
}

QString checkValues(const QVariantMap &row, bool isLine)
{
    static const QString Percentages[]
        = {QStringLiteral("DISC"), QStringLiteral("VAT"), QStringLiteral("LEVY")};
    static const QString Present[] = {QStringLiteral("QUANTITY"), QStringLiteral("UNIT_PRICE")};
    if (isLine)
        for (const QString &field : Present) {
            const QVariant value = row.value(field);
            if (!value.isValid() || value.isNull()
                || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()))
                return QStringLiteral("%1 is missing").arg(field);
        }
    for (const QString &field : NumberFields) {
        const auto it = row.constFind(field);
        if (it == row.cend())
            continue;
        double value = 0;
        if (!readNumber(*it, value))
            return QStringLiteral("%1 is not a number").arg(field);
        const bool serial
            = field == QLatin1String("SERIALNO") || field == QLatin1String("TOSERIALNO");
        if (serial)
            continue; // their own rule: a whole, ascending range
        const double limit = field == QLatin1String("QUANTITY") ? MaxQuantity : MaxAmount;
        if (std::fabs(value) > limit)
            return QStringLiteral("%1 %2 is beyond %3")
                .arg(field, QString::number(value, 'g', 6), QString::number(limit, 'g', 6));
    }
    for (const QString &field : Percentages) {
        double value = 0;
        if (const auto it = row.constFind(field);
            it != row.cend() && readNumber(*it, value) && (value < 0 || value > 100))
            return QStringLiteral("%1 %2 is not a percentage")
                .arg(field, QString::number(value, 'g', 6));
    }
    if (isLine)
        for (const QString &field : Present) {
            double value = 0;
            readNumber(row.value(field), value);
            if (value < 0)
                return QStringLiteral("%1 %2 is negative")
                    .arg(field, QString::number(value, 'g', 6));
        }
    return {};
}

QString checkTransferRow(const QVariantMap &row, const ProductCheck &productExists)
{
    const QString fault = checkRow(row, productExists);
    if (!fault.isEmpty())
        return fault;
    double from = 0, to = 0;
    readNumber(row.value(QStringLiteral("SERIALNO")), from);
    readNumber(row.value(QStringLiteral("TOSERIALNO")), to);
    if ((from != 0 || to != 0) && to - from + 1 > MaxTransferRange)
        return QStringLiteral("the serial numbers %1 to %2 are more than %3 numbers")
            .arg(QString::number(from, 'g', 17), QString::number(to, 'g', 17))
            .arg(MaxTransferRange);
    return {};
}

} // namespace exchange
