#pragma once

// The posted stock lines of a data directory as the stock-note tests compare them.
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QStringList>

namespace test {

// Every posted line (Rvitems) as warehouse:product:quantity:destination, in the order written.
inline QStringList postedStockLines(db::Connection &connection)
{
    QStringList out;
    db::Query q(&connection);
    q.setSql("Select WHOUSE, PROD_CODE, QUANTITY, WHOUSE2 From Rvitems Order by RECNO");
    q.open();
    for (q.first(); !q.eof(); q.next())
        out << QStringLiteral("%1:%2:%3:%4")
                   .arg(q.fields()[0]->asString(), q.fields()[1]->asString())
                   .arg(q.fields()[2]->asFloat())
                   .arg(q.fields()[3]->asString());
    return out;
}

} // namespace test
