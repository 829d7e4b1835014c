#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

namespace db {

enum class FieldType {
    String, // fixed width, cut to size
    SmallInt, // 16-bit
    Integer, // 32-bit
    Double,
    Boolean,
    Date,
    Time,
    DateTime,
    Memo,
    AutoInc, // 32-bit, drawn by the engine unless a value is assigned
    Blob,
};

struct FieldDef
{
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // width of a String field; 0 for the other types
};

// An index orders a table by its fields; ties come out in insertion order.
struct IndexDef
{
    QString name;
    QStringList fields;
    bool unique = false;
};

struct TableDef
{
    QString name;
    std::vector<FieldDef> fields;
    std::vector<IndexDef> indexes;

    const FieldDef *field(const QString &name) const;
    const IndexDef *index(const QString &name) const;
    // The lower-case names of the fields some index keys on (these never hold NULL, so that
    // ordered walks can compare whole keys); raises when an index names an unknown field.
    QSet<QString> keyFields() const;
};

// Shorthands that keep table declarations one field a line.
inline FieldDef str(const QString &name, int size)
{
    return {name, FieldType::String, size};
}
inline FieldDef i16(const QString &name)
{
    return {name, FieldType::SmallInt, 0};
}
inline FieldDef i32(const QString &name)
{
    return {name, FieldType::Integer, 0};
}
inline FieldDef dbl(const QString &name)
{
    return {name, FieldType::Double, 0};
}
inline FieldDef boolean(const QString &name)
{
    return {name, FieldType::Boolean, 0};
}
inline FieldDef date(const QString &name)
{
    return {name, FieldType::Date, 0};
}
inline FieldDef time(const QString &name)
{
    return {name, FieldType::Time, 0};
}
inline FieldDef dateTime(const QString &name)
{
    return {name, FieldType::DateTime, 0};
}
inline FieldDef memo(const QString &name)
{
    return {name, FieldType::Memo, 0};
}
inline FieldDef autoInc(const QString &name)
{
    return {name, FieldType::AutoInc, 0};
}
inline FieldDef blob(const QString &name)
{
    return {name, FieldType::Blob, 0};
}

// The column type written into the database file for a field, and back. The file itself so
// carries the whole structure, which the maintenance utility reads.
QString declaredType(const FieldDef &field);
FieldDef fieldFromDeclaredType(const QString &name, const QString &declared);

} // namespace db
