#pragma once

#include "platform/db/Database.h"

#include <vector>

namespace db {

struct FieldDef;

// Binds parameter `index` of `to` to column `column` of the row `from` stands on, when that
// stored value is what a field `f` would store for it unchanged: a text that fits, a text of
// a memo, a number, a logical stored as 0 or 1. Between two files the value passes as the
// engine holds it, never through a QString. Returns false, binding nothing, for any other
// value, which then needs converting through the field.
bool bindStoredAsIs(Database::Statement &to, int index, const Database::Statement &from,
    int column, const FieldDef &f);

// Another database file attached to a database's handle for reading while the object lives,
// so that one statement copies a table from it (copyTableAsIs). The engine attaches and
// detaches nothing inside a transaction: made before the work's transaction begins, let go
// after it ended. The path and the key are bound to the statement, never written into it.
class AttachedFile
{
public:
    // `key` is the file's table password, empty for a file kept without one. A file that
    // cannot be attached (tables on a server, a file the engine refuses with that key) is
    // left alone: isAttached() is false.
    AttachedFile(Database &to, const QString &filePath, const QString &key);
    ~AttachedFile();
    AttachedFile(const AttachedFile &) = delete;
    AttachedFile &operator=(const AttachedFile &) = delete;

    bool isAttached() const { return !m_schema.isEmpty(); }
    Database &database() const { return m_to; }
    QString filePath() const { return m_path; }
    // A table of the attached file as statements on the handle name it.
    QString qualified(const QString &table) const;

private:
    Database &m_to;
    QString m_path;
    QString m_schema;
};

// A column that copyTableAsIs fills: the current field, whether its column may not hold NULL,
// and the attached table's column it is taken from (empty: a logical field the attached table
// lacks, which is False).
struct CopiedColumn
{
    FieldDef field;
    bool notNull = false;
    QString from;
};

// Copies every row of `fromTable` of the attached file into the empty table `toTable` of the
// database it is attached to, by one statement, in the attached table's row order, when every
// value is one its field's conversion gives back unchanged (a text that fits, a memo, a number
// in its field's range, a logical 0 or 1, a valid ISO date or a time of the day), or a NULL
// where the field stores NULL. Returns the rows copied; -1 when some value needs converting or
// a row was refused, the table then left empty for the caller's own conversion, which meets
// the refusal again. A storage failure raises.
qint64 copyTableAsIs(const AttachedFile &from, const QString &fromTable, const QString &toTable,
    const std::vector<CopiedColumn> &columns);

// Makes the SQL function copyTableAsIs checks each row with known to a file's handle.
void addStoredAsIsFunction(sqlite3 *handle);

} // namespace db
