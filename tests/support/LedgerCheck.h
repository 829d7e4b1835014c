#pragma once

// The ledger check every posting and window test ends with: each ledger reference sums to 0
// within half a cent, reference by reference, so two wrong documents cannot cancel out.
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

namespace test {

// The references whose rows do not sum to 0, each with its sum; typed journal lines (no
// reference yet) are not ledger.
inline std::vector<std::pair<QString, double>> unbalancedLedgerRefs(db::Connection &connection)
{
    db::Query q(&connection);
    q.setSql("Select TRANSNO, Sum(TRNSAMOUNT) As BALANCE From RvGeneral "
             "Where TRANSNO <> '' Group By TRANSNO Having Abs(Sum(TRNSAMOUNT)) >= 0.005 "
             "Order By TRANSNO");
    q.open();
    std::vector<std::pair<QString, double>> refs;
    for (q.first(); !q.eof(); q.next())
        refs.emplace_back(
            q.fieldByName(u"TRANSNO")->asString(), q.fieldByName(u"BALANCE")->asFloat());
    return refs;
}

inline ::testing::AssertionResult ledgerBalancesPerReference(db::Connection &connection)
{
    const auto refs = unbalancedLedgerRefs(connection);
    if (refs.empty())
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "ledger references out of balance:";
    for (const auto &[ref, balance] : refs)
        failure << ' ' << ref.toStdString() << " by " << balance << ';';
    return failure;
}

} // namespace test

// Each ledger reference on the connection sums to 0.
#define EXPECT_LEDGER_BALANCED(connection)                                                        \
    EXPECT_TRUE(::test::ledgerBalancesPerReference(connection))
