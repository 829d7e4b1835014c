/*
 * Builds the shift sales summary. Query1 reads one shift's sales-side documents, and the report
 * nests groups by shift, payment mode, till and cashier over one detail line per document. Each
 * group has its own set of three sums (gross, VAT, net). The detail step adds into the cashier
 * set, and each footer, once printed, adds its set into the next level up: cashier into till, till
 * into payment mode, payment mode into shift. The constructor sets no parameter; :mshiftno must be
 * given before Query1 opens.
 */
#include "reports/RptSSales.h"

#include "data/VarGlobal.h"

using namespace report;

TfmSSales *fmSSales = nullptr;

namespace {

// The detail amounts use thousands separators and two decimals.
const QString DetailMask = QStringLiteral("###,###,###,##0.00");
// Columns of the portrait page: gross, VAT and net, in points.
constexpr double GrossAt = 250, VatAt = 340, NetAt = 430, AmountWidth = 86;

} // namespace

TfmSSales::TfmSSales()
    : ReportWindow(QStringLiteral("Summary of Sales"), QPageLayout::Portrait)
{
    // Every sales-side document of the shift; cashiers and pay types are joined outer. A cash
    // sale's own receipts (the automatic one, and the one reversing it at a void) name the sale:
    // its takings are the sale's, counted once.
    Query1.setSql(QStringLiteral("Select * From RvSales a\n"
                                 "Left Join RvUsers b On a.Cashier = b.\"User\"\n"
                                 "Left Join RvPaytypes c On a.Paytype = c.Code\n"
                                 "Where a.Shiftno = :mshiftno\n"
                                 "And Not (a.TransType = 'RCT' And Exists (Select 1 From RvSales s"
                                 " Where s.TransType = 'CSL' And s.TransNo = a.DNoteNo"
                                 " And s.Shiftno = a.Shiftno))\n"
                                 "Order by a.Shiftno, a.Paytype, a.Tillno, a.Cashier, a.Transno"));

    const double w = pageWidth();
    Band &head = Report.band(BandType::PageHeader);
    head.height = 42;
    addPageNumber(head, {w - 120, 0, 120, 12}, QStringLiteral("Page : "));
    addCompanyName(head, {0, 0, w, 18});
    // This heading keeps its own case.
    Label &heading = head.addLabel({0, 20, w, 16}, QStringLiteral("Summary of Sales"));
    heading.font = ReportFont(11, true);
    heading.alignment = Qt::AlignHCenter | Qt::AlignTop;

    // field(name) returns a key function that reads the named column of Query1's current row at
    // each group test; name must point to a literal, because the pointer is stored.
    const auto field = [this](const char16_t *name) {
        return [this, name] { return Query1.fieldByName(name)->value(); };
    };
    // The groups are added outermost first, in the same order as the statement's Order by, which
    // also sorts by Transno within each cashier.
    Group &byShift = Report.addGroup(field(u"SHIFTNO"));
    Group &byPayMode = Report.addGroup(field(u"PAYTYPE"));
    Group &byTill = Report.addGroup(field(u"Tillno"));
    Group &byCashier = Report.addGroup(field(u"CASHIER"));
    // In each set, index 0 is gross, 1 is VAT and 2 is net, as DetailBand1BeforePrint fills them.
    m_shift = &totals(3, &byShift);
    m_payMode = &totals(3, &byPayMode);
    m_till = &totals(3, &byTill);
    m_cashier = &totals(3, &byCashier);

    // Lays a caption at indent and the value 90 points to its right; with always false the header
    // prints only in a detailed run, so a summary run keeps just the shift header.
    const auto header = [this](Group &g, double indent, const QString &caption,
                            const QString &fieldName, bool always) {
        g.header.height = 14;
        Styled(g.header.addLabel({indent, 1, 90, 12}, caption), {}, true);
        Styled(g.header.addField({indent + 90, 1, 250, 12}, Query1, fieldName), {}, true);
        if (!always)
            onBand(g.header, [](bool &print) { print = gDetailedReport; });
    };
    header(byShift, 0, QStringLiteral("Shift No. : "), QStringLiteral("SHIFTNO"), true);
    // The payment mode header shows the pay type's DESCRIPTION from RvPaytypes rather than its
    // code.
    header(byPayMode, 10, QStringLiteral("Payment Mode : "), QStringLiteral("DESCRIPTION"), false);
    header(byTill, 20, QStringLiteral("Till : "), QStringLiteral("Tillno"), false);
    header(byCashier, 30, QStringLiteral("Cashier : "), QStringLiteral("NAME"), false);

    Band &detail = Report.band(BandType::Detail);
    detail.height = 12;
    Styled(detail.addField({40, 0, 70, 12}, Query1, QStringLiteral("TRANSNO")));
    Styled(detail.addField({115, 0, 60, 12}, Query1, QStringLiteral("TRANSTIME")));
    Styled(detail.addField(
               {GrossAt, 0, AmountWidth, 12}, Query1, QStringLiteral("TRNSAMOUNT"), DetailMask),
        Qt::AlignRight);
    Styled(detail.addField(
               {VatAt, 0, AmountWidth, 12}, Query1, QStringLiteral("TRANSVAT"), DetailMask),
        Qt::AlignRight);
    Styled(detail.addField(
               {NetAt, 0, AmountWidth, 12}, Query1, QStringLiteral("TRANSNET"), DetailMask),
        Qt::AlignRight);
    Styled(
        detail.addField({NetAt + AmountWidth + 6, 0, 50, 12}, Query1, QStringLiteral("CUSTNO")));
    // The callback both adds up and decides whether to print, so the sums are taken also when the
    // line is hidden.
    onBand(detail, [this](bool &print) { DetailBand1BeforePrint(print); });

    // text(caption, name) joins a fixed prefix and the trimmed column, e.g. "Total Till : " and
    // Tillno "03 " give "Total Till : 03".
    const auto text = [this](const QString &caption, const char16_t *name) {
        return [this, caption, name] {
            return QVariant(caption + Query1.fieldByName(name)->asString().trimmed());
        };
    };
    addTotalLine(byCashier.footer, text(QStringLiteral("Total Cashier : "), u"NAME"), *m_cashier);
    // The after-print step adds the cashier sums into the till's once the cashier footer has
    // printed, which completes each level before it is rolled up.
    onBand(byCashier.footer, {}, [this](bool) { m_cashier->addInto(*m_till); });
    addTotalLine(byTill.footer, text(QStringLiteral("Total Till : "), u"Tillno"), *m_till);
    onBand(byTill.footer, {}, [this](bool) { m_till->addInto(*m_payMode); });
    addTotalLine(byPayMode.footer, text(QStringLiteral("Total "), u"DESCRIPTION"), *m_payMode);
    onBand(byPayMode.footer, {}, [this](bool) { m_payMode->addInto(*m_shift); });
    // The shift footer is the top level, so its sums go nowhere further.
    addTotalLine(byShift.footer, text(QStringLiteral("Total Shift No. : "), u"SHIFTNO"), *m_shift);

    // The summary band is created with no items.
    Report.band(BandType::Summary);
    Band &foot = Report.band(BandType::PageFooter);
    foot.height = 14;
    addPrintedOn(foot, {0, 2, 300, 12}, QStringLiteral("Printed On: "));
}

void TfmSSales::addTotalLine(
    Band &band, std::function<QVariant()> caption, const RunningTotals &sums)
{
    // Draws the caption, then one right-aligned amount at each of GrossAt, VatAt and NetAt, so the
    // footer amounts line up under the detail columns. sums is captured by reference, so each item
    // shows the set's value when the band prints, not when it was built.
    band.height = 15;
    Styled(band.addExpression({20, 2, 220, 12}, std::move(caption)), {}, true);
    const double at[] = {GrossAt, VatAt, NetAt};
    for (int i = 0; i < 3; ++i)
        Styled(band.addExpression(
                   {at[i], 2, AmountWidth, 12}, [&sums, i] { return FormatAmount(sums[i]); }),
            Qt::AlignRight, true);
}

void TfmSSales::DetailBand1BeforePrint(bool &print)
{
    (*m_cashier)[0] += number(u"TRNSAMOUNT");
    (*m_cashier)[1] += number(u"TRANSVAT");
    (*m_cashier)[2] += number(u"TRANSNET");
    // The sums above are always taken; a run without detail only hides the line.
    print = gDetailedReport;
}
