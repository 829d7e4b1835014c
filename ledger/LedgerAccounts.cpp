/*
 * Reads the company's accounts and mark-up from RvSystemid in one query, taking the row the opened
 * query stands on. With no row, the result is empty strings and a mark-up of 0.
 */
#include "ledger/LedgerAccounts.h"

#include "platform/db/Query.h"

LedgerAccounts LedgerAccounts::read(db::Connection &connection)
{
    db::Query q(&connection);
    q.setSql(QStringLiteral("Select DEBTORS, CREDITORS, CASHBOOK, VAT, CLEVY, SALES, CASHSALES, "
                            "PURCHASES, MARKUP From RvSystemid"));
    q.open();
    if (q.isEmpty())
        return {};
    const auto account = [&q](QStringView field) { return q.fieldByName(field)->asString(); };
    return {account(u"DEBTORS"), account(u"CREDITORS"), account(u"CASHBOOK"), account(u"VAT"),
        account(u"CLEVY"), account(u"SALES"), account(u"CASHSALES"), account(u"PURCHASES"),
        q.fieldByName(u"MARKUP")->asFloat()};
}
