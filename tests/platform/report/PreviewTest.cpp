/*
 * Opens the sales report's preview through scripted modal answers and checks the window from
 * inside the callback that runs when it opens. The checks cover paging and zoom, a first page that
 * is ready before the rest is laid out, layout that goes on as events are processed, a window that
 * fits its screen, export and print through file and print dialogs, and an empty report. Answers
 * are queued in the order the dialogs open: the preview first, then each dialog its buttons open.
 * After a preview, the tests check that the data set is still on the record located before it.
 */
#include "ReportFixture.h"

#include "platform/report/Preview.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>

namespace {

using namespace report;

class ReportPreviewTest : public test::ReportFixture
{
protected:
    // 200 sales of one customer are added, and the query is opened and put on TRANSNO 77 before
    // the report is built, so later checks can see whether previewing moved it.
    void SetUp() override
    {
        ReportFixture::SetUp();
        addManySales(200); // four A4 pages
        sales = salesQuery();
        ASSERT_TRUE(sales->locate("TRANSNO", {"77"}));
        buildSalesReport(s, *sales);
    }
    // Finds a push button by its object name. If the name is missing, the ASSERT returns from this
    // helper only, and the test goes on after recording the failure.
    static void click(QDialog &d, const char *button)
    {
        auto *b = d.findChild<QPushButton *>(button);
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    // A dynamic_cast to a reference throws std::bad_cast if the open dialog is not a
    // PreviewWindow.
    static PreviewWindow &preview(QDialog &d) { return dynamic_cast<PreviewWindow &>(d); }

    std::unique_ptr<db::Query> sales;
    SalesReport s;
};

TEST_F(ReportPreviewTest, ShowsTheFirstPageAtOnceAndPagesThrough)
{
    dialogs->answerModal(ui::mrCancel, [&](QDialog &d) {
        PreviewWindow &w = preview(d);
        EXPECT_EQ(w.windowTitle(), "Print Preview - Sales by customer");
        // Only the first page is laid out when the window shows.
        EXPECT_EQ(w.pagesReady(), 1);
        EXPECT_FALSE(w.layoutFinished());
        EXPECT_EQ(w.statusText(), "Page 1 of ?");
        // The first page's width is mm(210) scaled by 96/72.
        EXPECT_EQ(w.pageImage().width(), qRound(mm(210) / 72 * 96));
        click(d, "btnNext");
        EXPECT_EQ(w.currentPage(), 1);
        EXPECT_EQ(w.pagesReady(), 2);
        // Going to the last page forces the rest of the layout, so the page count becomes known.
        click(d, "btnLast");
        EXPECT_TRUE(w.layoutFinished());
        EXPECT_EQ(w.statusText(), "Page 4 of 4");
        click(d, "btnNext"); // nothing after the last page
        EXPECT_EQ(w.currentPage(), 3);
        click(d, "btnPrior");
        EXPECT_EQ(w.currentPage(), 2);
        click(d, "btnFirst");
        EXPECT_EQ(w.statusText(), "Page 1 of 4");
        const int width = w.pageImage().width();
        click(d, "btnZoomIn");
        // Zooming in widens the image by 1.25, within a pixel of rounding; zooming out gives back
        // the exact width.
        EXPECT_NEAR(w.pageImage().width(), width * 1.25, 1);
        click(d, "btnZoomOut");
        EXPECT_EQ(w.pageImage().width(), width);
        EXPECT_TRUE(sales->controlsDisabled() == false); // the walk is over
    });
    EXPECT_EQ(s.report.preview(), ui::mrCancel);
    // The record located in SetUp is current again after the preview closes.
    EXPECT_EQ(sales->fieldByName(u"TRANSNO")->asString(), "77");
    EXPECT_TRUE(s.report.available());
}

// However tall a page, the window, its scroll bars included, stays on the screen it opens on.
TEST_F(ReportPreviewTest, FitsTheScreenItOpensOn)
{
    QRect room, window;
    dialogs->answerModal(ui::mrCancel, [&](QDialog &d) {
        // The window is shown only to measure its frame against the screen it opened on, then
        // hidden again.
        d.show();
        room = d.screen()->availableGeometry();
        window = d.frameGeometry();
        d.hide();
    });
    s.report.preview();
    EXPECT_TRUE(room.contains(window)) << window.width() << "x" << window.height() << " on "
                                       << room.width() << "x" << room.height();
}

TEST_F(ReportPreviewTest, LaysTheRestOutBetweenEvents)
{
    dialogs->answerModal(ui::mrCancel, [&](QDialog &d) {
        PreviewWindow &w = preview(d);
        EXPECT_EQ(w.statusText(), "Page 1 of ?");
        // The event loop gets at most 100 passes. The layout of the remaining pages must finish
        // within them with no button pressed, and the current page stays the first.
        for (int i = 0; i < 100 && !w.layoutFinished(); ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(w.layoutFinished());
        EXPECT_EQ(w.pagesReady(), 4);
        EXPECT_EQ(w.currentPage(), 0);
        EXPECT_EQ(w.statusText(), "Page 1 of 4");
    });
    s.report.preview();
    EXPECT_EQ(sales->fieldByName(u"TRANSNO")->asString(), "77");
}

TEST_F(ReportPreviewTest, ExportAndPrintButtons)
{
    const QString csv = tmp.path() + "/sales.csv";
    const QString xmlBase = tmp.path() + "/sales";
    const QString pdf = tmp.path() + "/printed.pdf";
    // The five answers are taken in order: the preview's callback presses Export three times and
    // Print once, and each press opens the next scripted dialog.
    dialogs->answerModal(ui::mrCancel, [&](QDialog &d) {
        click(d, "btnExport");
        click(d, "btnExport"); // no suffix: the chosen filter gives it
        click(d, "btnExport"); // cancelled
        click(d, "btnPrint");
    });
    dialogs->answerModal(
        ui::mrOk, [&](QDialog &d) { dynamic_cast<QFileDialog &>(d).selectFile(csv); });
    dialogs->answerModal(ui::mrOk, [&](QDialog &d) {
        auto &files = dynamic_cast<QFileDialog &>(d);
        files.selectFile(xmlBase);
        files.selectNameFilter("XML Document (*.xml)");
    });
    dialogs->answerModal(ui::mrCancel);
    dialogs->answerModal(ui::mrOk, [&](QDialog &d) {
        QPrinter *printer = dynamic_cast<QPrintDialog &>(d).printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
    });
    s.report.preview();
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The title, the captions, the lines, the footers, the total.
    EXPECT_EQ(f.readAll().count("\r\n"), 1 + 1 + 2 + 200 + 2 + 1);
    EXPECT_TRUE(QFile::exists(xmlBase + ".xml"));
    if (hasProgram("pdftotext"))
        EXPECT_EQ(pdfText(pdf).count("Page # "), 4);
    else
        EXPECT_TRUE(QFile::exists(pdf));
}

TEST_F(ReportPreviewTest, FailedExportIsShown)
{
    dialogs->answerModal(ui::mrCancel, [&](QDialog &d) { click(d, "btnExport"); });
    dialogs->answerModal(ui::mrOk, [&](QDialog &d) {
        dynamic_cast<QFileDialog &>(d).selectFile(tmp.path() + "/no/such/folder/x.csv");
    });
    s.report.preview();
    // Exactly one message is expected: the failed write is reported once and nothing else is
    // shown.
    ASSERT_EQ(dialogs->messages().size(), 1);
    EXPECT_TRUE(dialogs->lastMessage().contains("could not be written"))
        << dialogs->lastMessage().toStdString();
}

// An empty report previews "No pages"; its Print and Export buttons, pressed, say there is
// nothing to print or export, and ask for no printer or file.
TEST_F(ReportPreviewTest, NoPagesSayThereIsNothingToPrintOrExport)
{
    conn.database().exec("delete from RvSales");
    auto none = salesQuery();
    SalesReport empty;
    buildSalesReport(empty, *none);
    empty.report.printIfEmpty = false;
    QStringList said;
    dialogs->answerModal(ui::mrCancel, [&](QDialog &d) {
        PreviewWindow &w = preview(d);
        while (!w.layoutFinished())
            QCoreApplication::processEvents();
        // The layout is run to its end first, so this status is the final one.
        EXPECT_EQ(w.statusText(), "No pages");
        for (const char *name : {"btnExport", "btnPrint"}) {
            click(d, name);
            said << dialogs->lastMessage();
        }
    });
    empty.report.preview();
    EXPECT_EQ(said, QStringList({"There is nothing to export.", "There is nothing to print."}));
    // shown() counts every dialog opened, so a file or printer dialog would push the count past
    // three.
    EXPECT_EQ(dialogs->shown().size(), 3u); // the preview and the two messages, no other dialog
    // A report with pages keeps both.
    dialogs->answerModal(ui::mrCancel, [&](QDialog &d) {
        for (const char *name : {"btnPrint", "btnExport"})
            EXPECT_TRUE(d.findChild<QPushButton *>(name)->isEnabled()) << name;
    });
    s.report.preview();
}

} // namespace
