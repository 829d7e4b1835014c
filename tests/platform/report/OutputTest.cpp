#include "ReportFixture.h"

#include <QPrinter>
#include <QRegularExpression>

namespace {

using namespace report;

class ReportOutputTest : public test::ReportFixture
{
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        addStandardSales();
        sales = salesQuery();
        buildSalesReport(s, *sales);
    }

    QString file(const QString &name) const { return tmp.path() + '/' + name; }
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A comma-separated file as records of fields: quoted fields may hold commas, quotes
    // (doubled) and line ends.
    static QList<QStringList> parseCsv(const QString &text)
    {
        QList<QStringList> records;
        QStringList record;
        QString field;
        bool quoted = false;
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (quoted) {
                if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else if (c == '"') {
                    quoted = false;
                } else {
                    field += c;
                }
            } else if (c == '"') {
                quoted = true;
            } else if (c == ',') {
                record << field;
                field.clear();
            } else if (c == '\r') {
            } else if (c == '\n') {
                record << field;
                records << record;
                record.clear();
                field.clear();
            } else {
                field += c;
            }
        }
        return records;
    }

    std::unique_ptr<db::Query> sales;
    SalesReport s;
};

TEST_F(ReportOutputTest, PdfHoldsEveryPageWithItsNumbers)
{
    if (!hasProgram("pdftotext"))
        GTEST_SKIP() << "pdftotext is not installed";
    s.report.page.paper = QSizeF(mm(210), 20 + 14 * 12 + 14 + 2 * mm(10));
    const QString path = file("sales.pdf");
    s.report.exportTo(path);
    const QString text = pdfText(path);
    const QStringList pages = text.split('\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2) << text.toStdString();
    EXPECT_TRUE(pages[0].contains("Page 1 of 2")) << text.toStdString();
    EXPECT_TRUE(pages[1].contains("Page 2 of 2"));
    EXPECT_TRUE(pages[0].contains("Page # 1"));
    EXPECT_TRUE(pages[0].contains("Customer total"));
    EXPECT_TRUE(QRegularExpression("Customer total\\s+350\\.00\\s+3").match(pages[0]).hasMatch());
    EXPECT_TRUE(QRegularExpression("Total\\s+410\\.50").match(pages[1]).hasMatch())
        << text.toStdString();
    EXPECT_TRUE(QRegularExpression("INV\\s+6\\s+30\\.50").match(text).hasMatch());
}

// One record per line of a band, each item in the column of the items standing where it
// stands: the totals under the values they total, every record as wide as the captions.
TEST_F(ReportOutputTest, CommaSeparatedHoldsEachValueInItsColumn)
{
    // A customer code with a comma and a quote travels whole.
    conn.database().exec("update RvSales set CUSTNO = 'C2,\"' where CUSTNO = 'C2'");
    auto quoted = salesQuery();
    SalesReport r;
    buildSalesReport(r, *quoted);
    const QString path = file("sales.csv");
    r.report.exportTo(path);
    const QList<QStringList> records = parseCsv(QString::fromUtf8(read(path)));
    QStringList flat;
    for (const QStringList &r : records)
        flat << r.join('|');
    const QStringList expected = {"Sales by customer|||", "Type|No|Net|", "Customer|C1||",
        "CSL|||", "CSL|1|100.00|", "CSL|2|50.00|", "Type total||150.00|", "INV|||",
        "INV|3|200.00|", "Type total||200.00|", "Customer total||350.00|3", "Customer|C2,\"||",
        "CSL|||", "CSL|4|10.00|", "Type total||10.00|", "INV|||", "INV|5|20.00|", "INV|6|30.50|",
        "Type total||50.50|", "Customer total||60.50|3", "Total||410.50|"};
    EXPECT_EQ(flat, expected);
    EXPECT_TRUE(read(path).contains("Customer,\"C2,\"\"\",,\r\n"));
}

// Without a column header band the captions come from the line of the page header that holds
// several items, each over the values under it; a column of values without one printed over it
// has no caption: a field's name is no caption.
TEST_F(ReportOutputTest, CommaSeparatedTakesItsCaptionsFromThePageHeader)
{
    Band &head = s.report.band(BandType::PageHeader);
    head.height = 34;
    head.addLabel({0, 20, 60, 14}, "Kind");
    head.addLabel({200, 20, 80, 14}, "Amount").alignment = Qt::AlignRight;
    s.report.band(BandType::ColumnHeader).height = 0;
    s.report.band(BandType::ColumnHeader).enabled = false;
    const QString path = file("captions.csv");
    s.report.exportTo(path);
    const QList<QStringList> records = parseCsv(QString::fromUtf8(read(path)));
    ASSERT_GE(records.size(), 3);
    EXPECT_EQ(records[0], QStringList({"Sales by customer", "", "", ""}));
    EXPECT_EQ(records[1], QStringList({"Kind", "", "Amount", ""}));
    EXPECT_EQ(records.back(), QStringList({"Total", "", "410.50", ""}));
}

// A heading across the page, sharing its left edge with the first column and its right edge
// with another, merges no columns: each printed column stays a column of its own.
TEST_F(ReportOutputTest, AHeadingAcrossThePageKeepsTheColumnsApart)
{
    Band &title = s.report.band(BandType::Title);
    title.height = 14;
    title.addLabel({0, 0, 280, 14}, "Sales of every customer");
    const QString path = file("spanned.csv");
    s.report.exportTo(path);
    const QList<QStringList> records = parseCsv(QString::fromUtf8(read(path)));
    QStringList flat;
    for (const QStringList &r : records)
        flat << r.join('|');
    ASSERT_GE(flat.size(), 4);
    EXPECT_EQ(flat.mid(0, 4),
        QStringList({"Sales by customer|||", "Sales of every customer|||", "Type|No|Net|",
            "Customer|C1||"}));
    EXPECT_TRUE(flat.contains("CSL|1|100.00|"));
    EXPECT_EQ(flat.back(), "Total||410.50|");
}

// Each table says what it holds as the first page does above its captions: the lines of the
// page header (title, company, date or period), a line each in the first column, the page
// number left out; amounts printed as text with separators or brackets are plain numbers in the
// comma-separated file, with the decimals printed.
TEST_F(ReportOutputTest, TablesCarryThePageHeadingAndPlainNumbers)
{
    Band &head = s.report.band(BandType::PageHeader);
    head.height = 48;
    head.addLabel({0, 16, 200, 14}, "ACME TRADERS LTD");
    head.addLabel({0, 32, 60, 14}, "As At");
    head.addLabel({62, 32, 80, 14}, "31/03/2026");
    Band &summary = s.report.band(BandType::Summary);
    summary.height += 14;
    summary.addLabel({0, summary.height - 14, 60, 14}, "Carried");
    summary.addLabel({200, summary.height - 14, 80, 14}, "1,256.03").alignment = Qt::AlignRight;
    summary.addLabel({290, summary.height - 14, 60, 14}, "(12.50)").alignment = Qt::AlignRight;
    const QStringList heading
        = {"Sales by customer", "ACME TRADERS LTD", "As At  31/03/2026", "Type"};
    s.report.exportTo(file("head.csv"));
    const QList<QStringList> records = parseCsv(QString::fromUtf8(read(file("head.csv"))));
    ASSERT_GE(records.size(), 5);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(records[r].front(), heading[r]);
    EXPECT_EQ(records[0].size(), records[3].size());
    EXPECT_TRUE(records.back().contains("1256.03")) << records.back().join('|').toStdString();
    EXPECT_TRUE(records.back().contains("-12.50")) << records.back().join('|').toStdString();
    s.report.exportTo(file("head.txt"));
    const QStringList lines = QString::fromUtf8(read(file("head.txt"))).split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.mid(0, 3), heading.mid(0, 3));
    EXPECT_TRUE(lines[3].startsWith("Type")) << lines[3].toStdString();
    if (!hasProgram("unzip"))
        return;
    s.report.exportTo(file("head.xlsx"));
    const QString strings = run("unzip", {"-p", file("head.xlsx"), "xl/sharedStrings.xml"});
    const QString sheet = run("unzip", {"-p", file("head.xlsx"), "xl/worksheets/sheet1.xml"});
    for (int r = 0; r < 3; ++r) {
        EXPECT_TRUE(strings.contains(">" + heading[r] + "<")) << heading[r].toStdString();
        EXPECT_TRUE(sheet.contains(QString("<c r=\"A%1\" t=\"s\">").arg(r + 1)));
    }
}

// A value the report holds unrounded is stored in the spreadsheet as it was printed.
TEST_F(ReportOutputTest, SpreadsheetHoldsValuesRoundedAsPrinted)
{
    if (!hasProgram("unzip"))
        GTEST_SKIP() << "unzip is not installed";
    conn.database().exec("update RvSales set TRANSNET = 47.41379310344828 where TRANSNO = '1'");
    auto unrounded = salesQuery();
    SalesReport r;
    buildSalesReport(r, *unrounded);
    const QString path = file("rounded.xlsx");
    r.report.exportTo(path);
    const QString sheet = run("unzip", {"-p", path, "xl/worksheets/sheet1.xml"});
    EXPECT_TRUE(sheet.contains(QRegularExpression("<c r=\"C5\"[^>]*><v>47.41</v></c>")))
        << sheet.toStdString();
    EXPECT_FALSE(sheet.contains("47.4137"));
}

// Without a column header the text file carries the captions of the page header, as the
// comma-separated file does, under the report's title.
TEST_F(ReportOutputTest, TextCarriesTheTitleAndThePageHeadersCaptions)
{
    Band &head = s.report.band(BandType::PageHeader);
    head.height = 34;
    head.addLabel({0, 20, 60, 14}, "Kind");
    head.addLabel({200, 20, 80, 14}, "Amount").alignment = Qt::AlignRight;
    s.report.band(BandType::ColumnHeader).height = 0;
    s.report.band(BandType::ColumnHeader).enabled = false;
    const QString path = file("captions.txt");
    s.report.exportTo(path);
    const QStringList lines = QString::fromUtf8(read(path)).split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "Sales by customer");
    // "Amount" ends where its right-aligned frame ends: 280 points, the 47th character. The
    // numbers' column has no caption printed, and none is made of its field's name.
    EXPECT_EQ(lines[1], "Kind" + QString(37, ' ') + "Amount");
    EXPECT_EQ(lines[2], "Customer  C1");
}

// An empty report writes no file in any format and says there is nothing to export; printed,
// it makes no job and says so.
TEST_F(ReportOutputTest, AnEmptyReportIsNeitherExportedNorPrinted)
{
    conn.database().exec("delete from RvSales");
    auto none = salesQuery();
    SalesReport r;
    buildSalesReport(r, *none);
    r.report.printIfEmpty = false;
    for (const char *name : {"e.pdf", "e.csv", "e.txt", "e.rtf", "e.xlsx", "e.xml"}) {
        r.report.exportTo(file(name));
        EXPECT_FALSE(QFile::exists(file(name))) << name;
        EXPECT_EQ(dialogs->lastMessage(), "There is nothing to export.") << name;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file("empty.pdf"));
    EXPECT_EQ(r.report.print(printer), 0);
    EXPECT_FALSE(QFile::exists(file("empty.pdf")));
    EXPECT_EQ(dialogs->lastMessage(), "There is nothing to print.");
}

TEST_F(ReportOutputTest, TextPlacesItemsInColumns)
{
    const QString path = file("sales.txt");
    s.report.exportTo(path);
    // The title first. One character for six points: "Net" ends where its right-aligned frame
    // ends (280), the totals start at 200 and the count at 300.
    const QString expected = "Sales by customer\n"
                             "Type      No                                Net\n"
                             "Customer  C1\n"
                             "CSL\n"
                             "CSL       1                              100.00\n"
                             "CSL       2                               50.00\n"
                             "Type total                       150.00\n"
                             "INV\n"
                             "INV       3                              200.00\n"
                             "Type total                       200.00\n"
                             "Customer total                   350.00           3\n"
                             "Customer  C2\n"
                             "CSL\n"
                             "CSL       4                               10.00\n"
                             "Type total                       10.00\n"
                             "INV\n"
                             "INV       5                               20.00\n"
                             "INV       6                               30.50\n"
                             "Type total                       50.50\n"
                             "Customer total                   60.50            3\n"
                             "Total                            410.50\n";
    EXPECT_EQ(QString::fromUtf8(read(path)), expected);
}

TEST_F(ReportOutputTest, RichTextFileHoldsTheLinesAtTabStops)
{
    const QString path = file("sales.rtf");
    s.report.exportTo(path);
    const QString rtf = QString::fromUtf8(read(path));
    ASSERT_TRUE(rtf.startsWith("{\\rtf1\\ansi")) << rtf.toStdString();
    EXPECT_EQ(rtf.count('{'), rtf.count('}'));
    // Read back: paragraphs, tabs between items, control words dropped.
    QStringList paragraphs;
    for (const QString &line : rtf.split('\n')) {
        if (!line.startsWith("\\pard"))
            continue;
        QString body = line.section(' ', 1);
        body.replace("\\tab ", "\t").remove("\\par");
        paragraphs << body;
    }
    QStringList expected;
    for (const QString &row : standardRows()) {
        QString cells = row.section(':', 1);
        expected << cells.replace('|', '\t');
    }
    EXPECT_EQ(paragraphs, expected);
    EXPECT_TRUE(rtf.contains("\\pard\\tx1200\\tqr\\tx5600 CSL\\tab 1\\tab 100.00\\par"))
        << rtf.toStdString();
}

TEST_F(ReportOutputTest, SpreadsheetKeepsNumbersAsNumbers)
{
    if (!hasProgram("unzip"))
        GTEST_SKIP() << "unzip is not installed";
    const QString path = file("sales.xlsx");
    s.report.exportTo(path);
    const QString strings = run("unzip", {"-p", path, "xl/sharedStrings.xml"});
    const QString sheet = run("unzip", {"-p", path, "xl/worksheets/sheet1.xml"});
    const QString workbook = run("unzip", {"-p", path, "xl/workbook.xml"});
    const QString styles = run("unzip", {"-p", path, "xl/styles.xml"});
    for (const char *text : {"Customer total", "Type total", "CSL", "C2", "Net"})
        EXPECT_TRUE(strings.contains(QString(">%1<").arg(text))) << text;
    EXPECT_FALSE(strings.contains(">350.00<")); // sums are numbers, not texts
    // Row 5, under the title and the captions, is the first detail: type, number, net.
    const QRegularExpression row5("<row r=\"5\".*?</row>");
    const QString detail = row5.match(sheet).captured(0);
    EXPECT_TRUE(detail.contains(QRegularExpression("<c r=\"C5\" s=\"\\d+\"><v>100</v></c>")))
        << detail.toStdString();
    EXPECT_TRUE(sheet.contains(QRegularExpression("<c r=\"C21\"[^>]*><v>410.5</v></c>")))
        << sheet.toStdString();
    EXPECT_TRUE(styles.contains("formatCode=\"###,###,##0.00\""));
    EXPECT_TRUE(workbook.contains("name=\"Sales by customer\""));
    EXPECT_FALSE(QFile::exists(path + ".part"));
}

TEST_F(ReportOutputTest, XmlNamesBandsAndItems)
{
    Report r;
    r.title = "Tender & change";
    Band &d = r.band(BandType::Detail);
    d.addLabel({0, 0, 50, 10}, "Change :").name = "lblChange";
    d.addExpression(
         {60, 0, 50, 10}, [] { return 0.0; }, "###,##0.00")
        .name
        = "exChange";
    r.band(BandType::Summary).addLabel({0, 0, 50, 10}, "<end>");
    const QString path = file("tender.xml");
    r.exportTo(path);
    EXPECT_EQ(QString::fromUtf8(read(path)),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<report title=\"Tender &amp; change\">\n"
        "  <band type=\"detail\">\n"
        "    <item name=\"lblChange\">Change :</item>\n"
        "    <item name=\"exChange\" value=\"0\">0.00</item>\n"
        "  </band>\n"
        "  <band type=\"summary\">\n"
        "    <item>&lt;end&gt;</item>\n"
        "  </band>\n"
        "</report>\n");
}

TEST_F(ReportOutputTest, FailedExportSaysSoAndLeavesNoFile)
{
    const QString dir = file("no/such/folder/");
    for (const char *name : {"a.pdf", "a.csv", "a.txt", "a.rtf", "a.xlsx", "a.xml"}) {
        EXPECT_THROW(s.report.exportTo(dir + name), std::runtime_error) << name;
        EXPECT_FALSE(QFile::exists(dir + name));
        EXPECT_TRUE(s.report.available());
    }
    EXPECT_THROW(s.report.exportTo(file("a.doc")), std::invalid_argument);
}

TEST_F(ReportOutputTest, PrintsOnAPrinterTheCallerSetUp)
{
    if (!hasProgram("pdftotext"))
        GTEST_SKIP() << "pdftotext is not installed";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file("printed.pdf"));
    EXPECT_EQ(s.report.print(printer), 1);
    EXPECT_TRUE(pdfText(file("printed.pdf")).contains("Customer total"));
    EXPECT_THROW(s.report.print("No Such Printer"), std::runtime_error);
}

} // namespace
