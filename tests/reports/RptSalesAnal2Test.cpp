/*
 * Tests the cost analysis by department and product group over the fixture's period. Only invoices
 * are analysed. SetUp creates the global TfmSalesAnal2 window, sets the period and opens the
 * query. Before reading the band rows, the tests change line costs, the query's ORDER BY, or the
 * globals gCostByInvoice and gDetailedReport. The margin is profit over cost.
 */
#include "reports/RptSalesAnal2.h"

#include "SalesFixture.h"
#include "support/GlobalWindows.h"

namespace {

class RptSalesAnal2Test : public test::SalesFixture
{
protected:
    void SetUp() override
    {
        SalesFixture::SetUp();
        fmSalesAnal2 = new TfmSalesAnal2;
        r = fmSalesAnal2;
        setPeriod(r->Query1);
        r->Query1.open();
    }
    void TearDown() override
    {
        test::dropGlobal(fmSalesAnal2);
        SalesFixture::TearDown();
    }
    TfmSalesAnal2 *r = nullptr;
};

TEST_F(RptSalesAnal2Test, DepartmentsAndGroupsByTheLineValueRule)
{
    const QStringList all = rows(r->Report);
    // Worked margins. INV 101: (200.00 - 160.00) / 160.00 = 25.00. The department total: 90.00 /
    // 260.00 = 34.62. The summary: 145.00 / 265.00 = 54.72.
    const char *expected[] = {
        "groupHeader:Sales Person : |Counter Sales",
        // The prices include VAT, as in every sales analysis.
        "detail:INV|101|Soda 500ml|2.00|200.00|32.00|232.00|160.00|25.00|40.00",
        "groupFooter:Group : 0001|2.00|200.00|32.00|232.00|160.00|25.00|40.00",
        "groupFooter:Group : 0002|1.00|150.00|0.00|150.00|100.00|50.00|50.00",
        "groupFooter:Total :|Counter Sales|3.00|350.00|32.00|382.00|260.00|34.62|90.00",
        // A cost of 0 shows a margin of 0.00.
        "detail:INV|103|Gift|1.00|50.00|8.00|58.00|0.00|0.00|50.00",
        "summary:Total Sales|5.00|410.00|41.60|451.60|265.00|54.72|145.00",
    };
    for (const char *e : expected)
        EXPECT_EQ(all.count(e), 1) << e << "\n" << all.join('\n').toStdString();
    EXPECT_EQ(all.count("groupHeader:Group A :|Beverages"), 2); // in each department
    // Invoices only: the cash sale is not analysed here.
    EXPECT_EQ(all.filter("detail:").size(), 4);
}

TEST_F(RptSalesAnal2Test, CostZeroShowsZeroMarginOnEveryLine)
{
    db::Query zero(&dmRivex->dbRivex);
    // Zeroes the cost on every line. In this report that gives a margin of 0.00 and makes profit
    // equal to net.
    zero.setSql("Update Rvitems Set COST_PRICE = 0");
    zero.execSql();
    // Reopened so the report reads the zeroed costs.
    r->Query1.close();
    r->Query1.open();
    const QStringList all = rows(r->Report);
    for (const QString &row : all)
        if (!row.startsWith("groupHeader:"))
            EXPECT_TRUE(row.contains("|0.00|0.00|")) << row.toStdString();
    EXPECT_TRUE(
        all.contains("detail:INV|101|Soda 500ml|2.00|200.00|32.00|232.00|0.00|0.00|200.00"));
}

TEST_F(RptSalesAnal2Test, ByDocumentTheGroupLineNamesTheDocument)
{
    // By invoice without detail, each group footer is named by its document, as in "INV : 101".
    // Neither detail rows nor Group A headers print.
    gCostByInvoice = true;
    gDetailedReport = false;
    const QStringList all = rows(r->Report);
    EXPECT_TRUE(all.contains("groupFooter:INV : 101|2.00|200.00|32.00|232.00|160.00|25.00|40.00"))
        << all.join('\n').toStdString();
    EXPECT_EQ(all.filter("detail:").size(), 0);
    EXPECT_EQ(all.filter("groupHeader:Group A").size(), 0);
}

// By document, as the launcher orders it: invoices 101, 104 and 105 share product group 0001,
// yet each prints a line of its own.
TEST_F(RptSalesAnal2Test, ByDocumentEachDocumentHasItsLineWhateverItsGroup)
{
    sale("INV", "104", 25, "0001", "C001", {{"P1", 1, 116, 16, 80}});
    sale("INV", "105", 26, "0001", "C001", {{"P1", 1, 116, 16, 80}, {"P1", 2, 116, 16, 80}});
    r->Query1.close();
    // The exact ORDER BY text is swapped for department, type and number order. If that text were
    // not in the SQL, QString::replace would leave the query unchanged.
    r->Query1.setSql(r->Query1.sql().replace(
        "Order by a.Department, GroupA", "Order by a.Department,a.Transtype,Transno"));
    r->Query1.open();
    gCostByInvoice = true;
    gDetailedReport = false;
    const QStringList all = rows(r->Report);
    // INV 105's lines of 1 and 2 at 116.00 give 3 units, 300.00 net, 48.00 VAT and 240.00 cost.
    // INV 103's margin, (60.00 - 5.00) / 5.00 = 1100.00, comes from the document's summed cost.
    EXPECT_EQ(all.filter("groupFooter:INV : "),
        (QStringList {"groupFooter:INV : 101|2.00|200.00|32.00|232.00|160.00|25.00|40.00",
            "groupFooter:INV : 102|1.00|150.00|0.00|150.00|100.00|50.00|50.00",
            "groupFooter:INV : 104|1.00|100.00|16.00|116.00|80.00|25.00|20.00",
            "groupFooter:INV : 105|3.00|300.00|48.00|348.00|240.00|25.00|60.00",
            "groupFooter:INV : 103|2.00|60.00|9.60|69.60|5.00|1100.00|55.00"}))
        << all.join('\n').toStdString();
}

TEST_F(RptSalesAnal2Test, PrintsAsTheGoldenText)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    // The PDF export, read back with pdftotext, must match the golden file line for line.
    test::expectGoldenLines(
        test::pdfLines(r->Report, pdfPath("salesanal2")), "reports", "sales-cost-department.txt");
}

} // namespace
