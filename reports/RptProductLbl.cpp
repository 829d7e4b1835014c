/*
 * Lays out shelf labels four across on Letter paper, one framed label for each stock row of a
 * product-code range in one warehouse. Each label's before-print handler uses OnOffer and the
 * barcode field. It strikes through the normal price and shows the offer price while the offer
 * runs, and it shows the code only when there is no barcode. BarcodeText supplies the text the
 * barcode encodes.
 */
#include "reports/RptProductLbl.h"

#include "platform/report/Barcode.h"

using namespace report;

TfmProductLblRpt *fmProductLblRpt = nullptr;

namespace {

const QString PriceMask = QStringLiteral("###,###,##0.00/=");

} // namespace

TfmProductLblRpt::TfmProductLblRpt()
    : StockReport(QString(), QPageLayout::Portrait)
{
    Report.printIfEmpty = true; // a page of headings also without rows
    Query1.setSql(QStringLiteral("Select * from RvStocks\n"
                                 "Where Prod_code >= :mfrom\n"
                                 "And Prod_Code <= :mto\n"
                                 "And Whouse = :mwhouse\n"
                                 "Order by Whouse,Prod_Code"));
    // The default bounds are codes "1" to "Z" in warehouse "0000".
    Query1.setParam(QStringLiteral("mfrom"), QStringLiteral("1"));
    Query1.setParam(QStringLiteral("mto"), QStringLiteral("Z"));
    Query1.setParam(QStringLiteral("mwhouse"), QStringLiteral("0000"));
    // The page is Letter size in points, split into four columns 3 mm apart; the column width
    // sizes every item on a label.
    Report.page.paper = QSizeF(inch(8.5), inch(11));
    Report.columns = 4;
    Report.columnSpacing = mm(3);
    const double w = Report.columnWidth();

    Band &label = Report.band(BandType::Detail);
    label.height = 150;
    label.addShape({0, 0, w, 146}, Shape::Rectangle);
    DataText &code = Styled(label.addField({4, 3, w - 8, 12}, Query1, QStringLiteral("PROD_CODE")),
        Qt::AlignHCenter, true);
    Styled(label.addLabel({4, 16, w - 8, 12}, QStringLiteral("Kshs.")), Qt::AlignLeft, true);
    // The price the till charges, with VAT, as the offer price is.
    DataText &price = Styled(
        label.addField({4, 28, w - 8, 18}, Query1, QStringLiteral("UNIT_PRICEINCL"), PriceMask),
        Qt::AlignHCenter, true, 14);
    DataText &offer = Styled(
        label.addField({4, 46, w - 8, 18}, Query1, QStringLiteral("SALE_PRICE"), PriceMask),
        Qt::AlignHCenter, true, 14);
    Barcode &barcode = label.addBarcode({4, 66, w - 8, 52}, [this] { return BarcodeText(); });
    barcode.name = QStringLiteral("QRBarcode");
    Styled(label.addField({4, 121, w - 8, 22}, Query1, QStringLiteral("PROD_NAME")),
        Qt::AlignHCenter, false, 8)
        .wordWrap
        = true;
    // Runs before each label, so the struck price, the offer line and the code follow the current
    // row.
    onBand(label, [this, code = &code, price = &price, offer = &offer](bool &) {
        const bool onOffer = OnOffer();
        price->font.setStrikeOut(onOffer);
        offer->enabled = onOffer;
        code->enabled = text(u"BARCODE").trimmed().isEmpty();
    });
}

QString TfmProductLblRpt::BarcodeText() const
{
    const QString barcode = text(u"BARCODE").trimmed();
    // BARCODE is trimmed first, so a barcode made only of blanks falls back to the trimmed product
    // code.
    return barcode.isEmpty() ? text(u"PROD_CODE").trimmed() : barcode;
}

bool TfmProductLblRpt::OnOffer() const
{
    const QDate today = QDate::currentDate();
    const QDate from = Query1.fieldByName(u"SALEFROM")->asDate();
    const QDate to = Query1.fieldByName(u"SALETO")->asDate();
    // Both dates must be set, and the offer period includes its first and its last day.
    return from.isValid() && to.isValid() && from <= today && today <= to;
}
