/*
 * Builds the A4 delivery note report. Each delivery note gets its own group. The group header
 * shows the title box, the dates and numbers, and the invoice-to and deliver-to boxes. A detail
 * band of column heads then reopens the lines query for that note, a sub-detail prints each line,
 * and the footers add the company's registration numbers, the signature lines and the fine print.
 * Prepare must run before printing, so that both queries have their statement, connection and
 * parameters. The bands read Query1's current row as they print. The constructor builds the bands
 * in a fixed order, because the footers use the group that buildGroup adds.
 */
#include "data/DNote.h"

#include "data/A4Form.h"
#include "data/Data.h"
#include "platform/report/Layout.h"

#include <QFontMetricsF>

TfmDNote *fmDNote = nullptr;

namespace {

using namespace report;
using namespace a4form;

// Mask of the quantity column: thousands separators and two decimals.
const QString Quantity = QStringLiteral("###,###,##0.00");

// The note by its internal line number and type; its lines the same way, products outer.
const QString Header = QStringLiteral(
    "Select a.TransNo, a.TransDate, a.DueDate, a.DNoteNo, a.CustNo, b.CustName, a.TrnsAmount,"
    " a.TransDisc, a.TransVat, a.TransNet, a.TransType, b.Add1, b.Add2, b.Town, a.LPO_NO,"
    " a.DeliverTo, a.DeliverAdd1, a.DeliverAdd2, a.DeliverCity, a.Authorisedby, a.Tcurrency,"
    " a.LineNo\n"
    "From RvLocal a\n"
    "Join RvClients b On a.CustNo = b.CustNo\n"
    "Where a.LineNo = :mLineNo\n"
    "And a.TransType = :mType\n"
    "Order By a.TransNo, a.TransDate, a.TransType");

// Order lines carry one memo, their serial numbers; it also stands for the line memo.
const QString Lines = QStringLiteral(
    "Select a.Prod_code, b.Prod_Name, a.Quantity, a.Unit_Price, a.Disc, a.Vat, a.Inv_No,"
    " a.LineNo, b.Vat_Code, b.Unit, a.SerialNo, a.SerialNo As Item_Memo, b.Product\n"
    "From RvOrders a\n"
    "Left Join RvStocks b On a.Prod_Code = b.Prod_code And a.Whouse = b.Whouse\n"
    "Where a.TransType = :mType\n"
    "And a.LineNo = :mLineNo\n"
    "Order By a.Inv_No, a.LineNo, a.RecNo");

} // namespace

TfmDNote::TfmDNote()
{
    Query1.name = QStringLiteral("Query1");
    Query2.name = QStringLiteral("Query2");
    QuickRep1.title = QStringLiteral("Delivery Note");
    QuickRep1.page = PageSetup::a4();
    QuickRep1.dataSet = &Query1;
    // A note whose header query returns no row prints no page at all. This happens, for example,
    // when the inner join finds no RvClients row for its customer.
    QuickRep1.printIfEmpty = false;
    // The order matters: buildFooters takes the first group, which buildGroup adds.
    buildPageHeader();
    buildGroup();
    buildLines();
    buildFooters();
}

TfmDNote::~TfmDNote()
{
    FormClose();
}

void TfmDNote::FormClose()
{
    Query2.close();
    Query1.close();
}

void TfmDNote::Prepare(const QString &transType, const db::Table &header)
{
    // Both queries are closed first, because their statements and parameters are replaced below.
    FormClose();
    for (db::Query *q : {&Query1, &Query2})
        q->setConnection(&dmRivex->dbRivex);
    Query1.setSql(Header);
    Query2.setSql(Lines);
    // With no current header row, the note is looked up under line number 0.
    const bool current = header.active() && header.hasRecord();
    const QVariant lineNo = current ? header.fieldByName(u"LINENO")->value() : QVariant(0);
    // Both statements take the same type and line number here. The detail band later reopens
    // Query2 with each note's own line number, while mType stays as set here.
    for (db::Query *q : {&Query1, &Query2}) {
        q->setParam(QStringLiteral("mType"), transType);
        q->setParam(QStringLiteral("mLineNo"), lineNo);
    }
    Query1.open();
    Query2.open();
}

void TfmDNote::buildPageHeader()
{
    Band &b = QuickRep1.band(BandType::PageHeader);
    b.name = QStringLiteral("PageHeaderBand1");
    b.height = 104;
    // The contact lines print without captions. follow, run before each print of the band, shows
    // either the plain block or the stationery address pair, chosen by the company's PREINV. The
    // block is copied into the lambda, so its item pointers stay reachable after this function
    // returns.
    const CompanyBlock block = addCompanyBlock(b, {.captions = false});
    b.beforePrint = [block](Band &, bool &) { block.follow(); };
}

void TfmDNote::buildGroup()
{
    db::DataSet &h = Query1;
    // The group key joins the note number, type and internal line number with the unit separator
    // \x1f. Parts such as "12" + "3" and "1" + "23" therefore give different keys instead of both
    // reading "123".
    Group &g = QuickRep1.addGroup([&h] {
        return text(h, "TransNo") + QLatin1Char('\x1f') + text(h, "TransType")
            + QLatin1Char('\x1f') + text(h, "LineNo");
    });
    Band &b = g.header;
    b.name = QStringLiteral("GroupHeaderBand1");
    // Each note starts on a new page.
    b.forceNewPage = true;
    b.height = 190;

    // The box and the title start 250 wide at the right edge; fitTitleBox resizes them to the
    // caption before each print.
    Shape &box = b.addShape({Width - 250, 0, 250, 26}, Shape::Rectangle);
    box.penWidth = 1.5;
    Label &title = label(b, {Width - 250, 5, 250, 18}, QString(), font(14, true));
    title.name = QStringLiteral("lblTitle");
    title.alignment = Qt::AlignRight | Qt::AlignTop;

    // The company's phone, fax and e-mail print here only on pre-printed stationery, where the
    // page header shows just its address pair.
    const std::vector<Item *> contact = addContactNumbers(b, font(7, false, true));

    label(b, {Width - 250, 32, 140, 13}, QStringLiteral("D/NOTE DATE :"), font(9, true)).alignment
        = Qt::AlignRight;
    b.addField({Width - 105, 32, 105, 13}, h, QStringLiteral("TransDate")).font = font(9);
    label(b, {Width - 250, 45, 140, 13}, QStringLiteral("SRN No. :"), font(9, true)).alignment
        = Qt::AlignRight;
    b.addField({Width - 105, 45, 105, 13}, h, QStringLiteral("DNoteNo")).font = font(9);
    label(b, {Width - 250, 58, 140, 13}, QStringLiteral("Your L.P.O No."), font(9, true)).alignment
        = Qt::AlignRight;
    b.addField({Width - 105, 58, 105, 13}, h, QStringLiteral("LPO_NO")).font = font(9);

    addInvoiceTo(b, h);

    addDeliverTo(b, h);

    label(b, {0, 174, Width, 13},
        QStringLiteral("PLEASE RECEIVE THE UNDERMENTIONED GOODS IN GOOD ORDER AND CONDITION"),
        font(9, true))
        .alignment
        = Qt::AlignHCenter;

    // Runs before each note's header. The caption takes the note number, padded by two spaces on
    // each side, and the box is refitted to that caption with its top at 0.
    b.beforePrint = [&h, &title, &box, contact](Band &, bool &) {
        title.caption
            = QStringLiteral("  DELIVERY NOTE  ") + text(h, "TransNo") + QStringLiteral("  ");
        fitTitleBox(title, box, 0);
        const bool pre = preprintedStationery();
        for (Item *i : contact)
            i->enabled = pre;
    };
}

void TfmDNote::buildLines()
{
    db::DataSet &h = Query1;
    db::DataSet &l = Query2;
    Band &heads = QuickRep1.band(BandType::Detail);
    heads.name = QStringLiteral("DetailBand1");
    heads.height = 20;
    addQuantityColumnHeads(heads);
    // Prints once per note. Reopening Query2 with the current note's LineNo makes the sub-detail
    // walk only that note's lines; a closed header gives 0.
    heads.beforePrint = [this, &h](Band &, bool &) {
        Query2.close();
        Query2.setParam(QStringLiteral("mLineNo"),
            h.active() ? h.fieldByName(u"LineNo")->value() : QVariant(0));
        Query2.open();
    };

    SubDetail &sub = QuickRep1.addSubDetail(Query2, &heads);
    Band &line = sub.band;
    line.name = QStringLiteral("SubDetailBand1");
    line.height = px(20);
    DataText &code = line.addField({4, 0, 90, 13}, l, QStringLiteral("Prod_code"));
    code.font = font(9);
    DataText &name = line.addField({96, 0, 250, 13}, l, QStringLiteral("Prod_Name"));
    name.font = font(9);
    // The memo shares the name's frame. beforePrint enables either the memo or the code and name,
    // never both.
    RichText &memo = line.addRichText({96, 0, 250, 13});
    memo.dataSet = &l;
    memo.fieldName = QStringLiteral("Item_Memo");
    memo.font = font(9);
    DataText &qty = line.addField({348, 0, 70, 13}, l, QStringLiteral("Quantity"), Quantity);
    qty.font = font(9);
    qty.alignment = Qt::AlignRight;
    RichText &serials = line.addRichText({426, 0, 110, 13});
    serials.dataSet = &l;
    serials.fieldName = QStringLiteral("SerialNo");
    serials.font = font(9);
    // A line of a non-stock product prints its memo in place of its code and name.
    line.beforePrint = [&l, &code, &name, &memo](Band &band, bool &) {
        // findField gives null when the statement lacks the column, and a closed set gives none.
        // In either case the line prints its code and name.
        const db::Field *product = l.active() ? l.findField(u"Product") : nullptr;
        const bool memoLine = product && product->asBoolean();
        code.enabled = name.enabled = !memoLine;
        memo.enabled = memoLine;
        // A memo line uses the shorter px(16) height against px(20) for a stock line.
        band.height = memoLine ? px(16) : px(20);
    };
}

void TfmDNote::buildFooters()
{
    // This is the group buildGroup added, so this method must run after it.
    Group &g = *QuickRep1.groups().front();
    Band &b = g.footer;
    b.name = QStringLiteral("GroupFooterBand1");
    b.height = 120;
    label(b, {0, 8, 80, 13}, QStringLiteral("V.A.T Reg. :"));
    // Company fields are read when the footer prints, not when it is built.
    b.addExpression({82, 8, 160, 13}, company("VATNO")).font = font(9);
    label(b, {0, 21, 80, 13}, QStringLiteral("P.I.N. No.   :"));
    b.addExpression({82, 21, 160, 13}, company("PINNO")).font = font(9);
    label(b, {0, 40, Width, 13},
        QStringLiteral("Any Complaints to the Condition / Quantity / Quality of the Goods must be "
                       "made on delivery."),
        font(9, true));
    label(b, {0, 70, 280, 13}, QStringLiteral("Received By:_________________________________"));
    b.addShape({300, 80, 110, 1}, Shape::HorizontalLine);
    b.addShape({428, 80, 110, 1}, Shape::HorizontalLine);
    label(b, {70, 86, 100, 13}, QStringLiteral("Name"));
    label(b, {300, 86, 110, 13}, QStringLiteral("Signature & Stamp"));
    label(b, {428, 86, 110, 13}, QStringLiteral("Date"));

    Band &foot = QuickRep1.band(BandType::PageFooter);
    foot.name = QStringLiteral("PageFooterBand1");
    foot.height = 32;
    ExprText &fine = foot.addExpression({0, 0, Width, 13}, company("FINEPRINT"));
    fine.font = font(8);
    fine.alignment = Qt::AlignHCenter;
    label(foot, {0, 15, 180, 13}, QStringLiteral("This Delivery was Authorised by : "));
    db::DataSet &h = Query1;
    // Reads Query1's current row at each print, so each page shows the signer of the note it
    // belongs to.
    foot.addExpression({180, 15, 200, 13}, [&h] { return text(h, "Authorisedby"); }).font
        = font(9);
}
