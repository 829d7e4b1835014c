#include "till/RptPosReceipt.h"

#include "data/Data.h"
#include "data/Querys.h"
#include "data/Routines.h"

TPosRct *PosRct = nullptr;

namespace {

using namespace report;

const QString QuantityFormat = QStringLiteral("###,###,###,###,###");
const QString MoneyFormat = QStringLiteral("###,###,###,###,##0.00");

// Width between the roll's margins.
const double Width = px(288) - 2 * mm(3);

QFont arial8()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(8);
    return f;
}

template<typename T> T &styled(T &item, Qt::Alignment align = Qt::AlignLeft)
{
    item.font = arial8();
    item.alignment = align;
    return item;
}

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
    styled(head.addLabel({0, 34, 100, 12}, QStringLiteral("Item")));
    styled(head.addLabel({100, 34, 40, 12}, QStringLiteral("Qty")), Qt::AlignRight);
    styled(head.addLabel({140, 34, 55, 12}, QStringLiteral("Price")), Qt::AlignRight);
    styled(head.addLabel({195, 34, Width - 195, 12}, QStringLiteral("Total")), Qt::AlignRight);
    head.addShape({0, 50, Width, 1}, Shape::HorizontalLine);

    Band &detail = band(BandType::Detail);
    detail.height = 26;
    styled(detail.addField({0, 0, Width - 20, 12}, sale, QStringLiteral("PROD_NAME")));
    styled(detail.addField({Width - 20, 0, 20, 12}, sale, QStringLiteral("VAT_CODE")),
        Qt::AlignRight);
    styled(detail.addField({0, 13, 100, 12}, sale, QStringLiteral("PROD_CODE")));
    styled(detail.addField({100, 13, 40, 12}, sale, QStringLiteral("QUANTITY"), QuantityFormat),
        Qt::AlignRight);
    styled(detail.addField({140, 13, 55, 12}, sale, QStringLiteral("Lprice"), MoneyFormat),
        Qt::AlignRight);
    styled(
        detail.addField({195, 13, Width - 195, 12}, sale, QStringLiteral("Ltotal"), MoneyFormat),
        Qt::AlignRight);

    Band &summary = band(BandType::Summary);
    summary.height = 64;
    summary.addShape({0, 0, Width, 1}, Shape::HorizontalLine);
    const struct
    {
        const char *caption, *field;
    } totals[] = {{"Total Amount Due :", "TRANSNET"}, {"Amount Tendered :", "AMOUNTPAID"},
        {"Change :", "TChange"}};
    for (int i = 0; i < 3; ++i) {
        const double top = 4 + 12.0 * i;
        styled(summary.addLabel({0, top, 110, 12}, QLatin1String(totals[i].caption)));
        styled(summary.addField(
                   {110, top, Width - 110, 12}, sale, QLatin1String(totals[i].field), MoneyFormat),
            Qt::AlignRight);
    }
    QRLabel6 = &styled(summary.addLabel({0, 42, Width, 20}, {}));
    QRLabel6->name = QStringLiteral("QRLabel6");
    summary.beforePrint = [this](Band &, bool &) { SummaryBand1BeforePrint(); };
}

void TPosRct::SummaryBand1BeforePrint()
{
    const db::Field *net
        = dmQuery ? dmQuery->QSales.findField(QStringLiteral("TRANSNET")) : nullptr;
    QRLabel6->caption = AmountInWords(
        QStringLiteral("Shillings"), QStringLiteral("Cents"), net ? net->asFloat() : 0.0);
}
