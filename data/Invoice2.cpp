/*
 * Builds an A4 report for sales documents and orders, and PrepareDocumentReport points it at one
 * document before it prints. The constructor lays out the bands: a page header with the company
 * block and logo, one group per document, the document lines, and the group and page footers.
 * PrepareDocumentReport picks the header and line statements for the type, binds the type, line
 * number and series taken from the current header row, and sets TransType and DateCaption. The
 * print-time handlers then read those two members to choose titles, captions and which items show,
 * so PrepareDocumentReport must run before each print.
 */
#include "data/Invoice2.h"

#include "data/A4Form.h"
#include "data/DNote.h"
#include "data/Data.h"
#include "data/LineValues.h"
#include "data/Routines.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "platform/report/Jpeg.h"

#include <QFileInfo>

// Null until the form is created; PrepareDocumentReport throws for a sales or order type while it
// is null.
TfmInvoice2 *fmInvoice2 = nullptr;

namespace {

using namespace report;
using namespace a4form;

// Reads a boolean from the current company row, and gives false when no data module exists.
bool companyFlag(const char *field)
{
    return dmRivex && dmRivex->taSystemId.fieldByName(QString::fromLatin1(field))->asBoolean();
}

// The statements of each document family. The lines are the document's own by internal line
// number and type; customers, delivery details and products are joined outer, so that a
// document whose customer or details are missing still prints, with empty names.
const QString SalesHeader = QStringLiteral(
    "Select a.TransNo, a.TransDate, a.DueDate, a.DNoteNo, c.LPO_No, a.CustNo, b.CustName,"
    " a.TrnsAmount, a.TransDisc, a.TransVat, a.TransLevy, a.TransNet, a.TransType, b.Add1,"
    " b.Add2, b.Town, c.DeliverTo, c.DeliverAdd1, c.DeliverAdd2, c.DeliverCity, c.Terms,"
    " a.Tcurrency, b.Location, a.Vsp, a.Paytype, a.LineNo\n"
    "From RvSales a\n"
    "Left Join RvClients b On a.CustNo = b.CustNo\n"
    "Left Join RvHeader c On c.Inv_no = a.TransNo And c.TransType = a.TransType"
    " And c.LineNo = a.LineNo And c.Vsp = a.Vsp\n"
    "Where a.LineNo = :mLineNo\n"
    "And a.TransType = :mType\n"
    "And a.Vsp = :mVsp\n"
    "Order By a.TransNo, a.TransDate, a.TransType");

// The accounts table goes into %1: RvSuppliers for POP, RvClients for SOP. Unlike sales, an
// order's LPO and delivery details come from its own RvLocal row.
QString orderHeader(const QString &accounts)
{
    return QStringLiteral(
        "Select a.TransNo, a.TransDate, a.DueDate, a.DNoteNo, a.LPO_No, a.CustNo, b.CustName,"
        " a.TrnsAmount, a.TransDisc, a.TransVat, a.TransLevy, a.TransNet, a.TransType, b.Add1,"
        " b.Add2, b.Town, a.DeliverTo, a.DeliverAdd1, a.DeliverAdd2, a.DeliverCity, a.Terms,"
        " a.Tcurrency, b.Location, a.Vsp, a.LineNo\n"
        "From RvLocal a\n"
        "Left Join %1 b On a.CustNo = b.CustNo\n"
        "Where a.LineNo = :mLineNo\n"
        "And a.TransType = :mType\n"
        "And a.Vsp = :mVsp\n"
        "Order By a.TransNo, a.TransDate, a.TransType")
        .arg(accounts);
}

// Order lines carry one memo, their serial numbers; it stands for the line memo.
const QString OrderLines = QStringLiteral(
    "Select a.Prod_code, b.Prod_Name, a.Quantity, a.Unit_Price, a.Disc, a.Vat, a.Inv_No,"
    " a.LineNo, b.Vat_Code, b.Unit, b.Product, a.SerialNo As Item_Memo, a.Vsp, a.RecNo\n"
    "From RvOrders a\n"
    "Left Join RvStocks b On a.Prod_Code = b.Prod_code And a.Whouse = b.Whouse\n"
    "Where a.TransType = :mType\n"
    "And a.LineNo = :mLineNo\n"
    "And a.Vsp = :mVsp\n"
    "Order By a.Inv_No, a.LineNo, a.RecNo, a.Whouse");

// An exact, case-sensitive match, so "inv" matches none of "INV", "CRN" or "CSL".
bool isOneOf(const QString &type, std::initializer_list<const char *> types)
{
    for (const char *t : types)
        if (type == QLatin1String(t))
            return true;
    return false;
}

} // namespace

// Query1 drives the report, and printIfEmpty false means a header query with no rows prints
// nothing. buildGroup must run before buildFooters, because buildFooters takes the first of the
// report's groups.
TfmInvoice2::TfmInvoice2()
{
    Query1.name = QStringLiteral("Query1");
    Query2.name = QStringLiteral("Query2");
    QuickRep1.title = QStringLiteral("Invoice");
    QuickRep1.page = PageSetup::a4();
    QuickRep1.dataSet = &Query1;
    QuickRep1.printIfEmpty = false;
    buildPageHeader();
    buildGroup();
    buildLines();
    buildFooters();
}

TfmInvoice2::~TfmInvoice2()
{
    FormClose();
}

// Called from the destructor, and by PrepareDocumentReport before it replaces the statements and
// parameters, so both queries reopen on the new settings.
void TfmInvoice2::FormClose()
{
    Query2.close();
    Query1.close();
}

void TfmInvoice2::buildPageHeader()
{
    Band &b = QuickRep1.band(BandType::PageHeader);
    b.name = QStringLiteral("PageHeaderBand1");
    b.height = 104;
    const CompanyBlock block = addCompanyBlock(b);

    Picture &logo = b.addPicture({Width - 140, 0, 140, 80});
    logo.name = QStringLiteral("QRImage1");
    logo.stretch = true;
    SystemText &page
        = b.addSystemData({Width - 140, 86, 140, 13}, SystemData::PageNumber, "Page # ");
    page.alignment = Qt::AlignRight;
    page.font = font(9);

    // The image is cleared before every print, so if the logo file is missing, the page shows no
    // logo rather than the previous document's. With gLogoFile empty the name is Logo.jpg, and a
    // set path such as "x/Brand.jpg" keeps only "Brand.jpg".
    b.beforePrint = [block, &logo](Band &, bool &) {
        block.follow();
        logo.image = QImage();
        if (!dmRivex)
            return;
        // A plain file name inside the data directory; nothing outside it is read.
        const QString file
            = QFileInfo(gLogoFile.isEmpty() ? QStringLiteral("Logo.jpg") : gLogoFile).fileName();
        const QString path = dmRivex->dbRivex.directory() + QLatin1Char('/') + file;
        if (!file.isEmpty() && QFileInfo::exists(path))
            logo.loadJpeg(path);
    };
}

void TfmInvoice2::buildGroup()
{
    db::DataSet &h = Query1;
    // The four key fields are joined with the 0x1f separator, so TransNo "1" with type "23" cannot
    // match "12" with "3". A change in any field starts a new group, and forceNewPage puts it on a
    // fresh page.
    Group &g = QuickRep1.addGroup([&h] {
        return text(h, "TransNo") + QLatin1Char('\x1f') + text(h, "TransType")
            + QLatin1Char('\x1f') + text(h, "Vsp") + QLatin1Char('\x1f') + text(h, "LineNo");
    });
    Band &b = g.header;
    b.name = QStringLiteral("GroupHeaderBand1");
    b.forceNewPage = true;
    b.height = 172;

    Shape &box = b.addShape({Width - 250, 0, 250, 26}, Shape::Rectangle);
    box.penWidth = 1.5;
    Label &title = label(b, {Width - 250, 5, 250, 18}, QString(), font(14, true));
    title.name = QStringLiteral("lblTitle");
    title.alignment = Qt::AlignHCenter | Qt::AlignTop;

    lblSupply = &label(b, {0, 8, 280, 14},
        QStringLiteral("PLEASE SUPPLY THE FOLLOWING GOODS/SERVICES"), font(9, true));
    lblSupply->name = QStringLiteral("lblSupply");

    Label &date = label(b, {Width - 250, 32, 140, 13}, QString(), font(9, true));
    date.name = QStringLiteral("lblDate");
    date.alignment = Qt::AlignRight;
    b.addField({Width - 105, 32, 105, 13}, h, QStringLiteral("TransDate")).font = font(9);
    lblDNote = &label(b, {Width - 250, 45, 140, 13}, QStringLiteral("D/NOTE NO."), font(9, true));
    lblDNote->alignment = Qt::AlignRight;
    fldDNoteNo = &b.addField({Width - 105, 45, 105, 13}, h, QStringLiteral("DNoteNo"));
    fldDNoteNo->font = font(9);
    lblLpo
        = &label(b, {Width - 250, 58, 140, 13}, QStringLiteral("Your L.P.O No."), font(9, true));
    lblLpo->alignment = Qt::AlignRight;
    fldLpoNo = &b.addField({Width - 105, 58, 105, 13}, h, QStringLiteral("LPO_No"));
    fldLpoNo->font = font(9);

    // With pre-printed stationery the company's numbers print here, small.
    const std::vector<Item *> contact = addContactNumbers(b, font(7, true, true));

    const InvoiceTo to = addInvoiceTo(b, h);
    Label &invoiceTo = to.title;
    invoiceTo.name = QStringLiteral("lblInvoiceTo");
    Label &code = to.code;
    code.name = QStringLiteral("lblCustomerCode");
    Label &customer = to.customer;
    customer.name = QStringLiteral("lblCustomer");

    addDeliverTo(b, h);

    b.beforePrint = [this, &h, &title, &date, &invoiceTo, &code, &customer, contact](
                        Band &, bool &) {
        // Each group is captioned by TransType, the type PrepareDocumentReport was given, not by
        // the row's own type. An unknown type leaves the title empty and the caption as
        // DateCaption.
        const QString docNo = text(h, "TransNo");
        const QString &type = TransType;
        QString caption = DateCaption;
        QString heading;
        if (type == QLatin1String("INV")) {
            heading = QStringLiteral("    INVOICE    ") + docNo;
        } else if (type == QLatin1String("CRN")) {
            heading = QStringLiteral(" CREDIT NOTE ") + docNo;
        } else if (type == QLatin1String("CSL")) {
            // Paytype 5 makes a CSL a credit sale; any other value prints it as a cash sale.
            const bool credit = number(h, "Paytype") == 5;
            caption = credit ? QStringLiteral("CREDIT SALE DATE : ")
                             : QStringLiteral("CASH SALE DATE : ");
            heading = (credit ? QStringLiteral("CREDIT SALE  ") : QStringLiteral("  CASH SALE  "))
                + docNo;
        } else if (type == QLatin1String("SOP")) {
            heading = QStringLiteral("  SALES ORDER  ") + docNo;
        } else if (type == QLatin1String("POP")) {
            heading = QStringLiteral("  PURCHASE ORDER  ") + docNo;
        }
        const bool supplier = type == QLatin1String("POP");
        invoiceTo.caption = supplier ? QStringLiteral("Supplier") : QStringLiteral("Invoice To");
        code.caption
            = supplier ? QStringLiteral("Supplier Code") : QStringLiteral("Customer Code");
        customer.caption = supplier ? QStringLiteral("Supplier") : QStringLiteral("Customer");
        // Rows of an older installation in series "B" were delivery notes, whatever their type.
        const bool deliveryNote = text(h, "Vsp") == QLatin1String("B");
        // Checked after the type, so a series "B" row replaces whatever heading and caption the
        // type chose.
        if (deliveryNote) {
            caption = QStringLiteral("DELIVERY NOTE DATE : ");
            heading = QStringLiteral("DELIVERY NOTE  ") + docNo;
        }
        // Runs for each group printed, so this value replaces the one PrepareDocumentReport set.
        lblDNote->enabled = !deliveryNote;
        title.caption = heading;
        date.caption = caption;
        // The small contact numbers print only while the company row's PREINV flag is set.
        const bool preprinted = companyFlag("PREINV");
        for (Item *i : contact)
            i->enabled = preprinted;
    };
}

void TfmInvoice2::buildLines()
{
    // A line is passed the memo test when its product is serialised or its Item_Memo is not blank.
    // For orders, Item_Memo is the line's serial number.
    addDocumentLines(QuickRep1, Query1, Query2, true, QStringLiteral("###,###,##0.00"),
        [](const db::DataSet &l) {
            return flag(l, "Serialised") || !text(l, "Item_Memo").trimmed().isEmpty();
        });
}

void TfmInvoice2::buildFooters()
{
    db::DataSet &h = Query1;
    Group &g = *QuickRep1.groups().front();
    Band &b = g.footer;
    b.name = QStringLiteral("GroupFooterBand1");
    b.height = 150;

    ExprText &net = addTotals(b, h);

    std::vector<Item *> pin;
    pin.push_back(&b.addShape({110, 4, 200, 32}, Shape::Rectangle));
    pin.push_back(&label(b, {114, 7, 70, 13}, QStringLiteral("P.I.N. No.   :")));
    ExprText &pinNo = b.addExpression({186, 7, 120, 13}, company("PINNO"));
    pinNo.font = font(9);
    pin.push_back(&pinNo);
    pin.push_back(&label(b, {114, 20, 70, 13}, QStringLiteral("V.A.T Reg. :")));
    ExprText &vatNo = b.addExpression({186, 20, 120, 13}, company("VATNO"));
    vatNo.font = font(9);
    pin.push_back(&vatNo);

    Label &due = label(b, {110, 40, 200, 13}, QStringLiteral("This Invoice is Due On :"));
    due.enabled = false; // never printed

    const std::vector<Item *> authorised
        = addSignatures(b, QStringLiteral("Authorised by:____________________________"));

    // The net total's mask is chosen per document from its currency. The PIN and VAT block prints
    // on every type except POP, and the signature line prints only on POP.
    b.beforePrint = [this, &h, &net, pin, authorised](Band &, bool &) {
        // Local money prints plain; a foreign currency carries its sign.
        net.mask = netMask(text(h, "Tcurrency"));
        const bool purchase = TransType == QLatin1String("POP");
        for (Item *i : pin)
            i->enabled = !purchase;
        for (Item *i : authorised)
            i->enabled = purchase;
    };

    Band &foot = QuickRep1.band(BandType::PageFooter);
    Label &note = addPageFooter(foot);
    // Reads TransType at print time, so the note follows the last PrepareDocumentReport call.
    foot.beforePrint = [this, &note](Band &, bool &) {
        note.caption = TransType == QLatin1String("POP")
            ? QStringLiteral("Please include your Invoice with every Delivery")
            : QStringLiteral("Please note that all accounts are due on Demand");
    };
}

// A type other than INV, CRN, CSL, SOP, POP or DNO returns without touching either form. DNO goes
// to the delivery note form with the order headers table. For example, "POP" binds the RvSuppliers
// header statement and OrderLines.
void PrepareDocumentReport(const QString &type)
{
    const bool sales = isOneOf(type, {"INV", "CRN", "CSL"});
    const bool orders = isOneOf(type, {"SOP", "POP"});
    const bool delivery = type == QLatin1String("DNO");
    if (!sales && !orders && !delivery)
        return;
    if (!dmRivex)
        throw db::Error(QStringLiteral("The main data module is not open"));
    if (delivery) {
        if (!fmDNote)
            throw db::Error(QStringLiteral("The delivery note form has not been created"));
        fmDNote->Prepare(type, dmRivex->taLocal);
        return;
    }
    if (!fmInvoice2)
        throw db::Error(QStringLiteral("The document form has not been created"));
    TfmInvoice2 &f = *fmInvoice2;
    const db::Table &header = sales ? dmRivex->taSales : dmRivex->taLocal;
    f.FormClose();
    for (db::Query *q : {&f.Query1, &f.Query2})
        q->setConnection(&dmRivex->dbRivex);
    if (sales) {
        f.Query1.setSql(SalesHeader);
        f.Query2.setSql(DocumentLines);
    } else {
        f.Query1.setSql(orderHeader(type == QLatin1String("POP") ? QStringLiteral("RvSuppliers")
                                                                 : QStringLiteral("RvClients")));
        f.Query2.setSql(OrderLines);
    }
    // Without an active header table that holds a row, the queries look for line number 0 in the
    // station's series.
    const bool current = header.active() && header.hasRecord();
    const QVariant lineNo = current ? header.fieldByName(u"LINENO")->value() : QVariant(0);
    // A document prints in its own series: rows of an older series print as they were written.
    const QString series
        = current ? header.fieldByName(u"VSP")->asString() : dmRivex->Station.series;
    // Both queries get the same three parameters, so the lines belong to the same type, internal
    // line number and series as the header.
    for (db::Query *q : {&f.Query1, &f.Query2}) {
        q->setParam(QStringLiteral("mType"), type);
        q->setParam(QStringLiteral("mLineNo"), lineNo);
        q->setParam(QStringLiteral("mVsp"), series);
    }
    f.TransType = type;
    f.lblSupply->enabled = orders;
    // Chained assignments: the D/Note and LPO labels and their fields show only for sales. Orders
    // show the supply request instead.
    f.lblDNote->enabled = f.fldDNoteNo->enabled = sales;
    f.lblLpo->enabled = f.fldLpoNo->enabled = sales;
    // CSL gets an empty caption here, because the group header chooses a cash or credit sale
    // caption from Paytype.
    f.DateCaption = type == QLatin1String("INV") ? QStringLiteral("INVOICE DATE : ")
        : type == QLatin1String("CRN")           ? QStringLiteral("CREDIT NOTE DATE : ")
        : orders                                 ? QStringLiteral("ORDER DATE : ")
                                                 : QString();
    // Both queries open here, ready for printing, and each call closes them again first through
    // FormClose.
    f.Query1.open();
    f.Query2.open();
}
