#include "platform/ui/DbFormat.h"

#include "platform/db/Error.h"

#include "platform/db/Field.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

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
// The digits stand in `digits`, the first `point` of them before the decimal point.
void roundedDigits(double a, int decimals, std::string &digits, int &point)
{
    // Reports format a number for every line: the digits are worked on as bytes.
    char e[40]; // d.dddddddddddddde+xxx
    const char *end
        = std::to_chars(e, e + sizeof e, std::fabs(a), std::chars_format::scientific, 14).ptr;
    const char *ePos = std::find(static_cast<const char *>(e), end, 'e');
    digits.assign(static_cast<const char *>(e), ePos);
    digits.erase(1, 1); // the point
    int exponent = 0;
    std::from_chars(ePos + 1 + (ePos[1] == '+'), end, exponent);
    point = exponent + 1;
    if (point <= 0) {
        digits.insert(0, size_t(-point), '0');
        point = 0;
    } else if (int(digits.size()) < point) {
        digits.append(size_t(point) - digits.size(), '0');
    }
    const int keep = point + decimals;
    if (int(digits.size()) > keep) {
        const bool up = digits[size_t(keep)] >= '5';
        digits.resize(size_t(keep));
        for (int i = keep - 1; up && i >= -1; --i) {
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++point;
            } else if (digits[size_t(i)] == '9') {
                digits[size_t(i)] = '0';
                continue;
            } else {
                ++digits[size_t(i)];
            }
            break;
        }
    } else {
        digits.append(size_t(keep) - digits.size(), '0');
    }
}

// A format's sections read once: reports format many lines with the same few masks.
struct ParsedFormat
{
    QString format;
    std::vector<NumberPattern> patterns; // per section
    std::vector<bool> empty;
    // The texts of the values met lately, by the value's bits: the same quantities and prices
    // come back line after line.
    struct Shown
    {
        quint64 bits = 0;
        QString text; // null while the place is free
    };
    mutable std::vector<Shown> shown;
};

// Masks come as copies of a few texts: the same characters are the same mask, known without
// comparing them.
bool sameMask(const QString &a, const QString &b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

const ParsedFormat &parsedFormat(const QString &format)
{
    thread_local std::array<ParsedFormat, 8> cache;
    thread_local size_t next = 0;
    for (const ParsedFormat &f : cache)
        if (!f.patterns.empty() && sameMask(f.format, format))
            return f;
    ParsedFormat &f = cache[next];
    next = (next + 1) % cache.size();
    f.format = format;
    f.patterns.clear();
    f.empty.clear();
    f.shown.assign(256, {});
    for (const QString &part : sections(format)) {
        f.patterns.push_back(parse(part));
        f.empty.push_back(part.isEmpty());
    }
    return f;
}

QString apply(const NumberPattern &p, const std::string &digits, int point, bool negative)
{
    if (!p.hasDigits)
        return p.prefix + p.suffix;
    // The integer digits without their leading zeros, padded to the digits always shown.
    size_t first = 0;
    while (first < size_t(point) && digits[first] == '0')
        ++first;
    const int intCount = point - int(first);
    const int pad = std::max(0, p.intMin - intCount);
    const int shown = intCount + pad;
    size_t fracEnd = digits.size();
    while (int(fracEnd) - point > p.decMin && digits[fracEnd - 1] == '0')
        --fracEnd;
    std::string number;
    number.reserve(size_t(shown + shown / 3 + 2) + fracEnd - size_t(point));
    for (int i = 0; i < shown; ++i) {
        if (p.thousands && i > 0 && (shown - i) % 3 == 0)
            number += ',';
        number += i < pad ? '0' : digits[first + size_t(i - pad)];
    }
    if (fracEnd > size_t(point)) {
        number += '.';
        number.append(digits, size_t(point), fracEnd - size_t(point));
    }
    QString out;
    out.reserve(qsizetype(1 + p.prefix.size() + qsizetype(number.size()) + p.suffix.size()));
    if (negative)
        out += '-';
    out += p.prefix;
    out += QLatin1String(number.data(), qsizetype(number.size()));
    out += p.suffix;
    return out;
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
    const ParsedFormat &parts = parsedFormat(format);
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Whole amounts have no low bits set: the bits are mixed so that they spread too.
    const quint64 mixed = (bits ^ (bits >> 32)) * 0x9E3779B97F4A7C15ULL;
    ParsedFormat::Shown &slot = parts.shown[(mixed >> 56) % parts.shown.size()];
    if (slot.bits == bits && !slot.text.isNull())
        return slot.text;
    auto section
        = [&](int i) { return i < int(parts.patterns.size()) && !parts.empty[size_t(i)] ? i : 0; };
    int used = value < 0 ? section(1) : 0;
    const NumberPattern *p = &parts.patterns[size_t(used)];
    thread_local std::string digits;
    int point = 0;
    roundedDigits(value, p->decMax, digits, point);
    const bool zero = std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
    if (zero && used != section(2)) {
        used = section(2);
        p = &parts.patterns[size_t(used)];
        roundedDigits(0, p->decMax, digits, point);
    }
    QString text = apply(*p, digits, point, value < 0 && !zero && used == 0);
    // An empty text is not kept: a free place is told by its null text.
    if (!text.isEmpty())
        slot = {bits, text};
    return text;
}

namespace {

// The texts kept for a date mask: the place holding that mask, or the oldest place made anew
// (places are taken in turn, so the masks met lately stay).
template<typename Mask, size_t N, typename Make>
Mask &keptMask(std::array<Mask, N> &masks, size_t &next, const QString &format, Make make)
{
    for (Mask &m : masks)
        if (!m.shown.empty() && sameMask(m.format, format))
            return m;
    Mask &m = masks[next];
    next = (next + 1) % N;
    m = make();
    return m;
}

} // namespace

QString formatDateTime(const QDateTime &value, const QString &format)
{
    if (!value.isValid())
        return {};
    // A report formats thousands of values with a few masks: each mask is converted once, and
    // the texts of the values met lately in it are kept, since the same dates come back.
    struct Shown
    {
        QDateTime value;
        QString text;
    };
    struct Mask
    {
        QString format, qtFormat;
        std::vector<Shown> shown;
    };
    thread_local std::array<Mask, 4> masks;
    thread_local size_t nextMask = 0;
    const QString &wanted = format.isEmpty() ? QStringLiteral("dd/mm/yyyy") : format;
    Mask *mask = &keptMask(masks, nextMask, wanted, [&] {
        return Mask {wanted, qtDateFormat(wanted), std::vector<Shown>(512)};
    });
    // Only where one instant always shows the same digits: in UTC and in the local time.
    const Qt::TimeSpec spec = value.timeSpec();
    if (spec != Qt::UTC && spec != Qt::LocalTime)
        return value.toString(mask->qtFormat);
    const qint64 key = value.date().toJulianDay() + value.time().msecsSinceStartOfDay() / 1000;
    Shown &slot = mask->shown[size_t(key) % mask->shown.size()];
    if (slot.value.isValid() && slot.value.timeSpec() == spec && slot.value == value)
        return slot.text;
    slot = {value, value.toString(mask->qtFormat)};
    return slot.text;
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

bool isNumber(db::FieldType type)
{
    using db::FieldType;
    return type == FieldType::Double || type == FieldType::SmallInt || type == FieldType::Integer
        || type == FieldType::AutoInc;
}

namespace {

// A date (like a time of day) has no zone: holding it as UTC prints the same digits and spares
// a time zone look-up per value.
QString formatDate(const QDate &date, const QString &fmt)
{
    // A report shows a date on every line with one of a few masks: the texts of the days met
    // lately are kept by day, per mask.
    struct Shown
    {
        qint64 day = 0;
        QString text; // null while the place is free
    };
    struct Mask
    {
        QString format;
        std::vector<Shown> shown; // empty while the mask is free
    };
    thread_local std::array<Mask, 4> masks;
    thread_local size_t nextMask = 0;
    if (!date.isValid())
        return {};
    // The usual mask is written straight: cheaper than finding a kept text in memory.
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    if ((fmt.isEmpty() || fmt == QLatin1String("dd/mm/yyyy")) && year >= 1000 && year <= 9999) {
        QString text(10, Qt::Uninitialized);
        QChar *c = text.data();
        const auto two = [&c](int n) {
            *c++ = QChar(u'0' + n / 10);
            *c++ = QChar(u'0' + n % 10);
        };
        two(day);
        *c++ = u'/';
        two(month);
        *c++ = u'/';
        two(year / 100);
        two(year % 100);
        return text;
    }
    Mask *mask = &keptMask(masks, nextMask, fmt, [&] {
        return Mask {fmt, std::vector<Shown>(512)};
    });
    const qint64 julian = date.toJulianDay();
    Shown &slot = mask->shown[size_t(julian) % mask->shown.size()];
    if (slot.day == julian && !slot.text.isNull())
        return slot.text;
    QString text = formatDateTime(QDateTime(date, QTime(0, 0), Qt::UTC), fmt);
    if (!text.isNull())
        slot = {julian, text};
    return text;
}

} // namespace

QString formatValue(const db::Field &field)
{
    using db::FieldType;
    if (field.isNull())
        return {};
    const QString &fmt = field.displayFormat;
    const FieldType type = field.dataType();
    if (isNumber(type))
        return fmt.isEmpty() ? field.asString() : formatFloat(field.asFloat(), fmt);
    switch (type) {
    case FieldType::Date: {
        const QVariant v = field.value();
        if (v.typeId() == QMetaType::QDate)
            return formatDate(v.toDate(), fmt);
        return formatDateTime(field.asDateTime(), fmt);
    }
    case FieldType::Time:
        return formatDateTime(QDateTime(QDate(1899, 12, 30), field.asTime(), Qt::UTC),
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

QString formatValue(const db::Field &field, const QVariant &value)
{
    using db::FieldType;
    // The common cases straight from the value; the same text as formatValue(field). The
    // value's type is read where the value holds it: a report asks for every field it prints.
    const QString &fmt = field.displayFormat;
    const FieldType type = field.dataType();
    if (type == FieldType::String || type == FieldType::Memo) {
        if (const QString *text = db::held<QString>(value))
            return text->isEmpty() ? QString() : *text;
    }
    if (type == FieldType::Date) {
        if (const QDate *date = db::held<QDate>(value))
            return formatDate(*date, fmt);
    }
    if (value.isNull())
        return {};
    if (isNumber(type) && !fmt.isEmpty())
        return formatFloat(value.toDouble(), fmt);
    return formatValue(field);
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
