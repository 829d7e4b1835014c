/*
 * Tests the budgets report TfmBudgets. SetUp inserts a department, two budget categories and three
 * budget rows for department 0001, then opens the query. The budget helper writes the twelve
 * monthly columns of one row, all with the same value except January when a nonzero january is
 * given.
 */
#include "reports/RptBudgets.h"

#include "AccountsFixture.h"

namespace {

class RptBudgetsTest : public test::AccountsFixture
{
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        insert("RvDepartments", {{"CODE", "0001"}, {"DESCRIPTION", "Head Office"}});
        insert("RvBCategory", {{"Code", "ADM"}, {"Description", "Administration"}});
        insert("RvBCategory", {{"Code", "SAL"}, {"Description", "Selling"}});
        budget("0001", "5000", 100);
        budget("0001", "4000", 0);
        budget("0001", "4100", 0, -10);
        r = std::make_unique<TfmBudgets>();
        r->Query1.open();
    }
    // A nonzero january replaces only BUDGET_1. When january is 0 the condition m == 1 && january
    // is false, so January takes each like the other months.
    static void budget(
        const char *department, const char *account, double each, double january = 0)
    {
        QVariantMap row {{"DEPARTMENT", department}, {"ACCOUNTNO", account}};
        for (int m = 1; m <= 12; ++m)
            row.insert(QString("BUDGET_%1").arg(m), m == 1 && january ? january : each);
        insert("RvBudgets", row);
    }
    std::unique_ptr<TfmBudgets> r;
};

TEST_F(RptBudgetsTest, ALineOfNothingDoesNotPrintButCounts)
{
    const QStringList all = rows(r->Report);
    // Only one detail line prints from the three budget rows.
    EXPECT_EQ(bandRows(r->Report, "detail").size(), 1) << all.join('\n').toStdString();
    EXPECT_TRUE(all.contains("groupHeader:Department : |Head Office"));
    EXPECT_TRUE(all.contains("groupFooter:-10.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|"
                             "0.00|0.00|-10.00"));
    // The total still counts every row. January is 100 − 10 = 90.00, each other month is 100.00,
    // and the year is 90 + 11 × 100 = 1,190.00.
    EXPECT_TRUE(all.contains("groupFooter:TOTAL|90.00|100.00|100.00|100.00|100.00|100.00|100.00|"
                             "100.00|100.00|100.00|100.00|100.00|1,190.00"));
}

TEST_F(RptBudgetsTest, PdfMatchesTheGoldenText)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    test::expectGoldenLines(
        test::pdfLines(r->Report, pdfPath("budgets")), "reports", "budgets.txt");
}

} // namespace
