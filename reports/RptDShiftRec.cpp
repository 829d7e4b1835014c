/*
 * Builds two reconciliation reports on one layout: the per-shift report in landscape and the daily
 * report of every shift in portrait. Query1 delivers the sales grouped by shift, till and cashier.
 * Each detail record adds its net amount into the cashier's running totals, under its pay type and
 * under Voided. The cashier header reopens Query2 for that cashier's pay-outs, and the cashier
 * footer adds them in before it shows its line. After each footer prints, the cashier totals roll
 * into the till's and the till totals into the shift's; Banking is virtual so the daily subclass
 * can compute it differently.
 */
#include "reports/RptDShiftRec.h"

#include "data/VarGlobal.h"

using namespace report;

TfmDShiftRecRpt *fmDShiftRecRpt = nullptr;
TfmDCashierRecRpt *fmDCashierRecRpt = nullptr;

namespace {

// Column captions in Row order. Only the first five match Slot (Cash to Debtor); column 5 is Total
// while Slot 5 is Payout, so show() maps values to columns by hand.
const char *const Titles[]
    = {"Cash", "Cheque", "C/Card", "Voucher", "Debtor", "Total", "Payout", "Voided", "Banking"};

// The nine amount columns, in points: across the landscape page, or across the portrait page
// in the daily blocks.
QRectF columnFrame(int i, double top, bool block = false)
{
    // Example: in landscape, column 2 starts at 145 + 2 × 70 = 285 and column 8 ends at 705 + 66 =
    // 771. In a block, column 2 starts at 10 + 2 × 58 = 126 and column 8 ends at 474 + 54 = 528,
    // so nine columns fit the portrait page.
    const double first = block ? 10 : 145, width = block ? 58 : 70;
    // The 4-point cut from the width leaves a gap between neighbouring right-aligned amounts.
    return {first + i * width, top, width - 4, 12};
}

// Every invoice and cash sale of one shift at one till, voided or not; the cashier's shift row
// is joined outer so that a sale without one still counts.
const QString ShiftSalesSql
    = QStringLiteral("Select * from Rvsales a\n"
                     "Left Join RvShifts b On a.Shiftno = b.Shiftno And a.Tillno = b.Till And "
                     "a.Cashier = b.Cashier\n"
                     "Where a.Shiftno = :mshiftno\n"
                     "And a.Tillno = :mtillno\n"
                     "And ((a.TransType = 'INV') or (a.TransType = 'CSL'))\n"
                     "Order by a.Shiftno,a.Tillno,a.Cashier,Transdate");

// The same sales of every shift and till.
const QString DailySalesSql
    = QStringLiteral("Select * from Rvsales a\n"
                     "Left Join RvShifts b On a.Shiftno = b.Shiftno And a.Tillno = b.Till And "
                     "a.Cashier = b.Cashier\n"
                     "Where ((a.TransType = 'INV') or (a.TransType = 'CSL'))\n"
                     "Order by a.Shiftno,a.Tillno,a.Cashier,Transdate");

// The pay-outs and pay-ins of one cashier at one till in one shift.
const QString PayoutsSql = QStringLiteral("Select *\n"
                                          "from RvPayout a\n"
                                          "Where Shiftno = :mshiftno\n"
                                          "And Tillno = :mtillno\n"
                                          "And Cashier = :mcashier\n"
                                          "Order by Shiftno,a.\"Date\",a.\"Time\"");

void addTitles(Band &band, double top, bool block = false)
{
    // Nine bold right-aligned captions, one over each amount column, at the given top.
    for (int i = 0; i < 9; ++i)
        ReportWindow::Styled(band.addLabel(columnFrame(i, top, block), QLatin1String(Titles[i])),
            Qt::AlignRight, true);
}

} // namespace

// Delegates to the shared layout (landscape, one shift's SQL, no blocks), then adds what only the
// shift report has: the till caption, a column header band and the summary.
TfmDShiftRecRpt::TfmDShiftRecRpt()
    : TfmDShiftRecRpt(QStringLiteral("Daily Shift Reconciliation Report"), QPageLayout::Landscape,
        ShiftSalesSql, false)
{
    const double w = pageWidth();
    Band &head = Report.band(BandType::PageHeader);
    head.height = 56;
    // Empty at build time; PageHeaderBand1BeforePrint fills it from TillCaption() on each page.
    lblTill = &Styled(head.addLabel({0, 38, w, 14}, {}), Qt::AlignHCenter, true);
    lblTill->name = QStringLiteral("lblTill");
    onBand(head, [this](bool &) { PageHeaderBand1BeforePrint(); });

    Band &columns = Report.band(BandType::ColumnHeader);
    columns.height = 16;
    addTitles(columns, 2);
    columns.addShape({0, 15, w, 1}, Shape::HorizontalLine);

    Band &summary = Report.band(BandType::Summary);
    // The summary opens a fresh page so it never shares one with the last shift's totals.
    summary.forceNewPage = true;
    summary.height = 96;
    Styled(summary.addLabel({0, 0, 300, 14}, QStringLiteral("Summary of Sales")), {}, true);
    addTitles(summary, 20);
    // Without blocks, addTotalLine puts the values at y 36, just under the titles at y 20.
    summaryRow = addTotalLine(summary, 36);
    Styled(summary.addLabel({0, 56, 60, 12}, QStringLiteral("Less :")), {}, true);
    Styled(summary.addLabel({20, 70, 100, 12}, QStringLiteral("Voucher")));
    // The deducted voucher total is placed in the first (Cash) column position, on its own row.
    lblLessVoucher = &Styled(summary.addLabel(columnFrame(0, 70), {}), Qt::AlignRight);
    Styled(summary.addLabel({20, 82, 100, 12}, QStringLiteral("Debtor")));
    lblLessDebtor = &Styled(summary.addLabel(columnFrame(0, 82), {}), Qt::AlignRight);
    onBand(summary, [this](bool &) { SummaryBand1BeforePrint(); });
}

// Delegates with portrait, the all-shifts SQL and blocks on. The header shrinks to 40 because
// there is no till caption line; the heading ends at y 36.
TfmDShiftRecRpt::TfmDShiftRecRpt(Daily)
    : TfmDShiftRecRpt(QStringLiteral("Daily Cashier Reconciliation Report"), QPageLayout::Portrait,
        DailySalesSql, true)
{
    Report.band(BandType::PageHeader).height = 40;
}

TfmDShiftRecRpt::TfmDShiftRecRpt(const QString &title, QPageLayout::Orientation orientation,
    const QString &salesSql, bool totalBlocks)
    : ReportWindow(title, orientation)
    , m_totalBlocks(totalBlocks)
{
    // Query2's parameters are filled per cashier in QRGroup3BeforePrint, so only its text is set
    // here.
    Query1.setSql(salesSql);
    Query2.setSql(PayoutsSql);

    const double w = pageWidth();
    Band &head = Report.band(BandType::PageHeader);
    addCompanyName(head, {0, 0, w, 18});
    addHeading(head, {0, 20, w, 16}, Report.title);
    addPageNumber(head, {w - 120, 20, 120, 12}, QStringLiteral("Page : "));

    // Groups nest in the order they are added (shift, till, cashier), which is the ORDER BY of
    // both sales queries; each key is read from Query1's current record.
    Group &byShift = Report.addGroup([this] { return Query1.fieldByName(u"SHIFTNO")->value(); });
    Group &byTill = Report.addGroup([this] { return Query1.fieldByName(u"Tillno")->value(); });
    Group &byCashier = Report.addGroup([this] { return Query1.fieldByName(u"CASHIER")->value(); });
    // One RunningTotals of Slots (eight) values per group level; the footers show them and roll
    // them upward.
    m_shift = &totals(Slots, &byShift);
    m_till = &totals(Slots, &byTill);
    m_cashier = &totals(Slots, &byCashier);

    // Each shift starts a page of its own, but where the totals are blocks (the daily report).
    byShift.header.forceNewPage = !m_totalBlocks;
    byShift.header.height = 16;
    Styled(byShift.header.addLabel({0, 2, 60, 12}, QStringLiteral("Shift No. : ")), {}, true);
    Styled(byShift.header.addField({60, 2, 80, 12}, Query1, QStringLiteral("SHIFTNO")), {}, true);
    byTill.header.height = 14;
    Styled(byTill.header.addLabel({10, 1, 60, 12}, QStringLiteral("Till No. : ")));
    Styled(byTill.header.addField({70, 1, 60, 12}, Query1, QStringLiteral("Tillno")));
    byCashier.header.height = 14;
    Styled(byCashier.header.addLabel({20, 1, 60, 12}, QStringLiteral("Cashier : ")));
    Styled(byCashier.header.addField({80, 1, 60, 12}, Query1, QStringLiteral("CASHIER")));
    // Each new cashier group reopens the pay-out query before its footer needs it.
    onBand(byCashier.header, [this](bool &) { QRGroup3BeforePrint(); });

    Band &detail = Report.band(BandType::Detail);
    detail.height = 12;
    Styled(detail.addField({30, 0, 100, 12}, Query1, QStringLiteral("TRANSDATE")));
    // Pay types 1 to 5 get the first five columns. The Voided label goes to column 7, so on a
    // detail line the Payout and Banking columns stay blank.
    for (int i = 0; i < 5; ++i)
        lblDetail[size_t(i)] = &Styled(detail.addLabel(columnFrame(i, 0), {}), Qt::AlignRight);
    lblDetail[5] = &Styled(detail.addLabel(columnFrame(7, 0), {}), Qt::AlignRight);
    for (size_t i = 0; i < lblDetail.size(); ++i)
        lblDetail[i]->name = QStringLiteral("lblDetail%1").arg(i + 1);
    // Every sale shows its net under Total, whatever its pay type.
    Styled(detail.addField(columnFrame(5, 0), Query1, QStringLiteral("TRANSNET"), MoneyMask),
        Qt::AlignRight);
    // The handler runs for every record even when it suppresses printing, so the totals are
    // complete in the daily report, which prints no detail lines.
    onBand(detail, [this](bool &print) { DetailBand1BeforePrint(print); });

    byCashier.footer.height = 16;
    Styled(byCashier.footer.addField({20, 2, 100, 12}, Query1, QStringLiteral("CASHIER")));
    // In block mode addTotalLine moves these values below a title row and grows the footer to 46.
    cashierRow = addTotalLine(byCashier.footer, 2);
    // The before-print step shows the cashier line, and only the after-print step rolls it into
    // the till. Reversing this order would show till totals that already include the cashier.
    onBand(
        byCashier.footer, [this](bool &) { QRBand3BeforePrint(); },
        [this](bool) { QRBand3AfterPrint(); });

    byTill.footer.height = 16;
    Styled(byTill.footer.addField({10, 2, 100, 12}, Query1, QStringLiteral("Tillno")), {}, true);
    tillRow = addTotalLine(byTill.footer, 2);
    // The till footer shows m_till; after printing, it adds m_till into the shift totals.
    onBand(
        byTill.footer, [this](bool &) { QRBand2BeforePrint(); },
        [this](bool) { QRBand2AfterPrint(); });

    byShift.footer.height = 18;
    Styled(byShift.footer.addField({0, 3, 100, 12}, Query1, QStringLiteral("SHIFTNO")), {}, true);
    shiftRow = addTotalLine(byShift.footer, 3);
    // The shift footer only shows m_shift and rolls it nowhere.
    onBand(byShift.footer, [this](bool &) { QRBand1BeforePrint(); });

    Band &foot = Report.band(BandType::PageFooter);
    foot.height = 14;
    addPrintedOn(foot, {0, 2, 300, 12});
}

// With blocks and top 2, titles sit at 16, values at 30 and the band becomes 46 high, leaving the
// caption field at 2 above them. Without blocks the values go at top and the band height is left
// as set.
TfmDShiftRecRpt::Row TfmDShiftRecRpt::addTotalLine(Band &band, double top)
{
    // A total block: its caption, the titles, then the values.
    if (m_totalBlocks) {
        top += 14;
        addTitles(band, top, true);
        top += 14;
        band.height = top + 16;
    }
    // Starts all nine pointers null; the loop fills every one.
    Row row {};
    for (int i = 0; i < 9; ++i)
        row[size_t(i)]
            = &Styled(band.addLabel(columnFrame(i, top, m_totalBlocks), {}), Qt::AlignRight, true);
    return row;
}

// Example: Cash 100, Cheque 20, Card 30, Voucher 10, Debtor 40 gives Total 200. With Payout 15,
// Voided 5 and PayIn 8, the shift report banks 200 − 50 − 15 − 5 + 8 = 138.
void TfmDShiftRecRpt::show(Row &row, const RunningTotals &s) const
{
    // Total covers the five pay types only; Payout, Voided and PayIn are outside it.
    const double total = s[Cash] + s[Cheque] + s[Card] + s[Voucher] + s[Debtor];
    const double values[9] = {s[Cash], s[Cheque], s[Card], s[Voucher], s[Debtor], total, s[Payout],
        s[Voided], Banking(s, total)};
    for (int i = 0; i < 9; ++i)
        row[size_t(i)]->caption = FormatAmount(values[i]);
}

double TfmDShiftRecRpt::Banking(const RunningTotals &s, double total) const
{
    return total - (s[Voucher] + s[Debtor]) - s[Payout] - s[Voided] + s[PayIn];
}

void TfmDShiftRecRpt::PageHeaderBand1BeforePrint()
{
    lblTill->caption = TillCaption();
}

void TfmDShiftRecRpt::QRGroup3BeforePrint()
{
    // The pay-outs of this cashier at this till in this shift. The sale's own till is used:
    // it is the shift row's till wherever the row exists.
    Query2.close();
    // The shift number goes in as the field's raw value, while till and cashier go in as text.
    Query2.setParam(QStringLiteral("mshiftno"), Query1.fieldByName(u"SHIFTNO")->value());
    Query2.setParam(QStringLiteral("mtillno"), text(u"Tillno"));
    Query2.setParam(QStringLiteral("mcashier"), text(u"CASHIER"));
    // Closing first makes open run the query again with this cashier's parameters.
    Query2.open();
}

void TfmDShiftRecRpt::DetailBand1BeforePrint(bool &print)
{
    // Every label is hidden first, so amounts from the previous sale do not linger in other
    // columns.
    for (Label *l : lblDetail)
        l->enabled = false;
    const double net = number(u"TRANSNET");
    const qint64 payType = Query1.fieldByName(u"PAYTYPE")->asInteger();
    // Pay type p goes to column and slot p − 1. For example, 3 lands in lblDetail[2] and
    // m_cashier[Card]. A type outside 1 to 5 shows in no column and adds to no pay-type total.
    if (payType >= 1 && payType <= 5) {
        Label *l = lblDetail[size_t(payType - 1)];
        l->enabled = true;
        l->caption = FormatAmount(net);
        (*m_cashier)[int(payType - 1)] += net;
    }
    // A voided sale has already been added under its pay type above, so it counts in both places.
    if (Query1.fieldByName(u"VOID")->asBoolean()) {
        lblDetail[5]->enabled = true;
        lblDetail[5]->caption = FormatAmount(net);
        (*m_cashier)[Voided] += net;
    }
    // The totals above are taken whether or not the line prints.
    print = gDetailedReport && !m_totalBlocks;
}

void TfmDShiftRecRpt::QRBand3BeforePrint()
{
    // If Query2 is not open, only the sales count. A set Transtype counts as a pay-in, anything
    // else as a pay-out.
    if (Query2.active())
        for (Query2.first(); !Query2.eof(); Query2.next())
            (*m_cashier)[Query2.fieldByName(u"Transtype")->asBoolean() ? PayIn : Payout]
                += Query2.fieldByName(u"Amount")->asFloat();
    show(cashierRow, *m_cashier);
}

void TfmDShiftRecRpt::QRBand3AfterPrint()
{
    // Runs after the cashier footer prints, so the line already shows only the cashier's own
    // figures.
    m_cashier->addInto(*m_till);
}

void TfmDShiftRecRpt::QRBand2BeforePrint()
{
    show(tillRow, *m_till);
}

void TfmDShiftRecRpt::QRBand2AfterPrint()
{
    m_till->addInto(*m_shift);
}

void TfmDShiftRecRpt::QRBand1BeforePrint()
{
    show(shiftRow, *m_shift);
}

void TfmDShiftRecRpt::SummaryBand1BeforePrint()
{
    // The summary repeats the shift totals and lists the voucher and debtor amounts again under
    // "Less :".
    show(summaryRow, *m_shift);
    lblLessVoucher->caption = FormatAmount((*m_shift)[Voucher]);
    lblLessDebtor->caption = FormatAmount((*m_shift)[Debtor]);
}

// The empty Daily tag selects the portrait all-shifts constructor.
TfmDCashierRecRpt::TfmDCashierRecRpt()
    : TfmDShiftRecRpt(Daily {})
{ }

// Neither vouchers nor debtor sales are deducted here.
double TfmDCashierRecRpt::Banking(const RunningTotals &s, double total) const
{
    // Example: Total 200, Payout 15, Voided 5, PayIn 8 banks 200 − 15 − 5 + 8 = 188.
    return total - s[Payout] - s[Voided] + s[PayIn];
}
