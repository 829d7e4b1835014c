/*
 * Holds the sales-line arithmetic the sales analyses share and the layout helpers of the landscape
 * sales/cost windows. AddSaleLine adds one row of a data set into a RunningTotals indexed by
 * SaleColumn. addValues binds expressions to those same sums, so whatever AddSaleLine has added
 * shows in the seven right-hand columns when the band prints. The constructor's page header
 * captions those columns and, each time it prints, shows either the Type/Number/Product captions
 * or a single Description caption, by gDetailedReport.
 */
#include "reports/SalesCostReport.h"

#include "data/VarGlobal.h"
#include "platform/ui/DbFormat.h"

using namespace report;

namespace {

constexpr double ColumnStep = 68, ColumnWidth = 64;

} // namespace

void AddSaleLine(const db::DataSet &line, RunningTotals &sums, Nett nett)
{
    // At least four slots are needed; a fifth, the cost, is filled only when the sums have one.
    Q_ASSERT(sums.size() >= SaleNett + 1);
    const double quantity = line.fieldByName(u"QUANTITY")->asFloat();
    const double gross
        = line.fieldByName(u"GrossValue")->asFloat() - line.fieldByName(u"DiscValue")->asFloat();
    const double vat = line.fieldByName(u"VatValue")->asFloat();
    sums[SaleQuantity] += quantity;
    sums[SaleGross] += gross;
    sums[SaleVat] += vat;
    // With the levy, Nett is the line's stored Total; without it, gross less discount plus VAT,
    // for example 100 - 10 + 13.5 = 103.5.
    sums[SaleNett] += nett == Nett::WithLevy ? line.fieldByName(u"Total")->asFloat() : gross + vat;
    if (sums.size() > SaleCost)
        sums[SaleCost] += line.fieldByName(u"COST_PRICE")->asFloat() * quantity;
}

QString FormatMargin(double gross, double cost, double whenNoCost)
{
    // A cost of zero or less returns the fixed value with two decimals and skips the division.
    if (cost <= 0)
        return QString::number(whenNoCost, 'f', 2);
    // For example, gross 150 and cost 120 give (1.25 - 1) x 100 = 25, shown as "25.00".
    const double margin = (gross / cost - 1) * 100;
    // Five significant digits first, then two decimals, halves away from zero.
    return ui::formatFloat(QString::number(margin, 'g', 5).toDouble(), QStringLiteral("0.00"));
}

SalesCostReport::SalesCostReport(const QString &title, const QString &heading)
    : ReportWindow(title, QPageLayout::Landscape)
{
    Band &head = addStandardPageHeader(heading, Period::FromTo, true);
    QRLabelHeading = static_cast<Label *>(head.item(u"lblHeading"));
    QRLabelPeriod = head.item(u"lblPeriod");
    const double y = head.height;
    const char *captions[]
        = {"Quantity", "Gross", "V.A.T", "Nett", "Cost", "% Margin", "Profit / Loss"};
    for (int i = 0; i < 7; ++i)
        Styled(head.addLabel(
                   {valuesAt() + i * ColumnStep, y, ColumnWidth, 12}, QLatin1String(captions[i])),
            Qt::AlignRight, true);
    // The lines' type, number and product are captioned where the lines print; a summary
    // captions the names of its totals.
    Label *lineCaptions[] = {
        &Styled(head.addLabel({0, y, 28, 12}, QStringLiteral("Type")), {}, true),
        &Styled(head.addLabel({30, y, 60, 12}, QStringLiteral("Number")), {}, true),
        &Styled(head.addLabel({92, y, valuesAt() - 96, 12}, QStringLiteral("Product")), {}, true)};
    Label *names = &Styled(
        head.addLabel({0, y, valuesAt() - 4, 12}, QStringLiteral("Description")), {}, true);
    // The pointers are captured by value and the flag is read each time the header prints, so the
    // value of gDetailedReport at print time picks the captions.
    onBand(head, [lineCaptions, names](bool &) {
        for (Label *c : lineCaptions)
            c->enabled = gDetailedReport;
        names->enabled = !gDetailedReport;
    });
    head.addShape({0, y + 13, pageWidth(), 1}, Shape::HorizontalLine);
    head.height = y + 17;
    addStandardPageFooter();
}

double SalesCostReport::valuesAt() const
{
    // The seven 68-point columns end at the page's right edge; on a page 800 points wide they
    // start at 800 - 476 = 324.
    return pageWidth() - 7 * ColumnStep;
}

void SalesCostReport::addValues(
    Band &band, const RunningTotals &sums, double marginWhenNoCost, bool bold)
{
    band.height = std::max(band.height, 13.0);
    const auto frame
        = [this](int i) { return QRectF(valuesAt() + i * ColumnStep, 1, ColumnWidth, 12); };
    // The first five columns print sums[i] directly, since SaleColumn's order matches the
    // captions. The sums are captured by reference, so they must outlive the band.
    for (int i = 0; i < SaleColumns; ++i)
        Styled(band.addExpression(
                   frame(i), [&sums, i] { return sums[i]; }, MoneyMask),
            Qt::AlignRight, bold);
    // Column 5 holds the margin and column 6 the profit, both derived from the gross and cost
    // slots.
    Styled(band.addExpression(frame(5),
               [&sums, marginWhenNoCost] {
                   return FormatMargin(sums[SaleGross], sums[SaleCost], marginWhenNoCost);
               }),
        Qt::AlignRight, bold);
    Styled(band.addExpression(
               frame(6), [&sums] { return sums[SaleGross] - sums[SaleCost]; }, MoneyMask),
        Qt::AlignRight, bold);
}

ExprText &SalesCostReport::addCaption(
    Band &band, double x, double width, std::function<QVariant()> text, bool bold)
{
    band.height = std::max(band.height, 13.0);
    return Styled(band.addExpression({x, 1, width, 12}, std::move(text)), {}, bold);
}

void SalesCostReport::addLineColumns(Band &band)
{
    band.height = std::max(band.height, 13.0);
    // Under the captions "Type", "Number" and "Product" of the page header.
    Styled(band.addField({0, 1, 28, 12}, Query1, QStringLiteral("Transtype")));
    Styled(band.addField({30, 1, 60, 12}, Query1, QStringLiteral("Inv_No")));
    Styled(band.addField({92, 1, valuesAt() - 96, 12}, Query1, QStringLiteral("Prod_name")));
}
