/*
 * Checks that a ReportJob joins several reports into one run of pages, each report numbering its
 * own pages, and that the run goes to one PDF, one printer job and one preview. SetUp builds the
 * sales report on a query left on its last row, with paper short enough for two pages, plus a
 * one-page cover report.
 */
#include "ReportFixture.h"

#include "platform/report/Preview.h"
#include "platform/report/ReportJob.h"

#include <QPrinter>

namespace {

using namespace report;

class ReportJobTest : public test::ReportFixture
{
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        addStandardSales();
        sales = salesQuery();
        sales->last();
        buildSalesReport(s, *sales);
        s.report.page.paper = QSizeF(mm(210), 20 + 14 * 12 + 14 + 2 * mm(10)); // two pages
        cover.title = "Cover";
        Band &d = cover.band(BandType::Detail);
        d.addLabel({0, 0, 100, 12}, "Cover sheet");
        cover.band(BandType::PageFooter).addSystemData({0, 0, 100, 12}, SystemData::PageOfPages);
    }
    std::unique_ptr<db::Query> sales;
    SalesReport s;
    Report cover;
};

TEST_F(ReportJobTest, ReportsPrintAsOneDocumentEachWithItsOwnPageNumbers)
{
    ReportJob job;
    job.add(s.report);
    job.add(cover);
    job.add(s.report); // the same report again: a second copy
    auto pages = job.layout();
    // Pages are laid out on demand: asking for page 0 makes only that page ready, and finished()
    // stays false until finish() lays out the rest.
    ASSERT_TRUE(pages->ensurePage(0));
    EXPECT_EQ(pages->pagesReady(), 1);
    EXPECT_FALSE(pages->finished());
    pages->finish();
    ASSERT_EQ(pages->pagesReady(), 5);
    // Each report restarts its numbering: sales 1 and 2 of 2, cover 1 of 1, then the sales copy 1
    // and 2 of 2, five pages in all.
    const std::vector<std::pair<int, int>> numbering {{1, 2}, {2, 2}, {1, 1}, {1, 2}, {2, 2}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(pages->page(i).number, numbering[size_t(i)].first) << i;
        EXPECT_EQ(pages->page(i).count, numbering[size_t(i)].second) << i;
    }
    EXPECT_EQ(pages->title(), "Sales by customer");
    // Laying out leaves the caller's query on the row SetUp moved it to.
    EXPECT_TRUE(sales->eof() || sales->fieldByName(u"TRANSNO")->asString() == "6");
    EXPECT_EQ(sales->fieldByName(u"TRANSNO")->asString(), "6");
}

TEST_F(ReportJobTest, JobGoesToOnePdfAndOnePrinterJob)
{
    if (!hasProgram("pdftotext"))
        GTEST_SKIP() << "pdftotext is not installed";
    ReportJob job;
    job.title = "Day end";
    job.add(cover);
    job.add(s.report);
    const QString path = tmp.path() + "/job.pdf";
    job.exportTo(path, ExportFormat::Pdf);
    // pdftotext ends each page with a form feed, so splitting on it gives one string per page,
    // cover first.
    const QStringList pages = pdfText(path).split('\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains("Cover sheet"));
    EXPECT_TRUE(pages[0].contains("Page 1 of 1"));
    EXPECT_TRUE(pages[1].contains("Page 1 of 2"));
    EXPECT_TRUE(pages[2].contains("Page 2 of 2"));

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(tmp.path() + "/printed.pdf");
    EXPECT_EQ(job.print(printer), 3);
    EXPECT_EQ(printer.docName(), "Day end");
    EXPECT_EQ(pdfText(tmp.path() + "/printed.pdf").count('\f'), 3);
}

TEST_F(ReportJobTest, JobPreview)
{
    ReportJob job;
    job.add(cover);
    job.add(s.report);
    dialogs->answerModal(ui::mrCancel, [&](QDialog &d) {
        auto &w = dynamic_cast<PreviewWindow &>(d);
        // The preview opens once the first page is ready, and lastPage() lays out the rest, so the
        // status counts all three pages.
        EXPECT_EQ(w.pagesReady(), 1);
        w.lastPage();
        EXPECT_EQ(w.statusText(), "Page 3 of 3");
    });
    EXPECT_EQ(job.preview(), ui::mrCancel);
}

} // namespace
