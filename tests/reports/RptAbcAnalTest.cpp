/*
 * Tests the sales analysis report TfmAbcAnal against the sales fixture. SetUp creates the report
 * as the global window, turns shift grouping off and opens its query for shift 7. Each test then
 * changes grouping flags or group expressions and renders the report, either into band rows or
 * into PDF text. The rows reflect the flags in force when they are rendered, not when the query
 * opened. TearDown releases the global window through dropGlobal before the fixture's own
 * teardown.
 */
#include "reports/RptAbcAnal.h"

#include "SalesFixture.h"
#include "support/GlobalWindows.h"

namespace {

class RptAbcAnalTest : public test::SalesFixture
{
protected:
    void SetUp() override
    {
        SalesFixture::SetUp();
        // r is only an alias of the global fmAbcAnal, and TearDown releases the report through
        // dropGlobal.
        fmAbcAnal = new TfmAbcAnal;
        r = fmAbcAnal;
        r->ShiftGroups = false; // as the office's reports print
        r->Query1.setParam("mshiftno", 7);
        // The query opens once here. Later flag changes in a test reshape the printed bands over
        // these same rows.
        r->Query1.open();
    }
    void TearDown() override
    {
        test::dropGlobal(fmAbcAnal);
        SalesFixture::TearDown();
    }
    TfmAbcAnal *r = nullptr;
};

TEST_F(RptAbcAnalTest, ShiftWarehouseGroupAndProductLevels)
{
    // Grouping by shift is switched on after the query opened. The rows rendered next therefore
    // carry the shift header and footer.
    r->ShiftGroups = true;
    const QStringList all = rows(r->Report);
    const char *expected[] = {
        "groupHeader:Shift No. : 7",
        "groupHeader:Warehouse : Branch Store",
        "groupHeader:Group => :Beverages",
        "groupHeader:Product :Soda 500ml",
        // Prices include VAT: 2 x 116.00 at 16 %.
        "detail:INV|101|Soda 500ml|2.00|200.00|32.00|232.00",
        "groupFooter:Soda 500ml|2.00|200.00|32.00|232.00",
        "groupFooter:Beverages|3.00|250.00|40.00|290.00",
        "groupFooter:Bread Loaf|2.00|160.00|0.00|160.00",
        "groupFooter:Warehouse : Branch Store|6.00|420.00|41.60|461.60",
        "groupFooter:Total Shift No. :7|6.00|420.00|41.60|461.60",
        "summary:Total Sales|6.00|420.00|41.60|461.60",
    };
    for (const char *e : expected)
        EXPECT_EQ(all.count(e), 1) << e << "\n" << all.join('\n').toStdString();
    // There are five detail lines in all, though only the Soda one is listed above. Each footer
    // sums its lines, for example the Beverages footer holds 3.00 against Soda's 2.00, and 420.00
    // + 41.60 gives the 461.60 total.
    EXPECT_EQ(all.filter("detail:").size(), 5);
}

TEST_F(RptAbcAnalTest, BlankGroupsPrintNothingYetTheTotalHoldsEveryLine)
{
    gDetailedReport = false;
    r->ShiftGroups = true;
    // With the shift and warehouse group expressions off and gDetailedReport false, only product
    // footers and the summary print.
    r->SetGroupExpression(*r->QRGroupShift, false);
    r->SetGroupExpression(*r->QRGroupWhouse, false);
    const QStringList all = rows(r->Report);
    // One line per product, and the grand total; no shift is named.
    const QStringList expected = {"groupFooter:|1.00|10.00|1.60|11.60",
        "groupFooter:Soda 500ml|2.00|200.00|32.00|232.00",
        "groupFooter:Gift|1.00|50.00|8.00|58.00", "groupFooter:Bread Loaf|2.00|160.00|0.00|160.00",
        "summary:Total Sales|6.00|420.00|41.60|461.60"};
    // An exact match. The first footer has a blank name, yet its 1.00 still counts: 1 + 2 + 1 + 2
    // = 6.00 in the total.
    EXPECT_EQ(all, expected) << all.join('\n').toStdString();
    // Re-enabling only the shift group brings back its footer, with the same 6.00 and 461.60
    // totals.
    r->SetGroupExpression(*r->QRGroupShift, true);
    EXPECT_TRUE(
        rows(r->Report).contains("groupFooter:Total Shift No. :7|6.00|420.00|41.60|461.60"));
}

TEST_F(RptAbcAnalTest, PrintsAsTheGoldenText)
{
    // Without pdftotext no PDF text can be read, so the golden comparison is skipped.
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    test::expectGoldenLines(
        test::pdfLines(r->Report, pdfPath("abcanal")), "reports", "sales-analysis.txt");
}

} // namespace
