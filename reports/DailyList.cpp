/*
 * Lays out a daily till list report. The constructor fills Query1 from every line and draws the
 * page header, the page footer and the verifier's summary. A subclass then calls build to add the
 * single group with its captions, the detail columns and a footer total, which the detail band
 * adds up row by row. SetShift rewrites the query for one shift before a run.
 */
#include "reports/DailyList.h"

#include <algorithm>

using namespace report;

DailyListWindow::DailyListWindow(const QString &title, std::vector<Line> lines)
    : ReportWindow(title, QPageLayout::Portrait)
    , m_lines(std::move(lines))
{
    QStringList text;
    for (const Line &l : m_lines)
        text << l.text;
    // Until SetShift rewrites it, the query text holds every line, conditional ones included, one
    // per text line.
    Query1.setSql(text.join(u'\n'));

    const double w = pageWidth();
    Band &head = Report.band(BandType::PageHeader);
    head.height = 40;
    // The heading spans the full printable width w. The company name sits 2 below it in the
    // 40-high band, and the page number takes the last 120 of the top line.
    Label &heading = head.addLabel({0, 0, w, 16}, title);
    heading.name = QStringLiteral("lblHeading");
    heading.font = ReportFont(12, true);
    heading.alignment = Qt::AlignHCenter | Qt::AlignTop;
    addCompanyName(head, {0, 18, w, 16}).font = ReportFont(10);
    addPageNumber(head, {w - 120, 0, 120, 12}, QStringLiteral("Page : "));

    Band &foot = Report.band(BandType::PageFooter);
    foot.height = 14;
    addPrintedOn(foot, {0, 2, 300, 12});

    Band &summary = Report.band(BandType::Summary);
    summary.height = 60;
    Styled(summary.addLabel(
               {0, 20, 300, 12}, QStringLiteral("Verified By: _________________________________")),
        Qt::AlignLeft, false, 9);
    Styled(summary.addLabel({90, 32, 100, 12}, QStringLiteral("Name")), Qt::AlignLeft, false, 9);
    Styled(
        summary.addLabel({300, 20, 200, 12}, QStringLiteral("_________________________________")),
        Qt::AlignLeft, false, 9);
    Styled(summary.addLabel({330, 32, 100, 12}, QStringLiteral("Signature")), Qt::AlignLeft, false,
        9);
}

void DailyListWindow::SetShift(qint32 shiftNo)
{
    SetQueryLines(Query1, m_lines);
    Query1.setParam(QStringLiteral("mshiftno"), shiftNo);
}

void DailyListWindow::build(std::function<QVariant()> key,
    std::vector<std::pair<const char *, const char16_t *>> headerFields,
    const std::vector<Column> &columns, const char *footerCaption, const char16_t *sumField,
    const QString &footerMask)
{
    const double w = pageWidth();
    Group &group = Report.addGroup(std::move(key));
    ShiftGroup = &group;
    // There is one running total, tied to the group so that it starts again at each group, and
    // slot 0 holds the footer's sum.
    RunningTotals &sum = totals(1, &group);

    group.header.height = 32;
    double x = 0;
    // Each {caption, field} pair takes 180 across: a 70-wide caption, then a 100-wide field. The
    // second pair's caption starts at 180 and its field at 250.
    for (const auto &[caption, field] : headerFields) {
        Styled(group.header.addLabel({x, 2, 70, 12}, QLatin1String(caption)), {}, true, 9);
        Styled(group.header.addField({x + 70, 2, 100, 12}, Query1, QString::fromUtf16(field)), {},
            true, 9);
        x += 180;
    }
    for (const Column &c : columns)
        Styled(group.header.addLabel({c.left, 18, c.width, 12}, QLatin1String(c.caption)),
            c.right ? Qt::AlignRight : Qt::AlignLeft, true, 9);
    // The rule at y 31 closes the 32-high header just under the column captions at y 18.
    group.header.addShape({0, 31, w, 1}, Shape::HorizontalLine);

    Band &detail = Report.band(BandType::Detail);
    detail.height = 13;
    for (const Column &c : columns)
        Styled(
            detail.addField({c.left, 0, c.width, 12}, Query1, QString::fromUtf16(c.field), c.mask),
            c.right ? Qt::AlignRight : Qt::AlignLeft, false, 9);
    // The handler ignores the band's bool, so every detail row adds its sumField to the total.
    onBand(detail, [this, &sum, sumField](bool &) { sum[0] += number(sumField); });

    group.footer.height = 18;
    group.footer.addShape({0, 1, w, 1}, Shape::HorizontalLine);
    Styled(group.footer.addLabel({0, 4, 200, 12}, QLatin1String(footerCaption)), {}, true, 9);
    // The total takes the place of the column whose field text equals sumField, widened 20 to the
    // left. A column at 400 that is 80 wide gives 380 to 480. build expects that column to be
    // among the columns.
    const Column &amount = *std::find_if(columns.begin(), columns.end(),
        [sumField](const Column &c) { return QStringView(c.field) == QStringView(sumField); });
    ExprText &total = group.footer.addExpression(
        {amount.left - 20, 4, amount.width + 20, 12}, [&sum] { return sum[0]; }, footerMask);
    Styled(total, Qt::AlignRight, true, 9);
}
