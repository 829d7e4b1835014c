/*
 * Guards master tables against a second row taking a key already on file. A table maps to its
 * master entry by its plain name. install wraps the component's own afterEdit and beforePost
 * handlers: afterEdit records the key as read, and beforePost asks refusal, which compares that
 * key with the current one and queries the table for the new key. The key recorded per data set is
 * the only state shared between the two handlers.
 */
#include "data/MasterKeys.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

namespace data {

namespace {

// A master table: its key fields, the field that names a row, and what a row is called.
struct Master
{
    // The table's plain name, matched regardless of case.
    QLatin1String table;
    // Key field names joined by ';'. RvStocks has two, product code then warehouse, and the
    // refusal text reads the second as the warehouse.
    QLatin1String keys;
    // The field whose value the refusal quotes as the holder's name.
    QLatin1String name;
    QLatin1String noun;
};

const Master masters[] = {
    {QLatin1String("RvClients"), QLatin1String("CUSTNO"), QLatin1String("CUSTNAME"),
        QLatin1String("Debtor")},
    {QLatin1String("RvSuppliers"), QLatin1String("CUSTNO"), QLatin1String("CUSTNAME"),
        QLatin1String("Creditor")},
    {QLatin1String("RvStocks"), QLatin1String("PROD_CODE;WHOUSE"), QLatin1String("PROD_NAME"),
        QLatin1String("Item")},
    {QLatin1String("RvWarehouse"), QLatin1String("CODE"), QLatin1String("DESCRIPTION"),
        QLatin1String("Warehouse")},
    {QLatin1String("RvGroups"), QLatin1String("CODE"), QLatin1String("DESCRIPTION"),
        QLatin1String("Group")},
    {QLatin1String("RvSubGroups"), QLatin1String("CODE"), QLatin1String("DESCRIPTION"),
        QLatin1String("Sub-Group")},
    {QLatin1String("RvDepartments"), QLatin1String("CODE"), QLatin1String("DESCRIPTION"),
        QLatin1String("Department")},
    {QLatin1String("RvLocations"), QLatin1String("Code"), QLatin1String("Description"),
        QLatin1String("Debtor/Creditor category")},
    {QLatin1String("RvEmployees"), QLatin1String("CODE"), QLatin1String("EMPLOYEE"),
        QLatin1String("Employee")},
    {QLatin1String("RvBanks"), QLatin1String("CODE"), QLatin1String("BANK"),
        QLatin1String("Bank")},
    {QLatin1String("RvAcCharts"), QLatin1String("ACCOUNTNO"), QLatin1String("ACCOUNT"),
        QLatin1String("Account")},
    {QLatin1String("RvCategories"), QLatin1String("Code"), QLatin1String("Category"),
        QLatin1String("Category")},
    {QLatin1String("RvVatRate"), QLatin1String("Code"), QLatin1String("Description"),
        QLatin1String("VAT code")},
    {QLatin1String("RvPaytypes"), QLatin1String("CODE"), QLatin1String("DESCRIPTION"),
        QLatin1String("Pay type")},
    {QLatin1String("Rvusers"), QLatin1String("USER"), QLatin1String("NAME"),
        QLatin1String("User")},
};

// Only a db::Table can be a master. Any other data set, or a table not listed, gives nullptr, so
// it is neither guarded nor refused.
const Master *masterOf(const db::DataSet &row)
{
    const auto *table = dynamic_cast<const db::Table *>(&row);
    if (!table)
        return nullptr;
    const QString name = db::Database::plainName(table->tableName());
    for (const Master &m : masters)
        if (name.compare(m.table, Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

QStringList keyFields(const Master &m)
{
    return QString(m.keys).split(u';');
}

// The key values in the order of keyFields, so the list compares element by element with the one
// stored at edit time.
QVariantList keyOf(const Master &m, const db::DataSet &row)
{
    QVariantList key;
    for (const QString &f : keyFields(m))
        key << row.fieldByName(f)->value();
    return key;
}

} // namespace

MasterKeyGuard::MasterKeyGuard(db::Connection &connection)
    : m_connection(connection)
{ }

void MasterKeyGuard::install(db::Table &component)
{
    if (!masterOf(component))
        return;
    // The key is recorded before the component's own afterEdit runs, so it is the key as read,
    // before that handler changes anything.
    component.afterEdit = [this, own = std::move(component.afterEdit)](db::DataSet &ds) {
        m_keysAsRead.insert(&ds, keyOf(*masterOf(ds), ds));
        if (own)
            own(ds);
    };
    // The component's own beforePost runs first, so key fields it sets are checked too. A refusal
    // throws before the post stores anything.
    component.beforePost = [this, own = std::move(component.beforePost)](db::DataSet &ds) {
        if (own)
            own(ds);
        const QString refused = refusal(ds);
        if (!refused.isEmpty())
            throw KeyOnFile(refused);
    };
}

QString MasterKeyGuard::refusal(const db::DataSet &row) const
{
    const Master *m = masterOf(row);
    if (!m)
        return {};
    const QVariantList key = keyOf(*m, row);
    // An edit is refused only when its key differs from the one recorded when the edit began. A
    // row with no recorded key compares against an empty list, and a key always has at least one
    // field, so that row is looked up.
    if (row.state() == db::DataSetState::Edit && key == m_keysAsRead.value(&row))
        return {};
    if (row.state() != db::DataSetState::Edit && row.state() != db::DataSetState::Insert)
        return {};
    const QStringList fields = keyFields(*m);
    QStringList where;
    // One named parameter per key field (mkey0, mkey1, …), so no key value is written into the SQL
    // text.
    for (int i = 0; i < fields.size(); ++i)
        where << QStringLiteral("%1 = :mkey%2").arg(db::Database::quoted(fields[i])).arg(i);
    db::Query onFile(&m_connection);
    onFile.setSql(QStringLiteral("Select %1 From %2 Where %3")
                      .arg(db::Database::quoted(m->name), db::Database::quoted(m->table),
                          where.join(QStringLiteral(" And "))));
    for (int i = 0; i < fields.size(); ++i)
        onFile.setParam(
            QStringLiteral("mkey%1").arg(i), key[i].isNull() ? QVariant(QString()) : key[i]);
    onFile.open();
    if (onFile.isEmpty())
        return {};
    const QString name = onFile.fields().front()->asString().trimmed();
    // For example, key {P1, W2} with name "Widget" gives "Item P1 in warehouse W2 is already on
    // file: Widget."; a blank name drops the colon part.
    QString code = key[0].toString().trimmed();
    if (fields.size() > 1)
        code += QStringLiteral(" in warehouse %1").arg(key[1].toString().trimmed());
    return name.isEmpty()
        ? QStringLiteral("%1 %2 is already on file.").arg(m->noun, code)
        : QStringLiteral("%1 %2 is already on file: %3.").arg(m->noun, code, name);
}

} // namespace data
