/*
 * Tests the chart-of-accounts listing TfmCharts. SetUp inserts one category and three account
 * ranges, then opens the query. The tests check the band rows and the PDF text. The range helper
 * writes one RvCatAccounts row with its category, code, description and low and high account
 * bounds.
 */
#include "reports/RptCharts.h"

#include "AccountsFixture.h"

namespace {

// Ranges: 05 Assets 1000-2999 "Current Assets" and 2000-2999 "Receivables"; a range of the
// category 09, which has no row, 5000-5999. Sales (4000, 4100) fall in no range.
class RptChartsTest : public test::AccountsFixture
{
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        insert("RvCategories", {{"Code", "05"}, {"Category", "BS"}, {"Description", "Assets"}});
        range("05", "01", "Current Assets", "1000", "2999");
        range("05", "02", "Receivables", "2000", "2999");
        range("09", "01", "Overheads", "5000", "5999");
        r = std::make_unique<TfmCharts>();
        r->Query1.open();
    }
    // The bounds are account-code strings, such as "1000" and "2999".
    static void range(const char *category, const char *code, const char *name, const char *low,
        const char *high)
    {
        insert("RvCatAccounts",
            {{"CatCode", category}, {"Code", code}, {"Description", name}, {"Low", low},
                {"High", high}});
    }
    std::unique_ptr<TfmCharts> r;
};

TEST_F(RptChartsTest, AnAccountIsListedOnceInEveryRangeItFallsIn)
{
    // Account 2000 lies in both 1000-2999 and 2000-2999, so it is listed under each. Category 09
    // has no row, so its header prints blank while its range still prints.
    EXPECT_EQ(rows(r->Report),
        (QStringList {"groupHeader:Assets", "groupHeader:Current Assets|1000|2999",
            "detail:1000|Cash at Bank", "detail:2000|Debtors Control",
            "groupHeader:Receivables|2000|2999", "detail:2000|Debtors Control",
            "groupHeader:", "groupHeader:Overheads|5000|5999", "detail:5000|Rent"}));
}

TEST_F(RptChartsTest, PdfListsTheRangesUnderTheirCategories)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    QStringList lines = test::pdfLines(r->Report, pdfPath("charts"));
    // The PDF has heading lines before the listing. The comparison anchors at "Assets" and takes
    // the eight lines from there.
    const qsizetype at = lines.indexOf("Assets");
    ASSERT_GE(at, 0) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.mid(at, 8),
        (QStringList {"Assets", "Current Assets 1000 2999", "1000 Cash at Bank",
            "2000 Debtors Control", "Receivables 2000 2999", "2000 Debtors Control",
            "Overheads 5000 5999", "5000 Rent"}));
    // There are two Debtors Control lines, one for each range. The sales accounts lie in no range
    // and never appear.
    EXPECT_EQ(lines.filter("Debtors Control").size(), 2);
    EXPECT_TRUE(lines.filter("Sales").isEmpty());
    // No page footer.
    EXPECT_TRUE(lines.filter("Printed").isEmpty());
}

} // namespace
