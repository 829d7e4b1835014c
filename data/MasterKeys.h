#pragma once

#include "platform/db/Error.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace db {
class Connection;
class DataSet;
class Table;
} // namespace db

// A master's key names one row: a customer, supplier, product (its code within a warehouse),
// warehouse, group, department, location, employee, bank, ledger account, category, VAT code,
// pay type or user. A new row, or a row whose key was changed, is refused before it is stored
// when another row already holds its key; the refusal names that row. A row edited without a
// change to its key is never refused, so a data directory that already holds two rows of one
// key still opens and works.
namespace data {

// A master row refused because another row holds its key. Its text names that row.
class KeyOnFile : public db::Error
{
public:
    explicit KeyOnFile(const QString &message)
        : db::Error(message)
    { }
};

class MasterKeyGuard
{
public:
    explicit MasterKeyGuard(db::Connection &connection);

    // Guards the component when its table is a master's: its key is taken when an edit
    // begins, and every post is checked before anything is stored (throws KeyOnFile).
    void install(db::Table &component);
    // The refusal a post of the row would meet now, naming the row on file that holds its
    // key; empty when the post may go on (not a master, a key unchanged, a key no row holds).
    QString refusal(const db::DataSet &row) const;

private:
    db::Connection &m_connection;
    QHash<const db::DataSet *, QVariantList> m_keysAsRead; // per component, when its edit began
};

} // namespace data
