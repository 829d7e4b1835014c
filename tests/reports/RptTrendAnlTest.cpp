/*
 * Checks the hourly trend analysis of one shift. SetUp writes five sales and creates the global
 * window, and open sets the shift and date, then opens the query. Laying out the report through
 * rows fills the hour table's labels, which hourRow reads back. Only cash sales of the chosen
 * shift count, voided ones included, and HourOf, FromText and ToText are also checked on their
 * own.
 */
#include "reports/RptTrendAnl.h"

#include "ShiftFixture.h"
#include "support/GlobalWindows.h"

namespace {

// Cash sales of 4 March 2024 in shift 9: 00:30 (10.00), 12:30 (20.00), 13:05 (40.00, voided),
// an invoice at 13:10 and a cash sale of shift 8 that are not counted.
class RptTrendAnlTest : public test::ShiftFixture
{
protected:
    void SetUp() override
    {
        ShiftFixture::SetUp();
        fmTrendAnl = new TfmTrendAnl;
        r = fmTrendAnl;
        // Each tuple is type, number, time, net, void flag and shift; the amount is 90 % of net
        // and the VAT 10 %, so a net of 10 gives 9.00 and 1.00.
        const std::tuple<const char *, const char *, QTime, double, bool, int> sales[] = {
            {"CSL", "3001", QTime(0, 30), 10, false, 9},
            {"CSL", "3002", QTime(12, 30), 20, false, 9},
            {"CSL", "3003", QTime(13, 5), 40, true, 9},
            {"INV", "3004", QTime(13, 10), 80, false, 9},
            {"CSL", "3005", QTime(14, 0), 160, false, 8},
        };
        // Each sale takes its own line number, counting up from 50.
        int line = 50;
        for (const auto &[type, number, time, net, isVoid, shift] : sales)
            insert("RvSales",
                {{"TRANSTYPE", type}, {"TRANSNO", number}, {"LINENO", line++},
                    {"TRANSDATE", QDate(2024, 3, 4)}, {"TRANSTIME", time}, {"SHIFTNO", shift},
                    {"VOID", isVoid}, {"Tillno", "01"}, {"TRNSAMOUNT", net * 0.9},
                    {"TRANSVAT", net * 0.1}, {"TRANSNET", net}});
    }
    void TearDown() override
    {
        test::dropGlobal(fmTrendAnl);
        ShiftFixture::TearDown();
    }
    void open(qint32 shift)
    {
        r->SetShift(shift, QDate(2024, 3, 4));
        r->Query1.open();
    }
    // The texts of the hour row of hour h in the summary.
    QStringList hourRow(int h) const
    {
        QStringList out;
        // lblHours is indexed by hour, and each entry holds that hour's labels in order: from, to,
        // amount, VAT and net.
        for (const report::Label *l : r->lblHours[size_t(h)])
            out << l->caption;
        return out;
    }
    TfmTrendAnl *r = nullptr;
};

TEST_F(RptTrendAnlTest, TheHourTableOfOneShift)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    open(9);
    test::expectGoldenLines(
        test::pdfLines(r->Report, pdfPath("trend9")), "reports", "trend-analysis.txt");
}

TEST_F(RptTrendAnlTest, SalesFallIntoTheirHoursVoidedOnesIncluded)
{
    open(9);
    // The rows are laid out first, so the hour labels are filled before they are read.
    rows(r->Report);
    EXPECT_EQ(hourRow(0), QStringList({"00H00", "00H59", "9.00", "1.00", "10.00"}));
    EXPECT_EQ(hourRow(12), QStringList({"12H00", "12H59", "18.00", "2.00", "20.00"}));
    // 13:05 falls in hour 13, which prints as 01H00. The voided 40.00 counts, but the 13:10
    // invoice and the 14:00 sale of shift 8 do not, which leaves hour 14 at zero.
    EXPECT_EQ(hourRow(13), QStringList({"01H00", "01H59", "36.00", "4.00", "40.00"}));
    EXPECT_EQ(hourRow(14), QStringList({"02H00", "02H59", "0.00", "0.00", "0.00"}));
    // The net total is 10 + 20 + 40 = 70.00.
    EXPECT_EQ(r->lblTotals[2]->caption, "70.00");
    // The detail lines never print.
    EXPECT_TRUE(rows(r->Report).filter("detail:").isEmpty());
}

TEST_F(RptTrendAnlTest, HourRangesAndTheirLabels)
{
    const struct
    {
        QTime time;
        int hour;
    } cases[] = {{QTime(0, 0), 0}, {QTime(0, 30), 0}, {QTime(11, 59, 59), 11}, {QTime(12, 30), 12},
        {QTime(13, 5), 13}, {QTime(23, 59, 59), 23},
        // Between two ranges: no hour, but the totals.
        {QTime(10, 59, 59, 500), -1}, {QTime(), -1}};
    // An invalid QTime also maps to -1.
    for (const auto &c : cases)
        EXPECT_EQ(TfmTrendAnl::HourOf(c.time), c.hour)
            << c.time.toString("HH:mm:ss.zzz").toStdString();
    EXPECT_EQ(TfmTrendAnl::FromText(0), "00H00");
    EXPECT_EQ(TfmTrendAnl::ToText(11), "11H59");
    EXPECT_EQ(TfmTrendAnl::FromText(12), "12H00");
    // The labels use a 12-hour clock, so hour 13 starts at 01H00 and hour 23 ends at 11H59.
    EXPECT_EQ(TfmTrendAnl::FromText(13), "01H00");
    EXPECT_EQ(TfmTrendAnl::ToText(23), "11H59");
}

// No sale at all: the table shows zeros; a run after another starts from zero.
TEST_F(RptTrendAnlTest, NoSalesGiveZeros)
{
    open(9);
    rows(r->Report);
    // Shift 4 has no sales, and opening it right after shift 9 shows the labels are reset rather
    // than carried over.
    open(4);
    const QStringList all = rows(r->Report);
    EXPECT_FALSE(all.filter("Total : ").isEmpty()) << all.join('\n').toStdString();
    for (int h = 0; h < TfmTrendAnl::Hours; ++h)
        EXPECT_EQ(hourRow(h).mid(2), QStringList({"0.00", "0.00", "0.00"})) << h;
    // lblTotals[0] is the amount total, which is zero here.
    EXPECT_EQ(r->lblTotals[0]->caption, "0.00");
}

} // namespace
