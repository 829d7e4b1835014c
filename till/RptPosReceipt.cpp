/*
 * Builds the till receipt report in code: a roll page 288 px wide, a page header with the company
 * name and first address line above the column captions, a two-line detail band for each row of
 * dmQuery->QSales, and a summary with the amount due, tendered and change. Every item gets 8-point
 * Arial through styled. Captions and figures share the column edges derived from Width, so they
 * line up. The summary's beforePrint hook fills QRLabel6 with the amount in words just before that
 * band prints.
 */
#include "till/RptPosReceipt.h"

#include "data/Data.h"
#include "data/Querys.h"
#include "data/Routines.h"

TPosRct *PosRct = nullptr;

namespace {

using namespace report;

const QString QuantityFormat = QStringLiteral("###,###,###,###,###");
const QString MoneyFormat = QStringLiteral("###,###,###,###,##0.00");

// Width between the roll's margins, and the columns of the lines: item, quantity, price, total.
const double Width = px(288) - 2 * mm(3);
// Column edges as fractions of Width. Each caption and figure spans from its edge to the next one,
// so the total column runs from 76% of the width to the right margin.
const double QtyAt = Width * 0.38, PriceAt = Width * 0.52, TotalAt = Width * 0.76;

QFont arial8()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(8);
    return f;
}

// Gives any report item the receipt's shared font and an alignment, then returns that same item. A
// call can therefore wrap addLabel or addField and still keep the reference, as QRLabel6 does.
template<typename T> T &styled(T &item, Qt::Alignment align = Qt::AlignLeft)
{
    item.font = arial8();
    item.alignment = align;
    return item;
}

// Returns a getter rather than a value: the company field is read from dmRivex->taSystemId each
// time the expression is evaluated, and it yields an empty QVariant when dmRivex is not set. The
// pointer must outlive the closure; only string literals are passed.
std::function<QVariant()> company(const char *field)
{
    return [field] {
        return dmRivex ? dmRivex->taSystemId.fieldByName(QString::fromLatin1(field))->value()
                       : QVariant();
    };
}

} // namespace

TPosRct::TPosRct()
{
    // Q_ASSERT only checks in debug builds. The bands below bind to QSales by reference.
    Q_ASSERT(dmQuery);
    db::Query &sale = dmQuery->QSales;
    title = QStringLiteral("POS Receipt");
    page = PageSetup::roll(px(288));
    dataSet = &sale;

    Band &head = band(BandType::PageHeader);
    head.height = 60;
    styled(head.addExpression({0, 0, Width, 12}, company("COMPANY")), Qt::AlignHCenter);
    styled(head.addExpression({0, 12, Width, 12}, company("ADDRESS1")), Qt::AlignHCenter);
    head.addShape({0, 30, Width, 1}, Shape::HorizontalLine);
    styled(head.addLabel({0, 34, QtyAt, 12}, QStringLiteral("Item")));
    styled(head.addLabel({QtyAt, 34, PriceAt - QtyAt, 12}, QStringLiteral("Qty")), Qt::AlignRight);
    styled(head.addLabel({PriceAt, 34, TotalAt - PriceAt, 12}, QStringLiteral("Price")),
        Qt::AlignRight);
    styled(head.addLabel({TotalAt, 34, Width - TotalAt, 12}, QStringLiteral("Total")),
        Qt::AlignRight);
    head.addShape({0, 50, Width, 1}, Shape::HorizontalLine);

    Band &detail = band(BandType::Detail);
    detail.height = 26;
    styled(detail.addField({0, 0, Width - 20, 12}, sale, QStringLiteral("PROD_NAME")));
    styled(detail.addField({Width - 20, 0, 20, 12}, sale, QStringLiteral("VAT_CODE")),
        Qt::AlignRight);
    styled(detail.addField({0, 13, QtyAt, 12}, sale, QStringLiteral("PROD_CODE")));
    // Quantity, price and total share the second line of a detail row, each placed between its
    // column edge and the next. Quantity shows no decimals and money shows two.
    const struct
    {
        double left, right;
        const char *field;
        const QString &format;
    } figures[] = {{QtyAt, PriceAt, "QUANTITY", QuantityFormat},
        {PriceAt, TotalAt, "Lprice", MoneyFormat}, {TotalAt, Width, "Ltotal", MoneyFormat}};
    for (const auto &f : figures)
        styled(detail.addField(
                   {f.left, 13, f.right - f.left, 12}, sale, QLatin1String(f.field), f.format),
            Qt::AlignRight);

    Band &summary = band(BandType::Summary);
    summary.height = 64;
    summary.addShape({0, 0, Width, 1}, Shape::HorizontalLine);
    const struct
    {
        const char *caption, *field;
    } totals[] = {{"Total Amount Due :", "TRANSNET"}, {"Amount Tendered :", "AMOUNTPAID"},
        {"Change :", "TChange"}};
    // Three summary rows 12 units apart, starting at top 4: 4, 16 and 28. Each has its caption in
    // the left 110 units and its amount right-aligned in the rest of the width.
    for (int i = 0; i < 3; ++i) {
        const double top = 4 + 12.0 * i;
        styled(summary.addLabel({0, top, 110, 12}, QLatin1String(totals[i].caption)));
        styled(summary.addField(
                   {110, top, Width - 110, 12}, sale, QLatin1String(totals[i].field), MoneyFormat),
            Qt::AlignRight);
    }
    // Stays empty until SummaryBand1BeforePrint sets its caption. It is 20 high and sits below the
    // totals, which end at 40.
    QRLabel6 = &styled(summary.addLabel({0, 42, Width, 20}, {}));
    QRLabel6->name = QStringLiteral("QRLabel6");
    summary.beforePrint = [this](Band &, bool &) { SummaryBand1BeforePrint(); };
}

void TPosRct::SummaryBand1BeforePrint()
{
    // The field is looked up on every print. With no dmQuery, or no TRANSNET field, the words are
    // those of 0.
    const db::Field *net
        = dmQuery ? dmQuery->QSales.findField(QStringLiteral("TRANSNET")) : nullptr;
    QRLabel6->caption = AmountInWords(
        QStringLiteral("Shillings"), QStringLiteral("Cents"), net ? net->asFloat() : 0.0);
}
