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

// The structure of tables on the server. Every name there is lower-case, and every table has a
// hidden first column `rowid` that stands for SQLite's rowid. These texts are the server's own
// already: they go to it as they are, never through translate (which would fold "C").
//
// CREATE TABLE for a declared table; `indexSql` gets the statements that complete it, to run
// after it in the same transaction: its indexes (named "<table>$<index>"), the index that finds
// the largest value of each auto-increment field, and the column comments that keep each
// field's declared type, which the server's own column types do not tell apart.
QString createTableSql(const TableDef &def, QStringList &indexSql);
// The tables of the current schema, ordered by name, without the engine's own vendra_ tables:
// one column, the name.
QString tableNamesSql();
// One row when table $1 (lower-case) exists in the current schema.
QString hasTableSql();
// The columns of table $1 (lower-case) in order, without rowid: name, declared type (as
// declaredType gives it, or the server's type for a column made by something else), not-null
// flag, default expression (null when none).
QString columnsSql();
// The declared indexes of table $1 (lower-case), one row per key field in order: the index
// name without the "<table>$" prefix, unique flag, field name.
QString indexesSql();

} // namespace db::pg
