#include "reports/DebitCredit.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(DebitCreditTest, AgeColumnsCountBackInWholeDaysFromTheReportDate)
{
    const QDate t(2023, 3, 31); // not a leap year
    const struct
    {
        QDate date;
        AgeColumn column;
    } cases[] = {
        {{2023, 3, 31}, Current}, {{2023, 3, 2}, Current}, {{2023, 3, 1}, Over30}, // T - 30
        {{2023, 1, 31}, Over30}, {{2023, 1, 30}, Over60}, // T - 60
        {{2023, 1, 1}, Over60}, {{2022, 12, 31}, Over90}, // T - 90
        {{2020, 6, 1}, Over90}, {{2023, 4, 2}, Current}, // after T
    };
    for (const auto &c : cases)
        EXPECT_EQ(AgeOf(t, c.date), c.column) << c.date.toString().toStdString();
}

TEST(DebitCreditTest, TheSideFollowsTheTypeAndForSomeTypesTheSign)
{
    const struct
    {
        const char *type;
        double net;
        bool debit;
    } cases[] = {
        {"INV", 10, true},
        {"CSL", 10, true},
        {"GRN", 10, true},
        {"INV", -10, true},
        {"JRN", 20, true},
        {"JRN", -20, false},
        {"JRV", 5, true},
        {"JRV", 0, false},
        {"RCT", -50, true},
        {"RCT", 50, false},
        {"PMT", -1, true},
        {"PMT", 1, false},
        {"CRN", 116, false},
        {"SRN", 3, false},
        {"inv", 1, true},
        {"rCt", -5, true},
        {"IN", 1, false},
        {"C\u017FL", 1, true}, // a long s folds to an s, as Qt folds it
        {" rct ", -50, true}, // as a padded column holds it
        {"INVX", 1, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IsDebitDocument(c.type, c.net), c.debit) << c.type << ' ' << c.net;
        const DebitCredit dc = SplitDebitCredit(c.type, c.net, std::fabs(c.net));
        EXPECT_DOUBLE_EQ(c.debit ? dc.debit : dc.credit, std::fabs(c.net)) << c.type;
        EXPECT_DOUBLE_EQ(c.debit ? dc.credit : dc.debit, 0) << c.type;
    }
}

// What is still open of a document: allocations lower both sides alike; a deposit, whose paid
// amount is set although nothing was allocated, stays open in full; never below 0 nor above the
// net.
TEST(DebitCreditTest, TheOpenAmountCountsAnAllocationOnceOnEachSide)
{
    const struct
    {
        const char *state;
        double net, paid, open;
    } cases[] = {
        {"PP", 100, 40, 60}, // part-paid invoice
        {"PD", 100, 100, 0}, // paid invoice
        {"NP", 100, 0, 100},
        {"PD", 300, 300, 0}, // receipt allocated in full
        {"NP", 1000, 1000, 1000}, // deposit
        {"PD", 80, 0, 80}, // marked paid by the bulk allocation, nothing recorded
        {"PP", -50, 20, 30},
        {"PD", 170, 200, 0}, // a till sale paid with change: the change settles nothing
        {"PP", 100, 130, 0},
        {"PD", -170, 200, 0},
        {" np ", 1000, 1000, 1000},
        {"NPX", 100, 40, 60},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(OpenAmount(c.state, c.net, c.paid), c.open)
            << c.state << ' ' << c.net << ' ' << c.paid;
}

} // namespace
