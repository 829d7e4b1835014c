/*
 * Tests single report items through ReportFixture: text formatting, field binding, fonts captured
 * per step, wrapping and stretching, system data, shapes and rich text. layOut finishes a report
 * whose detail prints once, keeps its Layout in the fixture, and returns that layout's first page.
 * ops picks the drawing steps of one kind in page order, so tests can index them.
 */
#include "ReportFixture.h"

#include <QPainter>

namespace {

using namespace report;

class ReportItemTest : public test::ReportFixture
{
protected:
    // The one page of a report whose detail prints once.
    const Page &layOut(Report &r)
    {
        // Assigning here destroys the layout of the previous call. Holding the current one in the
        // fixture keeps the returned Page reference alive after this function returns.
        m_pages = r.layout();
        m_pages->finish();
        return m_pages->page(0);
    }
    static std::vector<const PageOp *> ops(const Page &page, PageOp::Kind kind)
    {
        // The pointers point into page.ops and stay usable only while that page exists.
        std::vector<const PageOp *> out;
        for (const PageOp &op : page.ops)
            if (op.kind == kind)
                out.push_back(&op);
        return out;
    }

private:
    std::unique_ptr<Layout> m_pages;
};

TEST_F(ReportItemTest, TextsShowValuesThroughTheProgramsFormats)
{
    addSales({{"C1", "CSL", "7", 1250.5}});
    auto sales = salesQuery();
    sales->fieldByName(u"TRANSNET")->displayFormat = "###,###,##0.00";
    struct Case
    {
        std::function<QVariant()> value;
        QString mask, expected;
    };
    // Each value is paired with its mask and expected text. 2 March 2026 prints day first as
    // 02/03/2026, true with "Yes;No" gives the first part, a null prints empty whatever the mask,
    // and a string ignores a numeric mask.
    const std::vector<Case> expressions {
        {[] { return 1250.5; }, "###,###,##0.00", "1,250.50"},
        {[] { return 16.0; }, "", "16"},
        {[] { return 16.0; }, "#0.00%", "16.00%"},
        {[] { return qint64(1234567); }, "", "1234567"},
        {[] { return QDate(2026, 3, 2); }, "", "02/03/2026"},
        {[] { return true; }, "Yes;No", "Yes"},
        {[] { return QVariant(); }, "0.00", ""},
        {[] { return QStringLiteral("text"); }, "0.00", "text"},
    };
    Report r;
    r.dataSet = sales.get();
    Band &d = r.band(BandType::Detail);
    for (size_t i = 0; i < expressions.size(); ++i)
        d.addExpression({0, 12.0 * double(i), 100, 12}, expressions[i].value, expressions[i].mask);
    // These four fields follow the eight expressions, so in the row their cells are at indexes 8
    // to 11, in the order they were added.
    d.addField({0, 200, 100, 12}, *sales, "TRANSNET"); // the field's own display format
    d.addField({0, 212, 100, 12}, *sales, "TRANSNET", "0.0"); // the item's mask wins
    d.addField({0, 224, 100, 12}, *sales, "TRANSDATE");
    d.addField({0, 236, 100, 12}, *sales, "PAYTYPE"); // null
    QStringList expected;
    for (const Case &c : expressions)
        expected << c.expected;
    expected << "1,250.50"
             << "1250.5"
             << "02/03/2026"
             << "";
    const Page &page = layOut(r);
    ASSERT_EQ(page.rows.size(), 1u);
    QStringList texts;
    for (const Cell &c : page.rows[0].cells)
        texts << c.text;
    EXPECT_EQ(texts, expected);
    // Numbers keep their value for the spreadsheet.
    EXPECT_EQ(page.rows[0].cells[8].value.toDouble(), 1250.5);
    EXPECT_EQ(page.rows[0].cells[8].mask, "###,###,##0.00");
}

// A field's text follows its query opened again on other columns, and another query given
// to the item.
TEST_F(ReportItemTest, FieldTextsFollowTheirQueryOpenedAgain)
{
    addSales({{"C1", "CSL", "7", 1250.5}});
    auto sales = salesQuery();
    Report r;
    r.dataSet = sales.get();
    DataText &no = r.band(BandType::Detail).addField({0, 0, 100, 12}, *sales, "TRANSNO");
    // Each call lays the report out again and returns the first cell's text, so it shows how the
    // field resolves its column right now.
    const auto printed = [&r] {
        auto pages = r.layout();
        pages->finish();
        return pages->page(0).rows.at(0).cells.at(0).text;
    };
    EXPECT_EQ(printed(), "7");
    sales->close();
    // After reopening, TRANSNO names the TRANSTYPE column, and the field is found again by name to
    // print "CSL".
    sales->setSql("Select CUSTNO, TRANSTYPE as TRANSNO, TRANSNO as Other from RvSales");
    sales->open();
    EXPECT_EQ(printed(), "CSL");
    db::Query other(&conn);
    other.setSql("Select CUSTNO as TRANSNO from RvSales");
    other.open();
    // Giving the item another query makes it read that query's TRANSNO, which there is CUSTNO.
    no.dataSet = &other;
    EXPECT_EQ(printed(), "C1");
    no.fieldName = "CUSTNO";
    no.dataSet = sales.get();
    EXPECT_EQ(printed(), "C1");
}

TEST_F(ReportItemTest, TextStepsKeepTheFontTheirItemHadWhenItPrinted)
{
    addStandardSales();
    auto sales = salesQuery();
    Report r;
    r.dataSet = sales.get();
    Band &d = r.band(BandType::Detail);
    d.height = 12;
    DataText &no = d.addField({0, 0, 100, 12}, *sales, "TRANSNO");
    no.font = QFont(QStringLiteral("Arial"), 10);
    // Bold from the third record on, then a font equal to the first one from the fifth.
    d.beforePrint = [&no, &sales](Band &, bool &) {
        const QString n = sales->fieldByName(u"TRANSNO")->asString();
        if (n == "3")
            no.font.setBold(true);
        if (n == "5")
            no.font = QFont(QStringLiteral("Arial"), 10);
    };
    const Page &page = layOut(r);
    const auto texts = ops(page, PageOp::Text);
    // The standard data prints six records, one text step each, numbered 1 to 6 in order.
    ASSERT_EQ(texts.size(), 6u);
    const std::vector<bool> bold {false, false, true, true, false, false};
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i]->text, QString::number(i + 1));
        EXPECT_EQ(texts[i]->font().bold(), bold[i]) << i;
        EXPECT_EQ(texts[i]->font().family(), "Arial") << i;
        EXPECT_EQ(texts[i]->font().pointSizeF(), 10) << i;
    }
    // Equal fonts are one font to the page, however each was made.
    EXPECT_EQ(texts[0]->fontNumber, texts[4]->fontNumber);
    EXPECT_NE(texts[0]->fontNumber, texts[2]->fontNumber);
}

TEST_F(ReportItemTest, WrappedTextStretchesItsBand)
{
    Report r;
    const QString text = "Serial numbers 1001 1002 1003 1004 1005 1006 1007 1008 1009";
    Band &d = r.band(BandType::Detail);
    d.height = 12;
    // The label is 60 points wide and 12 high, far too narrow for the text on one line.
    TextItem &memo = d.addLabel({10, 0, 60, 12}, text);
    memo.wordWrap = true;
    memo.autoStretch = true;
    memo.alignment = Qt::AlignRight;
    Band &next = r.band(BandType::Summary);
    next.addLabel({0, 0, 50, 10}, "after");
    const Page &page = layOut(r);
    const auto lines = ops(page, PageOp::Text);
    // The last text step is the summary's "after" label. Every step before it is a line of the
    // memo.
    ASSERT_GE(lines.size(), 4u); // three of the four are the memo's lines
    const int memoLines = int(lines.size()) - 1;
    // The line height is the gap between the memo's first two lines.
    const double lineHeight = lines[1]->rect.top() - lines[0]->rect.top();
    EXPECT_GT(lineHeight, 0);
    QStringList joined;
    for (int i = 0; i < memoLines; ++i) {
        joined << lines[size_t(i)]->text;
        // Each line must fit the 60-point width within 0.01 and keep the right alignment.
        EXPECT_LE(layoutMetrics(memo.font).horizontalAdvance(lines[size_t(i)]->text), 60.01);
        EXPECT_EQ(lines[size_t(i)]->alignment & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    }
    // Joining the lines with single spaces rebuilds the text, so lines break only at spaces and
    // drop no word.
    EXPECT_EQ(joined.join(' '), text);
    // The next band starts below the last line, not below the band's own 12 points.
    const double memoTop = lines.front()->rect.top();
    // The "after" label sits exactly memoLines line heights below the memo's top, so the band grew
    // by its whole wrapped height.
    EXPECT_NEAR(lines.back()->rect.top() - memoTop, memoLines * lineHeight, 0.01);

    // Without stretching the frame keeps what fits: one line of twelve points.
    memo.autoStretch = false;
    const Page &clipped = layOut(r);
    // With stretching off, two text steps remain, one memo line and the label, and the label
    // starts 12 points down, at the band's own height.
    EXPECT_EQ(ops(clipped, PageOp::Text).size(), 2u);
    EXPECT_NEAR(ops(clipped, PageOp::Text).back()->rect.top() - memoTop, 12, 0.01);
}

TEST_F(ReportItemTest, SystemDataAndPageNumbers)
{
    Report r;
    r.title = "Daily Sales";
    Band &d = r.band(BandType::Detail);
    d.addSystemData({0, 0, 100, 12}, SystemData::ReportTitle);
    d.addSystemData({0, 12, 100, 12}, SystemData::Date, "Date : ");
    d.addSystemData({0, 24, 100, 12}, SystemData::Time);
    d.addSystemData({0, 36, 100, 12}, SystemData::PageOfPages).alignment = Qt::AlignRight;
    d.addSystemData({0, 48, 100, 12}, SystemData::PageNumber, "Page # ");
    // The time is taken before the layout, and the printed date is compared with that time's date
    // in dd/MM/yyyy form.
    const QDateTime before = QDateTime::currentDateTime();
    const Page &page = layOut(r);
    ASSERT_EQ(page.rows.size(), 1u);
    const auto &cells = page.rows[0].cells;
    // Five items print but only three export cells appear. The two page-number items are PageText
    // steps only.
    ASSERT_EQ(cells.size(), 3u); // page numbers are drawn, not exported
    EXPECT_EQ(cells[0].text, "Daily Sales");
    EXPECT_EQ(cells[1].text, "Date : " + before.date().toString("dd/MM/yyyy"));
    EXPECT_TRUE(QTime::fromString(cells[2].text, "HH:mm:ss").isValid())
        << cells[2].text.toStdString();
    const auto numbers = ops(page, PageOp::PageText);
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_EQ(numbers[0]->system, SystemData::PageOfPages);
    // The PageNumber step carries only its prefix as text.
    EXPECT_EQ(numbers[1]->text, "Page # ");
    EXPECT_EQ(page.number, 1);
    EXPECT_EQ(page.count, 1);
}

TEST_F(ReportItemTest, ShapesAndRichTextDraw)
{
    Report r;
    // With zero margins and a 72 dpi render, one pixel matches one point, so pixel positions below
    // are band coordinates.
    r.page.margins = QMarginsF();
    Band &d = r.band(BandType::Detail);
    d.height = 40;
    Shape &box = d.addShape({10, 10, 20, 20}, Shape::Rectangle);
    box.fill = Qt::blue;
    d.addShape({40, 0, 60, 10}, Shape::HorizontalLine).penWidth = 2;
    d.addRichText(
        {110, 0, 80, 10}, "<b>Bold</b> words that wrap over several lines of the narrow frame");
    Band &after = r.band(BandType::Summary);
    after.addLabel({0, 0, 50, 10}, "after");
    const Page &page = layOut(r);
    const QImage image = renderPage(page, 72);
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::blue));
    // The 2-point line runs across y 0 to 10 at x 40 to 100. Pixel (70, 5) is dark, and (70, 8)
    // must stay white.
    EXPECT_EQ(image.pixelColor(70, 5).value(), 0); // on the line
    EXPECT_EQ(image.pixelColor(70, 8), QColor(Qt::white));
    // Something of the rich text is drawn inside its frame.
    bool ink = false;
    // The search scans the rich text frame, x 110 to 190 and y 0 to 12, for any pixel darker than
    // mid grey.
    for (int y = 0; y < 12 && !ink; ++y)
        for (int x = 110; x < 190 && !ink; ++x)
            ink = image.pixelColor(x, y).value() < 128;
    EXPECT_TRUE(ink);
    // The rich text stretched the band: the summary starts below it.
    const auto richOps = ops(page, PageOp::RichText);
    ASSERT_EQ(richOps.size(), 1u);
    // The rich text step grew past 20 points from its 10-point frame, and the summary row starts
    // at or below its bottom.
    EXPECT_GT(richOps[0]->rect.height(), 20);
    EXPECT_GE(page.rows.back().cells[0].rect.top(), richOps[0]->rect.bottom() - 0.01);
    // The export cell holds the text without the bold tags.
    EXPECT_TRUE(page.rows.front().cells[0].text.startsWith("Bold words"));
}

} // namespace
