#include "reports/RptShift.h"

#include "ShiftFixture.h"

#include "reports/EdReports.h"
#include "support/GlobalWindows.h"
#include "support/StationRow.h"

namespace {

class RptShiftTest : public test::ShiftFixture
{
protected:
    void SetUp() override
    {
        ShiftFixture::SetUp();
        fmShiftRpt = new TfmShiftRpt;
        r = fmShiftRpt;
        r->Query1.setParam("mshiftno", 7);
        r->Query1.open();
    }
    void TearDown() override
    {
        test::dropGlobal(fmShiftRpt);
        ShiftFixture::TearDown();
    }
    // The transaction lines: customer, number, the thirteen columns and the amount.
    QStringList saleLines()
    {
        QStringList out;
        for (const QString &row : rows(r->Report))
            if (row.startsWith("groupFooter:"))
                out << row.mid(12);
        return out;
    }
    // The thirteen column cells: the quantities given by column number, the others blank.
    static QString columns(const std::map<int, QString> &quantities)
    {
        QStringList cells;
        for (int i = 1; i <= TfmShiftRpt::Columns; ++i)
            cells << (quantities.count(i) ? quantities.at(i) : QString());
        return cells.join('|');
    }
    static QString summary()
    {
        return "summary:" + columns({{1, "5.00"}, {3, "5.00"}, {13, "5.00"}}) + "|1,040.00";
    }
    TfmShiftRpt *r = nullptr;
};

TEST_F(RptShiftTest, PrintsOneLinePerSaleWithItsProductColumns)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    fmRepForm = new TfmRepForm;
    fmRepForm->SetReport(r->Report);
    ASSERT_EQ(fmRepForm->CurrentReport(), &r->Report);
    test::expectGoldenLines(test::pdfLines(*fmRepForm->CurrentReport(), pdfPath("shift")),
        "reports", "shift-columns.txt");
    test::dropGlobal(fmRepForm);
}

TEST_F(RptShiftTest, ColumnsTakeTheFirstMatchAndColumnThirteenTheRest)
{
    // P1 is configured in columns 1 and 2 and counts in 1; P2 is column 3; P3 and the product
    // without a stock row land in column 13; "Diesel" names no product; zero prints blank.
    const QStringList lines = saleLines();
    ASSERT_EQ(lines.size(), 5) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], "Cash Customer|1004|" + columns({{1, "1.00"}}) + "|50.00");
    EXPECT_EQ(lines[1], "Cash Customer|1001|" + columns({{1, "2.00"}, {3, "1.00"}}) + "|160.00");
    EXPECT_EQ(lines[2], "Cash Customer|1002|" + columns({{1, "1.00"}, {13, "4.00"}}) + "|420.00");
    // A cash sale and an invoice sharing the number 501 stay two lines; a customer without a
    // row prints with an empty name.
    EXPECT_EQ(lines[3], "|501|" + columns({{13, "1.00"}}) + "|120.00");
    EXPECT_EQ(lines[4], "Acme Hardware|501|" + columns({{1, "1.00"}, {3, "4.00"}}) + "|290.00");
    const QStringList all = rows(r->Report);
    EXPECT_EQ(all.back(), summary());
    EXPECT_EQ(r->ColumnKeys()[0], "P1");
    EXPECT_EQ(r->ColumnKeys()[1], "P1");
    EXPECT_EQ(r->ColumnKeys()[3], "Diesel");
    EXPECT_EQ(r->ColumnKeys()[12], "Others");
    EXPECT_EQ(r->ColumnKeys()[4], "");
}

TEST_F(RptShiftTest, DetailLinesPrintOnlyInTheDetailedReport)
{
    gDetailedReport = true;
    const QStringList detailed = rows(r->Report);
    EXPECT_TRUE(detailed.contains("detail:P3|Juice 1L|3.00|120.00"));
    // A line without a stock row still prints, with an empty name.
    EXPECT_TRUE(detailed.contains("detail:P9||1.00|10.00"));
    gDetailedReport = false;
    for (const QString &row : rows(r->Report))
        EXPECT_FALSE(row.startsWith("detail:")) << row.toStdString();
    // A second run gives the same totals: every sum starts again from 0.
    EXPECT_EQ(rows(r->Report).back(), summary());
}

TEST_F(RptShiftTest, ColumnsAreReadAtTheFirstRunAndKept)
{
    EXPECT_FALSE(r->ColumnsLoaded());
    rows(r->Report);
    ASSERT_TRUE(r->ColumnsLoaded());
    db::Table &columns = dmRivex->taShiftRpt;
    ASSERT_TRUE(columns.locate("ITEMNO", {3}));
    columns.edit();
    columns.fieldByName(u"PROD_CODE")->setValue("P3");
    columns.post();
    rows(r->Report);
    EXPECT_EQ(r->ColumnKeys()[2], "P2");
    EXPECT_EQ(rows(r->Report).back(), summary());
}

TEST_F(RptShiftTest, HeaderNamesTheWarehouseOrAllAtTheHeadOffice)
{
    const auto header = [this] {
        auto pages = r->Report.layout();
        pages->finish();
        for (const report::Row &row : pages->page(0).rows)
            if (row.band == report::BandType::PageHeader)
                for (const report::Cell &c : row.cells)
                    if (c.name == "lblWarehouse")
                        return c.text;
        return QString("<none>");
    };
    EXPECT_EQ(header(), "Branch Store");
    test::setTill(*dmRivex, "Z");
    EXPECT_EQ(header(), "ALL");
}

} // namespace
