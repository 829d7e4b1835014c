/*
 * Builds and fills the printed note of one stock document. Its bands are a page header with the
 * company block, logo and page number; a group per document whose header names the document type
 * and the warehouses; a column-head detail band over Query1 with a sub-detail of Query2's lines; a
 * signature footer per document; and a page footer counting the lines printed. Prepare opens
 * Query1 on the document first and then Query2 on the header's line number. PrintStockNote sets
 * the three captions, prepares the note and hands over to ShowStockNote, which refuses a document
 * not found and otherwise previews or prints.
 */
#include "reports/RptTransfers.h"

#include "data/A4Form.h"
#include "data/Codes.h"
#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "platform/report/Layout.h"
#include "platform/ui/Application.h"
#include "reports/ReportCommand.h"

#include <QFileInfo>
#include <QFontMetricsF>

#include <cmath>

TfmRptTransfers *fmRptTransfers = nullptr;

namespace {

using namespace report;
using namespace a4form;

// The header by its type and number with its receiving employee, who may be missing. A goods
// received note's header is a purchase header.
QString headerSql(const QString &transType)
{
    // A goods received note's header is read from RvPurchases without the order and delivery
    // columns. Every other type reads RvLocal, with those columns appended through %1.
    const bool purchase = transType == TransType::GoodsReceived;
    return QStringLiteral(
        "Select a.TransNo, a.TransDate, a.DueDate, a.DNoteNo, a.CustNo, b.Code,"
        " b.Employee, a.TrnsAmount, a.TransDisc, a.TransVat, a.TransNet, a.TransType,"
        " a.LineNo%1\n"
        "From %2 a\n"
        "Left Join RvEmployees b On a.CustNo = b.Code\n"
        "Where a.TransNo = :mTransNo\n"
        "And a.TransType = :mType\n"
        "Order By a.TransNo, a.TransDate, a.TransType")
        .arg(purchase ? QString()
                      : QStringLiteral(", a.LPO_NO, a.DeliverTo, a.DeliverAdd1, a.DeliverAdd2,"
                                       " a.DeliverCity, a.Authorisedby"),
            purchase ? QStringLiteral("RvPurchases") : QStringLiteral("RvLocal"));
}

// The lines by the header's line number and type, their products outer; a transfer lists its
// outgoing lines only.
QString linesSql(const QString &transType)
{
    // The transfer filter carries its own newline so that Order By stays on a separate line; other
    // types insert nothing there.
    return QStringLiteral(
        "Select a.Prod_code, b.Prod_Name, a.Quantity, a.Unit_Price, a.Disc, a.Vat,"
        " a.Inv_No, a.LineNo, b.Vat_Code, b.Unit, a.SerialNo, a.Item_Memo, b.Product,"
        " a.Whouse, a.Whouse2, a.Transtype, a.Vsp, a.Inv_Date, a.Toserialno, a.Custno,"
        " a.Service, a.Cost_Price, a.Comments, a.Order_No\n"
        "From Rvitems a\n"
        "Left Join RvStocks b On a.Prod_Code = b.Prod_code And b.Whouse = a.Whouse\n"
        "Where a.LineNo = :mLineNo\n"
        "And a.TransType = :mType\n"
        "%1"
        "Order By a.Inv_No, a.LineNo, a.RecNo")
        .arg(
            transType == TransType::Transfer ? QStringLiteral("And a.Quantity < 0\n") : QString());
}

// One row per known type: the caption of the warehouse side, the date caption, the title with
// spaces around it, and whether the To box shows.
struct Title
{
    const char *type, *side, *date, *title;
    bool toBox;
};
const Title titles[] = {
    {"TRN", "From", "TRANSFER DATE ", "  TRANSFER NOTE  ", true},
    {"ISS", "To", "ISSUE DATE ", "  ISSUE NOTE  ", false},
    {"GRA", "IN", "GRA DATE ", "  GOODS RECEIVED ADVICE  ", false},
    {"GRN", "IN", "GRN DATE ", "  GOODS RECEIVED NOTE  ", false},
};

} // namespace

// The build steps run in this order because buildFooters takes the group that buildGroup added and
// the line count that buildLines made.
TfmRptTransfers::TfmRptTransfers()
{
    Query1.name = QStringLiteral("Query1");
    Query2.name = QStringLiteral("Query2");
    Report.title = QStringLiteral("Stock Document");
    Report.page = PageSetup::a4();
    Report.dataSet = &Query1;
    // With no header row the report gives no page.
    Report.printIfEmpty = false;
    buildPageHeader();
    buildGroup();
    buildLines();
    buildFooters();
}

TfmRptTransfers::~TfmRptTransfers()
{
    FormCloseQuery();
}

void TfmRptTransfers::FormCloseQuery()
{
    Query2.close();
    Query1.close();
}

void TfmRptTransfers::Prepare(const QString &transType, const QString &transNo)
{
    // Raised before anything is closed, so a failing call leaves the previous queries as they
    // were.
    if (!dmRivex)
        throw db::Error(QStringLiteral("The data module is not created"));
    // Both queries are closed before their SQL and parameters change, so each call starts from the
    // new type; a transfer, for example, gets the outgoing-lines filter and an advice does not.
    FormCloseQuery();
    for (db::Query *q : {&Query1, &Query2})
        q->setConnection(&dmRivex->dbRivex);
    Query1.setSql(headerSql(transType));
    Query1.setParam(QStringLiteral("mTransNo"), transNo);
    Query1.setParam(QStringLiteral("mType"), transType);
    // Query1 must open first, because the lines are keyed by the header's internal LineNo, not by
    // the visible number.
    Query1.open();
    Query2.setSql(linesSql(transType));
    Query2.setParam(QStringLiteral("mType"), transType);
    // No header, no lines: a null line number matches none.
    Query2.setParam(QStringLiteral("mLineNo"),
        Query1.isEmpty() ? QVariant() : Query1.fieldByName(u"LineNo")->value());
    Query2.open();
}

void TfmRptTransfers::buildPageHeader()
{
    Band &b = Report.band(BandType::PageHeader);
    b.name = QStringLiteral("PageHeaderBand1");
    b.height = 104;
    // With pre-printed stationery only the address prints, small and low in the band.
    const CompanyBlock block
        = addCompanyBlock(b, {.captions = false, .preprintedFont = font(8, false, true)});

    Picture &logo = b.addPicture({Width - 140, 0, 140, 80});
    logo.name = QStringLiteral("QRImage1");
    SystemText &page
        = b.addSystemData({Width - 140, 86, 140, 13}, SystemData::PageNumber, "Page # ");
    page.alignment = Qt::AlignRight;
    page.font = font(9);

    // Runs for every page header, so the logo is cleared and reloaded on each page.
    b.beforePrint = [block, &logo](Band &, bool &) {
        block.follow();
        // Cleared first, so a missing data module or a file removed since the last page prints no
        // picture.
        logo.image = QImage();
        if (!dmRivex)
            return;
        // A plain file name inside the data directory; nothing outside it is read.
        const QString file = QFileInfo(gLogoFile).fileName();
        const QString path = dmRivex->dbRivex.directory() + QLatin1Char('/') + file;
        // An empty name or a file that is not there leaves the picture empty.
        if (!file.isEmpty() && QFileInfo::exists(path))
            logo.loadJpeg(path);
    };
}

void TfmRptTransfers::buildGroup()
{
    db::DataSet &h = Query1;
    // The group breaks on number and type together, joined by the separator 0x1F. Without it,
    // number 12 with type 3TRN and number 123 with type TRN would both give the key 123TRN.
    Group &g = Report.addGroup(
        [&h] { return text(h, "TransNo") + QLatin1Char('\x1f') + text(h, "TransType"); });
    Band &b = g.header;
    b.name = QStringLiteral("QRGroup1");
    // Each document starts on a new page.
    b.forceNewPage = true;
    b.height = 150;

    label(b, {0, 0, Width, 13},
        QStringLiteral("PLEASE RECEIVE THE UNDERMENTIONED GOODS IN GOOD ORDER AND CONDITION"),
        font(9, true))
        .alignment
        = Qt::AlignHCenter;

    Shape &frame = b.addShape({Width - 250, 18, 250, 26}, Shape::Rectangle);
    frame.name = QStringLiteral("QRShape9");
    frame.penWidth = 1.5;
    Label &title = label(b, {Width - 250, 23, 250, 18}, QString(), font(14, true));
    title.name = QStringLiteral("QRLabel2");
    title.alignment = Qt::AlignRight | Qt::AlignTop;

    label(b, {Width - 250, 50, 140, 13}, QStringLiteral("SRN No. :"), font(9, true)).alignment
        = Qt::AlignRight;
    b.addField({Width - 105, 50, 105, 13}, h, QStringLiteral("DNoteNo")).font = font(9);
    Label &date = label(b, {Width - 250, 63, 140, 13}, QString(), font(9, true));
    date.name = QStringLiteral("QRLabel8");
    date.alignment = Qt::AlignRight;
    b.addField({Width - 105, 63, 105, 13}, h, QStringLiteral("TransDate")).font = font(9);

    // The contact numbers move here from the page header on pre-printed stationery.
    const std::vector<Item *> contact = addContactNumbers(b, font(7, false, true));

    Label &side = label(b, {0, 84, 120, 13}, QString(), font(9, true));
    side.name = QStringLiteral("QRLabel6");
    QRLabel1 = &label(b, {0, 98, 250, 13}, QString());
    QRLabel1->name = QStringLiteral("QRLabel1");

    Shape &toBox = b.addShape({Width - 262, 80, 262, 40}, Shape::Rectangle);
    toBox.name = QStringLiteral("QRShape1");
    Label &to = label(b, {Width - 258, 83, 254, 13}, QStringLiteral("To"), font(9, true));
    to.name = QStringLiteral("QRLabel5");
    QRLabel3 = &label(b, {Width - 258, 98, 254, 13}, QString());
    QRLabel3->name = QStringLiteral("QRLabel3");

    // Runs as each document's group header prints and sets every type-dependent caption from its
    // TransType.
    b.beforePrint = [&h, &title, &frame, &date, &side, &toBox, &to, this, contact](
                        Band &, bool &) {
        const QString type = text(h, "TransType");
        const Title *t = nullptr;
        // The type is compared as stored, without trimming; the last matching row wins, and the
        // four types in the table are distinct.
        for (const Title &row : titles)
            if (type == QLatin1String(row.type))
                t = &row;
        // An unknown type prints as a transfer: side IN, date caption TRANSFER DATE :, a title
        // without the number, and the To box shown.
        side.caption = t ? QLatin1String(t->side) : QLatin1String("IN");
        const bool toShown = !t || t->toBox;
        toBox.enabled = to.enabled = QRLabel3->enabled = toShown;
        date.caption = t ? QLatin1String(t->date) : QLatin1String("TRANSFER DATE :");
        // For example, a TRN numbered 000123 gets the title '  TRANSFER NOTE  000123  '.
        title.caption = t ? QLatin1String(t->title) + text(h, "TransNo") + QStringLiteral("  ")
                          : QStringLiteral("  TRANSFER NOTE  ");
        fitTitleBox(title, frame, 18);
        // Contact numbers show only on pre-printed stationery.
        const bool pre = preprintedStationery();
        for (Item *i : contact)
            i->enabled = pre;
    };
}

void TfmRptTransfers::buildLines()
{
    db::DataSet &l = Query2;
    // The detail band prints once per header row of Query1 and carries only the column heads; the
    // lines come from the sub-detail on Query2.
    Band &heads = Report.band(BandType::Detail);
    heads.name = QStringLiteral("DetailBand1");
    heads.height = 20;
    addQuantityColumnHeads(heads);

    SubDetail &sub = Report.addSubDetail(Query2, &heads);
    Band &line = sub.band;
    line.name = QStringLiteral("QRSubDetail1");
    line.height = px(20);
    DataText &code = line.addField({4, 0, 90, 13}, l, QStringLiteral("Prod_code"));
    code.font = font(9);
    DataText &name = line.addField({96, 0, 250, 13}, l, QStringLiteral("Prod_Name"));
    name.font = font(9);
    // The memo shares the frame at x 96 with code and name; the line's beforePrint enables either
    // the memo or code and name.
    RichText &memo = line.addRichText({96, 0, 250, 13});
    memo.dataSet = &l;
    memo.fieldName = QStringLiteral("Item_Memo");
    memo.font = font(9);
    // Outgoing lines are stored negative; the note lists what moves.
    ExprText &qty = line.addExpression({348, 0, 70, 13}, [&l] {
        // A closed query or a missing column gives 0. A stored -5, for example, prints as 5.00.
        const db::Field *f = l.active() ? l.findField(u"Quantity") : nullptr;
        return QVariant(std::fabs(f ? f->asFloat() : 0.0));
    });
    qty.name = QStringLiteral("QRLabel15");
    qty.mask = QStringLiteral("###,###,##0.00");
    qty.font = font(9);
    qty.alignment = Qt::AlignRight;
    RichText &serials = line.addRichText({426, 0, 110, 13});
    serials.dataSet = &l;
    serials.fieldName = QStringLiteral("Item_Memo");
    serials.font = font(9);
    // Vertical rules separate the code, name, quantity and serial columns, one line high.
    for (const double x : {94.0, 346.0, 424.0})
        line.addShape({x, 0, 1, px(20)}, Shape::VerticalLine);
    // A line of a product that ignores stock levels prints its memo in place of code and name.
    line.beforePrint = [&l, &code, &name, &memo](Band &band, bool &) {
        const db::Field *product = l.active() ? l.findField(u"Product") : nullptr;
        // A missing Product column counts as a plain line.
        const bool memoLine = product && product->asBoolean();
        code.enabled = name.enabled = !memoLine;
        memo.enabled = memoLine;
        // A memo line keeps whatever height the band has; only a plain line is set back to px(20).
        if (!memoLine)
            band.height = px(20);
    };
    // Counts every line printed since the report started, across documents and pages.
    m_itemsListed = &Report.addAggregate(
        Aggregate::Count, [] { return QVariant(1); }, line);
}

void TfmRptTransfers::buildFooters()
{
    // The group buildGroup added, so this footer prints once after each document's lines.
    Group &g = *Report.groups().front();
    Band &b = g.footer;
    b.name = QStringLiteral("SummaryBand1");
    b.height = 120;
    label(b, {0, 6, 280, 13}, QStringLiteral("Received By:_________________________________"));
    label(b, {0, 24, 80, 13}, QStringLiteral("V.A.T Reg. :"));
    // The VAT and PIN numbers are read through company() as the footer prints.
    b.addExpression({82, 24, 160, 13}, company("VATNO")).font = font(9);
    label(b, {0, 37, 80, 13}, QStringLiteral("P.I.N. No.   :"));
    b.addExpression({82, 37, 160, 13}, company("PINNO")).font = font(9);
    label(b, {0, 54, Width, 13},
        QStringLiteral("Any Complaints to the Condition / Quantity / Quality of the Goods must be "
                       "made on delivery."),
        font(9, true));
    // Holds the receiving employee's name set by the caller before Prepare; it prints empty when
    // there is none.
    QRLabel4 = &label(b, {0, 78, 200, 13}, QString());
    QRLabel4->name = QStringLiteral("QRLabel4");
    label(b, {0, 90, 200, 13}, QStringLiteral("__________________________________"));
    b.addShape({300, 102, 110, 1}, Shape::HorizontalLine);
    b.addShape({428, 102, 110, 1}, Shape::HorizontalLine);
    label(b, {70, 104, 100, 13}, QStringLiteral("Name"));
    label(b, {300, 104, 110, 13}, QStringLiteral("Signature & Stamp"));
    label(b, {428, 104, 110, 13}, QStringLiteral("Date"));

    Band &foot = Report.band(BandType::PageFooter);
    foot.name = QStringLiteral("PageFooterBand1");
    foot.height = 32;
    // The aggregate pointer is copied into the expression, so the page footer does not reach it
    // through this.
    report::Aggregate *count = m_itemsListed;
    foot.addExpression({0, 0, 200, 13},
            [count] {
                return QVariant(QStringLiteral("Items Listed : ") + count->result().toString());
            })
        .font
        = font(9, true);
    ExprText &fine = foot.addExpression({0, 15, Width, 13}, company("FINEPRINT"));
    fine.name = QStringLiteral("LFinePrint");
    fine.font = font(8);
    fine.alignment = Qt::AlignHCenter;
}

bool ShowStockNote(bool print)
{
    // Raised when the note has not been created, before anything is read.
    if (!fmRptTransfers)
        throw db::Error(QStringLiteral("The stock document note is not created"));
    TfmRptTransfers &note = *fmRptTransfers;
    // A note that finds nothing says so rather than showing an empty preview.
    if (!note.Query1.active() || note.Query1.isEmpty()) {
        const db::Query &q = note.Query1;
        ui::dialogs().showMessage(QStringLiteral("Document %1 No. %2 was not found !!")
                                      .arg(q.param(QStringLiteral("mType")).toString(),
                                          q.param(QStringLiteral("mTransNo")).toString()));
        return false;
    }
    // Printing goes through PrintReport; otherwise the report is previewed.
    if (print)
        PrintReport(note.Report);
    else
        note.Report.preview();
    return true;
}

bool PrintStockNote(const QString &transType, const QString &transNo, const QString &from,
    const QString &to, const QString &receiver, bool print)
{
    if (!fmRptTransfers)
        throw db::Error(QStringLiteral("The stock document note is not created"));
    TfmRptTransfers &note = *fmRptTransfers;
    // Prepare does not touch the captions, so they print exactly as given here.
    note.QRLabel1->caption = from;
    note.QRLabel3->caption = to;
    note.QRLabel4->caption = receiver;
    note.Prepare(transType, transNo);
    // False when no document of that type and number was found.
    return ShowStockNote(print);
}
