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

TfmInvoice2 *fmInvoice2 = nullptr;

namespace {

using namespace report;
using namespace a4form;

const QString Money = QStringLiteral("###,###,##0.00");
const QString Quantity = QStringLiteral("###,###,##0.00");

bool companyFlag(const char *field)
{
    return dmRivex && dmRivex->taSystemId.fieldByName(QString::fromLatin1(field))->asBoolean();
}

double number(const db::DataSet &ds, const char *field)
{
    const db::Field *f = ds.active() ? ds.findField(QString::fromLatin1(field)) : nullptr;
    return f ? f->asFloat() : 0;
}

bool flag(const db::DataSet &ds, const char *field)
{
    const db::Field *f = ds.active() ? ds.findField(QString::fromLatin1(field)) : nullptr;
    return f && f->asBoolean();
}

// The unit price a line prints: without its VAT when it carries VAT, the line rounded to
// five cents first when the station rounds. A quantity of 0 cannot be divided by: 0.
double printedUnitPrice(const db::DataSet &line)
{
    const double quantity = number(line, "Quantity");
    const double price = number(line, "Unit_Price");
    const double vat = number(line, "Vat");
    if (vat <= 0)
        return price;
    if (quantity == 0)
        return 0;
    long double net = (quantity * (long double)price) / ((vat + 100) / 100.0L);
    if (gRoundToFiveCents)
        net = data::roundToFiveCents(net);
    return double(net / quantity);
}

double printedValue(const db::DataSet &line)
{
    long double value = number(line, "Quantity") * (long double)printedUnitPrice(line);
    if (gRoundToFiveCents)
        value = data::roundToFiveCents(value);
    return double(value);
}

// The statements of each document family. The lines are the document's own by internal line
// number and type; products are joined outer so that no line is lost.
const QString SalesHeader = QStringLiteral(
    "Select a.TransNo, a.TransDate, a.DueDate, a.DNoteNo, c.LPO_No, a.CustNo, b.CustName,"
    " a.TrnsAmount, a.TransDisc, a.TransVat, a.TransLevy, a.TransNet, a.TransType, b.Add1,"
    " b.Add2, b.Town, c.DeliverTo, c.DeliverAdd1, c.DeliverAdd2, c.DeliverCity, c.Terms,"
    " a.Tcurrency, b.Location, a.Vsp, a.Paytype, a.LineNo\n"
    "From RvSales a\n"
    "Join RvClients b On a.CustNo = b.CustNo\n"
    "Join RvHeader c On c.Inv_no = a.TransNo And c.TransType = a.TransType"
    " And c.LineNo = a.LineNo And c.Vsp = a.Vsp\n"
    "Where a.LineNo = :mLineNo\n"
    "And a.TransType = :mType\n"
    "And a.Vsp = :mVsp\n"
    "Order By a.TransNo, a.TransDate, a.TransType");

const QString SalesLines = QStringLiteral(
    "Select a.Prod_code, b.Prod_Name, a.Quantity, a.Unit_Price, a.Disc, a.Vat, a.Inv_No,"
    " a.LineNo, b.Vat_Code, b.Unit, b.Product, a.Item_Memo, a.Vsp, a.RecNo, b.Serialised\n"
    "From RvItems a\n"
    "Left Join RvStocks b On a.Prod_Code = b.Prod_code And a.Whouse = b.Whouse\n"
    "Where a.TransType = :mType\n"
    "And a.LineNo = :mLineNo\n"
    "And a.Vsp = :mVsp\n"
    "Order By a.Inv_No, a.LineNo, a.RecNo, a.Whouse");

QString orderHeader(const QString &accounts)
{
    return QStringLiteral(
        "Select a.TransNo, a.TransDate, a.DueDate, a.DNoteNo, a.LPO_No, a.CustNo, b.CustName,"
        " a.TrnsAmount, a.TransDisc, a.TransVat, a.TransLevy, a.TransNet, a.TransType, b.Add1,"
        " b.Add2, b.Town, a.DeliverTo, a.DeliverAdd1, a.DeliverAdd2, a.DeliverCity, a.Terms,"
        " a.Tcurrency, b.Location, a.Vsp, a.LineNo\n"
        "From RvLocal a\n"
        "Join %1 b On a.CustNo = b.CustNo\n"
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

// The sign of a currency, read on its own so that no position of the shared currency table
// matters; empty for a currency that cannot be found.
QString currencySign(const QString &code)
{
    if (!dmRivex)
        return {};
    db::Query q(&dmRivex->dbRivex);
    q.setSql(QStringLiteral("Select CURR_SIGN From RvCurrency Where CODE = :code"));
    q.setParam(QStringLiteral("code"), code);
    q.open();
    return q.isEmpty() ? QString() : q.fieldByName(u"CURR_SIGN")->asString();
}

bool isOneOf(const QString &type, std::initializer_list<const char *> types)
{
    for (const char *t : types)
        if (type == QLatin1String(t))
            return true;
    return false;
}

} // namespace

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
    ExprText &name = b.addExpression({0, 0, 380, 20}, company("COMPANY"));
    name.name = QStringLiteral("qrCompany");
    name.font = font(14, true);
    std::vector<Item *> block {&name};
    const struct
    {
        const char *caption, *field;
        double y;
    } lines[] = {
        {nullptr, "ADDRESS1", 22},
        {nullptr, "ADDRESS2", 35},
        {"Phone:", "TELEPHONE", 48},
        {"Fax    : ", "FAX", 61},
        {"Email :", "EMAIL", 74},
    };
    for (const auto &l : lines) {
        const double x = l.caption ? 50 : 0;
        if (l.caption)
            block.push_back(&label(b, {0, l.y, 50, 13}, QLatin1String(l.caption)));
        ExprText &value = b.addExpression({x, l.y, 380 - x, 13}, company(l.field));
        value.font = font(9);
        block.push_back(&value);
    }
    // With pre-printed stationery only the address prints, low in the band.
    ExprText &add1 = b.addExpression({0, 74, 380, 14}, company("ADDRESS1"));
    add1.font = font(10, true, true);
    add1.name = QStringLiteral("qrPreAddress1");
    ExprText &add2 = b.addExpression({0, 88, 380, 14}, company("ADDRESS2"));
    add2.font = font(10, true, true);
    add2.name = QStringLiteral("qrPreAddress2");

    Picture &logo = b.addPicture({Width - 140, 0, 140, 80});
    logo.name = QStringLiteral("QRImage1");
    logo.stretch = true;
    SystemText &page
        = b.addSystemData({Width - 140, 86, 140, 13}, SystemData::PageNumber, "Page # ");
    page.alignment = Qt::AlignRight;
    page.font = font(9);

    b.beforePrint = [block, &add1, &add2, &logo](Band &, bool &) {
        const bool preprinted = companyFlag("PREINV");
        for (Item *i : block)
            i->enabled = !preprinted;
        add1.enabled = add2.enabled = preprinted;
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
        const QString docNo = text(h, "TransNo");
        const QString &type = TransType;
        QString caption = DateCaption;
        QString heading;
        if (type == QLatin1String("INV")) {
            heading = QStringLiteral("    INVOICE    ") + docNo;
        } else if (type == QLatin1String("CRN")) {
            heading = QStringLiteral(" CREDIT NOTE ") + docNo;
        } else if (type == QLatin1String("CSL")) {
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
        if (deliveryNote) {
            caption = QStringLiteral("DELIVERY NOTE DATE : ");
            heading = QStringLiteral("DELIVERY NOTE  ") + docNo;
        }
        lblDNote->enabled = !deliveryNote;
        title.caption = heading;
        date.caption = caption;
        const bool preprinted = companyFlag("PREINV");
        for (Item *i : contact)
            i->enabled = preprinted;
    };
}

void TfmInvoice2::buildLines()
{
    db::DataSet &h = Query1;
    db::DataSet &l = Query2;
    Band &heads = QuickRep1.band(BandType::Detail);
    heads.name = QStringLiteral("DetailBand1");
    heads.height = 20;
    heads.addShape({0, 0, Width, 18}, Shape::Rectangle);
    const struct
    {
        const char *caption;
        double x, width;
        Qt::Alignment align;
    } columns[] = {
        {"CODE", 4, 86, Qt::AlignLeft},
        {"DESCRIPTION", 92, 194, Qt::AlignLeft},
        {"QUANTITY", 288, 62, Qt::AlignRight},
        {"UNIT PRICE", 352, 72, Qt::AlignRight},
        {"VALUE", 426, 78, Qt::AlignRight},
        {"VAT", 510, 28, Qt::AlignHCenter},
    };
    for (const auto &c : columns)
        label(heads, {c.x, 3, c.width, 13}, QLatin1String(c.caption), font(9, true)).alignment
            = c.align;
    // Each document's lines are read again for it, by its internal line number.
    heads.beforePrint = [this, &h](Band &, bool &) {
        Query2.close();
        Query2.setParam(QStringLiteral("mLineNo"), h.active() ? number(h, "LineNo") : 0);
        Query2.open();
    };

    SubDetail &sub = QuickRep1.addSubDetail(Query2, &heads);
    Band &line = sub.band;
    line.name = QStringLiteral("SubDetailBand1");
    line.height = px(21);
    DataText &code = line.addField({4, 0, 86, 13}, l, QStringLiteral("Prod_code"));
    code.font = font(9);
    code.name = QStringLiteral("fldCode");
    DataText &name = line.addField({92, 0, 194, 13}, l, QStringLiteral("Prod_Name"));
    name.font = font(9);
    name.name = QStringLiteral("fldName");
    RichText &memo = line.addRichText({92, 0, 194, 13});
    memo.dataSet = &l;
    memo.fieldName = QStringLiteral("Item_Memo");
    memo.font = font(9);
    memo.name = QStringLiteral("fldMemo");
    DataText &qty = line.addField({288, 0, 62, 13}, l, QStringLiteral("Quantity"), Quantity);
    qty.font = font(9);
    qty.alignment = Qt::AlignRight;
    ExprText &price = line.addExpression(
        {352, 0, 72, 13}, [&l] { return printedUnitPrice(l); }, Money);
    price.font = font(9);
    price.alignment = Qt::AlignRight;
    ExprText &value = line.addExpression(
        {426, 0, 78, 13}, [&l] { return printedValue(l); }, Money);
    value.font = font(9);
    value.alignment = Qt::AlignRight;
    DataText &vat = line.addField({510, 0, 28, 13}, l, QStringLiteral("Vat_Code"));
    vat.font = font(9);
    vat.alignment = Qt::AlignHCenter;
    // A line of a non-stock product prints its memo in place of its code and name.
    line.beforePrint = [&l, &code, &name, &memo](Band &band, bool &) {
        const bool memoLine = flag(l, "Product");
        code.enabled = name.enabled = !memoLine;
        memo.enabled = memoLine;
        band.height = memoLine ? px(17) : px(21);
    };

    Band &below = line.addChild();
    below.name = QStringLiteral("ChildBand1");
    below.height = 14;
    RichText &serials = below.addRichText({92, 0, 300, 12});
    serials.dataSet = &l;
    serials.fieldName = QStringLiteral("Item_Memo");
    serials.font = font(8);
    serials.name = QStringLiteral("fldSerials");
    below.beforePrint = [&l](Band &, bool &print) {
        print = flag(l, "Serialised") || !text(l, "Item_Memo").trimmed().isEmpty();
    };
}

void TfmInvoice2::buildFooters()
{
    db::DataSet &h = Query1;
    Group &g = *QuickRep1.groups().front();
    Band &b = g.footer;
    b.name = QStringLiteral("GroupFooterBand1");
    b.height = 150;

    b.addShape({Width - 210, 4, 210, 88}, Shape::Rectangle);
    const struct
    {
        const char *caption, *field, *mask;
        double y;
    } totals[] = {
        {"Sub Total", "TrnsAmount", "###,###,##0.00", 8},
        {"Discount", "TransDisc", "(###,###,##0.00)", 22},
        {"Stds. Levy", "TransLevy", "###,###,##0.00", 36},
        {"VAT", "TransVat", "###,###,##0.00", 50},
    };
    for (const auto &t : totals) {
        label(b, {Width - 204, t.y, 90, 13}, QLatin1String(t.caption));
        DataText &v = b.addField(
            {Width - 110, t.y, 104, 13}, h, QLatin1String(t.field), QLatin1String(t.mask));
        v.font = font(9);
        v.alignment = Qt::AlignRight;
    }
    label(b, {Width - 204, 70, 90, 15}, QStringLiteral("NETT Due"), font(10, true));
    ExprText &net = b.addExpression(
        {Width - 110, 70, 104, 15}, [&h] { return number(h, "TransNet"); }, Money);
    net.font = font(10, true);
    net.alignment = Qt::AlignRight;
    net.name = QStringLiteral("fldNet");

    label(b, {0, 4, 100, 13}, QStringLiteral("VAT Coding"), font(9, true));
    const char *codes[] = {"A", "B", "C", "D", "E"};
    for (int i = 0; i < 5; ++i) {
        const double y = 18 + 12 * i;
        label(b, {0, y, 24, 12}, QLatin1String(codes[i]) + QStringLiteral(" :"), font(8));
        ExprText &rate = b.addExpression({24, y, 60, 12},
            company(i == 0   ? "VATA"
                    : i == 1 ? "VATB"
                    : i == 2 ? "VATC"
                    : i == 3 ? "VATD"
                             : "VATE"),
            QStringLiteral("#0.00%"));
        rate.font = font(8);
        rate.alignment = Qt::AlignRight;
    }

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

    ExprText &words = b.addExpression({0, 98, Width, 14}, [&h] {
        return QStringLiteral("Amount in Words : (")
            + AmountInWords(
                QStringLiteral("Shillings"), QStringLiteral("Cents"), number(h, "TransNet"))
            + QLatin1Char(')');
    });
    words.font = font(9, true);
    words.wordWrap = true;
    words.autoStretch = true;
    words.name = QStringLiteral("fldWords");

    std::vector<Item *> authorised {
        &label(b, {0, 120, 260, 13}, QStringLiteral("Authorised by:____________________________")),
        &label(b, {Width - 210, 120, 210, 13}, QStringLiteral("____________________________")),
        &label(b, {90, 134, 100, 13}, QStringLiteral("Name")),
        &label(b, {Width - 170, 134, 140, 13}, QStringLiteral("Signature & Stamp")),
    };

    b.beforePrint = [this, &h, &net, pin, authorised](Band &, bool &) {
        // Local money prints plain; a foreign currency carries its sign.
        const QString currency = text(h, "Tcurrency");
        if (currency == QLatin1String("LOC")) {
            net.mask = Money;
        } else {
            const QString sign = currencySign(currency);
            net.mask = (sign.isEmpty() ? QString() : QLatin1Char('"') + sign + QLatin1Char('"'))
                + QStringLiteral("##,###,##0.00");
        }
        const bool purchase = TransType == QLatin1String("POP");
        for (Item *i : pin)
            i->enabled = !purchase;
        for (Item *i : authorised)
            i->enabled = purchase;
    };

    Band &foot = QuickRep1.band(BandType::PageFooter);
    foot.name = QStringLiteral("PageFooterBand1");
    foot.height = 32;
    Label &note = label(foot, {0, 0, Width, 13}, QString(), font(9, true, true));
    note.alignment = Qt::AlignHCenter;
    note.name = QStringLiteral("lblFooterNote");
    ExprText &fine = foot.addExpression({0, 15, Width, 13}, company("FINEPRINT"));
    fine.font = font(8);
    fine.alignment = Qt::AlignHCenter;
    foot.beforePrint = [this, &note](Band &, bool &) {
        note.caption = TransType == QLatin1String("POP")
            ? QStringLiteral("Please include your Invoice with every Delivery")
            : QStringLiteral("Please note that all accounts are due on Demand");
    };
}

void PrepareDocumentReport()
{
    const QString type = gTransType;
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
        f.Query2.setSql(SalesLines);
    } else {
        f.Query1.setSql(orderHeader(type == QLatin1String("POP") ? QStringLiteral("RvSuppliers")
                                                                 : QStringLiteral("RvClients")));
        f.Query2.setSql(OrderLines);
    }
    const bool current = header.active() && header.hasRecord();
    const QVariant lineNo = current ? header.fieldByName(u"LINENO")->value() : QVariant(0);
    for (db::Query *q : {&f.Query1, &f.Query2}) {
        q->setParam(QStringLiteral("mType"), type);
        q->setParam(QStringLiteral("mLineNo"), lineNo);
        q->setParam(QStringLiteral("mVsp"), gVsp);
    }
    f.TransType = type;
    f.lblSupply->enabled = orders;
    f.lblDNote->enabled = f.fldDNoteNo->enabled = sales;
    f.lblLpo->enabled = f.fldLpoNo->enabled = sales;
    f.DateCaption = type == QLatin1String("INV") ? QStringLiteral("INVOICE DATE : ")
        : type == QLatin1String("CRN")           ? QStringLiteral("CREDIT NOTE DATE : ")
        : orders                                 ? QStringLiteral("ORDER DATE : ")
                                                 : QString();
    f.Query1.open();
    f.Query2.open();
}
