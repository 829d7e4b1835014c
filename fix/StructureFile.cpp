#include "fix/StructureFile.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"

#include <QRegularExpression>
#include <QSaveFile>

namespace fix {

namespace {

// The database type names, one list: a field's declared column type selects its entry, and
// with it the length the old engine gave a field of that type (a width given in the
// declaration wins). A type the list does not name is written as "STRING".
struct TypeName
{
    const char *declared; // the column type as the file declares it, without its width
    const char *name;
    int length;
};
constexpr TypeName typeNames[] = {
    {"LOGICAL", "LOGICAL", 1},
    {"NUMERIC", "NUMERIC", 0},
    {"DATETEXT", "DATE", 4},
    {"CHAR", "STRING", 0},
    {"MEMOTEXT", "MEMO", 9},
    {"VARCHAR", "VARCHAR", 0},
    {"COMPACTDATE", "COMPACTDATE", 4},
    {"DOUBLE", "DOUBLE", 8},
    {"INTEGER", "INTEGER", 4},
    {"SMALLINT", "SHORTINT", 2},
    {"TIMETEXT", "TIME", 4},
    {"TIMESTAMPTEXT", "TIMESTAMP", 8},
    {"AUTOINC", "AUTOINC", 4},
    {"RAW", "RAW", 0},
    {"CURDOUBLE", "CURDOUBLE", 8},
    // Binary fields have no entry of their own in the list above.
    {"BLOB", "BINARY", 9},
};

FieldStructure structureOf(const QString &field, const QString &declared)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*([A-Za-z]+)\s*(?:\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))?\s*$)"));
    const auto m = form.match(declared);
    const QString base = m.hasMatch() ? m.captured(1).toUpper() : QString();
    for (const TypeName &t : typeNames)
        if (base == QLatin1String(t.declared)) {
            const bool sized = !m.captured(2).isEmpty();
            return {field, QLatin1String(t.name), sized ? m.captured(2).toInt() : t.length,
                m.captured(3).toInt()};
        }
    return {field, QStringLiteral("STRING"), m.captured(2).toInt(), 0};
}

} // namespace

std::vector<FieldStructure> tableStructure(const db::TableInfo &info)
{
    std::vector<FieldStructure> out;
    for (size_t i = 0; i < info.def.fields.size(); ++i)
        out.push_back(structureOf(info.def.fields[i].name, info.declaredTypes.value(int(i))));
    return out;
}

void writeStructureFile(const QString &folder, const db::TableInfo &info)
{
    const QString path = folder + '/' + db::Database::plainName(info.def.name) + ".INI";
    QSaveFile file(path);
    QByteArray text;
    for (const FieldStructure &f : tableStructure(info))
        text += QStringLiteral("%1,%2,%3,%4\r\n")
                    .arg(f.name, f.typeName)
                    .arg(f.length)
                    .arg(f.decimals)
                    .toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw db::Error(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

} // namespace fix
