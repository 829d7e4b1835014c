/*
 * Builds the daily shift report on Letter paper. SalesQuery reads the cash sales (type CSL) by
 * shift and date. As each sale prints, the detail band opens its lines in ItemsQuery, and a
 * sub-detail prints them beneath the sale. The report groups by shift and, inside it, by customer
 * number; the customer header prints only the caption Cash Sales. No totals are kept; each
 * document shows its amount, VAT and net.
 */
#include "reports/RptDShift.h"

using namespace report;

TfmDShiftRpt *fmDShiftRpt = nullptr;

TfmDShiftRpt::TfmDShiftRpt()
    : ReportWindow(QStringLiteral("Daily Shift Report"), QPageLayout::Portrait)
{
    Report.page.paper = QSizeF(612, 792); // Letter
    SalesQuery.setSql(QStringLiteral("Select * from Rvsales\n"
                                     "Where Transtype = 'CSL'\n"
                                     "Order By Shiftno,Transdate"));
    // Products are joined outer, so every line prints.
    ItemsQuery.setSql(QStringLiteral(
        "Select * From RvItems a\n"
        "Left Join RvStocks b On a.Prod_Code = b.Prod_code And a.Whouse = b.Whouse\n"
        "Where a.Transtype = :mtranstype\n"
        "And a.Lineno = :mlineno\n"
        "Order By Inv_date,inv_no,a.Recno"));
    addStandardPageHeader(QStringLiteral("DAILY SHIFT REPORT"));
    addStandardPageFooter();

    Group &byShift
        = Report.addGroup([this] { return SalesQuery.fieldByName(u"SHIFTNO")->value(); });
    // The query orders by shift and date, not customer. The same customer can therefore start
    // several groups within one shift, each with its own Cash Sales header.
    Group &byCustomer
        = Report.addGroup([this] { return SalesQuery.fieldByName(u"CUSTNO")->value(); });
    byShift.header.height = 16;
    Styled(byShift.header.addLabel({0, 2, 70, 12}, QStringLiteral("Shift No. : ")), {}, true, 9);
    Styled(byShift.header.addField({70, 2, 100, 12}, SalesQuery, QStringLiteral("SHIFTNO")), {},
        true, 9);
    byCustomer.header.height = 14;
    Styled(
        byCustomer.header.addLabel({10, 1, 100, 12}, QStringLiteral("Cash Sales")), {}, true, 9);

    Band &detail = Report.band(BandType::Detail);
    detail.height = 13;
    Styled(detail.addField({20, 0, 70, 12}, SalesQuery, QStringLiteral("TRANSNO")), Qt::AlignLeft,
        false, 9);
    Styled(detail.addField({95, 0, 80, 12}, SalesQuery, QStringLiteral("TRANSDATE")),
        Qt::AlignLeft, false, 9);
    const char *amounts[] = {"TRNSAMOUNT", "TRANSVAT", "TRANSNET"};
    // The three amounts sit at x 200, 300 and 400, each 90 wide.
    for (int i = 0; i < 3; ++i)
        Styled(detail.addField(
                   {200.0 + i * 100, 0, 90, 12}, SalesQuery, QLatin1String(amounts[i]), MoneyMask),
            Qt::AlignRight, false, 9);
    // The lines are opened as each sale prints, so the sub-detail beneath shows only that sale's
    // lines.
    onBand(detail, [this](bool &) { OpenDocumentLines(ItemsQuery); });

    SubDetail &lines = Report.addSubDetail(ItemsQuery, &detail);
    lines.band.height = 12;
    Styled(lines.band.addField({40, 0, 70, 12}, ItemsQuery, QStringLiteral("PROD_CODE")),
        Qt::AlignLeft, false, 9);
    Styled(lines.band.addField({115, 0, 200, 12}, ItemsQuery, QStringLiteral("PROD_NAME")),
        Qt::AlignLeft, false, 9);
    Styled(lines.band.addField({320, 0, 70, 12}, ItemsQuery, QStringLiteral("QUANTITY"),
               QStringLiteral("###,##0.00")),
        Qt::AlignRight, false, 9);
    Styled(
        lines.band.addField({400, 0, 90, 12}, ItemsQuery, QStringLiteral("UNIT_PRICE"), MoneyMask),
        Qt::AlignRight, false, 9);
}
