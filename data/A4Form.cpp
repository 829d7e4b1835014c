/*
 * Builds the parts of A4 document reports: helpers place labels, data fields and expressions on
 * report bands and hand back the items a caller may later restyle, hide or re-caption. Company
 * details come through closures that read taSystemId when the report prints, not when it is laid
 * out. addDocumentLines ties a header dataset to the DocumentLines query: each header row reopens
 * the query for its own LineNo, and a sub-detail band prints the lines with VAT-exclusive prices
 * from unitPriceExVat and valueExVat. Items and closures keep references to bands, datasets and
 * the query, so all of these must outlive the report.
 */
#include "data/A4Form.h"

#include "data/Data.h"
#include "data/LineValues.h"
#include "data/Routines.h"
#include "data/VarGlobal.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"

#include <QFontMetricsF>

namespace a4form {

using namespace report;

// Line query for one document. addDocumentLines binds only :mLineNo, so :mType and :mVsp must be
// bound before the report runs. The left join still yields lines whose product has no stock row in
// the line's warehouse, with the RvStocks columns null.
const QString DocumentLines = QStringLiteral(
    "Select a.Prod_code, b.Prod_Name, a.Quantity, a.Unit_Price, a.Disc, a.Vat, a.Inv_No,"
    " a.LineNo, b.Vat_Code, b.Unit, b.Product, a.Item_Memo, a.Vsp, a.RecNo, b.Serialised\n"
    "From RvItems a\n"
    "Left Join RvStocks b On a.Prod_Code = b.Prod_code And a.Whouse = b.Whouse\n"
    "Where a.TransType = :mType\n"
    "And a.LineNo = :mLineNo\n"
    "And a.Vsp = :mVsp\n"
    "Order By a.Inv_No, a.LineNo, a.RecNo, a.Whouse");

// The closure looks the field up on every evaluation and yields a null QVariant when no data
// module exists. It keeps the char pointer, so field must outlive the closure; every call here
// passes a literal.
std::function<QVariant()> company(const char *field)
{
    return [field] {
        return dmRivex ? dmRivex->taSystemId.fieldByName(QString::fromLatin1(field))->value()
                       : QVariant();
    };
}

// Unlike company, this does not check dmRivex. When the system table is closed it yields the
// prefix alone.
std::function<QVariant()> companyText(const char *field, const QString &prefix)
{
    return [field, prefix] {
        const db::Table &s = dmRivex->taSystemId;
        return QVariant(prefix
            + (s.active() ? s.fieldByName(QString::fromLatin1(field))->asString().trimmed()
                          : QString()));
    };
}

// Gives an empty string when the dataset is closed or has no such field.
QString text(const db::DataSet &ds, const char *field)
{
    const db::Field *f = ds.active() ? ds.findField(QString::fromLatin1(field)) : nullptr;
    return f ? f->asString() : QString();
}

QFont font(double size, bool bold, bool italic)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(size);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

Label &label(Band &band, const QRectF &frame, const QString &caption, const QFont &f)
{
    Label &l = band.addLabel(frame, caption);
    l.font = f;
    return l;
}

// Three caption and value rows at y 30, 41 and 52, each with a 45-wide caption and a 235-wide
// value. Each row adds its caption pointer, then its value pointer.
std::vector<Item *> addContactNumbers(Band &b, const QFont &f)
{
    std::vector<Item *> contact;
    const struct
    {
        const char *caption, *field;
        double y;
    } numbers[] = {
        {"Phone:", "TELEPHONE", 30},
        {"Fax     : ", "FAX", 41},
        {"Email :", "EMAIL", 52},
    };
    for (const auto &n : numbers) {
        contact.push_back(&label(b, {0, n.y, 45, 11}, QLatin1String(n.caption), f));
        ExprText &v = b.addExpression({45, n.y, 235, 11}, company(n.field));
        v.font = f;
        contact.push_back(&v);
    }
    return contact;
}

// Everything placed goes into all, the frame included, so a caller can toggle the whole block. The
// title, code and customer labels also come back on their own so their captions can be changed.
InvoiceTo addInvoiceTo(Band &b, db::DataSet &h)
{
    std::vector<Item *> all;
    const auto field = [&](const QRectF &frame, const char *name) {
        DataText &f = b.addField(frame, h, QLatin1String(name));
        f.font = font(9);
        all.push_back(&f);
    };
    all.push_back(&b.addShape({0, 76, 262, 92}, Shape::Rectangle));
    Label &title = label(b, {4, 78, 254, 13}, QStringLiteral("Invoice To"), font(9, true));
    Label &code = label(b, {4, 93, 80, 13}, QStringLiteral("Customer Code"));
    all.insert(all.end(), {&title, &code});
    field({88, 93, 170, 13}, "CustNo");
    Label &customer = label(b, {4, 106, 80, 13}, QStringLiteral("Customer"));
    all.push_back(&customer);
    field({88, 106, 170, 13}, "CustName");
    all.push_back(&label(b, {4, 119, 80, 13}, QStringLiteral("Address")));
    field({88, 119, 170, 13}, "Add1");
    field({88, 132, 170, 13}, "Add2");
    field({88, 145, 170, 13}, "Town");
    return {title, code, customer, std::move(all)};
}

// Mirrors the invoice box at the right edge. The four fields sit 13 apart, at y 93, 106, 119 and
// 132.
void addDeliverTo(Band &b, db::DataSet &h)
{
    b.addShape({Width - 262, 76, 262, 92}, Shape::Rectangle);
    label(b, {Width - 258, 78, 254, 13}, QStringLiteral("Deliver To"), font(9, true));
    const char *deliver[] = {"DeliverTo", "DeliverAdd1", "DeliverAdd2", "DeliverCity"};
    for (int i = 0; i < 4; ++i)
        b.addField({Width - 258, 93.0 + 13 * i, 254, 13}, h, QLatin1String(deliver[i])).font
            = font(9);
}

// Gives 0 for a closed dataset or a missing field; flag below gives false in the same cases.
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

// False when no data module exists or the system table is closed.
bool preprintedStationery()
{
    return dmRivex && dmRivex->taSystemId.active()
        && dmRivex->taSystemId.fieldByName(u"PREINV")->asBoolean();
}

// Enables exactly one of the two sets, so follow must run once PREINV can be read. Both sets use y
// 74, so without it both would print at once.
void CompanyBlock::follow() const
{
    const bool stationery = preprintedStationery();
    for (Item *i : plain)
        i->enabled = !stationery;
    for (Item *i : preprinted)
        i->enabled = stationery;
}

// With style.captions, the phone, fax and email values move right to x 50 and shrink to 330 wide.
// The two address lines never take a caption.
CompanyBlock addCompanyBlock(Band &b, const CompanyBlockStyle &style)
{
    CompanyBlock block;
    ExprText &name = b.addExpression({0, 0, 380, 20}, company("COMPANY"));
    name.name = QStringLiteral("qrCompany");
    name.font = font(14, true);
    block.plain.push_back(&name);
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
        const bool caption = l.caption && style.captions;
        const double x = caption ? 50 : 0;
        if (caption)
            block.plain.push_back(&label(b, {0, l.y, 50, 13}, QLatin1String(l.caption)));
        ExprText &value = b.addExpression({x, l.y, 380 - x, 13}, company(l.field));
        value.font = font(9);
        block.plain.push_back(&value);
    }
    // With pre-printed stationery only the address prints, low in the band.
    ExprText &add1 = b.addExpression({0, 74, 380, 14}, company("ADDRESS1"));
    add1.font = style.preprintedFont;
    add1.name = QStringLiteral("qrPreAddress1");
    ExprText &add2 = b.addExpression({0, 88, 380, 14}, company("ADDRESS2"));
    add2.font = style.preprintedFont;
    add2.name = QStringLiteral("qrPreAddress2");
    block.preprinted = {&add1, &add2};
    return block;
}

// The x positions and widths match the fields that addLineItems places, so heads and values line
// up.
void addColumnHeads(Band &heads)
{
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
}

// Unit_Price is read as VAT-inclusive. For example, quantity 2, price 11.6 and VAT 16 give net
// 23.2 / 1.16 = 20, so 10 per unit. A VAT of zero or less returns the price unchanged. A quantity
// of 0 returns 0 before the division by quantity. The net is rounded to the cash step only when
// roundNet is set and the station rounds cash.
double unitPriceExVat(const db::DataSet &line, bool roundNet)
{
    const double quantity = number(line, "Quantity");
    const double price = number(line, "Unit_Price");
    const double vat = number(line, "Vat");
    if (vat <= 0)
        return price;
    if (quantity == 0)
        return 0;
    long double net = (quantity * (long double)price) / ((vat + 100) / 100.0L);
    if (roundNet && dmRivex && dmRivex->Station.roundsCash)
        net = data::roundToCashStep(net);
    return double(net / quantity);
}

// Quantity times the ex-VAT unit price. It is rounded to the cash step whenever the station rounds
// cash, whatever roundNet is.
double valueExVat(const db::DataSet &line, bool roundNet)
{
    long double value = number(line, "Quantity") * (long double)unitPriceExVat(line, roundNet);
    if (dmRivex && dmRivex->Station.roundsCash)
        value = data::roundToCashStep(value);
    return double(value);
}

// The name field and the memo share one frame, and the caller enables one of them per line, which
// is why those items are returned. The price and value closures hold l by reference.
LineItems addLineItems(Band &line, db::DataSet &l, bool roundNet, const QString &priceMask)
{
    const QString money = QStringLiteral("###,###,##0.00");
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
    DataText &qty = line.addField({288, 0, 62, 13}, l, QStringLiteral("Quantity"), money);
    qty.font = font(9);
    qty.alignment = Qt::AlignRight;
    ExprText &price = line.addExpression(
        {352, 0, 72, 13}, [&l, roundNet] { return unitPriceExVat(l, roundNet); }, priceMask);
    price.font = font(9);
    price.alignment = Qt::AlignRight;
    ExprText &value = line.addExpression(
        {426, 0, 78, 13}, [&l, roundNet] { return valueExVat(l, roundNet); }, money);
    value.font = font(9);
    value.alignment = Qt::AlignRight;
    DataText &vat = line.addField({510, 0, 28, 13}, l, QStringLiteral("Vat_Code"));
    vat.font = font(9);
    vat.alignment = Qt::AlignHCenter;
    return {code, name, memo};
}

// A variant of the heads with no price columns, keeping a column for serial numbers.
void addQuantityColumnHeads(Band &heads)
{
    heads.addShape({0, 0, Width, 18}, Shape::Rectangle);
    label(heads, {4, 3, 90, 13}, QStringLiteral("CODE"), font(9, true));
    label(heads, {96, 3, 250, 13}, QStringLiteral("DESCRIPTION"), font(9, true));
    label(heads, {348, 3, 70, 13}, QStringLiteral("QUANTITY"), font(9, true)).alignment
        = Qt::AlignRight;
    label(heads, {426, 3, 110, 13}, QStringLiteral("SERIAL NO."), font(9, true));
}

// The box hugs the title text at the right margin. For a caption 100 wide, the box is 112 wide at
// Width - 112, and the title is 100 wide at Width - 106, 5 below top.
void fitTitleBox(Label &title, Shape &box, double top)
{
    const double width = layoutMetrics(title.font).horizontalAdvance(title.caption) + 12;
    box.geometry = QRectF(Width - width, top, width, 26);
    title.geometry = QRectF(Width - width + 6, top + 5, width - 12, 18);
}

// The memo sits in the same column as the description, under the line.
RichText &addLineMemo(Band &below, db::DataSet &l)
{
    below.name = QStringLiteral("ChildBand1");
    below.height = 14;
    RichText &serials = below.addRichText({92, 0, 300, 12});
    serials.dataSet = &l;
    serials.fieldName = QStringLiteral("Item_Memo");
    serials.font = font(8);
    serials.name = QStringLiteral("fldSerials");
    return serials;
}

void addDocumentLines(Report &report, db::DataSet &h, db::Query &lines, bool roundNet,
    const QString &priceMask, std::function<bool(const db::DataSet &)> printMemo)
{
    Band &heads = report.band(BandType::Detail);
    heads.name = QStringLiteral("DetailBand1");
    heads.height = 20;
    addColumnHeads(heads);
    // Each document's lines are read again for it, by its internal line number.
    heads.beforePrint = [&lines, &h](Band &, bool &) {
        lines.close();
        lines.setParam(QStringLiteral("mLineNo"), h.active() ? number(h, "LineNo") : 0);
        lines.open();
    };

    SubDetail &sub = report.addSubDetail(lines, &heads);
    Band &line = sub.band;
    line.name = QStringLiteral("SubDetailBand1");
    line.height = px(21);
    const LineItems items = addLineItems(line, lines, roundNet, priceMask);
    DataText &code = items.code;
    DataText &name = items.name;
    RichText &memo = items.memo;
    db::DataSet &l = lines;
    // A line whose Product flag is set shows only its memo in a shorter 17 px band. Other lines
    // show code and name in 21 px.
    line.beforePrint = [&l, &code, &name, &memo](Band &band, bool &) {
        const bool memoLine = flag(l, "Product");
        code.enabled = name.enabled = !memoLine;
        memo.enabled = memoLine;
        band.height = memoLine ? px(17) : px(21);
    };

    Band &below = line.addChild();
    addLineMemo(below, l);
    // The child band prints only when the caller's predicate accepts the current line.
    below.beforePrint
        = [&l, printMemo = std::move(printMemo)](Band &, bool &print) { print = printMemo(l); };
}

// Returns the NETT Due expression so that callers can change its mask. It is read from TransNet,
// which also feeds the amount in words.
ExprText &addTotals(Band &b, db::DataSet &h)
{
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
        {Width - 110, 70, 104, 15}, [&h] { return number(h, "TransNet"); },
        QStringLiteral("###,###,##0.00"));
    net.font = font(10, true);
    net.alignment = Qt::AlignRight;
    net.name = QStringLiteral("fldNet");

    label(b, {0, 4, 100, 13}, QStringLiteral("VAT Coding"), font(9, true));
    const char *const rates[] = {"VATA", "VATB", "VATC", "VATD", "VATE"};
    for (int i = 0; i < 5; ++i) {
        const double y = 18 + 12 * i;
        // The letters A to E go with VATA to VATE in order.
        label(b, {0, y, 24, 12}, QChar(u'A' + i) + QStringLiteral(" :"), font(8));
        ExprText &rate
            = b.addExpression({24, y, 60, 12}, company(rates[i]), QStringLiteral("#0.00%"));
        rate.font = font(8);
        rate.alignment = Qt::AlignRight;
    }

    // Word wrap and autoStretch let a long amount in words grow the band instead of being cut off.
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
    return net;
}

// The local currency, or no data module at all, gets the plain mask. Otherwise the sign is placed
// in quotes before a mask one digit group shorter. A currency not found in RvCurrency gets no
// sign.
QString netMask(const QString &currency)
{
    const QString plain = QStringLiteral("###,###,##0.00");
    if (currency == QLatin1String("LOC") || !dmRivex)
        return plain;
    // The sign is read on its own, so that no position of the shared currency table matters;
    // a currency that cannot be found has none.
    db::Query q(&dmRivex->dbRivex);
    q.setSql(QStringLiteral("Select CURR_SIGN From RvCurrency Where CODE = :code"));
    q.setParam(QStringLiteral("code"), currency);
    q.open();
    const QString sign = q.isEmpty() ? QString() : q.fieldByName(u"CURR_SIGN")->asString();
    return (sign.isEmpty() ? QString() : QLatin1Char('"') + sign + QLatin1Char('"'))
        + QStringLiteral("##,###,##0.00");
}

// Returns the four signature items so that a caller can hide or move them together.
std::vector<Item *> addSignatures(Band &b, const QString &first)
{
    return {
        &label(b, {0, 120, 260, 13}, first),
        &label(b, {Width - 210, 120, 210, 13}, QStringLiteral("____________________________")),
        &label(b, {90, 134, 100, 13}, QStringLiteral("Name")),
        &label(b, {Width - 170, 134, 140, 13}, QStringLiteral("Signature & Stamp")),
    };
}

// The centred note starts empty and is returned so the caller can set its text. The fine print
// beneath it comes from the company record.
Label &addPageFooter(Band &foot)
{
    foot.name = QStringLiteral("PageFooterBand1");
    foot.height = 32;
    Label &note = label(foot, {0, 0, Width, 13}, QString(), font(9, true, true));
    note.alignment = Qt::AlignHCenter;
    note.name = QStringLiteral("lblFooterNote");
    ExprText &fine = foot.addExpression({0, 15, Width, 13}, company("FINEPRINT"));
    fine.font = font(8);
    fine.alignment = Qt::AlignHCenter;
    return note;
}

} // namespace a4form
