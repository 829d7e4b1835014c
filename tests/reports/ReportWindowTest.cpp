/*
 * Tests the ReportWindow base class through SalesByCashier, a small window over shift 7's sales
 * that groups rows by cashier, keeps running totals and prints only voided rows. Before each test
 * the fixture adds a local currency, points gReportCurrency at it and opens the window's query for
 * March 2024, so every test lays out a query that is already open. The tests cover the standard
 * header and footer, totals across repeated runs, picking up a reopened query and a changed
 * company name, how SetQueryLines treats till and warehouse lines, the amount masks and the
 * current-report slot.
 */
#include "reports/ReportWindow.h"

#include "ShiftFixture.h"

#include "data/VarGlobal.h"
#include "reports/EdReports.h"
#include "support/StationRow.h"

namespace {

using namespace report;
using SqlLine = ReportWindow::Line;

// A report of the shift's sales by cashier on the base: the standard page header with period
// and currency, a cashier group whose total is a running total, and a detail band that prints
// only its voided sales.
class SalesByCashier : public ReportWindow
{
public:
    SalesByCashier()
        : ReportWindow("Sales by Cashier", QPageLayout::Portrait)
    {
        // Shift 7 is fixed in the SQL text while the dates are parameters the fixture fills before
        // opening; ordering by cashier keeps each cashier's rows together for the group.
        Query1.setSql("Select * From RvSales a Where a.Transdate >= :mfromdate"
                      " And a.Transdate <= :mtodate And a.Shiftno = 7"
                      " Order By a.Cashier, a.Transno");
        addStandardPageHeader("Sales by cashier", Period::FromTo, true);
        addStandardPageFooter();
        Group &cashier = Report.addGroup([this] { return text(u"CASHIER"); });
        // The cashier total starts again at each cashier, while the grand total covers the whole
        // run; with the fixture's data, ANNE 50.00, CLERK 260.00 and MARY 830.00 add up to the
        // grand total of 1,140.00.
        sums = &totals(1, &cashier);
        grand = &totals(1);
        cashier.footer.height = 12;
        cashier.footer.addExpression(
            {0, 0, 300, 12}, [this] { return text(u"CASHIER") + ' ' + FormatAmount((*sums)[0]); });
        Band &detail = Report.band(BandType::Detail);
        detail.height = 12;
        detail.addField({0, 0, 100, 12}, Query1, "TRANSNO");
        // TRANSNET is added to both totals before the step decides whether the row prints, so
        // skipped rows still count in the sums.
        onBand(
            detail,
            [this](bool &print) {
                (*sums)[0] += number(u"TRANSNET");
                (*grand)[0] += number(u"TRANSNET");
                // Only voided sales print: of the fixture's six rows, one (1003) prints and five
                // are skipped, and the after-print step is told which happened for each row.
                print = Query1.fieldByName(u"VOID")->asBoolean();
            },
            [this](bool printed) { (printed ? printedTurns : skippedTurns) += 1; });
        Band &summary = Report.band(BandType::Summary);
        summary.height = 12;
        summary.addExpression({0, 0, 300, 12}, [this] { return FormatAmount((*grand)[0]); });
    }
    RunningTotals *sums = nullptr;
    RunningTotals *grand = nullptr;
    int printedTurns = 0, skippedTurns = 0;
};

class ReportWindowTest : public test::ShiftFixture
{
protected:
    void SetUp() override
    {
        ShiftFixture::SetUp();
        insert("RvCurrency", {{"CODE", "LOC"}, {"CURRENCY", "Kenya Shillings"}});
        dmRivex->taCurrency.refresh();
        gReportCurrency = "LOC";
        window = std::make_unique<SalesByCashier>();
        window->Query1.setParam("mfromdate", QDate(2024, 3, 1));
        window->Query1.setParam("mtodate", QDate(2024, 3, 31));
        window->Query1.open();
    }
    void TearDown() override
    {
        gReportCurrency.clear();
        window.reset();
        ShiftFixture::TearDown();
    }
    std::unique_ptr<SalesByCashier> window;
};

// Skipped when pdftotext is absent, because the header and footer are read back from the PDF's
// text.
TEST_F(ReportWindowTest, StandardPageHeaderAndFooter)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    const QStringList lines = test::pdfLines(window->Report, pdfPath("base"));
    ASSERT_GE(lines.size(), 5) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], "Test Stores");
    EXPECT_EQ(lines[1], "SALES BY CASHIER Page No. : 1");
    EXPECT_EQ(lines[2], "From : 01/03/2024 To : 31/03/2024");
    EXPECT_EQ(lines[3], "*** Kenya Shillings ***");
    EXPECT_EQ(lines.back(), "Printed on : <now> Sales by Cashier");
}

TEST_F(ReportWindowTest, RunningTotalsStartAgainAndEveryTurnGetsItsAfterPrint)
{
    const QStringList expected = {"groupFooter:ANNE 50.00", "detail:1003",
        "groupFooter:CLERK 260.00", "groupFooter:MARY 830.00", "summary:1,140.00"};
    EXPECT_EQ(rows(window->Report), expected);
    // The turn counts are read after a single run, before the second layout below.
    EXPECT_EQ(window->printedTurns, 1);
    EXPECT_EQ(window->skippedTurns, 5);
    // A second run does not carry the first one's sums.
    EXPECT_EQ(rows(window->Report), expected);
}

// Fields read by name on every row and the company's name in the page header are found once,
// and found again when the query is opened on other columns or the next run starts.
TEST_F(ReportWindowTest, ARunReadsTheQueryAsOpenedAndTheCompanyAsItIsNow)
{
    // The page header's first text, or the one of the item named.
    const auto header = [this](const QString &item = {}) {
        auto pages = window->Report.layout();
        pages->finish();
        for (const report::Row &row : pages->page(0).rows)
            if (row.band == BandType::PageHeader)
                for (const report::Cell &cell : row.cells)
                    if (item.isEmpty() || cell.name == item)
                        return cell.text;
        return QString();
    };
    EXPECT_EQ(header(), "Test Stores");
    EXPECT_EQ(bandRows(window->Report, "summary"), QStringList {"1,140.00"});
    window->Query1.close();
    // TRANSNET is now twice the stored net, so every total doubles: ANNE shows 100.00 and the
    // summary 2,280.00.
    window->Query1.setSql("Select Void, Transnet * 2 As TRANSNET, Cashier, Transno"
                          " From RvSales a Where a.Transdate >= :mfromdate"
                          " And a.Transdate <= :mtodate And a.Shiftno = 7"
                          " Order By a.Cashier, a.Transno");
    window->Query1.open();
    // The company name is changed only after the first layout, and the next header shows the new
    // name, so the name is read again on each run.
    dmRivex->taSystemId.edit();
    dmRivex->taSystemId.fieldByName(u"COMPANY")->setValue("Other Stores");
    dmRivex->taSystemId.post();
    EXPECT_EQ(header(), "Other Stores");
    EXPECT_EQ(rows(window->Report),
        (QStringList {"groupFooter:ANNE 100.00", "detail:1003", "groupFooter:CLERK 520.00",
            "groupFooter:MARY 1,660.00", "summary:2,280.00"}));
    // The period shown is the one of the run.
    EXPECT_EQ(header("lblPeriod"), "From : 01/03/2024 To : 31/03/2024");
    window->Query1.close();
    // Only the upper date bound changes, and the period label follows it by showing 30/04/2024.
    window->Query1.setParam("mtodate", QDate(2024, 4, 30));
    window->Query1.open();
    EXPECT_EQ(header("lblPeriod"), "From : 01/03/2024 To : 30/04/2024");
}

TEST_F(ReportWindowTest, TillAndWarehouseConditionsStayAwayFromTheHeadOffice)
{
    db::Query q(&dmRivex->dbRivex);
    const std::vector<SqlLine> lines = {{"Select * From RvSales a, RvItems c"},
        {"Where a.Shiftno = :mshiftno"}, {"And a.Tillno = :mtillno", SqlLine::Till},
        {"And c.Whouse = :mwhouse", SqlLine::Warehouse}, {"Order By a.Transno"}};
    test::setTill(*dmRivex, "02");
    test::setWarehouse(*dmRivex, "0001");
    // With till 02 and warehouse 0001, both marked lines stay in the SQL and their parameters are
    // filled from those settings.
    ReportWindow::SetQueryLines(q, lines);
    EXPECT_EQ(q.sql(),
        "Select * From RvSales a, RvItems c\nWhere a.Shiftno = :mshiftno\n"
        "And a.Tillno = :mtillno\nAnd c.Whouse = :mwhouse\nOrder By a.Transno");
    EXPECT_EQ(q.param("mtillno"), QVariant("02"));
    EXPECT_EQ(q.param("mwhouse"), QVariant("0001"));
    test::setTill(*dmRivex, "Z");
    // With till Z, both the till line and the warehouse line are dropped, even though the
    // warehouse is still 0001, and mshiftno is the only parameter left.
    ReportWindow::SetQueryLines(q, lines);
    EXPECT_EQ(q.sql(),
        "Select * From RvSales a, RvItems c\nWhere a.Shiftno = :mshiftno\nOrder By a.Transno");
    EXPECT_EQ(q.paramNames(), QStringList({"mshiftno"}));
}

TEST(ReportMasks, AmountsShowTwoDecimalsAndZeroMayBeBlank)
{
    EXPECT_EQ(MoneyMask, "###,###,##0.00");
    EXPECT_EQ(FormatAmount(1234567.5), "1,234,567.50");
    EXPECT_EQ(FormatAmount(0), "0.00");
    EXPECT_EQ(FormatAmount(-12.345), "-12.35");
    // Amounts that would show as 0.00 are blanked: 0.004 rounds to nothing, while 0.01 is kept.
    EXPECT_EQ(FormatAmountOrBlank(0.004), "");
    EXPECT_EQ(FormatAmountOrBlank(0.01), "0.01");
}

TEST(ReportSlot, TheCurrentReportIsTheOneSetLast)
{
    TfmRepForm slot;
    // An empty slot gives null, and after two reports are set the later one is current.
    EXPECT_EQ(slot.CurrentReport(), nullptr);
    Report a, b;
    slot.SetReport(a);
    slot.SetReport(b);
    EXPECT_EQ(slot.CurrentReport(), &b);
}

} // namespace
