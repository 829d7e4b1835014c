/*
 * Writes report pages into a PageSpool and reads each back from the Place its write returned,
 * comparing every step and cell with the page that was written. makePage builds one fixed page
 * from a PageSpec, so pages of the usual layout differ only in texts and values drawn from their
 * number, and each Change alters one part to give another layout. expectSame compares field by
 * field and also checks null-ness and value types apart from ==. Other cases check that a repeated
 * layout writes fewer bytes, that places never written throw, and that a spool unable to make its
 * file throws on write.
 */
#include "platform/report/PageSpool.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace report;

// What a test page has other than the usual page: its texts and values come from its number.
enum class Change {
    None,
    StepLook,
    StepFrame, // moved by the page's shift
    StepKind,
    Picture,
    NoPicture,
    FewerSteps, // the last left out
    MoreSteps,
    CellName,
    CellMask,
    CellFrame,
    CellAlignment,
    FewerCells,
    FewerRows,
    MoreRows,
    RowBand,
    CellOfAnotherStep, // a cell shows the text of another step than on the usual page
};

// number feeds every text and value of the page; shift is read only for Change::StepFrame, where
// it moves step 1 down by that many units.
struct PageSpec
{
    int number;
    Change change = Change::None;
    double shift = 0;
};

// Each picture is 4 by 2 pixels of one colour, so the red and blue pictures differ in their
// pixels, not in their size.
std::shared_ptr<const QImage> picture(Qt::GlobalColor color)
{
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(color);
    return std::make_shared<const QImage>(image);
}

PageOp step(PageOp::Kind kind, const QRectF &rect, const QString &text)
{
    PageOp op;
    op.kind = kind;
    op.rect = rect;
    op.text = text;
    return op;
}

Cell cell(const QString &name, const QString &text, const QVariant &value, const QRectF &rect)
{
    return {name, text, value, QString(), rect, Qt::AlignLeft};
}

// Builds seven steps, indexed 0 to 6 and later changed by index: the bold title, the row text, an
// accented text, the amount, a blue bar, the picture and the page-of-pages text. For n = 3 the
// texts are "Row 3", "Café €3" and "4.50". Rows are a page header with one cell and a detail row
// with nine cells, whose texts are taken from the steps, so cells and steps share them.
Page makePage(const PageSpec &spec)
{
    // These are built once and shared by every page, so pages of one layout point to the same
    // picture and carry the same font number.
    static const auto logo = picture(Qt::red);
    static const auto other = picture(Qt::blue);
    static const quint32 bold = fontNumber(QFont(QStringLiteral("Arial"), 10, QFont::Bold));
    const int n = spec.number;
    const Change change = spec.change;
    Page page;
    page.size = QSizeF(400, 300);
    page.number = n;
    page.ops.push_back(step(PageOp::Text, {10, 10, 100, 12}, QStringLiteral("Statement")));
    page.ops.back().fontNumber = bold;
    page.ops.push_back(step(PageOp::Text, {10, 30, 60, 12}, QStringLiteral("Row %1").arg(n)));
    page.ops.push_back(
        step(PageOp::Text, {80, 30, 60, 12}, QStringLiteral("Caf\u00e9 \u20ac%1").arg(n)));
    page.ops.push_back(step(PageOp::Text, {150, 30, 60, 12}, QString::number(n * 1.5, 'f', 2)));
    page.ops.back().alignment = Qt::AlignRight | Qt::AlignTop;
    page.ops.push_back(step(PageOp::Rect, {10, 50, 200, 2}, QString()));
    page.ops.back().fill = Qt::blue;
    page.ops.back().penWidth = 1;
    page.ops.push_back(step(PageOp::Image, {220, 10, 16, 8}, QString()));
    page.ops.back().picture = change == Change::Picture ? other : logo;
    page.ops.push_back(step(PageOp::PageText, {300, 280, 80, 12}, QStringLiteral("Page ")));
    page.ops.back().system = SystemData::PageOfPages;
    // Each change touches one step only, after all seven are in place; FewerSteps drops the
    // page-of-pages step and MoreSteps adds a line after it.
    if (change == Change::StepLook)
        page.ops[1].color = Qt::darkGreen;
    if (change == Change::StepFrame)
        page.ops[1].rect.translate(0, spec.shift);
    if (change == Change::StepKind)
        page.ops[4].kind = PageOp::Ellipse;
    if (change == Change::NoPicture)
        page.ops[5].picture = nullptr;
    if (change == Change::FewerSteps)
        page.ops.pop_back();
    if (change == Change::MoreSteps)
        page.ops.push_back(step(PageOp::Line, {10, 60, 200, 0}, QString()));

    const auto text = [&page](size_t i) { return page.ops[i].text; };
    Row head {BandType::PageHeader,
        {cell(QStringLiteral("title"), text(0), text(0), {10, 10, 100, 12})}};
    Row detail {BandType::Detail, {}};
    // With CellOfAnotherStep the cell shows the amount's text while its value stays the row text,
    // so a cell's text and value need not come from the same step.
    detail.cells.push_back(cell(QStringLiteral("no"),
        change == Change::CellOfAnotherStep ? text(3) : text(1), text(1), {10, 30, 60, 12}));
    detail.cells.push_back(cell(QStringLiteral("cafe"), text(2), n, page.ops[2].rect));
    // The amount has its own mask and a frame 14 high against the step's 12, so its cell frame is
    // not the step's frame.
    detail.cells.push_back({QStringLiteral("amount"), text(3), n * 1.5, QStringLiteral("#,##0.00"),
        {150, 30, 60, 14}, Qt::AlignRight});
    // The day n % 28 + 1 stays within 1 to 28, a valid day for any n; page 28 gets day 1.
    detail.cells.push_back(cell(QStringLiteral("date"), QStringLiteral("%1/03/2026").arg(n),
        QDate(2026, 3, n % 28 + 1), {220, 30, 60, 12}));
    detail.cells.push_back(
        cell(QStringLiteral("empty"), QString(), QVariant(), {280, 30, 20, 12}));
    detail.cells.push_back(cell(QStringLiteral("list"), QStringLiteral("a,b"),
        QStringList {QStringLiteral("a"), QString::number(n)}, {300, 30, 20, 12}));
    // The minute n % 60 stays within 0 to 59, so even 1500 pages never build an invalid time.
    detail.cells.push_back(cell(QStringLiteral("at"), QString(),
        QDateTime(QDate(2026, 3, 7), QTime(9, n % 60), Qt::UTC), {320, 30, 20, 12}));
    // A field's null keeps its type: a null text and a null number.
    detail.cells.push_back(cell(QStringLiteral("none"), QString(),
        QVariant(QMetaType::fromType<QString>()), {340, 30, 20, 12}));
    // The text "0" goes with a null double, so the shown text and the stored value are kept apart.
    detail.cells.push_back(cell(QStringLiteral("zero"), QStringLiteral("0"),
        QVariant(QMetaType::fromType<double>()), {360, 30, 20, 12}));
    // This reference is taken after the last push_back into cells; taken earlier, a growing vector
    // could leave it pointing at freed storage.
    Cell &amount = detail.cells[2];
    if (change == Change::CellName)
        amount.name = QStringLiteral("total");
    if (change == Change::CellMask)
        amount.mask = QStringLiteral("#,##0");
    if (change == Change::CellFrame)
        amount.rect.setHeight(16);
    if (change == Change::CellAlignment)
        amount.alignment = Qt::AlignHCenter;
    if (change == Change::FewerCells)
        detail.cells.pop_back();
    if (change == Change::RowBand)
        detail.band = BandType::Summary;
    page.rows = {head, detail};
    if (change == Change::FewerRows)
        page.rows.pop_back();
    if (change == Change::MoreRows)
        page.rows.push_back(detail);
    return page;
}

// An ASSERT_EQ on a size returns from this function at once, so the loops never index past the
// shorter list. Step and cell mismatches use EXPECT, so every differing one is reported with its
// place.
void expectSame(const Page &got, const Page &want, const std::string &where)
{
    ASSERT_EQ(got.ops.size(), want.ops.size()) << where;
    for (size_t i = 0; i < got.ops.size(); ++i) {
        const PageOp &a = got.ops[i], &b = want.ops[i];
        // text.isNull is compared apart from == because == holds between a null and an empty
        // QString.
        EXPECT_TRUE(a.kind == b.kind && a.rect == b.rect && a.text == b.text
            && a.text.isNull() == b.text.isNull() && a.fontNumber == b.fontNumber
            && a.color == b.color && a.fill == b.fill && a.penWidth == b.penWidth
            && a.alignment == b.alignment && a.system == b.system && a.image() == b.image())
            << where << " step " << i;
    }
    ASSERT_EQ(got.rows.size(), want.rows.size()) << where;
    for (size_t r = 0; r < got.rows.size(); ++r) {
        const Row &row = got.rows[r], &wanted = want.rows[r];
        EXPECT_EQ(row.band, wanted.band) << where << " row " << r;
        ASSERT_EQ(row.cells.size(), wanted.cells.size()) << where << " row " << r;
        for (size_t c = 0; c < row.cells.size(); ++c) {
            const Cell &a = row.cells[c], &b = wanted.cells[c];
            // The value's typeId and isNull are checked apart from ==, so the "none" and "zero"
            // cells fail if they come back with another type or as non-null.
            EXPECT_TRUE(a.name == b.name && a.text == b.text && a.text.isNull() == b.text.isNull()
                && a.value == b.value && a.value.typeId() == b.value.typeId()
                && a.value.isNull() == b.value.isNull() && a.mask == b.mask && a.rect == b.rect
                && a.alignment == b.alignment)
                << where << " row " << r << " cell " << c;
        }
    }
}

struct SpoolCase
{
    const char *name;
    std::vector<PageSpec> pages;
};

// Pages that share their layout are written as its texts and values: each still reads back as
// it was written, whatever page came before it, in any order and more than once.
TEST(PageSpoolTest, PagesReadBackAsTheyWereWritten)
{
    // Each case sets where a changed page falls among pages of the usual layout: in the middle,
    // first, in alternation, or once before another layout that repeats.
    std::vector<SpoolCase> cases {
        {"the same layout", {{1}, {2}, {3}, {4}}},
        {"a step looks different", {{1}, {2}, {3, Change::StepLook}, {4}, {5}}},
        {"a step stands elsewhere", {{1}, {2}, {3, Change::StepFrame, 5}, {4}}},
        {"a step of another kind", {{1}, {2}, {3, Change::StepKind}, {4}}},
        {"another picture", {{1}, {2}, {3, Change::Picture}, {4}}},
        {"no picture", {{1}, {2}, {3, Change::NoPicture}, {4}}},
        {"a picture where the layout has none",
            {{1, Change::NoPicture}, {2, Change::NoPicture}, {3}, {4, Change::NoPicture}}},
        {"fewer steps", {{1}, {2}, {3, Change::FewerSteps}, {4}}},
        {"more steps", {{1}, {2}, {3, Change::MoreSteps}, {4}}},
        {"a cell named otherwise", {{1}, {2}, {3, Change::CellName}, {4}}},
        {"a cell with another mask", {{1}, {2}, {3, Change::CellMask}, {4}}},
        {"a cell in another frame", {{1}, {2}, {3, Change::CellFrame}, {4}}},
        {"a cell aligned otherwise", {{1}, {2}, {3, Change::CellAlignment}, {4}}},
        {"fewer cells", {{1}, {2}, {3, Change::FewerCells}, {4}}},
        {"fewer rows", {{1}, {2}, {3, Change::FewerRows}, {4}}},
        {"more rows", {{1}, {2}, {3, Change::MoreRows}, {4}}},
        {"a row of another band", {{1}, {2}, {3, Change::RowBand}, {4}}},
        {"a cell showing another step's text", {{1}, {2}, {3, Change::CellOfAnotherStep}, {4}}},
        {"two layouts in turn",
            {{1}, {2, Change::StepLook}, {3}, {4, Change::StepLook}, {5}, {6, Change::StepLook},
                {7}}},
        {"the differing page first", {{1, Change::FewerSteps}, {2}, {3}, {4}}},
        {"a layout met once, then another repeated",
            {{1, Change::CellMask}, {2, Change::CellName}, {3, Change::CellName}, {4}, {5}}},
    };
    // More layouts, each repeated, than are kept: the later ones are written whole.
    SpoolCase many {"many layouts", {}};
    // Pages 2i+1 and 2i+2 share the shift i, giving 24 layouts, each met twice in a row. Pages 1
    // and 2 get shift 0, the usual frame.
    for (int i = 0; i < 24; ++i) {
        many.pages.push_back({2 * i + 1, Change::StepFrame, double(i)});
        many.pages.push_back({2 * i + 2, Change::StepFrame, double(i)});
    }
    cases.push_back(many);

    // A new spool is made for each case, so no layout carries over from an earlier case.
    for (const SpoolCase &test : cases) {
        PageSpool spool;
        std::vector<Page> written;
        std::vector<PageSpool::Place> places;
        for (const PageSpec &spec : test.pages) {
            written.push_back(makePage(spec));
            places.push_back(spool.write(written.back()));
        }
        // Reads run from the last page back to the first, so each page is read after a later one
        // and not after the page it was written after.
        for (size_t i = written.size(); i-- > 0;) {
            Page page;
            spool.read(places[i], page);
            expectSame(page, written[i], std::string(test.name) + ", page " + std::to_string(i));
        }
        // Reading page 1 twice more after all the others shows that a read leaves nothing behind
        // that changes the next read.
        for (int again = 0; again < 2; ++again) {
            Page page;
            spool.read(places[1], page);
            expectSame(page, written[1], std::string(test.name) + ", page 1 again");
        }
    }
}

// Past the file's first batch the pages are read from the file itself.
TEST(PageSpoolTest, PagesReadBackFromTheFile)
{
    PageSpool spool;
    std::vector<PageSpec> specs;
    // Every seventh page (n = 7, 14, …) has the taller amount frame, so the layout keeps changing
    // through the file. Index 6 is page 7, the first changed page, and index 7 is the usual page
    // after it.
    for (int n = 1; n <= 1500; ++n)
        specs.push_back({n, n % 7 == 0 ? Change::CellFrame : Change::None});
    std::vector<PageSpool::Place> places;
    for (const PageSpec &spec : specs)
        places.push_back(spool.write(makePage(spec)));
    // Index 0 comes again at the end, after reads far into the file. makePage rebuilds each wanted
    // page because these pages were not kept.
    for (size_t i : {size_t(0), size_t(6), size_t(7), size_t(700), size_t(1499), size_t(0)}) {
        Page page;
        spool.read(places[i], page);
        expectSame(page, makePage(specs[i]), "page " + std::to_string(i));
    }
}

// Page 2 repeats page 1's layout and must take fewer bytes. Page 3's recoloured step breaks that
// layout and must take more than page 2.
TEST(PageSpoolTest, APageRepeatingTheLayoutOfTheOneBeforeTakesLessRoom)
{
    PageSpool spool;
    const PageSpool::Place first = spool.write(makePage({1}));
    const PageSpool::Place second = spool.write(makePage({2}));
    const PageSpool::Place differing = spool.write(makePage({3, Change::StepLook}));
    EXPECT_LT(second.size, first.size);
    EXPECT_GT(differing.size, second.size);
}

// Whether the bytes asked for are still in memory or in the file.
TEST(PageSpoolTest, APlaceNeverWrittenCannotBeRead)
{
    PageSpool spool;
    PageSpool::Place last;
    for (int n = 1; n <= 1500; ++n)
        last = spool.write(makePage({n}));
    Page page;
    // A size far past anything written, a size running past the last page and an offset beyond it
    // must each throw std::runtime_error instead of giving a page.
    EXPECT_THROW(spool.read({0, 100000000}, page), std::runtime_error);
    EXPECT_THROW(spool.read({last.offset, last.size + 1000}, page), std::runtime_error);
    EXPECT_THROW(spool.read({last.offset + 1000000, last.size}, page), std::runtime_error);
}

TEST(PageSpoolTest, AFileThatCannotBeMadeFailsTheWrite)
{
    // The temporary folder named is a file: nothing can be made in it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile notFolder(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(notFolder.open(QIODevice::WriteOnly));
    notFolder.close();
    // The old value, and whether TMPDIR was set at all, are saved so that it can be put back or
    // unset after the write.
    const QByteArray previous = qgetenv("TMPDIR");
    const bool had = qEnvironmentVariableIsSet("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(notFolder.fileName()));
    // The spool is made only after TMPDIR points at a plain file, and the failure is expected from
    // the first write, not from construction.
    PageSpool spool;
    EXPECT_THROW(spool.write(makePage({1})), std::runtime_error);
    if (had)
        qputenv("TMPDIR", previous);
    else
        qunsetenv("TMPDIR");
}

} // namespace
