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
// documents (RvPurchases) with their lines (Rvitems), each booked as its posting books it, on
// the company's control accounts (RvSystemid; the fixed accounts where it leaves one blank), a
// line's income or purchases on its product's account. A cash-book header without a known bank
// posts to the cash-book control account. General journals are ledger rows themselves and are
// not rebuilt. The ledger is not emptied first: a second run doubles every row. Throws
// db::Error, naming them, when the rebuilt rows of some reference do not sum to 0: the caller's
// transaction is then to be rolled back.
LedgerRebuilt rebuildLedger(const DataFiles &files);

} // namespace fix
