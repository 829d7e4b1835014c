/*
 * Tests the sales cost analysis for shift 7 and the fixture's period, where a line with no cost
 * shows a margin of 100.00. SetUp creates the global TfmSalesAnal window and opens its query with
 * both the period and the shift set. Some tests read band rows. One rebuilds the query with
 * TfmSalesAnal::QueryLines to compare gathered rows with every line. Others export to PDF, XLSX
 * and CSV and read the files back with pdftotext, unzip and python3's csv module. The last test
 * calls FormatMargin directly.
 */
#include "reports/RptSalesAnal.h"

#include "SalesFixture.h"
#include "support/GlobalWindows.h"
#include "support/StationRow.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

class RptSalesAnalTest : public test::SalesFixture
{
protected:
    void SetUp() override
    {
        SalesFixture::SetUp();
        fmSalesAnal = new TfmSalesAnal;
        r = fmSalesAnal;
        setPeriod(r->Query1);
        r->Query1.setParam("mshiftno", 7);
        r->Query1.open();
    }
    void TearDown() override
    {
        test::dropGlobal(fmSalesAnal);
        SalesFixture::TearDown();
    }
    void reopen()
    {
        r->Query1.close();
        r->Query1.open();
    }
    // Waits up to 30 seconds and returns whatever standard output there is. A program that fails
    // to start yields empty text, which the callers' checks then report.
    static QString run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    TfmSalesAnal *r = nullptr;
};

TEST_F(RptSalesAnalTest, LinesGroupsAndTotalWithCostMarginAndProfit)
{
    const QStringList all = rows(r->Report);
    // The margin is profit over cost. INV 101: 40.00 / 160.00 = 25.00. Beverages: 90.00 / 160.00 =
    // 56.25. The summary: 151.00 / 269.00 = 56.13.
    const QStringList expected[] = {
        // Prices include VAT: 2 x 116.00 at 16 %.
        {"detail:INV|101|Soda 500ml|2.00|200.00|32.00|232.00|160.00|25.00|40.00"},
        {"detail:INV|102|Bread Loaf|1.00|150.00|0.00|150.00|100.00|50.00|50.00"},
        // A cost of 0: margin 100.00 on the line.
        {"detail:INV|103|Gift|1.00|50.00|8.00|58.00|0.00|100.00|50.00"},
        // A product without a stock row still counts.
        {"detail:INV|103||1.00|10.00|1.60|11.60|5.00|100.00|5.00"},
        // The cash sale sharing INV 101's number brings only its own line.
        {"detail:CSL|101|Bread Loaf|1.00|10.00|0.00|10.00|4.00|150.00|6.00"},
        {"groupFooter:Beverages|3.00|250.00|40.00|290.00|160.00|56.25|90.00"},
        {"groupFooter:Bakery|2.00|160.00|0.00|160.00|104.00|53.85|56.00"},
        {"summary:Total Sales|6.00|420.00|41.60|461.60|269.00|56.13|151.00"},
    };
    // Each expected row must appear exactly once. Every entry is a one-item list, so only e[0] is
    // compared.
    for (const QStringList &e : expected)
        EXPECT_EQ(all.count(e[0]), 1) << e[0].toStdString() << "\n"
                                      << all.join('\n').toStdString();
    EXPECT_EQ(all.filter("detail:").size(), 5);
    EXPECT_TRUE(all.contains("groupHeader:** Till No : 02 **"));
}

TEST_F(RptSalesAnalTest, CostZeroShowsAHundredOnLinesAndGroupsAndZeroOnTheTotal)
{
    db::Query zero(&dmRivex->dbRivex);
    zero.setSql("Update Rvitems Set COST_PRICE = 0");
    zero.execSql();
    reopen();
    const QStringList all = rows(r->Report);
    EXPECT_TRUE(
        all.contains("detail:INV|101|Soda 500ml|2.00|200.00|32.00|232.00|0.00|100.00|200.00"))
        << all.join('\n').toStdString();
    EXPECT_TRUE(all.contains("groupFooter:Beverages|3.00|250.00|40.00|290.00|0.00|100.00|250.00"));
    EXPECT_TRUE(all.contains("summary:Total Sales|6.00|420.00|41.60|461.60|0.00|0.00|420.00"));
}

TEST_F(RptSalesAnalTest, WithoutDetailOnlyGroupAndTotalLinesPrint)
{
    gDetailedReport = false;
    // With the till set to "Z" the report is headed "** ALL Tills **" rather than a single till.
    test::setTill(*dmRivex, "Z");
    const QStringList all = rows(r->Report);
    EXPECT_EQ(all.filter("detail:").size(), 0);
    EXPECT_EQ(all.filter("groupFooter:").size(), 3) << all.join('\n').toStdString();
    EXPECT_TRUE(all.contains("groupHeader:** ALL Tills **"));
    EXPECT_EQ(all.last(), "summary:Total Sales|6.00|420.00|41.60|461.60|269.00|56.13|151.00");
}

// A run without detail, by date and by shift: the engine gathers equal lines (four more Soda
// lines like INV 101's, four Bread lines of 3 at an awkward price) and the report prints the
// same group and total lines as when it adds every line itself; a void sale stays out, a line
// of shift 6 counts only by date, and a gathered row never prints as a line.
TEST_F(RptSalesAnalTest, WithoutDetailGatheredLinesPrintTheSameTotalsAsEveryLine)
{
    // Invoices 110 to 113 each sell P1 at 2 x 116.00 and P2 at 3 x 33.37. P2's net is 3 x 33.37 /
    // 1.16 = 86.30, so by shift the net is 420.00 + 4 x (200.00 + 86.30) = 1,565.20.
    for (int n = 0; n < 4; ++n)
        sale("INV", qPrintable(QString::number(110 + n)), 30 + n, "0001", "C001",
            {{"P1", 2, 116, 16, 80}, {"P2", 3, 33.37, 16, 21.11}});
    // INV 120's 5 units count in neither case. By shift the quantity is 6 + 4 x (2 + 3) = 26.
    sale("INV", "120", 40, "0001", "C001", {{"P1", 5, 116, 16, 80}}, true);
    sale("INV", "121", 41, "0001", "C001", {{"P2", 7, 33.37, 16, 21.11}});
    db::Query other(&dmRivex->dbRivex);
    other.setSql("Update RvSales Set SHIFTNO = 6 Where LINENO = 41");
    other.execSql();
    const struct
    {
        bool byDate;
        const char *total;
        int rows; // P1 x2; P2 x1 at 150 and at 10; P2 x3; P3; P9; by date P2 x7 too
    } cases[] = {
        {true, "summary:Total Sales|33.00|1,766.57|257.06|2,023.63|1,310.09|34.84|456.48", 7},
        {false, "summary:Total Sales|26.00|1,565.20|224.84|1,790.04|1,162.32|34.66|402.88", 6}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.byDate ? "by date" : "by shift");
        // Each run rebuilds the query lines and sets every parameter again before opening. It
        // groups on the shift only in the by-shift case.
        const auto run = [&](bool everyLine) {
            ReportWindow::SetQueryLines(r->Query1, TfmSalesAnal::QueryLines(c.byDate, everyLine));
            r->Query1.setParam("mcurrency", "LOC");
            r->Query1.setParam("mtvsp", "A");
            if (c.byDate)
                setPeriod(r->Query1);
            else
                r->Query1.setParam("mshiftno", 7);
            r->SetGroupExpression(*r->QRGroupShift, !c.byDate);
            r->Query1.open();
            return rows(r->Report);
        };
        gDetailedReport = false;
        const QStringList everyLine = run(true);
        const QStringList gathered = run(false);
        // The count is taken after the last run, the gathered one, so it checks how many gathered
        // rows the engine returns.
        EXPECT_EQ(r->Query1.recordCount(), c.rows);
        EXPECT_EQ(gathered, everyLine);
        EXPECT_EQ(everyLine.filter("summary:"), QStringList(c.total))
            << everyLine.join('\n').toStdString();
        EXPECT_EQ(everyLine.filter("groupFooter:").size(), 3);
        // Even with detail switched on, the gathered query prints no detail rows.
        gDetailedReport = true;
        EXPECT_EQ(run(false).filter("detail:").size(), 0);
    }
}

TEST_F(RptSalesAnalTest, PrintsAsTheGoldenText)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    // Turns on QRExprShift before the export, so the golden text includes what it prints.
    r->QRExprShift->enabled = true;
    test::expectGoldenLines(
        test::pdfLines(r->Report, pdfPath("salesanal")), "reports", "sales-cost-shift.txt");
}

TEST_F(RptSalesAnalTest, SpreadsheetKeepsTheValuesAsNumbers)
{
    if (QStandardPaths::findExecutable("unzip").isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    const QString path = tmp.path() + "/salesanal.xlsx";
    // No format is passed here. The CSV test differs only in the path's extension.
    r->Report.exportTo(path);
    // An XLSX file is a zip archive. unzip -p writes one member to standard output: the shared
    // strings hold the text cells, and sheet1 holds the cell values.
    const QString strings = run("unzip", {"-p", path, "xl/sharedStrings.xml"});
    const QString sheet = run("unzip", {"-p", path, "xl/worksheets/sheet1.xml"});
    for (const char *text : {"Soda 500ml", "Total Sales", "Gift", "Beverages"})
        EXPECT_TRUE(strings.contains(QString(">%1<").arg(text))) << text;
    // The net total is not among the shared strings. The cell pattern below finds it as the bare
    // number 461.6.
    EXPECT_FALSE(strings.contains(">461.60<")); // amounts are numbers
    for (const char *number : {"232", "461.6", "151", "269"})
        EXPECT_TRUE(sheet.contains(
            QRegularExpression(QString("<c r=\"[A-Z]+\\d+\"[^>]*><v>%1</v></c>").arg(number))))
            << number;
}

TEST_F(RptSalesAnalTest, CommaSeparatedFileReadsBackWithACsvParser)
{
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    const QString path = tmp.path() + "/salesanal.csv";
    r->Report.exportTo(path);
    // Python's csv reader turns the file into a JSON array of records. Each record is joined with
    // '|' so it can be compared like the band rows.
    const QString json = run(python,
        {"-c",
            "import csv, json, sys\n"
            "print(json.dumps(list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))))",
            path});
    const QJsonArray records = QJsonDocument::fromJson(json.toUtf8()).array();
    ASSERT_FALSE(records.isEmpty()) << json.toStdString();
    QStringList flat;
    for (const QJsonValue &record : records) {
        QStringList fields;
        for (const QJsonValue &f : record.toArray())
            fields << f.toString();
        flat << fields.join('|');
    }
    EXPECT_TRUE(flat.contains("INV|101|Soda 500ml|2.00|200.00|32.00|232.00|160.00|25.00|40.00"))
        << flat.join('\n').toStdString();
    // The total's description stands with the products' names it spans, not under the type.
    EXPECT_TRUE(flat.contains("||Total Sales|6.00|420.00|41.60|461.60|269.00|56.13|151.00"))
        << flat.join('\n').toStdString();
}

TEST(SalesCostColumns, MarginHasFiveSignificantDigitsAndNeverDividesByZero)
{
    const struct
    {
        double gross, cost, whenNoCost;
        const char *shown;
    } cases[] = {{150, 100, 100, "50.00"}, {160, 104, 100, "53.85"}, {50, 0, 100, "100.00"},
        {50, 0, 0, "0.00"}, {10, -1, 100, "100.00"}, {50, 100, 0, "-50.00"},
        {1234.5678, 1, 0, "123360.00"}};
    // The margin is (gross - cost) / cost x 100, shown with five significant digits. (1234.5678 -
    // 1) / 1 x 100 = 123356.78, shown as 123360.00. A cost of 0 or -1 shows whenNoCost instead of
    // dividing.
    for (const auto &c : cases)
        EXPECT_EQ(FormatMargin(c.gross, c.cost, c.whenNoCost), c.shown)
            << c.gross << '/' << c.cost;
}

} // namespace
