#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <deque>
#include <memory>
#include <vector>

class QFontMetricsF;
class QPagedPaintDevice;
class QPainter;
class QPaintDevice;

namespace report {

// Lengths in the report layer are points (1/72 inch), measured from the page's top left.
constexpr double mm(double v)
{
    return v * 72.0 / 25.4;
}
constexpr double inch(double v)
{
    return v * 72.0;
}
// Design pixels, at 96 to the inch.
constexpr double px(double v)
{
    return v * 72.0 / 96.0;
}

struct PageSetup
{
    QSizeF paper {mm(210), mm(297)}; // portrait width and height; height 0 makes a roll
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins {mm(10), mm(10), mm(10), mm(10)};

    static PageSetup a4(QPageLayout::Orientation orientation = QPageLayout::Portrait);
    // A receipt roll: one page as long as its content.
    static PageSetup roll(double width = mm(80));
    bool isRoll() const { return paper.height() <= 0; }
    QSizeF size() const; // as the page lies, after the orientation
};

enum class BandType {
    Title,
    PageHeader,
    ColumnHeader,
    GroupHeader,
    Detail,
    SubDetailHeader,
    SubDetail,
    SubDetailFooter,
    GroupFooter,
    Summary,
    PageFooter,
};
QString bandTypeName(BandType type);

enum class SystemData {
    PageNumber,
    PageCount,
    PageOfPages, // "Page n of m"
    Date,
    Time,
    DateTime,
    ReportTitle,
    DetailNumber, // the running number of the detail band
};

// The fonts of drawing steps, each kept once for the process under a number: a step holds its
// font's number, so making, moving and freeing the hundreds of steps of a page share no font.
// Reports use a few fonts each, so the table stays small.
constexpr quint32 NoFont = 0xffffffff;
// The number of a font equal to this one, given it first when none is.
quint32 fontNumber(const QFont &font);
// The font of a number; the application's font for NoFont.
QFont fontOfNumber(quint32 number);

// One drawing step of a laid-out page.
struct PageOp
{
    enum Kind { Text, PageText, Line, Rect, Ellipse, Image, RichText };
    Kind kind = Text;
    QRectF rect; // a line runs from the top left to the bottom right corner
    QString text; // Text: one line; PageText: what stands before the number; rich text
    quint32 fontNumber = NoFont; // see fontNumber()
    QColor color = Qt::black; // text and outline
    QColor fill; // shapes; invalid for none
    double penWidth = 0.5;
    int alignment = Qt::AlignLeft | Qt::AlignTop;
    SystemData system = SystemData::PageNumber;
    // Image: the picture, shared with its item; none for the other steps, which then make
    // and free no picture.
    std::shared_ptr<const QImage> picture;

    QImage image() const { return picture ? *picture : QImage(); }
    QFont font() const { return fontOfNumber(fontNumber); }
    void setFont(const QFont &font) { fontNumber = report::fontNumber(font); }
};

// One text item of a printed band, as the text-like exports write it.
struct Cell
{
    // Constructors of its own: with the implicit one an empty cell is cleared whole before its
    // members are made, which costs a long report more than making them, once an item.
    Cell() { }
    Cell(QString name, QString text, QVariant value, QString mask, QRectF rect, int alignment)
        : name(std::move(name))
        , text(std::move(text))
        , value(std::move(value))
        , mask(std::move(mask))
        , rect(rect)
        , alignment(alignment)
    { }
    QString name;
    QString text;
    QVariant value; // the raw value: numbers stay numbers in a spreadsheet
    QString mask;
    QRectF rect; // on the page
    int alignment = Qt::AlignLeft;
};

struct Row
{
    BandType band = BandType::Detail; // a child band's row carries its parent's type
    std::vector<Cell> cells;
};

struct Page
{
    QSizeF size;
    int number = 0; // printed page number, counted per report
    int count = 0; // pages of its report; 0 while not yet known
    std::vector<PageOp> ops;
    std::vector<Row> rows;
};

// Pages as they become ready: a report's layout, or several reports printed as one job.
// Pages handed out keep their address while the source lives.
class PageSource
{
public:
    virtual ~PageSource() = default;
    // Lays out until page index (from 0) is ready; false when the document has fewer pages.
    virtual bool ensurePage(int index) = 0;
    virtual void finish() = 0;
    virtual bool finished() const = 0;
    virtual int pagesReady() const = 0;
    virtual const Page &page(int index) const = 0;
    virtual QString title() const = 0;
};

// Font metrics in points, the same on every device, so a layout never depends on the screen.
QFontMetricsF layoutMetrics(const QFont &font);
QPaintDevice *layoutDevice();

// Draws a page on any device; the painter's origin is the page's top left corner.
void paintPage(QPainter &painter, const Page &page);
// A page as an image at the given resolution (dots per inch), on white.
QImage renderPage(const Page &page, double dpi);
// The same into an image of the caller's, whose memory is used again when its size fits.
void renderPage(const Page &page, double dpi, QImage &image);
// Lays the whole document out and draws every page on the device; gives the pages drawn.
// Throws when the device cannot be painted on.
int renderDocument(QPagedPaintDevice &device, PageSource &source);

} // namespace report
