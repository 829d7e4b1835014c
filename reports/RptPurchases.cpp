/*
 * Builds the A4 purchase advice of one purchase document as report bands. The page header carries
 * the company block; a group per document starts a new page and holds the title, dates, numbers
 * and supplier; then come the document lines, and a footer with totals, signatures and a page
 * note. The constructor lays out the bands once. Prepare must then set both queries' statements
 * and parameters, switch the captions for its caller, and open Query1 (the document) and Query2
 * (its lines). The group header's beforePrint reads Query1's current row and the m_transType that
 * Prepare left, so Prepare has to run before printing.
 */
#include "reports/RptPurchases.h"

#include "data/A4Form.h"
#include "data/Data.h"
#include "data/VarGlobal.h"

// Starts null; this file never assigns it.
TfmRptPurchases *fmRptPurchases = nullptr;

namespace {

using namespace report;
using namespace a4form;

// The document by its internal line number and type; a document saved without a supplier, or
// whose supplier row is gone, still prints.
const QString AdviceHeader = QStringLiteral(
    "Select a.TransNo, a.TransDate, a.DueDate, a.DNoteNo, a.CustNo, b.CustName, a.TrnsAmount,"
    " a.TransDisc, a.TransVat, a.TransLevy, a.TransNet, a.TransType, b.Add1, b.Add2, b.Town,"
    " a.Tcurrency, b.Location, a.Vsp, a.Paytype, a.LineNo\n"
    "From RvPurchases a\n"
    "Left Join RvSuppliers b On a.CustNo = b.CustNo\n"
    "Where a.LineNo = :mLineNo\n"
    "And a.TransType = :mType\n"
    "And a.Vsp = :mVsp\n"
    "Order By a.TransNo, a.TransDate, a.TransType");

} // namespace

QString PurchaseAdviceRequest(const QString &transType)
{
    // The comparisons are exact and case-sensitive, so a type such as "GRN " with a trailing space
    // or "grn" falls through to the supply request.
    if (transType == QLatin1String("SRN"))
        return QStringLiteral("PLEASE RECEIVE BACK THE FOLLOWING GOODS");
    // A goods-received note gets an empty string, so QRLabel26 shows no text even while it stays
    // enabled.
    if (transType == QLatin1String("GRN"))
        return {};
    return QStringLiteral("PLEASE SUPPLY THE FOLLOWING GOODS/SERVICES");
}

TfmRptPurchases::TfmRptPurchases()
    : ReportWindow(QStringLiteral("Purchase Advice"), QPageLayout::Portrait)
{
    // With printIfEmpty off, an empty Query1 yields no pages at all rather than a page of
    // headings.
    Report.printIfEmpty = false;
    // The order matters: buildFooters takes Report.groups().front(), which exists only after
    // buildGroup has added the document group.
    buildPageHeader();
    buildGroup();
    buildLines();
    buildFooters();
}

void TfmRptPurchases::buildPageHeader()
{
    Band &b = Report.band(BandType::PageHeader);
    b.name = QStringLiteral("PageHeaderBand1");
    b.height = 104;
    const CompanyBlock block = addCompanyBlock(b);
    // The block is captured by value so that the lambda still holds it after this function
    // returns; follow() runs before each page header prints.
    b.beforePrint = [block](Band &, bool &) { block.follow(); };
}

void TfmRptPurchases::buildGroup()
{
    db::DataSet &h = Query1;
    // h refers to the member Query1, so the key is read from whatever row Query1 stands on when
    // the engine evaluates it. The 0x1f separator keeps the parts apart: Vsp "A" with LineNo "12"
    // and Vsp "A1" with LineNo "2" would both join to "A12" without it.
    Group &g = Report.addGroup([&h] {
        return a4form::text(h, "TransNo") + QLatin1Char('\x1f') + a4form::text(h, "TransType")
            + QLatin1Char('\x1f') + a4form::text(h, "Vsp") + QLatin1Char('\x1f')
            + a4form::text(h, "LineNo");
    });
    Band &b = g.header;
    b.name = QStringLiteral("GroupHeaderBand1");
    // Each document starts on its own page, so two documents in one run never share a page.
    b.forceNewPage = true;
    b.height = 172;

    // The box and the title label share x Width - 250 and width 250, so the title sits inside the
    // 26-point box, 5 points down.
    Shape &box = b.addShape({Width - 250, 0, 250, 26}, Shape::Rectangle);
    box.penWidth = 1.5;
    // This caption is only a placeholder; beforePrint rewrites it for each document with the type
    // and number.
    QRLabel2
        = &label(b, {Width - 250, 5, 250, 18}, QStringLiteral("    ADVICE    "), font(14, true));
    QRLabel2->name = QStringLiteral("QRLabel2");
    QRLabel2->alignment = Qt::AlignHCenter | Qt::AlignTop;
    // The default text is the supply request; beforePrint replaces it by the row's type, and
    // Prepare decides per caller whether it shows.
    QRLabel26 = &label(b, {0, 8, 280, 14},
        QStringLiteral("PLEASE SUPPLY THE FOLLOWING GOODS/SERVICES"), font(9, true));
    QRLabel26->name = QStringLiteral("QRLabel26");

    // Each entry stores where to write the label it creates, so the loop fills the public members
    // QRLabel8, QRLabel9 and QRLabel25 that Prepare later switches.
    const struct
    {
        Label **caption;
        const char *text;
        double y;
    } captions[] = {
        {&QRLabel8, "GRN DATE :", 32},
        {&QRLabel9, "D/NOTE NO.", 45},
        {&QRLabel25, "Our L.P.O No.", 58},
    };
    for (const auto &c : captions) {
        *c.caption = &label(b, {Width - 250, c.y, 140, 13}, QLatin1String(c.text), font(9, true));
        (*c.caption)->alignment = Qt::AlignRight;
    }
    // The date field keeps no member pointer: Prepare changes only its caption label QRLabel8,
    // never the field itself.
    b.addField({Width - 105, 32, 105, 13}, h, QStringLiteral("TransDate")).font = font(9);
    DNoteNo = &b.addField({Width - 105, 45, 105, 13}, h, QStringLiteral("DNoteNo"));
    DNoteNo->font = font(9);
    // Purchase headers keep no order number: the field prints empty where it is shown.
    LPO_No
        = &b.addExpression({Width - 105, 58, 105, 13}, [&h] { return a4form::text(h, "LPO_No"); });
    LPO_No->font = font(9);

    // With pre-printed stationery the company's numbers print here, small.
    const std::vector<Item *> contact = addContactNumbers(b, font(7, true, true));

    // addInvoiceTo builds a customer block; its captions are renamed to supplier wording, and
    // to.all is kept so that beforePrint can hide the whole block.
    const InvoiceTo to = addInvoiceTo(b, h);
    to.title.caption = QStringLiteral("Supplier");
    to.code.caption = QStringLiteral("Supplier Code");
    to.customer.caption = QStringLiteral("Supplier");
    const std::vector<Item *> supplier = to.all;

    // contact and supplier are copied into the lambda so they outlive buildGroup. The title
    // becomes the trimmed type and then the number, e.g. m_transType "GRN" and TransNo "1005" give
    // "    GRN    1005".
    b.beforePrint = [this, &h, contact, supplier](Band &, bool &) {
        QRLabel2->caption = QStringLiteral("    ") + m_transType + QStringLiteral("    ")
            + a4form::text(h, "TransNo");
        // With no data module, stationery is false and the contact numbers stay hidden.
        const bool stationery = dmRivex && dmRivex->taSystemId.fieldByName(u"PREINV")->asBoolean();
        for (Item *i : contact)
            i->enabled = stationery;
        // Only the text changes here; whether the line shows at all is set by Prepare per caller.
        QRLabel26->caption = PurchaseAdviceRequest(a4form::text(h, "TransType"));
        // gHidePurchaseHeader is read at each header, so it switches every supplier item together
        // without rebuilding the bands.
        for (Item *i : supplier)
            i->enabled = !gHidePurchaseHeader;
    };
}

void TfmRptPurchases::buildLines()
{
    // The unit price is the line's own price without VAT, to the tenth of a cent; the serial
    // ranges print only under a serialised line.
    addDocumentLines(Report, Query1, Query2, false, QStringLiteral("###,###,##0.000"),
        [](const db::DataSet &l) {
            // Both conditions must hold: a serialised product whose Item_Memo is blank or only
            // spaces gets no serial section.
            return a4form::flag(l, "Serialised")
                && !a4form::text(l, "Item_Memo").trimmed().isEmpty();
        });
}

void TfmRptPurchases::buildFooters()
{
    db::DataSet &h = Query1;
    // front() is the document group from buildGroup, so the totals print once per document, after
    // its last line.
    Band &b = Report.groups().front()->footer;
    b.name = QStringLiteral("GroupFooterBand1");
    b.height = 150;
    // addTotals returns the net amount item, which lets its mask be switched per currency below.
    ExprText &net = addTotals(b, h);
    Label &due = label(b, {110, 40, 200, 13}, QStringLiteral("This Invoice is Due On :"));
    // The due-date caption is built but kept disabled, so the advice shows no due date.
    due.enabled = false;
    addSignatures(b, QStringLiteral("Received by:____________________________"));
    // The net mask follows each document's Tcurrency, read from the header row as the footer
    // prints.
    b.beforePrint
        = [&h, &net](Band &, bool &) { net.mask = netMask(a4form::text(h, "Tcurrency")); };

    Band &foot = Report.band(BandType::PageFooter);
    Label &note = addPageFooter(foot);
    note.caption = QStringLiteral("Please include your Invoice with every Delivery");
}

void TfmRptPurchases::Prepare(const QString &transType, const db::DataSet &header, Caller caller)
{
    FormCloseQuery();
    // Both statements are set on every call, and the loop below gives both queries the same three
    // parameters, so the lines always belong to the header's document.
    Query1.setSql(AdviceHeader);
    Query2.setSql(DocumentLines);
    const bool current = header.active() && header.hasRecord();
    // When the header table is closed or has no record, the line number falls back to 0 instead of
    // reading a field of no record.
    const QVariant lineNo = current ? header.fieldByName(u"LINENO")->value() : QVariant(0);
    for (db::Query *q : {&Query1, &Query2}) {
        q->setParam(QStringLiteral("mType"), transType);
        q->setParam(QStringLiteral("mLineNo"), lineNo);
        // The series comes from dmRivex->Station and is read with no null check, so the data
        // module must exist before Prepare is called.
        q->setParam(QStringLiteral("mVsp"), dmRivex->Station.series);
    }
    // The trimmed type feeds both the date caption and the title; e.g. "SRN " becomes "SRN",
    // giving "SRN DATE : ".
    m_transType = transType.trimmed();
    const bool window = caller == Caller::StockPurchases;
    // The stock purchase window gets a fixed GRN caption and the two numbers, while the document
    // entry caller gets the type's own caption and the request line. The chained assignment gives
    // all four items the same enabled value.
    QRLabel8->caption = window ? QStringLiteral("GRN DATE : ") : m_transType + " DATE : ";
    QRLabel9->enabled = QRLabel25->enabled = DNoteNo->enabled = LPO_No->enabled = window;
    QRLabel26->enabled = !window;
    // The queries open last, after the parameters and captions are set.
    Query1.open();
    Query2.open();
}
