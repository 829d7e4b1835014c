/*
 * Finds a table's fields and indexes by name, and turns a field type into the column type declared
 * in SQL and back. `declaredType` and `parseDeclaredType` form a pair: each name the first writes
 * is matched exactly by the second, keeping a String's size. Other declared types are judged by
 * the words they contain. `fieldFromDeclaredType` keeps each declared text it has parsed in a
 * per-thread cache and gives a copy renamed for the column.
 */
#include "platform/db/Schema.h"

#include "platform/db/Error.h"

#include <QHash>
#include <QRegularExpression>

namespace db {

const FieldDef *TableDef::field(const QString &name) const
{
    // The search is linear and ignores case, and the first match wins; the pointer stays valid
    // only while `fields` is not changed.
    for (const FieldDef &f : fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

const IndexDef *TableDef::index(const QString &name) const
{
    for (const IndexDef &i : indexes)
        if (i.name.compare(name, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

QSet<QString> TableDef::keyFields() const
{
    QSet<QString> keys;
    // A field named by several indexes appears once, lowercased, so callers must compare against
    // lowercased names.
    for (const IndexDef &idx : indexes)
        for (const QString &f : idx.fields) {
            // An index naming a field the table lacks throws an Error for the whole call instead
            // of skipping that index.
            if (!field(f))
                throw Error(
                    name, QStringLiteral("Index %1 names the unknown field %2.").arg(idx.name, f));
            keys.insert(f.toLower());
        }
    return keys;
}

// The declared types are chosen so that SQLite's type affinity stores each field as intended:
// every text-like type contains "TEXT", every integer type "INT".
QString declaredType(const FieldDef &field)
{
    switch (field.type) {
    case FieldType::String:
        // A size of 20 gives "CHAR(20)", which `parseDeclaredType` reads back as a String of size
        // 20.
        return QStringLiteral("CHAR(%1)").arg(field.size);
    case FieldType::SmallInt:
        return QStringLiteral("SMALLINT");
    case FieldType::Integer:
        return QStringLiteral("INTEGER");
    case FieldType::Double:
        return QStringLiteral("DOUBLE");
    case FieldType::Boolean:
        return QStringLiteral("LOGICAL");
    case FieldType::Date:
        return QStringLiteral("DATETEXT");
    case FieldType::Time:
        return QStringLiteral("TIMETEXT");
    case FieldType::DateTime:
        return QStringLiteral("TIMESTAMPTEXT");
    case FieldType::Memo:
        return QStringLiteral("MEMOTEXT");
    case FieldType::AutoInc:
        return QStringLiteral("AUTOINC");
    case FieldType::Blob:
        return QStringLiteral("BLOB");
    }
    // Only a value outside the listed types reaches here.
    return QStringLiteral("BLOB");
}

namespace {

FieldDef parseDeclaredType(const QString &name, const QString &declared)
{
    static const QRegularExpression charType(
        QStringLiteral(R"(^CHAR\((\d+)\)$)"), QRegularExpression::CaseInsensitiveOption);
    // The text is trimmed and uppercased before matching, so " char(10) " is still read as a
    // String of size 10.
    const QString t = declared.trimmed().toUpper();
    if (auto m = charType.match(t); m.hasMatch())
        return {name, FieldType::String, m.captured(1).toInt()};
    static const std::pair<const char *, FieldType> types[] = {
        {"SMALLINT", FieldType::SmallInt},
        {"INTEGER", FieldType::Integer},
        {"DOUBLE", FieldType::Double},
        {"LOGICAL", FieldType::Boolean},
        {"DATETEXT", FieldType::Date},
        {"TIMETEXT", FieldType::Time},
        {"TIMESTAMPTEXT", FieldType::DateTime},
        {"MEMOTEXT", FieldType::Memo},
        {"AUTOINC", FieldType::AutoInc},
        {"BLOB", FieldType::Blob},
    };
    // The exact names are tried before the word tests, so "DATETEXT" is a Date and not a Memo,
    // although it contains "TEXT".
    for (const auto &[text, type] : types)
        if (t == QLatin1String(text))
            return {name, type, 0};
    // A column made by something else: judge it by SQLite's own affinity rules.
    if (t.contains(QLatin1String("INT")))
        return {name, FieldType::Integer, 0};
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT"))
        || t.contains(QLatin1String("CLOB")))
        return {name, FieldType::Memo, 0};
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA"))
        || t.contains(QLatin1String("DOUB")))
        return {name, FieldType::Double, 0};
    return {name, FieldType::Blob, 0};
}

} // namespace

FieldDef fieldFromDeclaredType(const QString &name, const QString &declared)
{
    // A query's columns are typed at every open, from the few types the tables declare: each
    // is read once.
    thread_local QHash<QString, FieldDef> known;
    // The cache is keyed on the declared text as given, untrimmed; each thread has its own cache,
    // so no lock is needed, and it grows by one entry for each distinct text.
    auto found = known.constFind(declared);
    if (found == known.cend())
        found = known.insert(declared, parseDeclaredType(QString(), declared));
    FieldDef def = *found;
    // The cached entry is parsed without a name, so each caller's copy takes its own column's name
    // here.
    def.name = name;
    return def;
}

} // namespace db
