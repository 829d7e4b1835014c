/*
 * Builds a field map from the input lines and runs it through both the branch and transfer row
 * checks, with a lookup that knows only products P1 and SER in warehouse 0002. A refusal by the
 * branch check ends the run, aborting only if the transfer check accepted the row; an accepted row
 * is then checked field by field for what booking needs.
 */
#include "ExchangeRowFuzzEntry.h"

#include "backoffice/ExchangeRows.h"

#include <QByteArray>
#include <QList>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

QVariant fieldValue(const QByteArray &text)
{
    if (text == "n")
        return {};
    if (text.startsWith("d:"))
        return QString::fromUtf8(text.mid(2)).toDouble();
    // Only exactly eight raw bytes make a double, which may be NaN or infinite; any other length
    // is read as text.
    if (text.startsWith("b:") && text.size() == 10) {
        double d;
        std::memcpy(&d, text.constData() + 2, sizeof d);
        return d;
    }
    return QString::fromUtf8(text);
}

double asNumber(const QVariant &v)
{
    return v.isNull() ? 0.0 : v.toString().trimmed().toDouble();
}

} // namespace

int ExchangeRowFuzzOne(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QVariantMap row;
    for (const QByteArray &line : bytes.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        // Skips lines with no '=' or an empty name; a repeated name keeps its last value, since
        // insert replaces.
        if (eq <= 0)
            continue;
        row.insert(QString::fromUtf8(line.left(eq)).toUpper(), fieldValue(line.mid(eq + 1)));
    }
    const auto known = [](const QString &warehouse, const QString &product) {
        return warehouse == QLatin1String("0002")
            && (product == QLatin1String("P1") || product == QLatin1String("SER"));
    };
    const bool transferAccepted = exchange::checkTransferRow(row, known).isEmpty();
    if (!exchange::checkRow(row, known).isEmpty()) {
        if (transferAccepted)
            std::abort(); // the transfer file's check only adds to the branch file's
        return 0;
    }
    // Accepted: everything the import books must hold.
    for (const char *field :
        {"QUANTITY", "UNIT_PRICE", "DISC", "VAT", "LEVY", "COST_PRICE", "SERIALNO", "TOSERIALNO"})
        if (row.contains(QLatin1String(field))
            && !std::isfinite(asNumber(row.value(QLatin1String(field)))))
            std::abort();
    if (!known(
            row.value("WHOUSE").toString().trimmed(), row.value("PROD_CODE").toString().trimmed()))
        std::abort();
    const double from = asNumber(row.value("SERIALNO")), to = asNumber(row.value("TOSERIALNO"));
    if (from != 0 || to != 0) {
        if (from != std::floor(from) || to != std::floor(to) || to < from || from <= 0)
            std::abort();
        // SERIALNO 5 to TOSERIALNO 7 is three serials, so the quantity must be at least 3, of
        // either sign.
        if (to - from + 1 > std::fabs(asNumber(row.value("QUANTITY"))))
            std::abort();
        if (transferAccepted && to - from + 1 > exchange::MaxTransferRange)
            std::abort();
    }
    return 0;
}
