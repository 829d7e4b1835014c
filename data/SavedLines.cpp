/*
 * Builds an SQL condition that tells lines of saved documents apart from orphaned ones, and
 * deletes the orphans from Rvitems.
 */
#include "data/SavedLines.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

namespace data {

namespace {

// Every header of the lines in Rvitems: sales (also those the statement cut-off moved),
// purchases, stock documents, issues and requisitions.
const QString headers = QStringLiteral(
    "Select LINENO, TRANSTYPE From RvSales Union All Select LINENO, TRANSTYPE From RvSalesHist "
    "Union All Select LINENO, TRANSTYPE From RvPurchases Union All Select LINENO, TRANSTYPE "
    "From RvTrans Union All Select LINENO, TRANSTYPE From RvIssues Union All Select LINENO, "
    "TRANSTYPE From RvRequests");

} // namespace

QString savedLineCondition(const QString &alias)
{
    // A line is kept when its number and type match a header, or when no header carries its type
    // at all. Null types are filtered out because one null in a Not In list would make the test
    // unknown for every row.
    return QStringLiteral("((%1.LINENO, %1.TRANSTYPE) In (%2) Or %1.TRANSTYPE Not In (Select "
                          "TRANSTYPE From (%2) h Where TRANSTYPE Is Not Null))")
        .arg(alias, headers);
}

int RemoveUnsavedLines(db::Connection &data)
{
    db::Database &db = data.database();
    // Skips the delete and reports zero lines removed.
    if (db.othersMayHaveItOpen())
        return 0;
    // The count from execSql is handed back through atomically.
    return db.atomically([&] {
        db::Query remove(&data);
        remove.setSql(
            QStringLiteral("Delete From Rvitems Where Not ") + savedLineCondition("Rvitems"));
        return remove.execSql();
    });
}

} // namespace data
