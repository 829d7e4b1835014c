#pragma once

#include "platform/db/Schema.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

// The SQL and values of the PostgreSQL backend. The engine and its callers write SQLite's
// dialect; everything the server needs said differently is said here, and only here, as text.
namespace db::pg {

// A statement as the server takes it.
struct Translated
{
    QByteArray text; // UTF-8, placeholders as $1..$n
    QStringList names; // names[i] is the name of $i+1 without the colon, or empty when positional
    QString writeTable; // lower-case unqualified table an INSERT/UPDATE/DELETE writes; else empty
    bool returnsRowid = false; // " RETURNING rowid" was appended
    bool namesRowid = false; // the statement's own text names rowid (outside literals)
};
Translated translate(const QString &sql);

// One parameter in the server's text format.
struct Param
{
    QByteArray text;
    bool null = false;
};
Param toParam(const QVariant &value);
// A result value from the server's text format, by the column's type oid.
QVariant fromText(unsigned oid, const char *text, int length);
// The server column type of a field (also used for CREATE TABLE).
QString columnType(const FieldDef &field);
// Functions of SQLite's that statements use and the server lacks, by name, with the statement
// that makes each on the server.
const std::vector<std::pair<QString, QString>> &sqliteFunctions();
// Rebuilds the indexes of a table (its name as the statements write it).
QString reindexSql(const QString &qualifiedTable);

} // namespace db::pg
