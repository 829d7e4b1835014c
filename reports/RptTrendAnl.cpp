/*
 * Lays out and fills the hourly trend table. The constructor builds a query for one date and
 * shift, shift and date groups, a detail band that never prints, and a summary band with 24 hour
 * rows and a boxed totals row. The detail hook adds each sale's gross, VAT and net into m_sums by
 * hour. The summary hook then writes those sums into the labels kept in lblHours and lblTotals.
 * SetShift closes Query1 and sets its parameters, so it belongs before the query is opened.
 */
#include "reports/RptTrendAnl.h"

using namespace report;

TfmTrendAnl *fmTrendAnl = nullptr;

namespace {

// Index of the first total in m_sums: three slots per hour come first, so with 24 hours the totals
// sit at 72, 73 and 74, and the sums need 75 slots.
constexpr int TotalsAt = 3 * TfmTrendAnl::Hours;
constexpr double ColumnsAt[] = {40, 110, 200, 300, 400};
constexpr double ColumnWidth = 90, RowHeight = 12;

// A table cell starts at its column's left edge and is 4 points narrower than ColumnWidth, which
// leaves a gap before the next column.
QRectF cell(int column, double top)
{
    return {ColumnsAt[column], top, ColumnWidth - 4, RowHeight};
}

QString hourText(int hour, const char *minutes)
{
    // Twelve-hour display: hour 13 shows as "01", hour 0 as "00" and hour 12 stays "12", always
    // zero-padded to two digits, so 13 with "00" gives "01H00".
    const int shown = hour > 12 ? hour - 12 : hour;
    return QStringLiteral("%1H%2").arg(shown, 2, 10, QLatin1Char('0')).arg(QLatin1String(minutes));
}

} // namespace

TfmTrendAnl::TfmTrendAnl()
    : ReportWindow(QStringLiteral("TREND ANALYSIS"), QPageLayout::Portrait)
    , m_sums(totals(TotalsAt + 3))
{
    Report.printIfEmpty = true; // the hours print with zeros also without sales
    Query1.setSql(QStringLiteral("Select * from RvSales\n"
                                 "Where transdate = :mdate\n"
                                 "And Transtype = 'CSL'\n"
                                 "And shiftno = :mshiftno\n"
                                 "Order By Transdate, Transtime"));

    const double w = pageWidth();
    Band &head = Report.band(BandType::PageHeader);
    head.height = 38;
    Label &heading = head.addLabel({0, 0, w, 16}, QStringLiteral("TREND ANALYSIS"));
    heading.name = QStringLiteral("lblHeading");
    heading.font = ReportFont(12, true);
    heading.alignment = Qt::AlignHCenter | Qt::AlignTop;
    addCompanyName(head, {0, 18, w, 16}).font = ReportFont(10);
    addPageNumber(head, {w - 120, 0, 120, 12}, QStringLiteral("Page : "));

    Group &byShift = Report.addGroup([this] { return Query1.fieldByName(u"SHIFTNO")->value(); });
    Group &byDate = Report.addGroup([this] { return Query1.fieldByName(u"TRANSDATE")->value(); });
    byShift.header.height = 16;
    Styled(byShift.header.addLabel({0, 2, 70, 12}, QStringLiteral("Shift No. :")), {}, true, 9);
    Styled(
        byShift.header.addField({70, 2, 100, 12}, Query1, QStringLiteral("SHIFTNO")), {}, true, 9);
    byDate.header.height = 32;
    Styled(byDate.header.addLabel({0, 2, 40, 12}, QStringLiteral("Date : ")), {}, true, 9);
    Styled(byDate.header.addField({40, 2, 100, 12}, Query1, QStringLiteral("TRANSDATE")), {}, true,
        9);
    const char *captions[] = {"From", "To", "Gross", "Vat", "Total"};
    for (int c = 0; c < 5; ++c)
        Styled(byDate.header.addLabel(cell(c, 18), QLatin1String(captions[c])),
            c < 2 ? Qt::AlignLeft : Qt::AlignRight, true, 9);
    byDate.header.addShape({0, 31, w, 1}, Shape::HorizontalLine);

    Band &detail = Report.band(BandType::Detail);
    detail.height = 12;
    const char *fields[]
        = {"TRANSDATE", "TRANSNO", "TRANSTIME", "TRNSAMOUNT", "TRANSVAT", "TRANSNET"};
    for (int i = 0; i < 6; ++i)
        Styled(detail.addField({i * 85.0, 0, 80, 12}, Query1, QLatin1String(fields[i]),
                   i >= 3 ? MoneyMask : QString()),
            Qt::AlignLeft, false, 9);
    onBand(detail, [this](bool &print) { DetailBand1BeforePrint(print); });

    // The table sits in the summary: the query holds one date of one shift, so it prints once,
    // after that date's rows, and with no sale at all it still prints, showing zeros.
    Band &table = Report.band(BandType::Summary);
    // Twenty-four rows of 12 points, plus 24 points for the boxed total row that starts 6 points
    // below them.
    table.height = Hours * RowHeight + 24;
    for (int h = 0; h < Hours; ++h) {
        const double top = h * RowHeight;
        for (int c = 0; c < 5; ++c)
            lblHours[size_t(h)][size_t(c)] = &Styled(table.addLabel(cell(c, top), {}),
                c < 2 ? Qt::AlignLeft : Qt::AlignRight, false, 9);
        // The From and To texts are fixed at layout; only columns 2 to 4 change, in
        // QRBand1BeforePrint.
        lblHours[size_t(h)][0]->caption = FromText(h);
        lblHours[size_t(h)][1]->caption = ToText(h);
    }
    const double totalTop = Hours * RowHeight + 6;
    // The box starts 4 points left of the first column and reaches the right edge of the last one:
    // left 36 and width 400 + 90 - 40 + 4 = 454.
    table.addShape({ColumnsAt[0] - 4, totalTop - 2, ColumnsAt[4] + ColumnWidth - ColumnsAt[0] + 4,
                       RowHeight + 4},
        Shape::Rectangle);
    Styled(table.addLabel(cell(0, totalTop), QStringLiteral("Total : ")), {}, true, 9);
    for (int c = 0; c < 3; ++c)
        lblTotals[size_t(c)]
            = &Styled(table.addLabel(cell(c + 2, totalTop), {}), Qt::AlignRight, true, 9);
    onBand(table, [this](bool &) { QRBand1BeforePrint(); });

    Band &foot = Report.band(BandType::PageFooter);
    foot.height = 14;
    addPrintedOn(foot, {0, 2, 300, 12});
}

void TfmTrendAnl::SetShift(qint32 shiftNo, const QDate &date)
{
    // Closes the query so that the caller's next open runs with these values.
    Query1.close();
    Query1.setParam(QStringLiteral("mshiftno"), shiftNo);
    Query1.setParam(QStringLiteral("mdate"), date);
}

int TfmTrendAnl::HourOf(const QTime &time)
{
    if (!time.isValid())
        return -1;
    // Hours 1 to 23 are tried first, then i = 24 gives 24 % 24 = 0. A time such as 10:59:59.500
    // lies after 10:59:59 and before 11:00:00, so it matches no hour and gets -1.
    for (int i = 1; i <= Hours; ++i) {
        const int h = i % Hours;
        if (time >= QTime(h, 0, 0) && time <= QTime(h, 59, 59))
            return h;
    }
    return -1;
}

QString TfmTrendAnl::FromText(int hour)
{
    return hourText(hour, "00");
}

QString TfmTrendAnl::ToText(int hour)
{
    return hourText(hour, "59");
}

void TfmTrendAnl::DetailBand1BeforePrint(bool &print)
{
    const double values[] = {number(u"TRNSAMOUNT"), number(u"TRANSVAT"), number(u"TRANSNET")};
    const int h = HourOf(Query1.fieldByName(u"TRANSTIME")->asTime());
    for (int i = 0; i < 3; ++i) {
        // A sale with no hour (-1) is left out of the hour rows but still counts in the three
        // totals.
        if (h >= 0)
            m_sums[3 * h + i] += values[i];
        m_sums[TotalsAt + i] += values[i];
    }
    // Detail rows only feed the sums; the band itself prints nothing.
    print = false;
}

void TfmTrendAnl::QRBand1BeforePrint()
{
    // Hour h's gross, VAT and net sit at m_sums[3h], [3h + 1] and [3h + 2], and print in label
    // columns 2, 3 and 4 of row h.
    for (int h = 0; h < Hours; ++h)
        for (int i = 0; i < 3; ++i)
            lblHours[size_t(h)][size_t(i + 2)]->caption = FormatAmount(m_sums[3 * h + i]);
    for (int i = 0; i < 3; ++i)
        lblTotals[size_t(i)]->caption = FormatAmount(m_sums[TotalsAt + i]);
}
