#pragma once

#include <QString>
#include <QVariant>
#include <functional>

namespace db {
class Database;
struct TableInfo;
} // namespace db

namespace fix {

// Called after each row copied, with the older table's structure and the row as it stands there.
using CopiedRow = std::function<void(const db::TableInfo &from, const QVariantList &row)>;

// Appends every row of the older table `fromTable` of `from` to the current table `toTable` of
// `to`, in the older table's order. Returns the number of rows copied.
qint64 copyRows(db::Database &from, const QString &fromTable, db::Database &to,
    const QString &toTable, const CopiedRow &copied = {});

} // namespace fix
