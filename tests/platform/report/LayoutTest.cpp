/*
 * Tests Report::layout over the fixture's sales data: nested groups and sums, page breaks and page
 * counts, pages parked in a temporary file, print hooks, child and sub-detail bands, columns, roll
 * paper and empty data. A layout is made page by page. ensurePage lays out as far as one page,
 * finish lays out the rest, and while the layout lives the report's data set is held: its controls
 * are disabled and the report is not available. Dropping the layout, even half way, puts the
 * cursor back and frees the report. Several tests size the paper to an exact number of 14-point
 * rows to force page breaks at known places.
 */
#include "ReportFixture.h"

#include "platform/db/DataSource.h"
#include "platform/db/Error.h"

namespace {

using namespace report;

class ReportLayoutTest : public test::ReportFixture
{
};

TEST_F(ReportLayoutTest, NestedGroupsPrintHeadersFootersAndSums)
{
    addStandardSales();
    auto sales = salesQuery();
    SalesReport s;
    buildSalesReport(s, *sales);
    auto pages = s.report.layout();
    // The standard rows and a grand total of 410.5 fit on one page.
    EXPECT_EQ(rows(*pages), standardRows());
    EXPECT_EQ(pages->pagesReady(), 1);
    EXPECT_DOUBLE_EQ(s.grandTotal->asFloat(), 410.5);
}

TEST_F(ReportLayoutTest, FootersPrintOnTheLastRecordOfTheirGroup)
{
    addStandardSales();
    auto sales = salesQuery();
    SalesReport s;
    buildSalesReport(s, *sales);
    QStringList seen;
    // A footer's beforePrint runs while the cursor still stands on its group's last record, here
    // records 3 and 6.
    s.customer->footer.beforePrint
        = [&](Band &, bool &) { seen << sales->fieldByName(u"TRANSNO")->asString(); };
    s.report.layout()->finish();
    EXPECT_EQ(seen, QStringList({"3", "6"}));
}

TEST_F(ReportLayoutTest, PagesRepeatTheirHeadersAndKnowTheirCount)
{
    addManySales(30);
    auto sales = salesQuery();
    SalesReport s;
    buildSalesReport(s, *sales);
    // Room for the page bands and ten rows of 14 points.
    s.report.page.paper = QSizeF(400, 20 + 14 + 140 + 14 + 2 * mm(10) + 1);
    auto pages = s.report.layout();
    pages->finish();
    ASSERT_EQ(pages->pagesReady(), 4);
    int details = 0;
    for (int p = 0; p < pages->pagesReady(); ++p) {
        const Page &page = pages->page(p);
        EXPECT_EQ(page.number, p + 1);
        EXPECT_EQ(page.count, 4);
        const QStringList r = pageRows(page);
        ASSERT_GE(r.size(), 3);
        EXPECT_EQ(r.first(), "pageHeader:Sales by customer") << p;
        EXPECT_EQ(r[1], "columnHeader:Type|No|Net") << p;
        EXPECT_TRUE(r.last().startsWith("pageFooter:")) << p;
        details += int(r.filter("detail:").size());
        // Nothing is drawn below the page footer's top.
        const double footerTop = page.size.height() - mm(10) - 14;
        for (const Row &row : page.rows) {
            if (row.band == BandType::PageFooter)
                continue;
            for (const Cell &c : row.cells)
                EXPECT_LE(c.rect.bottom(), footerTop + 0.01) << c.text.toStdString();
        }
    }
    EXPECT_EQ(details, 30);
}

// A long report parks its later pages in a temporary file: each reads back as it was laid
// out, drawing steps, pictures and export rows alike, and stays put once read.
TEST_F(ReportLayoutTest, ParkedPagesReadBackAsTheyWereLaidOut)
{
    addManySales(30);
    auto sales = salesQuery();
    SalesReport s;
    buildSalesReport(s, *sales);
    s.report.page.paper = QSizeF(400, 20 + 14 + 140 + 14 + 2 * mm(10) + 1);
    QImage logo(8, 4, QImage::Format_RGB32);
    logo.fill(Qt::red);
    s.report.findBand(BandType::PageHeader)->addPicture({200, 0, 16, 8}).image = logo;
    s.report.findBand(BandType::PageHeader)->addShape({0, 18, 300, 2}, Shape::Rectangle).fill
        = Qt::blue;
    // Texts beyond Latin-1, and a null one, come back as they were.
    s.report.findBand(BandType::PageHeader)
        ->addLabel({220, 0, 60, 8}, QStringLiteral("Caf\u00e9 \u20ac5"));
    s.report.findBand(BandType::PageHeader)->addLabel({280, 0, 20, 8}, QString());
    // Dates keep their value; steps in another font, made apart or shared, and steps whose
    // order changes from page to page, keep their look.
    Band &detail = *s.detail;
    detail.addExpression({120, 0, 40, 14}, [] { return QDate(2026, 3, 7); });
    // So do times, instants shown in local time and in UTC, and yes-or-no values.
    detail.addExpression({0, 0, 1, 14}, [] { return QTime(9, 30, 15, 250); });
    detail.addExpression({1, 0, 1, 14}, [] { return QDateTime(QDate(2026, 3, 7), QTime(9, 30)); });
    detail.addExpression(
        {2, 0, 1, 14}, [] { return QDateTime(QDate(2026, 3, 7), QTime(23, 59, 59), Qt::UTC); });
    detail.addExpression({3, 0, 1, 14}, [] { return false; });
    // Values of other types, and texts apart from their values, long or beyond Latin-1.
    detail.addExpression({4, 0, 1, 14}, [] { return QVariant(quint32(7)); });
    detail.addExpression({5, 0, 1, 14}, [] { return QVariant(QStringList {"a", "b"}); });
    s.report.title = QString(300, u'\u0101');
    detail.addSystemData({6, 0, 1, 14}, SystemData::ReportTitle, QStringLiteral("Title: "));
    detail.addLabel({160, 0, 20, 14}, "b").font.setBold(true);
    Label &italic = detail.addLabel({180, 0, 20, 14}, "i");
    italic.font.setItalic(true);
    // The report hook resets the colour at each run, and the detail hook flips it per band. Both
    // runs therefore start from black and give the same alternating colours.
    s.report.beforePrint = [&italic](Report &) { italic.color = Qt::black; };
    detail.beforePrint = [&italic](Band &, bool &) {
        italic.color = italic.color == Qt::black ? Qt::darkGreen : Qt::black;
    };
    // The pages are copied out, so the comparison still has them after the first layout is
    // destroyed at the end of the scope.
    std::deque<Page> kept;
    {
        auto all = s.report.layout();
        all->finish();
        for (int p = 0; p < all->pagesReady(); ++p)
            kept.push_back(all->page(p));
    }
    auto parked = s.report.layout();
    // Keeping one page in memory makes the layout park the others in its temporary file, so pages
    // 1 to 3 are read back from it.
    parked->pagesInMemory = 1;
    parked->finish();
    ASSERT_EQ(parked->pagesReady(), int(kept.size()));
    ASSERT_EQ(kept.size(), 4u);
    for (int p = 0; p < parked->pagesReady(); ++p) {
        const Page &page = parked->page(p);
        const Page &want = kept[size_t(p)];
        EXPECT_EQ(page.number, want.number);
        EXPECT_EQ(page.count, want.count);
        EXPECT_EQ(page.size, want.size);
        ASSERT_EQ(page.ops.size(), want.ops.size()) << p;
        for (size_t i = 0; i < page.ops.size(); ++i) {
            const PageOp &a = page.ops[i], &b = want.ops[i];
            EXPECT_TRUE(a.kind == b.kind && a.rect == b.rect && a.text == b.text
                && a.font() == b.font() && a.color == b.color && a.fill == b.fill
                && a.penWidth == b.penWidth && a.alignment == b.alignment && a.system == b.system
                && a.image() == b.image())
                << "page " << p << " step " << i;
        }
        ASSERT_EQ(page.rows.size(), want.rows.size()) << p;
        for (size_t r = 0; r < page.rows.size(); ++r) {
            ASSERT_EQ(page.rows[r].band, want.rows[r].band);
            ASSERT_EQ(page.rows[r].cells.size(), want.rows[r].cells.size());
            for (size_t c = 0; c < page.rows[r].cells.size(); ++c) {
                const Cell &a = page.rows[r].cells[c], &b = want.rows[r].cells[c];
                EXPECT_TRUE(a.name == b.name && a.text == b.text && a.value == b.value
                    && a.value.typeId() == b.value.typeId() && a.mask == b.mask && a.rect == b.rect
                    && a.alignment == b.alignment)
                    << "page " << p << " row " << r << " cell " << c;
                // QDateTime equality compares instants, so the time spec is checked apart to catch
                // a local time coming back as UTC or the other way.
                if (b.value.typeId() == QMetaType::QDateTime) {
                    EXPECT_EQ(a.value.toDateTime().timeSpec(), b.value.toDateTime().timeSpec());
                }
            }
        }
        EXPECT_EQ(renderPage(page, 36), renderPage(want, 36)) << p;
    }
    // A page read back keeps its address.
    EXPECT_EQ(&parked->page(3), &parked->page(3));
    EXPECT_FALSE(parked->page(3).ops.empty());
}

TEST_F(ReportLayoutTest, FirstPageHeaderAndLastPageFooterCanBeLeftOut)
{
    addManySales(30);
    auto sales = salesQuery();
    SalesReport s;
    buildSalesReport(s, *sales);
    s.report.page.paper = QSizeF(400, 20 + 14 + 140 + 14 + 2 * mm(10) + 1);
    s.report.printFirstPageHeader = false;
    s.report.printLastPageFooter = false;
    auto pages = s.report.layout();
    pages->finish();
    const int last = pages->pagesReady() - 1;
    // With the first page header left out, page 0 starts with the column header, while page 1
    // still starts with the page header. Only the very last page lacks its footer.
    EXPECT_EQ(pageRows(pages->page(0)).first(), "columnHeader:Type|No|Net");
    EXPECT_EQ(pageRows(pages->page(1)).first(), "pageHeader:Sales by customer");
    EXPECT_TRUE(pageRows(pages->page(last - 1)).last().startsWith("pageFooter:"));
    EXPECT_FALSE(pageRows(pages->page(last)).last().startsWith("pageFooter:"));
}

TEST_F(ReportLayoutTest, GroupHeaderKeepsItsFirstDetailAndForcedGroupsStartAPage)
{
    addStandardSales();
    auto sales = salesQuery();
    SalesReport s;
    buildSalesReport(s, *sales);
    s.report.band(BandType::PageHeader).enabled = false;
    s.report.band(BandType::PageFooter).enabled = false;
    // Eleven rows fit: the column header and C1's nine fill ten, so C2's two headers would
    // stand alone at the foot of the page.
    s.report.page.paper = QSizeF(400, 14 * 11 + 2 * mm(10) + 1);
    auto pages = s.report.layout();
    pages->finish();
    ASSERT_EQ(pages->pagesReady(), 2);
    // Page 0 ends on C1's footer. C2's two group headers move to page 1, where they follow the
    // column header together with their first detail.
    EXPECT_EQ(pageRows(pages->page(0)).last(), "groupFooter:Customer total|350.00|3");
    EXPECT_EQ(pageRows(pages->page(1)).mid(0, 3),
        QStringList({"columnHeader:Type|No|Net", "groupHeader:Customer|C2", "groupHeader:CSL"}));
    pages.reset();

    // On A4 everything fits on one page, so any second page comes only from forceNewPage.
    s.report.page = PageSetup::a4();
    s.customer->header.forceNewPage = true;
    pages = s.report.layout();
    pages->finish();
    ASSERT_EQ(pages->pagesReady(), 2);
    EXPECT_EQ(pageRows(pages->page(1))[1], "groupHeader:Customer|C2");
    QStringList expected = standardRows();
    // The new page repeats the column header before C2's group header. In the single-page rows
    // that is index 10, where C2's part begins.
    expected.insert(10, "columnHeader:Type|No|Net");
    EXPECT_EQ(rows(*pages), expected);
}

TEST_F(ReportLayoutTest, BeforePrintHidesBandsAndChangesThem)
{
    addStandardSales();
    auto sales = salesQuery();
    SalesReport s;
    buildSalesReport(s, *sales);
    db::Field *net = sales->fieldByName(u"TRANSNET");
    auto &no = static_cast<TextItem &>(*s.detail->item(u"fldNo"));
    s.detail->beforePrint = [&](Band &band, bool &print) {
        // Records with a net below 40 are hidden and enter no total. C1 keeps 100, 50 and 200,
        // giving 350 over 3, and all of C2 is hidden, giving 0.00 and 0.
        print = net->asFloat() >= 40; // hidden bands count in no total
        band.height = net->asFloat() >= 100 ? 28 : 14;
        // For the record of 200 the No field is disabled, so its row shows only type and net.
        no.enabled = net->asFloat() < 200;
    };
    int after = 0;
    s.detail->afterPrint = [&](Band &) { ++after; };
    Label &caption = static_cast<Label &>(*s.type->footer.items().front());
    s.type->footer.beforePrint = [&](Band &, bool &) {
        caption.caption = sales->fieldByName(u"TRANSTYPE")->asString() + " total";
    };
    auto pages = s.report.layout();
    EXPECT_EQ(rows(*pages),
        QStringList({"columnHeader:Type|No|Net", "groupHeader:Customer|C1", "groupHeader:CSL",
            "detail:CSL|1|100.00", "detail:CSL|2|50.00", "groupFooter:CSL total|150.00",
            "groupHeader:INV", "detail:INV|200.00", "groupFooter:INV total|200.00",
            "groupFooter:Customer total|350.00|3", "groupHeader:Customer|C2", "groupHeader:CSL",
            "groupFooter:CSL total|0.00", "groupHeader:INV", "groupFooter:INV total|0.00",
            "groupFooter:Customer total|0.00|0", "summary:Total|350.00"}));
    // afterPrint runs only for the three detail bands that actually printed.
    EXPECT_EQ(after, 3);
    // The band of 100.00 took the height the handler gave it.
    const Page &page = pages->page(0);
    double first = -1, second = -1;
    for (const Row &r : page.rows)
        if (r.band == BandType::Detail) {
            if (first < 0)
                first = r.cells.front().rect.top();
            else if (second < 0)
                second = r.cells.front().rect.top();
        }
    // The first printed detail, 100.00, took the 28 points its handler set, so the next one starts
    // 28 points lower.
    EXPECT_DOUBLE_EQ(second - first, 28);
}

TEST_F(ReportLayoutTest, ChildBandsFollowTheirParentEvenWhenItIsLeftOut)
{
    addStandardSales();
    auto sales = salesQuery();
    Report r;
    r.dataSet = sales.get();
    Band &head = r.band(BandType::PageHeader);
    head.enabled = false; // a disabled header still lets its children print
    head.height = 10;
    Band &logo = head.addChild();
    logo.height = 10;
    logo.addLabel({0, 0, 50, 10}, "Logo");
    Band &detail = r.band(BandType::Detail);
    detail.height = 10;
    detail.addField({0, 0, 50, 10}, *sales, "TRANSNO");
    db::Field *net = sales->fieldByName(u"TRANSNET");
    // The detail prints only for a net above 60. Its child memo decides for itself and prints for
    // every record but the one whose net is 10, even under a hidden parent.
    detail.beforePrint = [net](Band &, bool &print) { print = net->asFloat() > 60; };
    Band &memo = detail.addChild();
    memo.height = 10;
    memo.addExpression(
        {0, 0, 50, 10}, [net] { return net->asFloat(); }, "0.0");
    memo.beforePrint = [net](Band &, bool &print) { print = net->asFloat() != 10; };
    EXPECT_EQ(rows(*r.layout(), true),
        QStringList({"pageHeader:Logo", "detail:1", "detail:100.0", "detail:50.0", "detail:3",
            "detail:200.0", "detail:20.0", "detail:30.5"}));
}

TEST_F(ReportLayoutTest, SubDetailPrintsTheLinesOfEachRecord)
{
    addSales({{"C1", "INV", "1", 30}, {"C1", "INV", "2", 0}, {"C2", "INV", "3", 7}});
    {
        db::Table items(&conn, "Rvitems");
        items.open();
        items.appendRecord({1, "INV", "1", "P1", 1.0, 10.0});
        items.appendRecord({1, "INV", "1", "P2", 2.0, 10.0});
        items.appendRecord({3, "INV", "3", "P3", 1.0, 7.0});
    }
    auto sales = salesQuery();
    db::Query lines(&conn);
    lines.setSql("Select * from Rvitems where INV_NO = :mtransno order by PROD_CODE");
    Report r;
    r.dataSet = sales.get();
    Band &detail = r.band(BandType::Detail);
    detail.height = 12;
    detail.addField({0, 0, 50, 12}, *sales, "TRANSNO");
    // The invoice's way: the detail opens its lines again for each document.
    detail.beforePrint = [&](Band &, bool &) {
        lines.close();
        lines.setParam("mtransno", sales->fieldByName(u"TRANSNO")->asString());
        lines.open();
    };
    SubDetail &sub = r.addSubDetail(lines);
    sub.header.height = 12;
    sub.header.addLabel({0, 0, 50, 12}, "Code");
    sub.band.height = 12;
    sub.band.addField({0, 0, 50, 12}, lines, "PROD_CODE");
    sub.band.addExpression(
        {50, 0, 50, 12},
        [&] {
            return lines.fieldByName(u"QTY")->asFloat() * lines.fieldByName(u"PRICE")->asFloat();
        },
        "0.00");
    // The sum adds QTY × PRICE for each sub-detail band, and the detail band is the one passed as
    // its reset point. Document 1's footer shows 1 × 10 + 2 × 10 = 30.00.
    Aggregate &value = r.addAggregate(
        Aggregate::Sum,
        [&] {
            return lines.fieldByName(u"QTY")->asFloat() * lines.fieldByName(u"PRICE")->asFloat();
        },
        sub.band, &detail);
    sub.footer.height = 12;
    sub.footer.addExpression(
        {50, 0, 50, 12}, [&] { return value.result(); }, "0.00");
    const QStringList withLines {"detail:1", "subDetailHeader:Code", "subDetail:P1|10.00",
        "subDetail:P2|20.00", "subDetailFooter:30.00", "detail:2", "detail:3",
        "subDetailHeader:Code", "subDetail:P3|7.00", "subDetailFooter:7.00"};
    // Document 2 has no lines, so by default it gets no sub-detail header or footer.
    EXPECT_EQ(rows(*r.layout()), withLines);

    sub.printIfEmpty = true;
    QStringList all = withLines;
    // With printIfEmpty, document 2 gets a header and a 0.00 footer right after its detail row, at
    // indexes 6 and 7.
    all.insert(6, "subDetailHeader:Code");
    all.insert(7, "subDetailFooter:0.00");
    EXPECT_EQ(rows(*r.layout()), all);
}

TEST_F(ReportLayoutTest, WalkLeavesTheCursorWhereItWasAndWritesNothing)
{
    addStandardSales();
    db::Table sales(&conn, "RvSales");
    sales.setIndexName("PRIMARY");
    sales.open();
    db::Table items(&conn, "Rvitems");
    db::DataSource src(&sales);
    items.setIndexName("IDXITEMS_LINENO_TRANSTYPE");
    // items follows the sales cursor through src on LINENO and TRANSTYPE, so every move of sales
    // also reaches the listeners of src.
    items.setMasterSource(&src, "LINENO;TRANSTYPE");
    items.open();
    ASSERT_TRUE(sales.locate("TRANSNO", {"4"}));
    int scrolled = 0;
    src.addListener([&](db::DataSource::Event e, db::Field *) {
        scrolled += e == db::DataSource::Event::Scrolled ? 1 : 0;
    });
    int writes = 0;
    // One counter serves all three write hooks, so any edit, insert or post during the layout
    // would show.
    sales.beforeEdit = sales.beforeInsert = sales.beforePost = [&](db::DataSet &) { ++writes; };

    SalesReport s;
    buildSalesReport(s, sales);
    s.report.addSubDetail(items).band.addField({0, 0, 40, 10}, items, "PROD_CODE");
    EXPECT_EQ(rows(*s.report.layout()).filter("detail:").size(), 6);

    EXPECT_EQ(sales.fieldByName(u"TRANSNO")->asString(), "4");
    EXPECT_FALSE(sales.eof());
    EXPECT_FALSE(sales.controlsDisabled());
    EXPECT_FALSE(items.controlsDisabled());
    EXPECT_EQ(sales.state(), db::DataSetState::Browse);
    // The walk is hidden from the controls, and they see a single scroll: the one back to record
    // 4.
    EXPECT_EQ(scrolled, 1); // the controls saw one move: back to where they were
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(s.report.available());

    // A data set being edited is refused before anything moves: a move would post.
    sales.edit();
    sales.fieldByName(u"TRANSNET")->setValue(1.0);
    // With sales in Edit state, the layout throws before moving the cursor, leaving the state and
    // the edited record as they were.
    EXPECT_THROW(s.report.layout()->finish(), db::Error);
    EXPECT_EQ(sales.state(), db::DataSetState::Edit);
    EXPECT_EQ(sales.fieldByName(u"TRANSNO")->asString(), "4");
    sales.cancel();
    EXPECT_TRUE(s.report.available());
}

TEST_F(ReportLayoutTest, ClosedDataSetIsOpenedForTheReportAndClosedAgain)
{
    addStandardSales();
    db::Table sales(&conn, "RvSales");
    sales.setIndexName("PRIMARY");
    Report r;
    r.dataSet = &sales;
    // Fields are found by name while the report runs: they only exist while it is open.
    auto net = [&] { return sales.fieldByName(u"TRANSNET")->value(); };
    Group &type = r.addGroup([&] { return sales.fieldByName(u"TRANSTYPE")->value(); });
    Band &detail = r.band(BandType::Detail);
    detail.addField({0, 0, 50, 10}, sales, "TRANSNO");
    // The sum restarts at each TRANSTYPE group header. 160 covers records 1, 2 and 4, and 250.5
    // covers 3, 5 and 6.
    Aggregate &sum = r.addAggregate(Aggregate::Sum, net, detail, &type.header);
    type.footer.addExpression({0, 0, 50, 10}, [&] { return sum.result(); });
    EXPECT_EQ(rows(*r.layout()),
        QStringList({"detail:1", "detail:2", "detail:4", "groupFooter:160", "detail:3", "detail:5",
            "detail:6", "groupFooter:250.5"}));
    // The report opened the closed table for its run and closed it again afterwards.
    EXPECT_FALSE(sales.active());
}

TEST_F(ReportLayoutTest, FirstPageIsReadyBeforeTheRestIsLaidOut)
{
    addManySales(200);
    auto sales = salesQuery();
    ASSERT_TRUE(sales->locate("TRANSNO", {"150"}));
    SalesReport s;
    buildSalesReport(s, *sales);
    auto pages = s.report.layout();
    EXPECT_FALSE(s.report.available());
    ASSERT_TRUE(pages->ensurePage(0));
    EXPECT_EQ(pages->pagesReady(), 1);
    EXPECT_FALSE(pages->finished());
    // The page count stays 0 until the whole report is laid out.
    EXPECT_EQ(pages->page(0).count, 0); // not known yet
    EXPECT_TRUE(sales->controlsDisabled());
    // Dropped half way, the layout still puts the cursor back.
    pages.reset();
    EXPECT_TRUE(s.report.available());
    EXPECT_FALSE(sales->controlsDisabled());
    EXPECT_EQ(sales->fieldByName(u"TRANSNO")->asString(), "150");
}

TEST_F(ReportLayoutTest, OneRunOfAReportAtATime)
{
    addManySales(200);
    auto sales = salesQuery();
    SalesReport s;
    buildSalesReport(s, *sales);
    auto first = s.report.layout();
    first->ensurePage(0);
    ASSERT_FALSE(first->finished());
    // A second walk of the same data set while the first one stands in it is refused.
    EXPECT_THROW(s.report.layout(), std::runtime_error);
    first->finish();
    EXPECT_TRUE(s.report.available());
    auto second = s.report.layout();
    // Freeing the finished first layout leaves the second one holding the report, until the second
    // is freed too.
    first.reset(); // a finished layout does not free the report the second one holds
    EXPECT_FALSE(s.report.available());
    second.reset();
    EXPECT_TRUE(s.report.available());
}

TEST_F(ReportLayoutTest, EmptyDataSetAndNoDataSet)
{
    auto sales = salesQuery();
    SalesReport s;
    buildSalesReport(s, *sales);
    s.report.printIfEmpty = true;
    // An empty data set with printIfEmpty gives just the column header and a summary of 0.00.
    EXPECT_EQ(
        rows(*s.report.layout()), QStringList({"columnHeader:Type|No|Net", "summary:Total|0.00"}));
    s.report.printIfEmpty = false;
    auto none = s.report.layout();
    // Without printIfEmpty there is no page at all, and ensurePage(0) reports false.
    EXPECT_FALSE(none->ensurePage(0));
    EXPECT_EQ(none->pagesReady(), 0);
    none.reset();
    // Unless a report asks for it, an empty data set gives no page.
    SalesReport plain;
    buildSalesReport(plain, *sales);
    auto byDefault = plain.report.layout();
    EXPECT_FALSE(byDefault->ensurePage(0));
    byDefault.reset();

    Report once;
    Band &d = once.band(BandType::Detail);
    d.addSystemData({0, 0, 50, 10}, SystemData::DetailNumber, "No. ");
    d.addSystemData({50, 0, 50, 10}, SystemData::ReportTitle);
    once.title = "Till";
    // With no data set the detail prints once, and its detail number is 1.
    EXPECT_EQ(rows(*once.layout()), QStringList({"detail:No. 1|Till"}));
}

TEST_F(ReportLayoutTest, RollPageIsAsLongAsItsContent)
{
    addManySales(100);
    auto sales = salesQuery();
    SalesReport s;
    buildSalesReport(s, *sales);
    s.report.page = PageSetup::roll(mm(80));
    auto pages = s.report.layout();
    pages->finish();
    ASSERT_EQ(pages->pagesReady(), 1);
    const Page &page = pages->page(0);
    EXPECT_DOUBLE_EQ(page.size.width(), mm(80));
    const double bands = 20 + 14 + 14 + 14 + 100 * 14 + 14 + 14 + 14 + 14;
    // On roll paper there is one page whose height is the sum of all its bands plus a 3 mm margin
    // at top and bottom.
    EXPECT_NEAR(page.size.height(), bands + 2 * mm(3), 0.01);
    EXPECT_TRUE(pageRows(page).last().startsWith("pageFooter:"));
}

TEST_F(ReportLayoutTest, ColumnsFillDownThenAcrossThenOnANewPage)
{
    addManySales(25);
    auto sales = salesQuery();
    Report r;
    r.dataSet = sales.get();
    r.columns = 2;
    r.page.paper = QSizeF(400, 10 * 14 + 2 * mm(10) + 1);
    Band &detail = r.band(BandType::Detail);
    detail.height = 14;
    detail.addField({0, 0, 60, 14}, *sales, "TRANSNO");
    Band &summary = r.band(BandType::Summary);
    summary.height = 14;
    summary.addLabel({0, 0, 60, 14}, "End");
    auto pages = r.layout();
    pages->finish();
    ASSERT_EQ(pages->pagesReady(), 2);
    // Numbers sort as text: 1, 10, 11, ... The first page holds 20 of them, ten a column.
    QStringList order;
    for (int i = 1; i <= 25; ++i)
        order << QString::number(i);
    order.sort();
    // Each column is half of the width between the margins. With no spacing set, the second column
    // starts at left + half.
    const double left = mm(10), half = (400 - 2 * mm(10)) / 2;
    const auto cells = [&](int p) {
        std::vector<Cell> out;
        for (const Row &row : pages->page(p).rows)
            out.insert(out.end(), row.cells.begin(), row.cells.end());
        return out;
    };
    const std::vector<Cell> first = cells(0);
    ASSERT_EQ(first.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(first[size_t(i)].text, order[i]);
        EXPECT_NEAR(first[size_t(i)].rect.left(), left + (i < 10 ? 0 : half), 0.01);
        // The first ten cells fill column one top to bottom, and the next ten fill column two,
        // starting again at the top margin.
        EXPECT_NEAR(first[size_t(i)].rect.top(), mm(10) + (i % 10) * 14, 0.01);
    }
    // The rest start the second page's first column; the summary spans the page below them.
    const std::vector<Cell> second = cells(1);
    ASSERT_EQ(second.size(), 6u);
    EXPECT_EQ(second[0].text, order[20]);
    EXPECT_NEAR(second[0].rect.left(), left, 0.01);
    EXPECT_EQ(second[5].text, "End");
    EXPECT_NEAR(second[5].rect.left(), left, 0.01);
    // The summary follows the five remaining details on page 2, five rows down, and starts at the
    // left margin.
    EXPECT_NEAR(second[5].rect.top(), mm(10) + 5 * 14, 0.01);
}

} // namespace

namespace {

// Body bands run down one column, then the next, then onto a new page; the page bands keep
// the page's full width.
TEST_F(ReportLayoutTest, BandsFlowDownTheColumnsThenOntoANewPage)
{
    addManySales(7);
    auto sales = salesQuery();
    report::Report r;
    r.dataSet = sales.get();
    // The height gives room for two margins, the 20-point page header and three 14-point details,
    // plus one spare point.
    r.page.paper = QSizeF(300, 2 * mm(10) + 20 + 3 * 14 + 1);
    r.columns = 2;
    r.columnSpacing = 10;
    report::Band &head = r.band(report::BandType::PageHeader);
    head.height = 20;
    head.addLabel({0, 0, 100, 12}, "Labels");
    report::Band &detail = r.band(report::BandType::Detail);
    detail.height = 14;
    detail.addField({0, 0, r.columnWidth(), 12}, *sales, "TRANSNO");
    auto pages = r.layout();
    pages->finish();
    ASSERT_EQ(pages->pagesReady(), 2);
    // The second column starts one column width plus the 10-point spacing right of the left
    // margin.
    const double left = mm(10), second = mm(10) + r.columnWidth() + 10;
    const auto placed = [&](int page) {
        QStringList out;
        for (const report::Row &row : pages->page(page).rows)
            for (const report::Cell &c : row.cells)
                out << QString("%1@%2,%3")
                           .arg(c.text)
                           .arg(c.rect.left() == left        ? "L"
                                   : c.rect.left() == second ? "R"
                                                             : "?")
                           .arg(c.rect.top() - mm(10));
        return out;
    };
    EXPECT_EQ(placed(0),
        QStringList({"Labels@L,0", "1@L,20", "2@L,34", "3@L,48", "4@R,20", "5@R,34", "6@R,48"}));
    EXPECT_EQ(placed(1), QStringList({"Labels@L,0", "7@L,20"}));
}

} // namespace

// A report over a streamed query keeps no statement open once its layout is over, whether it
// ran to the end, was given up after its first page or never began: SQLite refuses to drop a
// table while any statement of the connection is reading. A later layout reads every row again.
TEST_F(ReportLayoutTest, StreamedReportHoldsNoStatementOnceItsLayoutIsOver)
{
    addManySales(150);
    const struct
    {
        const char *name;
        std::function<void(Layout &)> use;
    } cases[] = {{"finished", [](Layout &l) { l.finish(); }},
        {"given up after a page", [](Layout &l) { l.ensurePage(0); }},
        {"never begun", [](Layout &) {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto sales = std::make_unique<db::Query>(&conn);
        // A forward-only query keeps its statement open while it reads row by row.
        sales->setForwardOnly(true);
        sales->setSql("Select * from RvSales order by CUSTNO, TRANSTYPE, TRANSNO");
        sales->open();
        SalesReport s;
        buildSalesReport(s, *sales);
        s.report.page.paper = QSizeF(400, 20 + 14 + 140 + 14 + 2 * mm(10) + 1);
        // The layout here is a temporary that is destroyed at the end of this statement. The table
        // is therefore created and dropped only after its layout is over.
        c.use(*s.report.layout());
        conn.database().exec("CREATE TABLE Scratch (X INTEGER)");
        EXPECT_NO_THROW(conn.database().exec("DROP TABLE Scratch"));
        auto again = s.report.layout();
        again->finish();
        EXPECT_EQ(int(rows(*again).filter("detail:").size()), 150);
    }
}

// A sub-detail over a second query in the master's order reads it once: under each master row
// the rows that belong to it, none under a row without any, and a streamed query stays flat.
TEST_F(ReportLayoutTest, SubDetailInTheMasterOrderPrintsTheRowsThatBelong)
{
    addStandardSales();
    addSales({{"C4", "CSL", "7", 5}});
    db::Query customers(&conn), sales(&conn);
    // C0 and C3 have no sales, and C4 has only the one sale added above.
    customers.setSql("Select 'C0' As CUSTNO Union Select 'C1' Union Select 'C2' Union "
                     "Select 'C3' Union Select 'C4' Order By 1");
    sales.setForwardOnly(true);
    sales.setSql("Select * from RvSales order by CUSTNO, TRANSNO");
    customers.open();
    sales.open();
    Report r;
    r.dataSet = &customers;
    Band &detail = r.band(BandType::Detail);
    detail.height = 12;
    detail.addField({0, 0, 50, 12}, customers, "CUSTNO");
    SubDetail &sub = r.addSubDetail(sales);
    // A sales row belongs under the current customer when their CUSTNO values match. Because both
    // are in CUSTNO order, one pass through sales serves every customer.
    sub.belongs = [&] {
        return sales.fieldByName(u"CUSTNO")->asString()
            == customers.fieldByName(u"CUSTNO")->asString();
    };
    sub.band.height = 12;
    sub.band.addField({0, 0, 50, 12}, sales, "TRANSNO");
    const QStringList expected {"detail:C0", "detail:C1", "subDetail:1", "subDetail:2",
        "subDetail:3", "detail:C2", "subDetail:4", "subDetail:5", "subDetail:6", "detail:C3",
        "detail:C4", "subDetail:7"};
    EXPECT_EQ(rows(*r.layout()), expected);
    // The second run must begin again at the first sales row, even though the query is
    // forward-only.
    EXPECT_EQ(rows(*r.layout()), expected); // a second run reads it again from its first row
}
