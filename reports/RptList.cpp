/*
 * Prints the warehouse listing in two report columns. The page header draws the Code and
 * Description captions once for each half of the page, and the detail band holds one warehouse per
 * row. The query text is DesignSql's select and order parts joined by a newline.
 */
#include "reports/RptList.h"

using namespace report;

TfmListRpt *fmListRpt = nullptr;

QStringList TfmListRpt::DesignSql()
{
    return {QStringLiteral("Select * from RvWarehouse"), QStringLiteral("Order by Code")};
}

TfmListRpt::TfmListRpt()
    : ReportWindow(QStringLiteral("Listings"), QPageLayout::Portrait)
{
    Query1.setSql(DesignSql().join(u'\n'));
    Report.columns = 2;
    // half is one column's width; the description ends 10 points before it, at 56 plus half minus
    // 66.
    const double w = pageWidth(), half = w / 2;
    Band &head = Report.band(BandType::PageHeader);
    // The heading keeps its own case.
    Label &heading = head.addLabel({0, 0, w, 16}, QStringLiteral("Warehouse Listing"));
    heading.font = ReportFont(11, true);
    heading.alignment = Qt::AlignHCenter | Qt::AlignTop;
    addPageNumber(head, {w - 120, 0, 120, 12}, QStringLiteral("Page : "));
    addPrintedOn(head, {0, 0, 160, 12}, QStringLiteral("Date : "), false);
    addCompanyName(head, {0, 18, w, 18});
    for (double x : {0.0, half}) {
        Label &code = head.addLabel({x, 40, 50, 12}, QStringLiteral("Code"));
        code.font = ReportFont(8, true);
        Label &name = head.addLabel({x + 56, 40, half - 66, 12}, QStringLiteral("Description "));
        name.font = ReportFont(8, true);
    }
    head.addShape({0, 54, w, 1}, Shape::HorizontalLine);
    // The header height leaves room for the rule drawn at 54.
    head.height = 58;

    Band &detail = Report.band(BandType::Detail);
    detail.height = 12;
    for (const auto &[field, x, width] :
        {std::tuple {"Code", 0.0, 50.0}, std::tuple {"Description", 56.0, half - 66}}) {
        DataText &t = detail.addField({x, 0, width, 12}, Query1, QLatin1String(field));
        t.font = ReportFont(8);
    }

    Band &foot = Report.band(BandType::PageFooter);
    foot.height = 16;
    foot.addShape({0, 0, w, 1}, Shape::HorizontalLine);
    addPrintedOn(foot, {0, 3, half, 12}, QStringLiteral("Printed On : "));
    SystemText &title = foot.addSystemData({half, 3, half, 12}, SystemData::ReportTitle);
    title.font = ReportFont(8);
    title.alignment = Qt::AlignRight | Qt::AlignTop;
}
