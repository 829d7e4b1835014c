/*
 * Lays out the bin location labels: Query1 lists the RvStocks rows whose Product is zero or null,
 * by code, and each row fills one 72-high label, three labels across the page.
 */
#include "reports/RptStkLabels.h"

using namespace report;

TfmStkLabels *fmStkLabels = nullptr;

TfmStkLabels::TfmStkLabels()
    : StockReport(QString(), QPageLayout::Portrait)
{
    Query1.setSql(QStringLiteral("Select Binno,Prod_Code,Prod_name,Whouse\n"
                                 "from RvStocks\n"
                                 "Where Coalesce(Product, 0) = 0\n"
                                 "Order by Prod_code"));
    Report.columns = 3;
    Report.columnSpacing = mm(4);
    const double w = Report.columnWidth();

    Band &label = Report.band(BandType::Detail);
    label.height = 72;
    addCompanyName(label, {0, 4, w, 16});
    const std::pair<const char *, const char *> rows[]
        = {{"LOCATION :", "BINNO"}, {"CODE : ", "PROD_CODE"}, {"PRODUCT :", "Prod_name"}};
    // Rows start below the company name and step by 15, at 22, 37 and 52, all inside the label's
    // height of 72.
    double y = 22;
    for (const auto &[caption, field] : rows) {
        Styled(label.addLabel({0, y, 62, 14}, QLatin1String(caption)), Qt::AlignLeft, true, 9);
        Styled(label.addField({64, y, w - 64, 14}, Query1, QLatin1String(field)), Qt::AlignLeft,
            false, 9);
        y += 15;
    }
}
