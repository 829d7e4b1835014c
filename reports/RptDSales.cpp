/*
 * Builds the daily sales report on Letter paper. Query1 reads one shift's sales documents with the
 * cashier outer-joined; Query2 reads one document's lines with products outer-joined. Query2's
 * five calculated fields come from CalcLineFields under the stored-value rule. The report groups
 * by shift. Each detail row adds its TRANSNET to the shift total and opens that document's lines,
 * which the sub-detail prints beneath it. The shift footer prints the summed net amounts.
 */
#include "reports/RptDSales.h"

#include "data/Data.h"

using namespace report;

TfmDSalesRpt *fmDSalesRpt = nullptr;

namespace {

const QString LineMask = QStringLiteral("###,###,###,##0.00");

} // namespace

TfmDSalesRpt::TfmDSalesRpt()
    : ReportWindow(QStringLiteral("Daily Sales report"), QPageLayout::Portrait)
{
    // 612 × 792 points is US Letter, which replaces the base class's paper size.
    Report.page.paper = QSizeF(612, 792); // Letter
    Query1.setSql(QStringLiteral("Select * From RvSales a\n"
                                 "Left Join RvUsers b On a.Cashier = b.\"User\"\n"
                                 "Where a.Shiftno = :mshiftno\n"
                                 "Order by Shiftno, Transno"));
    // Query2 picks one document's lines by transaction type and internal line number.
    Query2.setSql(QStringLiteral(
        "Select * From RvItems a\n"
        "Left Join RvStocks b On a.Prod_code = b.Prod_code And a.Whouse = b.Whouse\n"
        "Where a.Transtype = :mtranstype\n"
        "And a.Lineno = :mlineno\n"
        "Order by Inv_No, a.Transtype, a.Lineno, a.Recno"));
    // All five calculated fields must be declared before onCalcFields runs, because CalcLineFields
    // writes into them.
    for (const char *name : {"GrossValue", "DiscValue", "VatValue", "LevyValue", "Total"})
        Query2.addCalcField(QLatin1String(name), db::FieldType::Double);
    Query2.onCalcFields = [](db::DataSet &ds) { CalcLineFields(ds, LineRule::Stored); };

    const double w = pageWidth();
    Band &head = Report.band(BandType::PageHeader);
    head.height = 38;
    Label &heading = head.addLabel({0, 0, w, 16}, Report.title);
    heading.name = QStringLiteral("lblHeading");
    heading.font = ReportFont(12, true);
    heading.alignment = Qt::AlignHCenter | Qt::AlignTop;
    addCompanyName(head, {0, 18, w, 16}).font = ReportFont(10);
    addPageNumber(head, {w - 120, 0, 120, 12}, QStringLiteral("Page : "));
    Band &foot = Report.band(BandType::PageFooter);
    foot.height = 14;
    addPrintedOn(foot, {0, 2, 300, 12});

    // The net total is tied to this shift group.
    Group &byShift = Report.addGroup([this] { return Query1.fieldByName(u"SHIFTNO")->value(); });
    RunningTotals &net = totals(1, &byShift);
    byShift.header.height = 34;
    Styled(byShift.header.addLabel({0, 2, 40, 12}, QStringLiteral("Date : ")), {}, true, 9);
    Styled(byShift.header.addField({40, 2, 100, 12}, Query1, QStringLiteral("TRANSDATE")), {},
        true, 9);
    Styled(byShift.header.addLabel({160, 2, 60, 12}, QStringLiteral("Shift No. :")), {}, true, 9);
    Styled(
        byShift.header.addField({220, 2, 80, 12}, Query1, QStringLiteral("Shiftno")), {}, true, 9);
    const std::pair<const char *, double> titles[] = {
        {"Cash Sale No.", 0}, {"Time", 80}, {"Cashier", 150}, {"Amount", 300}, {"Till No.", 400}};
    for (const auto &[title, x] : titles)
        Styled(byShift.header.addLabel({x, 18, 90, 12}, QLatin1String(title)),
            x == 300 ? Qt::AlignRight : Qt::AlignLeft, true, 9);
    byShift.header.addShape({0, 32, w, 1}, Shape::HorizontalLine);

    Band &detail = Report.band(BandType::Detail);
    detail.height = 13;
    Styled(detail.addField({0, 0, 75, 12}, Query1, QStringLiteral("TRANSNO")), Qt::AlignLeft,
        false, 9);
    Styled(detail.addField({80, 0, 65, 12}, Query1, QStringLiteral("TRANSTIME")), Qt::AlignLeft,
        false, 9);
    Styled(detail.addField({150, 0, 150, 12}, Query1, QStringLiteral("NAME")), Qt::AlignLeft,
        false, 9);
    Styled(detail.addField({300, 0, 90, 12}, Query1, QStringLiteral("TRANSNET"), MoneyMask),
        Qt::AlignRight, false, 9);
    Styled(detail.addField({400, 0, 50, 12}, Query1, QStringLiteral("Tillno")), Qt::AlignLeft,
        false, 9);
    // The net amount is counted first, then the document's lines are opened before the band
    // prints, so the sub-detail beneath shows this document's lines.
    onBand(detail, [this, &net](bool &) {
        net[0] += number(u"TRANSNET");
        DetailBand1BeforePrint();
    });

    SubDetail &lines = Report.addSubDetail(Query2, &detail);
    lines.band.height = 12;
    Styled(lines.band.addField({20, 0, 180, 12}, Query2, QStringLiteral("PROD_NAME")),
        Qt::AlignLeft, false, 9);
    Styled(lines.band.addField({200, 0, 70, 12}, Query2, QStringLiteral("QUANTITY")),
        Qt::AlignRight, false, 9);
    Styled(lines.band.addField({275, 0, 80, 12}, Query2, QStringLiteral("UNIT_PRICE")),
        Qt::AlignRight, false, 9);
    Styled(lines.band.addField({360, 0, 80, 12}, Query2, QStringLiteral("VatValue"), LineMask),
        Qt::AlignRight, false, 9);
    Styled(lines.band.addField({445, 0, 90, 12}, Query2, QStringLiteral("Total"), LineMask),
        Qt::AlignRight, false, 9);

    byShift.footer.height = 18;
    byShift.footer.addShape({0, 1, w, 1}, Shape::HorizontalLine);
    Styled(byShift.footer.addLabel({0, 4, 200, 12}, QStringLiteral("Shift Total Sales")), {}, true,
        9);
    Styled(byShift.footer.addExpression(
               {280, 4, 110, 12}, [&net] { return net[0]; }, MoneyMask),
        Qt::AlignRight, true, 9);
}

void TfmDSalesRpt::DetailBand1BeforePrint()
{
    // Reopens Query2 for the current Query1 document.
    OpenDocumentLines(Query2);
}
