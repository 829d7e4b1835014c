/*
 * Copies whole databases between two Database handles, one table at a time. copyToFile and
 * replaceFromFile open the file side and pass both handles to copyBetween. copyBetween wraps
 * copyTables in a transaction on each side. copyTables empties or rebuilds each target table,
 * depending on sameStructure, and refills it through copyRows. Each value passes through
 * fromStorage and then toStorage, so it is written in the storage form of its declared field type.
 */
#include "platform/db/DatabaseCopy.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"

#include <QFile>
#include <QStringList>

namespace db {

namespace {

// Definitions match only when their fields and indexes pair up one to one, in the same order and
// the same count. Names compare without case; types, sizes and uniqueness compare exactly. So a
// reordered field counts as a different structure and makes the caller drop and recreate the
// table.
bool sameStructure(const TableDef &a, const TableDef &b)
{
    auto sameField = [](const FieldDef &x, const FieldDef &y) {
        return x.name.compare(y.name, Qt::CaseInsensitive) == 0 && x.type == y.type
            && x.size == y.size;
    };
    auto sameIndex = [](const IndexDef &x, const IndexDef &y) {
        // Joining each index's field list into one text lets the two lists compare without case in
        // a single call, so ["A","B"] matches ["a","b"] but not ["B","A"].
        return x.name.compare(y.name, Qt::CaseInsensitive) == 0 && x.unique == y.unique
            && x.fields.join('\x1f').compare(y.fields.join('\x1f'), Qt::CaseInsensitive) == 0;
    };
    return std::equal(
               a.fields.begin(), a.fields.end(), b.fields.begin(), b.fields.end(), sameField)
        && std::equal(
            a.indexes.begin(), a.indexes.end(), b.indexes.begin(), b.indexes.end(), sameIndex);
}

// One table's rows from `from` appended to the table of its name in `to`, in rowid order.
void copyRows(Database &from, const TableDef &def, Database &to)
{
    QStringList names, marks;
    for (const FieldDef &f : def.fields) {
        names << Database::quoted(f.name);
        marks << QStringLiteral("?");
    }
    // A table with no fields has nothing to select or insert, so no statement is prepared.
    if (names.isEmpty())
        return;
    const QString columns = names.join(QStringLiteral(", "));
    Database::Statement rows = from.prepare(
        QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columns, from.qualified(def.name)));
    const QString insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(to.qualified(def.name), columns, marks.join(", "));
    while (rows.step()) {
        Database::Statement insert = to.prepare(insertSql); // cached: one statement
        // Each value is decoded to its field's type and then encoded again for storage; a Boolean
        // column holding 5, for example, reads as true and is written as 1.
        for (size_t i = 0; i < def.fields.size(); ++i)
            insert.bind(
                int(i) + 1, toStorage(fromStorage(def.fields[i].type, rows.column(int(i)))));
        insert.step();
    }
}

// Makes `to` hold the tables of `from`, inside the transactions of both.
void copyTables(Database &from, Database &to)
{
    const QStringList tables = from.tableNames();
    // Tables that the source lacks are emptied rather than dropped, so their structure stays; they
    // are noted as written and their auto-increment is reset like the copied ones.
    for (const QString &name : to.tableNames())
        if (!tables.contains(name, Qt::CaseInsensitive)) {
            to.exec(QStringLiteral("DELETE FROM %1").arg(to.qualified(name)));
            to.noteTableWrite(name);
            to.resetAutoInc(name);
        }
    for (const QString &name : tables) {
        const TableDef def = from.tableInfo(name)->def;
        // A table of matching structure keeps its definition and loses only its rows; any other is
        // dropped and created from the source's definition.
        if (to.hasTable(name) && sameStructure(to.tableInfo(name)->def, def)) {
            to.exec(QStringLiteral("DELETE FROM %1").arg(to.qualified(def.name)));
        } else {
            if (to.hasTable(name))
                to.dropTable(name);
            to.createTable(def);
        }
        copyRows(from, def, to);
        // The write is noted and the auto-increment reset only after the rows are in.
        to.noteTableWrite(def.name);
        to.resetAutoInc(def.name);
    }
    to.noteForeignWrite();
}

// Runs copyTables with a transaction on each side; the reading side's is only ever rolled back
// when this started it, so nothing is written there.
void copyBetween(Database &from, Database &to)
{
    // True only when this call opens the read transaction; a transaction the caller already holds
    // is neither committed nor rolled back here.
    const bool reading = !from.inTransaction();
    if (reading)
        from.startTransaction();
    try {
        to.atomically([&] { copyTables(from, to); });
    } catch (...) {
        // The rollback is tried only while the transaction is still open.
        if (reading && from.inTransaction())
            from.rollback();
        throw;
    }
    if (reading)
        from.commit();
}

} // namespace

void copyToFile(Database &from, const QString &copyPath, const QString &key)
{
    // Any file already at that path is removed first, so the copy goes into a newly opened
    // database rather than onto older tables.
    QFile::remove(copyPath);
    try {
        std::shared_ptr<Database> to = Database::open(copyPath, key);
        copyBetween(from, *to);
    } catch (...) {
        // On any failure the partial copy and its lock side file are deleted before the error goes
        // on.
        removeDatabaseFile(copyPath);
        throw;
    }
}

void replaceFromFile(Database &to, const QString &file, const QString &key)
{
    // A missing file is reported by its path before any open is attempted.
    if (!QFile::exists(file))
        throw Error(QStringLiteral("Cannot open %1: no such file.").arg(file));
    std::shared_ptr<Database> from = Database::open(file, key);
    copyBetween(*from, to);
}

void removeDatabaseFile(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-locks"));
}

} // namespace db
