#pragma once

#include <QStringList>

namespace fix {

class DataFiles;

// What a ledger rebuild wrote, and the cash-book lines it left out: those whose header is not
// found.
struct LedgerRebuilt
{
    int rows = 0;
    QStringList leftOut; // one description per row left out
};

// Appends general-ledger rows to RvGeneral rebuilt from the cash book (RvCashbook with its
// allocation lines RvGrlItems and RvBanks), the sales documents (RvSales) and the purchase
// documents (RvPurchases) with their lines (Rvitems), each booked by the ledger rules its
// posting books by, on the company's control accounts (RvSystemid), a line's income or
// purchases on the account of its product's row in the line's own warehouse, at the value its
// posting booked. A cash-book header without a known bank posts to the
// cash-book control account. General journals are ledger rows themselves and are not rebuilt.
// The ledger is not emptied first: a second run doubles every row. Throws db::Error, naming
// them, when the rebuilt rows of some reference do not sum to 0 or a row would name no account
// (the company row leaves it blank): the caller's transaction is then to be rolled back.
LedgerRebuilt rebuildLedger(const DataFiles &files);

} // namespace fix
