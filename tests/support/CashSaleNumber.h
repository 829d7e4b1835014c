#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QString>

namespace test {

// Gives the posted cash sale of internal line `lineNo` the visible number `number` in its
// header, its lines and its printed header. Two series never give one number twice; data made
// before that rule, or a number edited in the maintenance utility's table editor, can still
// hold two sales of one number, which every reprint and void must keep apart.
inline void giveCashSaleNumber(db::Connection &rivex, qint32 lineNo, const QString &number)
{
    for (const char *sql : {"Update RvSales Set TRANSNO = :mno Where LINENO = :mline"
                            " And TRANSTYPE = 'CSL'",
             "Update RvItems Set INV_NO = :mno Where LINENO = :mline And TRANSTYPE = 'CSL'",
             "Update RvHeader Set INV_NO = :mno Where LINENO = :mline And TRANSTYPE = 'CSL'"})
        db::Query::execute(rivex, QLatin1String(sql), {number, lineNo});
}

} // namespace test
