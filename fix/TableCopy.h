#pragma once

#include <QString>
#include <QVariant>
#include <functional>

namespace db {
class AttachedFile;
class Database;
struct TableInfo;
} // namespace db

namespace fix {

// Called after each row copied, with the older table's structure and the row as it stands there.
using CopiedRow = std::function<void(const db::TableInfo &from, const QVariantList &row)>;

// Appends every row of the older table `fromTable` of `from` to the current table `toTable` of
// `to`, in the older table's order. Returns the number of rows copied.
//
// With `from`'s file attached to `to`'s handle (`fromAttached`) and `toTable` empty, a table
// whose every value needs no converting is copied by one statement, which stores what the
// copy row by row stores.
qint64 copyRows(db::Database &from, const QString &fromTable, db::Database &to,
    const QString &toTable, const CopiedRow &copied = {},
    const db::AttachedFile *fromAttached = nullptr);

} // namespace fix
