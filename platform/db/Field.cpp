/*
 * Reads and writes one column of a DataSet's current row, and converts values between a field's
 * declared type and their stored form. Reads go through current, which settles the data set, and
 * its calculated fields when needed, before handing back a reference into the row buffer. For a
 * lookup field or an inactive set it hands back a held copy instead. The as* readers then turn
 * that value into the asked type. setValue puts a browsing set into edit, converts through
 * convertTo and tells the set whether the value changed. toStorage and fromStorage are the two
 * directions of the stored form: dates become ISO texts, booleans 0 or 1, and back again.
 */
#include "platform/db/Field.h"

#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"

#include <cmath>
#include <limits>
#include <utility>

namespace db {

Field::Field(DataSet *ds, FieldDef def, Kind kind, int slot)
    : m_dataSet(ds)
    , m_def(std::move(def))
    , m_kind(kind)
    , m_slot(slot)
{ }

namespace {

// Two nulls are equal, while a null never equals a value. Otherwise the types must match as well,
// so LongLong 1 and Double 1.0 count as a change.
bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool aNull = a.isNull(), bNull = b.isNull();
    if (aNull || bNull)
        return aNull && bNull;
    return a.typeId() == b.typeId() && a == b;
}

} // namespace

QVariant Field::value() const
{
    // A field with no slot, or on an inactive data set, reads as an invalid QVariant.
    if (m_slot < 0 || !m_dataSet->active())
        return {};
    m_dataSet->settle();
    // Lookup values come from the data set's lookup rather than the buffer; calculated fields are
    // settled before their buffer slot is read.
    if (m_kind == Kind::Lookup)
        return m_dataSet->lookupValue(*this);
    if (m_kind == Kind::Calculated)
        m_dataSet->settleCalcFields();
    return m_dataSet->bufferValue(m_slot);
}

// Every typed read goes through here: reading in place spares a copy of the value per read,
// which a report pays for on every field of every row.
const QVariant &Field::current(QVariant &held) const
{
    // The reference returned points either into held or into the data set's buffer. It stays valid
    // only while held lives and the buffer is not changed.
    if (m_kind == Kind::Lookup || m_slot < 0 || !m_dataSet->active()) {
        held = value();
        return held;
    }
    m_dataSet->settle();
    if (m_kind == Kind::Calculated)
        m_dataSet->settleCalcFields();
    return m_dataSet->bufferRef(m_slot);
}

bool Field::isNull() const
{
    QVariant held;
    const QVariant &v = current(held);
    if (v.isNull())
        return true;
    // An empty text or date reads as null, as the old engine's empty fields did.
    return v.typeId() == QMetaType::QString
        && static_cast<const QString *>(v.constData())->isEmpty();
}

QString Field::asString() const
{
    QVariant held;
    const QVariant &v = current(held);
    if (v.isNull())
        return {};
    // Formatting follows the declared field type, not the variant's type.
    switch (m_def.type) {
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Date:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case FieldType::Time:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::DateTime:
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case FieldType::Double:
        // Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as "0.3".
        return QString::number(v.toDouble(), 'g', 15);
    default:
        // A text is taken as it is, without a conversion.
        if (v.typeId() == QMetaType::QString)
            return *static_cast<const QString *>(v.constData());
        return v.toString();
    }
}

qint64 Field::asInteger() const
{
    QVariant held;
    const QVariant &v = current(held);
    if (v.isNull())
        return 0;
    // llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (m_def.type == FieldType::Double)
        return qint64(std::llround(v.toDouble()));
    // Text is trimmed and parsed, so " 42 " gives 42, while "4.2" throws.
    if (m_def.type == FieldType::String || m_def.type == FieldType::Memo) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (!ok)
            throw Error(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
        return n;
    }
    return v.toLongLong();
}

double Field::asFloat() const
{
    QVariant held;
    const QVariant &v = current(held);
    if (v.isNull())
        return 0;
    switch (m_def.type) {
    case FieldType::Date:
        // A date becomes the day number at midnight.
        return toDateTimeNumber(QDateTime(v.toDate(), QTime(0, 0)));
    case FieldType::Time:
        // A time becomes a fraction of a day: 12:00:00 is 43200000 / 86400000 = 0.5.
        return v.toTime().msecsSinceStartOfDay() / 86400000.0;
    case FieldType::DateTime:
        return toDateTimeNumber(v.toDateTime());
    case FieldType::String:
    case FieldType::Memo: {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            throw Error(
                QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
        return d;
    }
    default:
        if (v.typeId() == QMetaType::Double)
            return *static_cast<const double *>(v.constData());
        return v.toDouble();
    }
}

bool Field::asBoolean() const
{
    QVariant held;
    const QVariant &v = current(held);
    if (v.isNull())
        return false;
    // Only TRUE, T, Y or 1 count as true, after trimming and in any case, so "yes" reads false.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toUpper();
        return s == QLatin1String("TRUE") || s == QLatin1String("T") || s == QLatin1String("Y")
            || s == QLatin1String("1");
    }
    return v.toBool();
}

QDate Field::asDate() const
{
    QVariant held;
    const QVariant &v = current(held);
    // A date-time gives its date part; a null reads as an invalid QDate.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return v.toDate();
}

QTime Field::asTime() const
{
    QVariant held;
    const QVariant &v = current(held);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().time();
    return v.toTime();
}

QDateTime Field::asDateTime() const
{
    QVariant held;
    const QVariant &v = current(held);
    // A plain date becomes that day at midnight.
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return v.toDateTime();
}

QVariant Field::convert(const QVariant &value) const
{
    // Conversion errors are prefixed with the data set's name.
    return convertTo(m_def, value, m_dataSet->name);
}

QVariant convertTo(const FieldDef &m_def, const QVariant &value, const QString &context)
{
    // Null or invalid input stays null for every field type.
    if (value.isNull() || !value.isValid())
        return {};
    // The lambda always throws; its QVariant return type only lets the branches write "return
    // fail(...)".
    auto fail = [&](const char *what) -> QVariant {
        throw Error(context,
            QStringLiteral("'%1' is not a valid %2 value for field %3")
                .arg(value.toString(), QLatin1String(what), m_def.name));
    };
    const bool isText = value.typeId() == QMetaType::QString;
    switch (m_def.type) {
    case FieldType::String: {
        // A text that fits, as postings mostly give, is kept as it is.
        if (isText
            && (m_def.size <= 0
                || static_cast<const QString *>(value.constData())->size() <= m_def.size))
            return value;
        QString s = value.typeId() == QMetaType::QDate
            ? value.toDate().toString(QStringLiteral("dd/MM/yyyy"))
            : value.toString();
        if (m_def.size > 0 && s.size() > m_def.size)
            s.truncate(m_def.size);
        return s;
    }
    case FieldType::Memo:
        return isText ? value : QVariant(value.toString());
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc: {
        qint64 n = 0;
        if (isText) {
            // Blank text in a number field becomes null rather than an error.
            if (value.toString().trimmed().isEmpty())
                return {};
            bool ok = false;
            n = value.toString().trimmed().toLongLong(&ok);
            if (!ok)
                return fail("integer");
        } else if (value.typeId() == QMetaType::Double) {
            // Doubles are rounded to the nearest whole number, with halves away from zero.
            n = qint64(std::llround(value.toDouble()));
        } else {
            n = value.toLongLong();
        }
        // SmallInt allows -32768 to 32767, and Integer and AutoInc the 32-bit range; 40000 on a
        // SmallInt throws with the range in the message.
        const qint64 lo = m_def.type == FieldType::SmallInt ? -32768 : -2147483648LL;
        const qint64 hi = m_def.type == FieldType::SmallInt ? 32767 : 2147483647LL;
        if (n < lo || n > hi)
            throw Error(context,
                QStringLiteral("%1 is not a valid value for field %2. "
                               "The allowed range is %3 to %4")
                    .arg(n)
                    .arg(m_def.name)
                    .arg(lo)
                    .arg(hi));
        return n;
    }
    case FieldType::Double: {
        if (isText) {
            if (value.toString().trimmed().isEmpty())
                return {};
            bool ok = false;
            const double d = value.toString().trimmed().toDouble(&ok);
            if (!ok)
                return fail("floating point");
            return d;
        }
        return value.toDouble();
    }
    case FieldType::Boolean:
        if (isText) {
            const QString s = value.toString().trimmed().toUpper();
            // This uses the same text rule as asBoolean: "Y" is true and "yes" is false.
            return s == QLatin1String("TRUE") || s == QLatin1String("T") || s == QLatin1String("Y")
                || s == QLatin1String("1");
        }
        return value.toBool();
    case FieldType::Date:
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().isValid() ? value : QVariant();
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().date();
        // The number 0 means no date and gives null; other numbers go through fromDateTimeNumber.
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int
            || value.typeId() == QMetaType::LongLong)
            return value.toDouble() == 0 ? QVariant()
                                         : QVariant(fromDateTimeNumber(value.toDouble()).date());
        if (isText) {
            const QString s = value.toString().trimmed();
            if (s.isEmpty())
                return {};
            // The ISO form is tried first and day/month/year second.
            QDate d = QDate::fromString(s, Qt::ISODate);
            if (!d.isValid())
                d = QDate::fromString(s, QStringLiteral("dd/MM/yyyy"));
            if (!d.isValid())
                return fail("date");
            return d;
        }
        return fail("date");
    case FieldType::Time:
        if (value.typeId() == QMetaType::QTime)
            return value;
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().time();
        if (isText) {
            const QString s = value.toString().trimmed();
            if (s.isEmpty())
                return {};
            // Seconds are optional: "HH:mm" is accepted when "HH:mm:ss" does not parse.
            QTime t = QTime::fromString(s, QStringLiteral("HH:mm:ss"));
            if (!t.isValid())
                t = QTime::fromString(s, QStringLiteral("HH:mm"));
            if (!t.isValid())
                return fail("time");
            return t;
        }
        if (value.typeId() == QMetaType::Double)
            return fromDateTimeNumber(value.toDouble()).time();
        return fail("time");
    case FieldType::DateTime:
        if (value.typeId() == QMetaType::QDateTime)
            return value;
        if (value.typeId() == QMetaType::QDate)
            return QDateTime(value.toDate(), QTime(0, 0));
        if (value.typeId() == QMetaType::Double)
            return value.toDouble() == 0 ? QVariant()
                                         : QVariant(fromDateTimeNumber(value.toDouble()));
        if (isText) {
            const QString s = value.toString().trimmed();
            if (s.isEmpty())
                return {};
            // The ISO form is tried first, then year-month-day with a space, then day/month/year
            // with seconds.
            QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
            if (!dt.isValid())
                dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!dt.isValid())
                dt = QDateTime::fromString(s, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
            if (!dt.isValid())
                return fail("date and time");
            return dt;
        }
        return fail("date and time");
    case FieldType::Blob:
        return value.toByteArray();
    }
    // This is reached only for a type outside the switch's cases.
    return value;
}

bool isTextType(FieldType t)
{
    // These types are stored as text, with dates and times kept in ISO form.
    return t == FieldType::String || t == FieldType::Memo || t == FieldType::Date
        || t == FieldType::Time || t == FieldType::DateTime;
}

QVariant toStorage(const QVariant &typed)
{
    // Only LongLong, Double, QString, QByteArray or null leave here. Booleans become 1 or 0,
    // smaller integers widen, floats become doubles, and dates and times become ISO texts.
    if (typed.isNull() || !typed.isValid())
        return {};
    switch (typed.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QString:
        return typed; // stored as it is
    case QMetaType::Bool:
        return qint64(typed.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
        return typed.toLongLong();
    case QMetaType::Float:
        return typed.toDouble();
    case QMetaType::QDate:
        return isoDate(typed.toDate());
    case QMetaType::QTime:
        return isoTime(typed.toTime());
    case QMetaType::QDateTime:
        return isoDateTime(typed.toDateTime());
    case QMetaType::QByteArray:
        return typed.toByteArray();
    default:
        return typed.toString();
    }
}

void Field::setValue(const QVariant &v)
{
    DataSet &ds = *m_dataSet;
    ds.checkActive();
    // A data field on a browsing set starts an edit, except while the set is calculating. In that
    // case the check below throws.
    if (m_kind == Kind::Data && ds.state() == DataSetState::Browse && !ds.m_calculating)
        ds.edit();
    if (m_kind == Kind::Data && ds.state() == DataSetState::Browse)
        throw Error(ds.name, QStringLiteral("Dataset not in edit or insert mode"));
    // A number set on a number field, as a report's calculated amounts are on every row, is
    // what converting it gives.
    QVariant value
        = m_def.type == FieldType::Double && v.typeId() == QMetaType::Double ? v : convert(v);
    // A batch that copies row after row mostly writes values the row holds already; those
    // need no new calculation of the row's calculated fields. A data set that calculates none
    // is not asked.
    const bool calculates = !ds.m_calcSlots.empty() || ds.onCalcFields;
    // Setting a data field to the value it already holds gives false here, provided the set
    // calculates fields. Lookup and calculated fields always count as changed.
    const bool changed
        = m_kind != Kind::Data || !calculates || !sameValue(ds.bufferRef(m_slot), value);
    ds.setBufferValue(m_slot, std::move(value));
    if (m_kind == Kind::Lookup)
        ds.pinLookup(*this);
    ds.fieldAssigned(*this, changed);
}

QVariant fromStorage(FieldType type, QVariant raw)
{
    if (raw.isNull() || !raw.isValid())
        return {};
    // Values already of the field's kind, as the engine mostly gives them, are taken as they
    // are: every row of a report passes here.
    const int rawType = raw.typeId();
    // A raw value already in the field's kind is returned untouched.
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        if (rawType == QMetaType::QString)
            return raw;
        return raw.toString();
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        if (rawType == QMetaType::LongLong)
            return raw;
        // Empty text in a number field reads as null rather than 0.
        if (rawType == QMetaType::QString && raw.toString().isEmpty())
            return {};
        return raw.toLongLong();
    case FieldType::Double:
        if (rawType == QMetaType::Double)
            return raw;
        if (rawType == QMetaType::QString && raw.toString().isEmpty())
            return {};
        return raw.toDouble();
    case FieldType::Boolean:
        // Any nonzero stored number reads as true.
        return raw.toLongLong() != 0;
    case FieldType::Date: {
        if (rawType == QMetaType::QString) {
            // "yyyy-mm-dd" read directly; anything else as the ISO reading has it.
            const QString &s = *static_cast<const QString *>(raw.constData());
            const auto digit = [&s](int i) { return s[i] >= u'0' && s[i] <= u'9'; };
            // This fast path reads "yyyy-mm-dd" by its digit positions. A year of 0000 gives an
            // invalid QDate.
            if (s.size() >= 10 && s[4] == u'-' && s[7] == u'-' && digit(0) && digit(1) && digit(2)
                && digit(3) && digit(5) && digit(6) && digit(8) && digit(9)) {
                const auto number = [&s](int at, int n) {
                    int v = 0;
                    for (int i = at; i < at + n; ++i)
                        v = v * 10 + (s[i].unicode() - u'0');
                    return v;
                };
                const int year = number(0, 4);
                return year > 0 ? QDate(year, number(5, 2), number(8, 2)) : QDate();
            }
        }
        const QString s = raw.toString();
        if (s.isEmpty())
            return {};
        // Otherwise the first ten characters are parsed as ISO, so a stored date-time text still
        // yields its date.
        return QDate::fromString(s.left(10), Qt::ISODate);
    }
    case FieldType::Time: {
        const QString s = raw.toString();
        if (s.isEmpty())
            return {};
        return QTime::fromString(s, QStringLiteral("HH:mm:ss"));
    }
    case FieldType::DateTime: {
        const QString s = raw.toString();
        if (s.isEmpty())
            return {};
        // The space-separated form is tried first, and ISO with its "T" second.
        QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return dt.isValid() ? dt : QDateTime::fromString(s, Qt::ISODate);
    }
    case FieldType::Blob:
        return raw.toByteArray();
    }
    return raw;
}

} // namespace db
