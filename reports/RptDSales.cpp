#include "reports/RptDSales.h"

#include "data/Data.h"

using namespace report;

TfmDSalesRpt *fmDSalesRpt = nullptr;

namespace {

const QString LineMask = QStringLiteral("###,###,###,##0.00");

template<typename T> T &styled(T &item, Qt::Alignment align = Qt::AlignLeft, bool bold = false)
{
    item.font = ReportFont(9, bold);
    item.alignment = align | Qt::AlignTop;
    return item;
}

} // namespace

TfmDSalesRpt::TfmDSalesRpt()
    : ReportWindow(QStringLiteral("Daily Sales report"), QPageLayout::Portrait)
{
    Report.page.paper = QSizeF(612, 792); // Letter
    Query1.setSql(QStringLiteral("Select * From RvSales a\n"
                                 "Left Join RvUsers b On a.Cashier = b.\"User\"\n"
                                 "Where a.Shiftno = :mshiftno\n"
                                 "Order by Shiftno, Transno"));
    Query2.setSql(QStringLiteral(
        "Select * From RvItems a\n"
        "Left Join RvStocks b On a.Prod_code = b.Prod_code And a.Whouse = b.Whouse\n"
        "Where a.Transtype = :mtranstype\n"
        "And a.Lineno = :mlineno\n"
        "Order by Inv_No, a.Transtype, a.Lineno, a.Recno"));
    for (const char *name : {"GrossValue", "DiscValue", "VatValue", "LevyValue", "Total"})
        Query2.addCalcField(QLatin1String(name), db::FieldType::Double);
    Query2.onCalcFields = [](db::DataSet &ds) { CalcLineFields(ds, LineRule::PriceInclVat); };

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

    Group &byShift = Report.addGroup([this] { return Query1.fieldByName(u"SHIFTNO")->value(); });
    RunningTotals &net = totals(1, &byShift);
    byShift.header.height = 34;
    styled(byShift.header.addLabel({0, 2, 40, 12}, QStringLiteral("Date : ")), {}, true);
    styled(
        byShift.header.addField({40, 2, 100, 12}, Query1, QStringLiteral("TRANSDATE")), {}, true);
    styled(byShift.header.addLabel({160, 2, 60, 12}, QStringLiteral("Shift No. :")), {}, true);
    styled(byShift.header.addField({220, 2, 80, 12}, Query1, QStringLiteral("Shiftno")), {}, true);
    const std::pair<const char *, double> titles[] = {
        {"Cash Sale No.", 0}, {"Time", 80}, {"Cashier", 150}, {"Amount", 300}, {"Till No.", 400}};
    for (const auto &[title, x] : titles)
        styled(byShift.header.addLabel({x, 18, 90, 12}, QLatin1String(title)),
            x == 300 ? Qt::AlignRight : Qt::AlignLeft, true);
    byShift.header.addShape({0, 32, w, 1}, Shape::HorizontalLine);

    Band &detail = Report.band(BandType::Detail);
    detail.height = 13;
    styled(detail.addField({0, 0, 75, 12}, Query1, QStringLiteral("TRANSNO")));
    styled(detail.addField({80, 0, 65, 12}, Query1, QStringLiteral("TRANSTIME")));
    styled(detail.addField({150, 0, 150, 12}, Query1, QStringLiteral("NAME")));
    styled(detail.addField({300, 0, 90, 12}, Query1, QStringLiteral("TRANSNET"), MoneyMask),
        Qt::AlignRight);
    styled(detail.addField({400, 0, 50, 12}, Query1, QStringLiteral("Tillno")));
    onBand(detail, [this, &net](bool &) {
        net[0] += number(u"TRANSNET");
        DetailBand1BeforePrint();
    });

    SubDetail &lines = Report.addSubDetail(Query2, &detail);
    lines.band.height = 12;
    styled(lines.band.addField({20, 0, 180, 12}, Query2, QStringLiteral("PROD_NAME")));
    styled(
        lines.band.addField({200, 0, 70, 12}, Query2, QStringLiteral("QUANTITY")), Qt::AlignRight);
    styled(lines.band.addField({275, 0, 80, 12}, Query2, QStringLiteral("UNIT_PRICE")),
        Qt::AlignRight);
    styled(lines.band.addField({360, 0, 80, 12}, Query2, QStringLiteral("VatValue"), LineMask),
        Qt::AlignRight);
    styled(lines.band.addField({445, 0, 90, 12}, Query2, QStringLiteral("Total"), LineMask),
        Qt::AlignRight);

    byShift.footer.height = 18;
    byShift.footer.addShape({0, 1, w, 1}, Shape::HorizontalLine);
    styled(
        byShift.footer.addLabel({0, 4, 200, 12}, QStringLiteral("Shift Total Sales")), {}, true);
    styled(byShift.footer.addExpression(
               {280, 4, 110, 12}, [&net] { return net[0]; }, MoneyMask),
        Qt::AlignRight, true);
}

void TfmDSalesRpt::DetailBand1BeforePrint()
{
    OpenDocumentLines(Query2);
}
