/*
 * Checks every Aggregate kind over one list that holds two null values. The value callback reads
 * values[i] through an index the test steps before each add(), and the result must read 0 before
 * the first add and again after reset.
 */
#include "platform/report/Aggregate.h"

#include <gtest/gtest.h>

namespace {

using report::Aggregate;

TEST(ReportAggregateTest, KindsOverValuesWithEmptyOnesLeftOut)
{
    // The non-null values are 4, -2.5 and 10, so the sum is 11.5, the average is 11.5 / 3, the
    // minimum -2.5 and the maximum 10. The count is 5, because a count takes the nulls too.
    const QVariantList values {4.0, QVariant(), -2.5, 10, QVariant()};
    struct Case
    {
        Aggregate::Kind kind;
        QVariant result;
    };
    const std::vector<Case> cases {
        {Aggregate::Sum, 11.5},
        {Aggregate::Count, qint64(5)}, // a count counts the prints
        {Aggregate::Average, 11.5 / 3},
        {Aggregate::Minimum, -2.5},
        {Aggregate::Maximum, 10.0},
    };
    for (const Case &c : cases) {
        // i is captured by reference, so each add() reads whichever value the loop index points at
        // when it is called.
        int i = 0;
        Aggregate a(
            c.kind, [&] { return values[i]; }, nullptr);
        EXPECT_EQ(a.result().toDouble(), 0) << int(c.kind);
        for (i = 0; i < int(values.size()); ++i)
            a.add();
        EXPECT_DOUBLE_EQ(a.result().toDouble(), c.result.toDouble()) << int(c.kind);
        a.reset();
        EXPECT_EQ(a.result().toDouble(), 0) << int(c.kind);
    }
}

} // namespace
