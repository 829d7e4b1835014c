#pragma once

#include <QStringList>

namespace fix {

class DataFiles;

// What a ledger rebuild wrote, and the cash-book rows it left out: a line whose header is not
// found, a header whose bank (or the bank's ledger account) is not found.
struct LedgerRebuilt
{
    int rows = 0;
    QStringList leftOut; // one description per row left out
};

// Appends general-ledger rows to RvGeneral rebuilt from the cash book (RvGrlItems with their
// RvCashbook headers and RvBanks), the sales documents (RvSales) and the purchase documents
// (RvPurchases), with the fixed control accounts. The ledger is not emptied first: a second run
// doubles every row.
LedgerRebuilt rebuildLedger(const DataFiles &files);

} // namespace fix
