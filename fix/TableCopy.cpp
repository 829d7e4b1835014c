// Copies the rows of a table of an older installation into the current structure of the same
// table: field by field by name, each value converted to the current field's type, so a field
// the current structure dropped is left behind. A table none of whose values needs converting
// is copied by one statement from the older file attached (db::copyTableAsIs), which writes
// the same rows in the same order.
//
// Invariants: a field only the current structure has stays empty, except a logical field,
// which is False as the system never leaves one empty, and an auto-increment field, which the
// engine numbers as on any insert; a password field never receives a clear
// password (a clear one is stored as the hash of its upper-cased text); a value that does not
// fit its current field raises db::Error, and the caller's transaction undoes the whole copy.
#include "fix/TableCopy.h"

#include "fix/DataFiles.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Passwords.h"
#include "platform/db/StoredCopy.h"

#include <QStringList>

namespace fix {

namespace {

// The value a column that never holds NULL (a key field) gets for an empty one.
QVariant emptyKey(db::FieldType type)
{
    switch (type) {
    case db::FieldType::String:
    case db::FieldType::Date:
    case db::FieldType::Time:
    case db::FieldType::DateTime:
    case db::FieldType::Memo:
        return QString();
    case db::FieldType::Blob:
        return QByteArray("");
    default:
        return qint64(0);
    }
}

// Types the field's conversion reads alike from the stored value (fromStorage), so that a value
// stored as it is for one is so for the others.
int storageKind(db::FieldType type)
{
    switch (type) {
    case db::FieldType::String:
    case db::FieldType::Memo:
        return 0;
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::AutoInc:
        return 1;
    default:
        return 2 + int(type);
    }
}

// A column of the current table and where its value comes from.
struct Column
{
    int to; // field of the current table
    int from; // column of the older row read, -1 for a field the older table lacks
    bool password;
    bool sameType; // the older field is of the current field's type
};

} // namespace

qint64 copyRows(db::Database &from, const QString &fromTable, db::Database &to,
    const QString &toTable, const CopiedRow &copied, const db::AttachedFile *fromAttached)
{
    const auto oldInfo = from.tableInfo(fromTable);
    const auto curInfo = to.tableInfo(toTable);
    const QString table = curInfo->def.name;

    std::vector<Column> columns;
    QStringList insertNames, marks;
    for (size_t i = 0; i < curInfo->def.fields.size(); ++i) {
        const db::FieldDef &f = curInfo->def.fields[i];
        const int old = oldInfo->fieldIndex(f.name);
        if (old < 0 && f.type != db::FieldType::Boolean && f.type != db::FieldType::AutoInc)
            continue; // stays empty: the column's default
        columns.push_back({int(i), old, isPasswordField(table, f.name),
            old >= 0 && oldInfo->def.fields[size_t(old)].type == f.type});
        insertNames << db::Database::quoted(f.name);
        marks << QStringLiteral("?");
    }
    // The whole table by one statement, when no value needs the program's own conversion (a
    // password to hash, a number to draw) and every row is stored as it is.
    if (fromAttached && !copied) {
        std::vector<db::CopiedColumn> whole;
        for (const Column &c : columns) {
            const db::FieldDef &f = curInfo->def.fields[size_t(c.to)];
            const db::FieldDef *old = c.from < 0 ? nullptr : &oldInfo->def.fields[size_t(c.from)];
            if (c.password || (old && storageKind(old->type) != storageKind(f.type))) {
                whole.clear();
                break;
            }
            whole.push_back(
                {f, bool(curInfo->notNull[size_t(c.to)]), old ? old->name : QString()});
        }
        const qint64 count = db::copyTableAsIs(*fromAttached, oldInfo->def.name, table, whole);
        if (count >= 0)
            return count;
    }

    QStringList selectNames {QStringLiteral("rowid")};
    for (const db::FieldDef &f : oldInfo->def.fields)
        selectNames << db::Database::quoted(f.name);

    const QString insertSql = insertNames.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(db::Database::quoted(table))
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(db::Database::quoted(table), insertNames.join(", "), marks.join(", "));
    db::Database::Statement rows
        = from.prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                           .arg(selectNames.join(", "), db::Database::quoted(oldInfo->def.name)));
    db::Database::Statement insert = to.prepare(insertSql);
    qint64 count = 0;
    QVariantList raw; // the whole older row, for `copied` alone
    while (rows.step()) {
        if (copied) {
            raw.clear();
            for (size_t j = 0; j < oldInfo->def.fields.size(); ++j)
                raw << rows.column(int(j) + 1);
        }
        int mark = 1;
        for (const Column &c : columns) {
            const db::FieldDef &f = curInfo->def.fields[size_t(c.to)];
            // A value already in the current field's form is stored as the older file holds it.
            if (c.sameType && !c.password
                && db::bindStoredAsIs(insert, mark, rows, c.from + 1, f)) {
                ++mark;
                continue;
            }
            QVariant value;
            if (c.from < 0) {
                if (f.type == db::FieldType::Boolean)
                    value = false;
            } else {
                value = db::fromStorage(oldInfo->def.fields[size_t(c.from)].type,
                    copied ? raw[c.from] : rows.column(c.from + 1));
                if (c.password) {
                    const QString text = value.toString().trimmed();
                    if (!text.isEmpty() && !text.startsWith(QLatin1String("$argon2")))
                        value = db::hashPassword(text.toUpper());
                }
            }
            QVariant stored = db::toStorage(db::convertTo(f, value, table));
            // The engine numbers a row whose auto-increment field is empty, as on any insert.
            if (stored.isNull() && f.type == db::FieldType::AutoInc)
                stored = to.nextAutoInc(table, f.name);
            if (stored.isNull() && curInfo->notNull[size_t(c.to)])
                stored = emptyKey(f.type);
            insert.bind(mark++, stored);
        }
        try {
            insert.step();
        } catch (const db::Error &e) {
            throw db::Error(table, e.message());
        }
        insert.reset();
        ++count;
        if (copied)
            copied(*oldInfo, raw);
    }
    return count;
}

} // namespace fix
