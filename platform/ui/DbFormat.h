#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {
class Field;
enum class FieldType;
} // namespace db

namespace ui {

// Formats a number with an old-style number format: "0" and "#" digit placeholders, "." the
// decimal point, "," anywhere in the integer part for thousands separators, quoted text and any
// other character taken literally ("%" included: the value is not scaled), and up to three
// sections "positive;negative;zero". Halves round away from zero on the value's 15 significant
// digits, so 1.005 shows as "1.01". An empty format gives the general 15-digit form.
QString formatFloat(double value, const QString &format);

// Formats a date or time with an old-style date format: d dd ddd dddd, m mm mmm mmmm (minutes
// right after h or hh), yy yyyy, h hh, n nn, s ss, am/pm, quoted text. Empty gives "dd/mm/yyyy".
QString formatDateTime(const QDateTime &value, const QString &format);

// Whether a field of this type holds a number, which its display format formats.
bool isNumber(db::FieldType type);

// A field's value as controls, reports and receipts show it: its displayFormat applied to
// numbers, dates and times ("dd/mm/yyyy" when it has none); a Boolean's format is "yes;no".
// A null value shows as an empty text.
QString formatValue(const db::Field &field);
// The same from the value the field gave just now (a null for a null field), so that a
// report reading it for its export does not read it again.
QString formatValue(const db::Field &field, const QVariant &value);

// A field's value as an edit shows it for typing: a number with a display format as a plain
// number rounded to that format's decimals ("336.21" for 336.206896551724), anything else as
// stored.
QString editText(const db::Field &field);

// Text typed by a user as a number (a point for decimals, blanks around ignored); a text that
// is no number raises db::Error "'<text>' is not a valid floating point value".
double strToFloat(const QString &text);

} // namespace ui
