#pragma once

#include "platform/db/Schema.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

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
    // Per $n: it stands beside an arithmetic operator, where the server cannot tell its type
    // from the statement alone (two parameters multiplied), so it is sent with its value's.
    std::vector<bool> arithmetic;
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

// The engine's own statements where the server's differ from the files'. Names come quoted
// and qualified by the caller; parameters are SQLite's ?N, as every statement is translated.
//
// The declared structure of a schema's tables (their fields' names in the declared case and
// declared types, and their indexes), which the server's own catalog cannot tell.
QStringList catalogSql(const QString &fields, const QString &indexes);
QString stationsSql(); // the stations' schemas, in the shared one
QString registerStationSql(); // ?1 schema, ?2 host, ?3 folder
QString unregisterStationSql(); // ?1 schema
QString renameStationSql(); // ?1 schema, ?2 its new name
QString renameSchemaSql(const QString &schema, const QString &to);
QString dropSchemaSql(const QString &schema);
QString createSchemaSql(const QString &schema);
QString schemaExistsSql(); // ?1 schema name
QString currentSchemaSql();
QString functionExistsSql(); // ?1 name, in the current schema
QString tableNamesSql(const QString &fields); // ?1 schema; declared names, in byte order
QString hasTableSql(); // ?1 schema, ?2 lower-case table
QString declaredFieldsSql(const QString &fields); // ?1 table: pos, name, decl, not_null
QString serverColumnsSql(); // ?1 schema, ?2 table: a table made by another program
QString declaredIndexesSql(const QString &indexes); // ?1 table: idx, fld, uniq
QString noteFieldSql(const QString &fields); // ?1 table, ?2 pos, ?3 name, ?4 decl, ?5 not_null
QString noteIndexSql(const QString &indexes); // ?1 table, ?2 idx, ?3 pos, ?4 fld, ?5 uniq
// A column of CREATE TABLE; key fields never hold NULL, so ordered walks compare whole keys.
QString columnSql(const QString &name, const FieldDef &field, bool key);
// The table with its columns and the hidden row identity after them.
QString createTableSql(const QString &table, const QStringList &columns);
QString createIndexSql(
    bool unique, const QString &name, const QString &table, const QStringList &columns);
// The index that finds an auto-increment field's largest value; its name takes no schema.
QString autoIncIndexSql(const QString &table, const QString &field, const QString &qualified);
// Draws a counter in one statement, locking its row until the transaction ends.
QString drawCounterSql(const QString &table, const QString &field);
// One row: whether `lockCall` got its lock, and the counter drawn (NULL when it did not, or
// the table has no row).
QString drawCounterLockingSql(const QString &table, const QString &field, const QString &lockCall);
QString lastAutoIncSql(const QString &table, const QString &field, const QString &book);
// One past that last value, as an insert's value: its table and field bound in that order.
QString drawnAutoIncSql(const QString &table, const QString &field, const QString &book);
// Row n binds ?3n-2 table, ?3n-1 field, ?3n value; a larger value stays.
QString noteAutoIncSql(const QString &book, int rows);

} // namespace db::pg
