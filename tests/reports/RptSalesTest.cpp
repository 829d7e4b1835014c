/*
 * Tests the till sales report. Each test's fixture creates the global TfmSalesRpt window and
 * TearDown hands it back to test::dropGlobal. Each test opens the window's Query1 before reading
 * the Report's rows or PDF lines. One test compares the PDF text with a golden file and is skipped
 * without pdftotext; the other checks a product footer's sum and the report's first and last rows.
 */
#include "reports/RptSales.h"

#include "ShiftFixture.h"
#include "support/GlobalWindows.h"

namespace {

// A dormant window: built and run as a caller would.
class RptSalesTest : public test::ShiftFixture
{
protected:
    void SetUp() override
    {
        ShiftFixture::SetUp();
        fmSalesRpt = new TfmSalesRpt;
        // r is only an alias for the global pointer, so it must not be used once TearDown has
        // passed the global to test::dropGlobal.
        r = fmSalesRpt;
    }
    void TearDown() override
    {
        test::dropGlobal(fmSalesRpt);
        ShiftFixture::TearDown();
    }
    TfmSalesRpt *r = nullptr;
};

TEST_F(RptSalesTest, ItemSalesByGroupAndProduct)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    r->Query1.open();
    test::expectGoldenLines(
        test::pdfLines(r->Report, pdfPath("items")), "reports", "item-sales.txt");
}

// A product sold on three lines of 2, 1 and 4 shows 7; P2 sells on 1001, 1003 and invoice 501.
TEST_F(RptSalesTest, AProductFooterSumsItsLines)
{
    stock("P5", "Water 1L", "0001");
    sale("CSL", "1020", 60, "01", "CLERK", 1, "CASH01", false,
        {{"P5", 2, 30}, {"P5", 1, 30}, {"P5", 4, 30}});
    r->Query1.open();
    const QStringList all = rows(r->Report);
    // The three P5 lines of 2, 1 and 4 are summed: 2 + 1 + 4 = 7, printed as "7.00". On failure
    // every row is printed to show what the report gave.
    EXPECT_TRUE(all.contains("groupFooter:Water 1L|7.00")) << all.join('\n').toStdString();
    // This test adds no Bread Loaf lines, so its 6.00 comes from the fixture's shift data. Adding
    // the P5 sale must leave it as it was.
    EXPECT_TRUE(all.contains("groupFooter:Bread Loaf|6.00"));
    // The till header is the first row and the till footer the last, with the product groups
    // between them.
    EXPECT_EQ(all.first(), "groupHeader:Till No.: ");
    EXPECT_EQ(all.last(), "groupFooter:Total Sale in Till");
}

} // namespace
