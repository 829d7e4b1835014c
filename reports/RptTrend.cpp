/*
 * Builds the one-day trend report's layout in its constructor: a query of the Rvsales rows of
 * :mdate in time order, the standard page header and footer, a date group whose header captions
 * six columns, and a detail band that prints each row's date, time and three money amounts.
 * Captions and fields take their left edges from the one ColumnsAt table, so they line up.
 */
#include "reports/RptTrend.h"

using namespace report;

TfmTrendRpt *fmTrendRpt = nullptr;

namespace {

// Left edges of the six columns: caption c stands at ColumnsAt[c], and amount i of the detail band
// at ColumnsAt[i + 3], under "Gross", "VAT" and "NET".
constexpr double ColumnsAt[] = {0, 80, 160, 240, 340, 440};

} // namespace

TfmTrendRpt::TfmTrendRpt()
    : ReportWindow(QStringLiteral("Trend Analysis Report"), QPageLayout::Portrait)
{
    Report.printIfEmpty = true; // a page of headings also without rows
    Query1.setSql(QStringLiteral("Select * from Rvsales\n"
                                 "Where Transdate = :mdate\n"
                                 "Order By Transdate,Transtime"));
    addStandardPageHeader(QStringLiteral("TREND ANALYSIS REPORT"));
    addStandardPageFooter();

    Group &byDate = Report.addGroup([this] { return Query1.fieldByName(u"TRANSDATE")->value(); });
    byDate.header.height = 16;
    const char *captions[] = {"Date", "From", "To", "Gross", "VAT", "NET"};
    // The first three captions align left; the three amount captions align right, like the masked
    // money fields under them.
    for (int c = 0; c < 6; ++c)
        Styled(byDate.header.addLabel({ColumnsAt[c], 2, 90, 12}, QLatin1String(captions[c])),
            c < 3 ? Qt::AlignLeft : Qt::AlignRight, true, 9);

    Band &detail = Report.band(BandType::Detail);
    detail.height = 12;
    Styled(detail.addField({ColumnsAt[0], 0, 75, 12}, Query1, QStringLiteral("TRANSDATE")),
        Qt::AlignLeft, false, 9);
    Styled(detail.addField({ColumnsAt[1], 0, 75, 12}, Query1, QStringLiteral("TRANSTIME")),
        Qt::AlignLeft, false, 9);
    const char *amounts[] = {"TRNSAMOUNT", "TRANSVAT", "TRANSNET"};
    for (int i = 0; i < 3; ++i)
        Styled(detail.addField(
                   {ColumnsAt[i + 3], 0, 90, 12}, Query1, QLatin1String(amounts[i]), MoneyMask),
            Qt::AlignRight, false, 9);
}
