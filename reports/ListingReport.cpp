/*
 * Builds a listing's whole report in the constructor. The query text comes from the joined lines.
 * The page header holds the company, the heading, the page number and today's date. Each column
 * gets a bold caption at y 56 and, when it names a field, a detail field at the same left and
 * width. A rule at y 70 and a header height of 74 close the header, and the standard footer is
 * added only when asked for.
 */
#include "reports/ListingReport.h"

using namespace report;

ListingReport::ListingReport(const QString &title, const QString &heading, const QStringList &sql,
    const std::vector<Column> &columns, Footer footer)
    : ReportWindow(title, QPageLayout::Portrait)
{
    Query1.setSql(sql.join(u'\n'));
    const double w = pageWidth();
    Band &head = Report.band(BandType::PageHeader);
    addCompanyName(head, {0, 0, w, 18});
    QRLabel2 = &addHeading(head, {0, 20, w, 16}, heading);
    QRLabel2->name = QStringLiteral("QRLabel2");
    addPageNumber(head, {w - 120, 20, 120, 12});
    SystemText &asAt
        = head.addSystemData({0, 38, w, 14}, SystemData::Date, QStringLiteral("As At : "));
    asAt.font = ReportFont(9);
    asAt.alignment = Qt::AlignHCenter | Qt::AlignTop;
    Band &detail = DetailBand();
    detail.height = 12;
    for (const Column &c : columns) {
        Label &caption = head.addLabel({c.left, 56, c.width, 12}, c.caption);
        caption.font = ReportFont(8, true);
        if (!c.field.isEmpty())
            AddField(detail, {c.left, 0, c.width, 12}, c.field);
    }
    head.addShape({0, 70, w, 1}, Shape::HorizontalLine);
    head.height = 74;
    if (footer == Footer::Printed)
        addStandardPageFooter();
}

DataText &ListingReport::AddField(Band &band, const QRectF &frame, const QString &field, bool bold)
{
    DataText &t = band.addField(frame, Query1, field);
    t.font = ReportFont(8, bold);
    t.alignment = Qt::AlignLeft | Qt::AlignTop;
    return t;
}
