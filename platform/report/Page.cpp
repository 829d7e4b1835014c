/*
 * Keeps a process-wide table that gives each distinct font a number, describes page setups and
 * band names, and draws laid-out pages on any paint device. All layout is measured in points on a
 * fixed 72-dots-per-inch image, so the result does not depend on the screen. paintPage scales the
 * painter from points to device dots and draws each step of a page in order. renderPage prepares a
 * white image of the right size and paints one page into it. renderDocument first has the source
 * lay out every page, then sets each page's paper before painting it on a paged device.
 */
#include "platform/report/Page.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextDocument>

#include <mutex>
#include <stdexcept>

namespace report {

namespace {

// A font's number is its index in fonts; the lock serialises every lookup and insertion from any
// thread.
struct FontTable
{
    std::mutex lock;
    std::vector<QFont> fonts;
};

FontTable &fontTable()
{
    // Never destroyed: a font freed after the application is gone would free its font
    // engine too late.
    static FontTable *const table = new FontTable;
    return *table;
}

} // namespace

quint32 fontNumber(const QFont &font)
{
    // Two linear passes: the cheap isCopyOf check catches a font shared with an earlier call, and
    // full equality catches an equal font built separately.
    FontTable &table = fontTable();
    const std::lock_guard<std::mutex> hold(table.lock);
    // Mostly the very font given before, known without comparing it whole.
    for (size_t i = 0; i < table.fonts.size(); ++i)
        if (table.fonts[i].isCopyOf(font))
            return quint32(i);
    for (size_t i = 0; i < table.fonts.size(); ++i)
        if (table.fonts[i] == font)
            return quint32(i);
    // The index is capped so a stored number can never equal the NoFont sentinel.
    if (table.fonts.size() >= NoFont)
        throw std::runtime_error("Too many different fonts in the reports");
    table.fonts.push_back(font);
    return quint32(table.fonts.size() - 1);
}

QFont fontOfNumber(quint32 number)
{
    // NoFont gives a default QFont without taking the lock.
    if (number == NoFont)
        return QFont();
    FontTable &table = fontTable();
    const std::lock_guard<std::mutex> hold(table.lock);
    // Any number never handed out by fontNumber throws rather than reading past the table.
    if (number >= table.fonts.size())
        throw std::out_of_range("No font has that number");
    return table.fonts[number];
}

PageSetup PageSetup::a4(QPageLayout::Orientation orientation)
{
    PageSetup s;
    s.orientation = orientation;
    return s;
}

PageSetup PageSetup::roll(double width)
{
    PageSetup s;
    // A height of 0 is what isRoll tests for; a roll also gets narrow 3 mm margins.
    s.paper = QSizeF(width, 0);
    s.margins = QMarginsF(mm(3), mm(3), mm(3), mm(3));
    return s;
}

QSizeF PageSetup::size() const
{
    // A roll is never transposed, since its zero height would otherwise become its width.
    return orientation == QPageLayout::Landscape && !isRoll() ? paper.transposed() : paper;
}

QString bandTypeName(BandType type)
{
    switch (type) {
    case BandType::Title:
        return QStringLiteral("title");
    case BandType::PageHeader:
        return QStringLiteral("pageHeader");
    case BandType::ColumnHeader:
        return QStringLiteral("columnHeader");
    case BandType::GroupHeader:
        return QStringLiteral("groupHeader");
    case BandType::Detail:
        return QStringLiteral("detail");
    case BandType::SubDetailHeader:
        return QStringLiteral("subDetailHeader");
    case BandType::SubDetail:
        return QStringLiteral("subDetail");
    case BandType::SubDetailFooter:
        return QStringLiteral("subDetailFooter");
    case BandType::GroupFooter:
        return QStringLiteral("groupFooter");
    case BandType::Summary:
        return QStringLiteral("summary");
    case BandType::PageFooter:
        return QStringLiteral("pageFooter");
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

QPaintDevice *layoutDevice()
{
    // 72 dots per inch: one dot is one point.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        // 72 / 0.0254 is about 2834.6 dots per metre, stored as 2835, so the image reports 72 dpi.
        image.setDotsPerMeterX(qRound(72 / 0.0254));
        image.setDotsPerMeterY(qRound(72 / 0.0254));
        return image;
    }();
    return &device;
}

QFontMetricsF layoutMetrics(const QFont &font)
{
    return QFontMetricsF(font, layoutDevice());
}

namespace {

// The painter works in points; a font's point size must then not be scaled a second time by
// the device's resolution.
QFont deviceFont(QFont font, double dpi)
{
    // A font sized in pixels has no point size (-1) and is passed through unchanged. Example: 10
    // pt at 300 dpi becomes 2.4 pt, which the painter's 300/72 scale brings back to 10 pt on
    // paper.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 72.0 / dpi);
    return font;
}

QString pageText(const PageOp &op, const Page &page)
{
    // Until the report's length is known, the total prints as "?", e.g. "Page 3 of ?".
    const QString count = page.count > 0 ? QString::number(page.count) : QStringLiteral("?");
    switch (op.system) {
    case SystemData::PageCount:
        return op.text + count;
    case SystemData::PageOfPages:
        return op.text + QStringLiteral("Page %1 of %2").arg(page.number).arg(count);
    default:
        // PageNumber and every other SystemData value print the page number.
        return op.text + QString::number(page.number);
    }
}

void paintRichText(QPainter &painter, const PageOp &op, double scale)
{
    // Laid out again at the device's own resolution: the document then measures its fonts
    // for the device it is drawn on.
    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(painter.device());
    doc.setDefaultFont(op.font());
    doc.setDocumentMargin(0);
    doc.setHtml(op.text);
    // The width is given in device dots, because the painter is later left with only a
    // translation.
    doc.setTextWidth(op.rect.width() * scale);
    painter.save();
    // The frame's top left is mapped through the point scale, and then the scale is dropped so the
    // document draws in device units.
    const QPointF origin = painter.transform().map(op.rect.topLeft());
    painter.setTransform(QTransform::fromTranslate(origin.x(), origin.y()));
    // A little room below the frame, for a last line measured a hair taller on the device.
    doc.drawContents(
        &painter, QRectF(0, 0, op.rect.width() * scale, (op.rect.height() + 2) * scale));
    painter.restore();
}

} // namespace

void paintPage(QPainter &painter, const Page &page)
{
    // The Y resolution alone sets the scale for fonts and rich text; the X axis is scaled
    // separately below.
    const double dpi = painter.device()->logicalDpiY();
    const double scale = dpi / 72.0;
    painter.save();
    painter.scale(painter.device()->logicalDpiX() / 72.0, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const PageOp &op : page.ops) {
        switch (op.kind) {
        case PageOp::Text:
        case PageOp::PageText:
            painter.setPen(op.color);
            painter.setFont(deviceFont(op.font(), dpi));
            // TextDontClip lets text taller or wider than its frame still show.
            painter.drawText(op.rect, op.alignment | Qt::TextDontClip,
                op.kind == PageOp::Text ? op.text : pageText(op, page));
            break;
        case PageOp::Line:
            painter.setPen(QPen(op.color, op.penWidth));
            painter.drawLine(op.rect.topLeft(), op.rect.bottomRight());
            break;
        case PageOp::Rect:
        case PageOp::Ellipse:
            // A pen width of 0 or less draws no outline.
            painter.setPen(op.penWidth > 0 ? QPen(op.color, op.penWidth) : QPen(Qt::NoPen));
            painter.setBrush(op.fill.isValid() ? QBrush(op.fill) : QBrush(Qt::NoBrush));
            if (op.kind == PageOp::Rect)
                painter.drawRect(op.rect);
            else
                painter.drawEllipse(op.rect);
            // The brush is cleared so later steps do not inherit this shape's fill.
            painter.setBrush(Qt::NoBrush);
            break;
        case PageOp::Image:
            if (op.picture)
                painter.drawImage(op.rect, *op.picture);
            break;
        case PageOp::RichText:
            paintRichText(painter, op, scale);
            break;
        }
    }
    painter.restore();
}

QImage renderPage(const Page &page, double dpi)
{
    QImage image;
    renderPage(page, dpi, image);
    return image;
}

void renderPage(const Page &page, double dpi, QImage &image)
{
    // Points are converted to pixels, with at least 1 each way; e.g. 595.3 pt at 96 dpi gives
    // 793.7, rounded to 794.
    const QSize size(qMax(1, qRound(page.size.width() * dpi / 72.0)),
        qMax(1, qRound(page.size.height() * dpi / 72.0)));
    // The caller's image is reused only when both size and format match; otherwise a new one is
    // allocated.
    if (image.size() != size || image.format() != QImage::Format_ARGB32_Premultiplied)
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    // White fill also clears whatever a reused image held from an earlier page.
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page);
}

namespace {

QPageLayout deviceLayout(const Page &page)
{
    // Paper is named upright; a page wider than high is that paper turned.
    const bool landscape = page.size.width() > page.size.height();
    const QSizeF upright = landscape ? page.size.transposed() : page.size;
    // FuzzyMatch may settle on a standard paper close to the size given; margins are zero because
    // steps carry their own positions.
    return QPageLayout(QPageSize(upright, QPageSize::Point, QString(), QPageSize::FuzzyMatch),
        landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

} // namespace

int renderDocument(QPagedPaintDevice &device, PageSource &source)
{
    // Finishing first means every page and its count exist before anything is drawn.
    source.finish();
    const int pages = source.pagesReady();
    if (pages == 0)
        return 0;
    // The first page's layout must be set before begin, since begin opens the first page.
    device.setPageLayout(deviceLayout(source.page(0)));
    QPainter painter;
    if (!painter.begin(&device))
        throw std::runtime_error("The printer or file could not be opened");
    for (int i = 0; i < pages; ++i) {
        if (i > 0) {
            // The layout is set before newPage so that the new page takes this page's paper and
            // orientation.
            device.setPageLayout(deviceLayout(source.page(i)));
            if (!device.newPage())
                throw std::runtime_error("A new page could not be started");
        }
        paintPage(painter, source.page(i));
    }
    if (!painter.end())
        throw std::runtime_error("The document could not be finished");
    return pages;
}

} // namespace report
