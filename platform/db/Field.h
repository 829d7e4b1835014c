#pragma once

#include "platform/db/Schema.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>
#include <functional>
#include <vector>

namespace db {

class DataSet;

// One field of a data set's current record: a stored column, a calculated value or a lookup.
// Reading a null gives 0, "", false or an empty date; assigning puts the data set in edit.
class Field
{
public:
    enum class Kind { Data, Calculated, Lookup };

    QString fieldName() const { return m_def.name; }
    FieldType dataType() const { return m_def.type; }
    int size() const { return m_def.size; }
    Kind kind() const { return m_kind; }
    bool isCalculated() const { return m_kind != Kind::Data; }
    DataSet *dataSet() const { return m_dataSet; }

    QVariant value() const;
    bool isNull() const;
    QString asString() const;
    qint64 asInteger() const;
    double asFloat() const; // a date or time gives days since 30/12/1899
    bool asBoolean() const;
    QDate asDate() const;
    QTime asTime() const;
    QDateTime asDateTime() const;

    // Every assignment converts to the field's type, fires onChange and recalculates.
    void setValue(const QVariant &value);
    void setAsString(const QString &v) { setValue(v); }
    void setAsInteger(qint64 v) { setValue(v); }
    void setAsFloat(double v) { setValue(v); }
    void setAsBoolean(bool v) { setValue(v); }
    void setAsDate(const QDate &v) { setValue(v); }
    void clear() { setValue(QVariant()); }

    // Converts a value to what this field holds (cut to width, range checked); throws db::Error.
    QVariant convert(const QVariant &value) const;

    std::function<void(Field &)> onChange;
    QString displayFormat; // for controls: "###,###,##0.00" and the like
    QString displayLabel;
    bool visible = true;

    // Lookup definition: this row's keyFields find the row of lookupDataSet whose
    // lookupKeyFields match; its resultField is the value.
    QString keyFields;
    DataSet *lookupDataSet = nullptr;
    QString lookupKeyFields;
    QString lookupResultField;

private:
    friend class DataSet;
    Field(DataSet *ds, FieldDef def, Kind kind, int slot);
    // The value as value() gives it, read where the data set holds it when it can (a column or
    // a calculated field), else kept in `held`.
    const QVariant &current(QVariant &held) const;
    DataSet *m_dataSet;
    FieldDef m_def;
    Kind m_kind;
    int m_slot; // place in the data set's record buffer
    // The key fields found at open for keyFields as it was then (m_keyFieldsBound).
    std::vector<Field *> m_keyFieldPtrs;
    QString m_keyFieldsBound;
    // A lookup's value as last found: with these key values and this stamp of the looked-up
    // data set, for the record read at the time.
    mutable bool m_lookupValid = false;
    mutable bool m_lookupBusy = false;
    mutable QVariantList m_lookupKeys;
    mutable quint64 m_lookupStamp = 0;
};

// Converts any value to what a field of that declaration holds: text cut to width, integers
// range checked, dates parsed. Throws db::Error naming the context (a data set) when it can't.
QVariant convertTo(const FieldDef &def, const QVariant &value, const QString &context = {});
// Converts a raw value (as stored) to the typed value of a field of the given type.
// Taken by value, so that a value read for it moves in and, mostly, out again.
QVariant fromStorage(FieldType type, QVariant raw);
// Converts a typed value to what the table stores: integers, doubles, text or bytes.
QVariant toStorage(const QVariant &typed);
// Whether a field of the type is stored as text (dates and times in their ISO form).
bool isTextType(FieldType t);
// The value of type T a variant holds, or nullptr for a value of another type or a null one
// (a typed null included), for code that asks it of every value a report prints: the type is
// compared first, inline, so a value of another type costs no call.
template<typename T> const T *held(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<T>() && !value.isNull()
        ? static_cast<const T *>(value.constData())
        : nullptr;
}

} // namespace db
