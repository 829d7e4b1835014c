#include "reports/DebitCredit.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char *type;
    double net;
    double debit, credit;
};

TEST(DebitCreditTest, SplitsEachDocumentByTypeAndSign)
{
    const Case cases[] = {
        {"INV", 100, 100, 0},
        {"CSL", 50, 50, 0},
        {"GRN", 70, 70, 0},
        {"INV", -20, 20, 0}, // an invoice is a debit whatever its sign, printed without it
        {"JRN", 30, 30, 0},
        {"JRN", -30, 0, 30},
        {"JRV", 15, 15, 0},
        {"JRV", -15, 0, 15},
        {"JRN", 0, 0, 0},
        {"RCT", 200, 0, 200},
        {"RCT", -200, 200, 0}, // a negative receipt raises what the customer owes
        {"PMT", 80, 0, 80},
        {"PMT", -80, 80, 0},
        {"CRN", 40, 0, 40},
        {"SRN", 25, 0, 25},
        {"rct ", -5, 5, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.net));
        const DebitCredit dc = SplitDebitCredit(QString::fromLatin1(c.type), c.net);
        EXPECT_DOUBLE_EQ(dc.debit, c.debit);
        EXPECT_DOUBLE_EQ(dc.credit, c.credit);
        EXPECT_EQ(IsDebit(QString::fromLatin1(c.type), c.net), c.debit > 0);
    }
}

} // namespace
