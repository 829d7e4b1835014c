#include "reports/RptDsalesG.h"

#include "DailyFixture.h"
#include "support/GlobalWindows.h"
#include "support/StationRow.h"

namespace {

class RptDsalesGTest : public test::DailyFixture
{
protected:
    void SetUp() override
    {
        DailyFixture::SetUp();
        fmDsalesGRpt = new TfmDsalesGRpt;
        r = fmDsalesGRpt;
    }
    void TearDown() override
    {
        test::dropGlobal(fmDsalesGRpt);
        DailyFixture::TearDown();
    }
    void open(const QString &till)
    {
        test::setTill(*dmRivex, till);
        r->SetShift(7);
        r->Query1.open();
    }
    TfmDsalesGRpt *r = nullptr;
};

TEST_F(RptDsalesGTest, ShiftGroupAndItemTotalsOfOneTill)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    open("02");
    gDetailedReport = true;
    test::expectGoldenLines(
        test::pdfLines(r->Report, pdfPath("group02")), "reports", "daily-group-till02.txt");
}

// Voided receipts and credit notes do not count; a product sold on two receipts is two detail
// lines and one item line of their sums; the group and shift totals add up.
TEST_F(RptDsalesGTest, TotalsAddUp)
{
    open("02");
    gDetailedReport = true;
    const QStringList all = rows(r->Report);
    // P3 Juice: 3 x 120 on 1002 and 1 x 120 on 501 (VAT 16 % included in the price).
    EXPECT_EQ(all.filter("detail:P3|").size(), 2) << all.join('\n').toStdString();
    EXPECT_TRUE(all.contains("groupFooter:Juice 1L|4.00|413.79|0.00|66.21|480.00"));
    // P1 sold on 1002 and 501 but not the voided 1010.
    EXPECT_TRUE(all.contains("groupFooter:Soda 500ml|2.00|86.20|0.00|13.80|100.00"));
    EXPECT_TRUE(all.contains("groupFooter:Beverages|6.00|499.99|0.00|80.01|580.00"));
    EXPECT_TRUE(all.contains("groupFooter:Bread Loaf|4.00|206.90|0.00|33.10|240.00"));
    // P9 has no stock row: its line still counts, under a group without a name.
    EXPECT_TRUE(all.contains("groupFooter:Shift No. 7|11.00|715.51|0.00|114.49|830.00"));
    EXPECT_TRUE(all.contains("groupHeader:Shift No. 7|** Till No : 02 **"));

    gDetailedReport = false;
    const QStringList brief = rows(r->Report);
    EXPECT_TRUE(brief.filter("detail:").isEmpty());
    EXPECT_TRUE(brief.filter("Item : ").isEmpty());
    EXPECT_TRUE(brief.contains("groupFooter:Shift No. 7|11.00|715.51|0.00|114.49|830.00"));
}

TEST_F(RptDsalesGTest, AllTillsAtTheHeadOffice)
{
    open("Z");
    EXPECT_EQ(r->Query1.paramNames(), QStringList({"mshiftno"}));
    EXPECT_FALSE(rows(r->Report).filter("** ALL Tills **").isEmpty());
}

} // namespace
