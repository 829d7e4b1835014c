#include "reports/RptDSales.h"

#include "DailyFixture.h"
#include "support/GlobalWindows.h"

namespace {

// A dormant window: built and run as a caller would, with :mshiftno.
class RptDSalesTest : public test::DailyFixture
{
protected:
    void SetUp() override
    {
        DailyFixture::SetUp();
        fmDSalesRpt = new TfmDSalesRpt;
        r = fmDSalesRpt;
        r->Query1.setParam("mshiftno", 7);
        r->Query1.open();
    }
    void TearDown() override
    {
        test::dropGlobal(fmDSalesRpt);
        DailyFixture::TearDown();
    }
    TfmDSalesRpt *r = nullptr;
};

TEST_F(RptDSalesTest, EveryDocumentOfTheShiftWithItsLines)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    test::expectGoldenLines(
        test::pdfLines(r->Report, pdfPath("dsales")), "reports", "daily-sales.txt");
}

// Invoice 501 and cash sale 501 share a number: each lists its own lines; VAT and total
// follow the line-value rule (prices include VAT).
TEST_F(RptDSalesTest, LinesOfEachDocumentAndTheShiftTotal)
{
    const QStringList all = rows(r->Report);
    const int invoice = all.indexOf(QRegularExpression("^detail:501\\|.*290.00.*"));
    ASSERT_GE(invoice, 0) << all.join('\n').toStdString();
    EXPECT_TRUE(all[invoice + 1].startsWith("subDetail:Bread Loaf|4"));
    EXPECT_TRUE(all[invoice + 2].startsWith("subDetail:Soda 500ml|1"));
    EXPECT_TRUE(all[invoice + 3].startsWith("detail:"));
    EXPECT_TRUE(all.contains("subDetail:Juice 1L|1|120|16.55|120.00"));
    // 1,140.00 of sales, the void's 150.00 twice and -150.00.
    EXPECT_TRUE(all.contains("groupFooter:Shift Total Sales|1,290.00"));
}

} // namespace
