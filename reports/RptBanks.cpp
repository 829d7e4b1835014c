/*
 * Declares the bank listing entirely through ListingReport: the query in two parts, then four
 * columns, each with caption, field, left position and width.
 */
#include "reports/RptBanks.h"

TfmBanks *fmBanks = nullptr;

TfmBanks::TfmBanks()
    : ListingReport(QStringLiteral("Bank Listing"), QStringLiteral("BANK LISTING"),
        {QStringLiteral("Select * from RvBanks"), QStringLiteral("Order by Code")},
        {{QStringLiteral("Code"), QStringLiteral("CODE"), 0, 40},
            {QStringLiteral("Bank"), QStringLiteral("BANK"), 50, 180},
            {QStringLiteral("Branch"), QStringLiteral("BRANCH"), 240, 150},
            {QStringLiteral("Town"), QStringLiteral("TOWN"), 400, 110}})
{ }
