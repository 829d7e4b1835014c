/*
 * Runs the print preview dialog: a button bar over a scroll area whose PageView paints m_image,
 * the current page rendered at 96 dpi times the zoom. The constructor lays out page 0 at once. A
 * zero-interval timer then calls layOutMore between events, one more page per tick, until the
 * source is finished or a step fails. Navigation, zoom, print and export all end in refresh, which
 * clamps m_current into the ready pages, re-renders the image, resizes the view and sets the
 * status text and buttons. Button actions that go through guarded are handed to the application's
 * run instead of being called directly.
 */
#include "platform/report/Preview.h"

#include "platform/report/Output.h"
#include "platform/ui/Application.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace report {

// Shows the page image as it is: no second copy of a few megabytes as a pixmap.
class PageView : public QWidget
{
public:
    explicit PageView(const QImage &image)
        : m_image(image)
    { }
    void updateSize()
    {
        // The view takes the image's size so the scroll area scrolls over the whole page; an empty
        // image gives it no size.
        resize(m_image.size());
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, m_image);
    }

private:
    // A reference, not a copy: the image must outlive the view, and a new render into it shows
    // once updateSize is called.
    const QImage &m_image;
};

namespace {

constexpr double ScreenDpi = 96.0;
constexpr double MinZoom = 0.25;
constexpr double MaxZoom = 4.0;

QPushButton *button(QWidget *parent, QHBoxLayout *row, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Without this a QDialog makes a focused push button its default, so Enter would press it.
    b->setAutoDefault(false);
    // On a narrow screen the bar gives up its buttons' spare width before the window outgrows it.
    b->setMinimumWidth(b->fontMetrics().horizontalAdvance(text) + 2 * b->fontMetrics().height());
    row->addWidget(b);
    return b;
}

} // namespace

PreviewWindow::PreviewWindow(PageSource &source, QWidget *parent)
    : QDialog(parent)
    , m_source(source)
{
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(source.title().isEmpty() ? QStringLiteral("Print Preview")
                                            : QStringLiteral("Print Preview - ") + source.title());
    auto *top = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    top->addLayout(bar);
    m_first = button(this, bar, QStringLiteral("btnFirst"), QStringLiteral("|<"));
    m_prior = button(this, bar, QStringLiteral("btnPrior"), QStringLiteral("<"));
    m_next = button(this, bar, QStringLiteral("btnNext"), QStringLiteral(">"));
    m_last = button(this, bar, QStringLiteral("btnLast"), QStringLiteral(">|"));
    auto *zoomOutButton = button(this, bar, QStringLiteral("btnZoomOut"), QStringLiteral("-"));
    auto *zoomInButton = button(this, bar, QStringLiteral("btnZoomIn"), QStringLiteral("+"));
    auto *printButton = button(this, bar, QStringLiteral("btnPrint"), QStringLiteral("&Print"));
    auto *exportButton = button(this, bar, QStringLiteral("btnExport"), QStringLiteral("&Export"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblPage"));
    bar->addWidget(m_status, 1);
    auto *closeButton = button(this, bar, QStringLiteral("btnClose"), QStringLiteral("&Close"));

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // The view is handed the window's own m_image, so refresh only has to render into m_image and
    // call updateSize.
    m_view = new PageView(m_image);
    m_view->setObjectName(QStringLiteral("pageView"));
    m_scroll->setWidget(m_view);
    top->addWidget(m_scroll, 1);
    fitToScreen();

    connect(m_first, &QPushButton::clicked, this, [this] { guarded([this] { firstPage(); }); });
    connect(m_prior, &QPushButton::clicked, this, [this] { guarded([this] { priorPage(); }); });
    connect(m_next, &QPushButton::clicked, this, [this] { guarded([this] { nextPage(); }); });
    connect(m_last, &QPushButton::clicked, this, [this] { guarded([this] { lastPage(); }); });
    connect(zoomInButton, &QPushButton::clicked, this, [this] { zoomIn(); });
    connect(zoomOutButton, &QPushButton::clicked, this, [this] { zoomOut(); });
    connect(printButton, &QPushButton::clicked, this,
        [this] { guarded([this] { printDocument(); }); });
    connect(exportButton, &QPushButton::clicked, this,
        [this] { guarded([this] { exportDocument(); }); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    // The first page now; errors of the report's own handlers reach the caller.
    m_source.ensurePage(0);
    refresh();
    // With interval 0 the timer fires whenever the event loop is idle, so the remaining pages are
    // laid out between the user's events.
    m_more.setInterval(0);
    connect(&m_more, &QTimer::timeout, this, [this] { layOutMore(); });
    if (!m_source.finished())
        m_more.start();
}

PreviewWindow::~PreviewWindow() = default;

// A page's height where the screen has it, else the screen's: the scroll bars and the page's
// last columns stay on the screen the window opens on, its title bar included.
void PreviewWindow::fitToScreen()
{
    const QScreen *here = screen();
    if (!here)
        return;
    const QRect room = here->availableGeometry();
    // The frame a window manager adds is known once the window is shown; until then a title
    // bar's height is kept free.
    const QSize frame = (frameGeometry().size() - size()).expandedTo(QSize(0, 32));
    // For example, before the window is shown the frame counts as 0 by 32; on a 1366 by 728 screen
    // that gives 900 by 696, on a taller one the full 900 by 1000.
    resize(QSize(900, 1000).boundedTo(room.size() - frame));
    // Centred across and put at the top; the max keeps the left edge on screen when the window is
    // as wide as the room.
    move(room.left() + std::max(0, (room.width() - width() - frame.width()) / 2), room.top());
}

void PreviewWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore; only a show asked for by
    // the program refits, now with the real frame known.
    if (!event->spontaneous())
        fitToScreen();
}

template<typename F> void PreviewWindow::guarded(F &&action)
{
    ui::Application::instance()->run(std::forward<F>(action));
}

QString PreviewWindow::statusText() const
{
    const int ready = m_source.pagesReady();
    // With nothing ready the text is "No pages" once layout is finished, and empty while the first
    // page is still being laid out.
    if (ready == 0)
        return m_source.finished() ? QStringLiteral("No pages") : QString();
    // For example, m_current 2 with 5 pages ready and layout unfinished gives "Page 3 of ?".
    return QStringLiteral("Page %1 of %2")
        .arg(m_current + 1)
        .arg(m_source.finished() ? QString::number(ready) : QStringLiteral("?"));
}

void PreviewWindow::layOutMore()
{
    bool failed = false;
    ui::Application::instance()->run([&] {
        // Set before the call and cleared only after it returns, so a throwing ensurePage leaves
        // it true and stops the timer instead of retrying on every tick.
        failed = true;
        // Asks for the page just past the ready ones: one page per tick.
        m_source.ensurePage(m_source.pagesReady());
        failed = false;
    });
    if (failed || m_source.finished()) {
        m_more.stop();
        refresh(); // the page count is known now: "Page 1 of ?" becomes final
    }
}

void PreviewWindow::refresh()
{
    const int ready = m_source.pagesReady();
    if (ready > 0) {
        // Keeps the index inside the ready pages, e.g. 7 with 5 ready becomes 4.
        m_current = std::clamp(m_current, 0, ready - 1);
        renderPage(m_source.page(m_current), ScreenDpi * m_zoom, m_image);
    } else {
        m_image = QImage();
    }
    m_view->updateSize();
    m_status->setText(statusText());
    // Next and Last stay enabled while a later page is ready or layout may still add one.
    const bool more = m_current + 1 < ready || !m_source.finished();
    m_first->setEnabled(m_current > 0);
    m_prior->setEnabled(m_current > 0);
    m_next->setEnabled(more);
    m_last->setEnabled(more);
}

void PreviewWindow::showPage(int index)
{
    // When the page cannot be had, the current page and image are left as they were.
    if (index < 0 || !m_source.ensurePage(index))
        return;
    m_current = index;
    refresh();
}

void PreviewWindow::firstPage()
{
    showPage(0);
}

void PreviewWindow::priorPage()
{
    showPage(m_current - 1);
}

void PreviewWindow::nextPage()
{
    showPage(m_current + 1);
}

void PreviewWindow::lastPage()
{
    // All pages are laid out before the jump; with none, showPage(-1) returns at once.
    m_source.finish();
    showPage(m_source.pagesReady() - 1);
}

void PreviewWindow::setZoom(double zoom)
{
    // Stepping by 1.25 from 1, seven zoomIn steps reach the 4 cap (1.25^7 is about 4.77) and seven
    // zoomOut steps reach 0.25.
    m_zoom = std::clamp(zoom, MinZoom, MaxZoom);
    refresh();
}

void PreviewWindow::zoomIn()
{
    setZoom(m_zoom * 1.25);
}

void PreviewWindow::zoomOut()
{
    setZoom(m_zoom / 1.25);
}

// With "No pages" Print and Export stay open: pressed, they say there is nothing to do.
void PreviewWindow::printDocument()
{
    if (nothingTo(m_source, QStringLiteral("print")))
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_source.title());
    QPrintDialog dialog(&printer, this);
    if (ui::dialogs().showModal(dialog) != QDialog::Accepted)
        return;
    printPages(m_source, printer);
    // Updates the status and buttons from the source's page count after printing.
    refresh();
}

void PreviewWindow::exportDocument()
{
    if (nothingTo(m_source, QStringLiteral("export")))
        return;
    const QStringList filters = exportFilters();
    QFileDialog dialog(this, QStringLiteral("Export Report"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    if (ui::dialogs().showModal(dialog) != QDialog::Accepted)
        return;
    // value(0) gives an empty string when nothing is selected, which the next check turns away.
    QString path = dialog.selectedFiles().value(0);
    if (path.isEmpty())
        return;
    std::optional<ExportFormat> format = formatForFile(path);
    if (!format) {
        // No known suffix: the chosen filter decides, and lends its suffix to the name.
        const int index = std::max(0, int(filters.indexOf(dialog.selectedNameFilter())));
        format = ExportFormat(index);
        // For example, a filter ending "(*.pdf)" gives "pdf)" here, the last character is dropped,
        // and "report" becomes "report.pdf".
        const QString pattern = filters[index].section(QStringLiteral("*."), 1);
        path += '.' + pattern.left(pattern.size() - 1);
    }
    exportPages(m_source, path, *format);
    refresh();
}

} // namespace report
