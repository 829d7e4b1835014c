#pragma once

#include <QString>
#include <vector>

namespace db {
struct TableInfo;
}

namespace fix {

// One line of a table structure file: a field's name, its database type name, length and
// decimals.
struct FieldStructure
{
    QString name;
    QString typeName;
    int length = 0;
    int decimals = 0;
};

// The fields of a table as its database file declares them, in field order.
std::vector<FieldStructure> tableStructure(const db::TableInfo &info);

// Writes the structure file of a table, "<table>.INI" in the folder, replacing one that is there:
// one line "name,TYPE,length,decimals" per field, each ended by CR LF. Raises db::Error when the
// file cannot be written; an earlier file of that name is then left as it was.
void writeStructureFile(const QString &folder, const db::TableInfo &info);

} // namespace fix
