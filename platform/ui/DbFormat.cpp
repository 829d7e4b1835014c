#include "platform/ui/DbFormat.h"

#include "platform/db/Error.h"

#include "platform/db/Field.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {

bool isQuote(QChar c)
{
    return c == '\'' || c == '"';
}

// The text of a quoted run starting at i (on the quote); i ends past the closing quote.
QString quoted(const QString &f, int &i)
{
    const QChar q = f[i];
    const int end = f.indexOf(q, i + 1);
    const QString text = f.mid(i + 1, end < 0 ? -1 : end - i - 1);
    i = end < 0 ? int(f.size()) : end + 1;
    return text;
}

// Splits "positive;negative;zero", leaving semicolons inside quotes alone.
QStringList sections(const QString &format)
{
    QStringList out {QString()};
    for (int i = 0; i < format.size();) {
        if (isQuote(format[i])) {
            const int start = i;
            quoted(format, i);
            out.last() += format.mid(start, i - start);
        } else if (format[i] == ';') {
            out << QString();
            ++i;
        } else {
            out.last() += format[i++];
        }
    }
    return out;
}

struct NumberPattern
{
    QString prefix, suffix; // literal text before the first and after the last placeholder
    bool hasDigits = false;
    bool thousands = false;
    int intMin = 0; // integer digits always shown ("0" placeholders from the first "0")
    int decMin = 0; // decimals always shown
    int decMax = 0; // decimals shown when not zero
};

NumberPattern parse(const QString &f)
{
    NumberPattern p;
    bool afterPoint = false;
    int intPlaces = 0, firstZero = -1;
    auto literal = [&](const QString &text) { (p.hasDigits ? p.suffix : p.prefix) += text; };
    for (int i = 0; i < f.size();) {
        const QChar c = f[i];
        if (isQuote(c)) {
            literal(quoted(f, i));
            continue;
        }
        ++i;
        if (c == '0' || c == '#') {
            p.hasDigits = true;
            if (afterPoint) {
                ++p.decMax;
                if (c == '0')
                    p.decMin = p.decMax;
            } else {
                if (c == '0' && firstZero < 0)
                    firstZero = intPlaces;
                ++intPlaces;
            }
        } else if (c == '.' && !afterPoint) {
            afterPoint = true;
        } else if (c == ',' && !afterPoint) {
            p.thousands = true;
        } else {
            literal(c);
        }
    }
    p.intMin = firstZero < 0 ? 0 : intPlaces - firstZero;
    return p;
}

// |value| as decimal digits rounded half away from zero to the given decimals, read from its
// 15 significant digits so that a value typed as 1.005 rounds as written.
void roundedDigits(double a, int decimals, QString &intPart, QString &fracPart)
{
    const QString e = QString::number(std::fabs(a), 'e', 14); // d.dddddddddddddde+xx
    const int ePos = int(e.indexOf('e'));
    QString digits = e.left(ePos).remove('.');
    int point = e.mid(ePos + 1).toInt() + 1; // digits before the decimal point
    if (point <= 0) {
        digits.prepend(QString(-point, '0'));
        point = 0;
    } else if (digits.size() < point) {
        digits += QString(point - digits.size(), '0');
    }
    const int keep = point + decimals;
    if (digits.size() > keep) {
        const bool up = digits[keep] >= '5';
        digits.truncate(keep);
        for (int i = keep - 1; up && i >= -1; --i) {
            if (i < 0) {
                digits.prepend('1');
                ++point;
            } else if (digits[i] == '9') {
                digits[i] = '0';
                continue;
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
            }
            break;
        }
    } else {
        digits += QString(keep - digits.size(), '0');
    }
    intPart = digits.left(point);
    fracPart = digits.mid(point);
}

QString apply(const NumberPattern &p, const QString &intDigits, QString frac, bool negative)
{
    if (!p.hasDigits)
        return p.prefix + p.suffix;
    QString digits = intDigits;
    while (!digits.isEmpty() && digits[0] == '0')
        digits.remove(0, 1);
    if (digits.size() < p.intMin)
        digits.prepend(QString(p.intMin - digits.size(), '0'));
    if (p.thousands)
        for (int i = int(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(i, ',');
    while (frac.size() > p.decMin && frac.endsWith('0'))
        frac.chop(1);
    QString out = negative ? QStringLiteral("-") : QString();
    out += p.prefix + digits;
    if (!frac.isEmpty())
        out += '.' + frac;
    return out + p.suffix;
}

// An old-style date format as a Qt one: letters Qt would read are quoted.
QString qtDateFormat(const QString &f)
{
    QString out;
    bool afterHour = false;
    auto literal = [&](const QString &text) {
        if (text.isEmpty())
            return;
        out += '\'' + QString(text).replace('\'', QLatin1String("''")) + '\'';
    };
    for (int i = 0; i < f.size();) {
        const QChar c = f[i].toLower();
        if (isQuote(f[i])) {
            literal(quoted(f, i));
            continue;
        }
        if (f.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += QLatin1String("AP");
            i += 5;
            continue;
        }
        if (!QStringLiteral("dmyhns").contains(c)) {
            if (c.isLetter())
                literal(f[i]);
            else
                out += f[i];
            ++i;
            continue;
        }
        int run = 1;
        while (i + run < f.size() && f[i + run].toLower() == c)
            ++run;
        i += run;
        const bool two = run >= 2;
        switch (c.unicode()) {
        case 'd':
            out += QString(std::min(run, 4), 'd');
            break;
        case 'm':
            if (afterHour)
                out += two ? "mm" : "m";
            else
                out += QString(std::min(run, 4), 'M');
            break;
        case 'y':
            out += run <= 2 ? "yy" : "yyyy";
            break;
        case 'h':
            out += two ? "hh" : "h";
            break;
        case 'n':
            out += two ? "mm" : "m";
            break;
        case 's':
            out += two ? "ss" : "s";
            break;
        }
        afterHour = c == 'h';
    }
    return out;
}

} // namespace

QString formatFloat(double value, const QString &format)
{
    if (format.isEmpty() || !std::isfinite(value))
        return QString::number(value, 'g', 15);
    const QStringList parts = sections(format);
    auto section = [&](int i) { return i < parts.size() && !parts[i].isEmpty() ? i : 0; };
    int used = value < 0 ? section(1) : 0;
    NumberPattern p = parse(parts[used]);
    QString intDigits, frac;
    roundedDigits(value, p.decMax, intDigits, frac);
    const QString all = intDigits + frac;
    const bool zero = std::all_of(all.begin(), all.end(), [](QChar c) { return c == '0'; });
    if (zero && used != section(2)) {
        used = section(2);
        p = parse(parts[used]);
        roundedDigits(0, p.decMax, intDigits, frac);
    }
    return apply(p, intDigits, frac, value < 0 && !zero && used == 0);
}

QString formatDateTime(const QDateTime &value, const QString &format)
{
    if (!value.isValid())
        return {};
    return value.toString(qtDateFormat(format.isEmpty() ? QStringLiteral("dd/mm/yyyy") : format));
}

QString editText(const db::Field &field)
{
    if (field.isNull() || field.dataType() != db::FieldType::Double
        || field.displayFormat.isEmpty())
        return field.isNull() ? QString() : field.asString();
    const NumberPattern p = parse(sections(field.displayFormat).first());
    if (!p.hasDigits)
        return field.asString();
    return formatFloat(field.asFloat(), QStringLiteral("0.") + QString(p.decMax, '#'));
}

QString formatValue(const db::Field &field)
{
    using db::FieldType;
    if (field.isNull())
        return {};
    const QString &fmt = field.displayFormat;
    switch (field.dataType()) {
    case FieldType::Double:
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return fmt.isEmpty() ? field.asString() : formatFloat(field.asFloat(), fmt);
    case FieldType::Date:
        return formatDateTime(field.asDateTime(), fmt);
    case FieldType::Time:
        return formatDateTime(QDateTime(QDate(1899, 12, 30), field.asTime()),
            fmt.isEmpty() ? QStringLiteral("hh:nn:ss") : fmt);
    case FieldType::DateTime:
        return formatDateTime(
            field.asDateTime(), fmt.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn:ss") : fmt);
    case FieldType::Boolean: {
        if (fmt.isEmpty())
            return field.asString();
        const QStringList yesNo = fmt.split(';');
        return field.asBoolean() ? yesNo.value(0) : yesNo.value(1);
    }
    default:
        return field.asString();
    }
}

double strToFloat(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        throw db::Error(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

} // namespace ui
