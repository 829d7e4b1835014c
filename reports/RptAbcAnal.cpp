/*
 * Builds the sales analysis from one query of sale lines, grouped by shift, warehouse, product
 * group and product in the same order the query sorts them. Each detail row's values go into a
 * line set of running totals. The bands' after-print hooks then roll that set up through product,
 * group, warehouse and shift sets to the report total, and these hooks run whether a band printed
 * or not. gDetailedReport only decides what prints, so the summary form shows one line per product
 * with the same totals. ShiftGroups and blanking a group hide headers and footers but leave the
 * roll-up as it is.
 */
#include "reports/RptAbcAnal.h"

#include "data/VarGlobal.h"

using namespace report;

TfmAbcAnal *fmAbcAnal = nullptr;

namespace {

// The four value columns of the portrait page end at its right margin.
constexpr double ColumnStep = 72, ColumnWidth = 68, Columns = 4;
// Where a product's name starts: in its totals line, and in a line of a detailed report.
constexpr double NameLeft = 20, DetailNameLeft = 112;

} // namespace

// Six sets, one per level, each sized so the indices up to SaleNett fit; the loops below use each
// index as its column number as well.
TfmAbcAnal::TfmAbcAnal()
    : ReportWindow(QStringLiteral("Sales Analysis"), QPageLayout::Portrait)
    , m_line(totals(SaleNett + 1))
    , m_product(totals(SaleNett + 1))
    , m_group(totals(SaleNett + 1))
    , m_warehouse(totals(SaleNett + 1))
    , m_shift(totals(SaleNett + 1))
    , m_report(totals(SaleNett + 1))
{
    // The lines are their sale's own by line number and type; Description is the product
    // group's name, Description_1 the warehouse's.
    Query1.setSql(QStringLiteral(
        "Select a.Shiftno, a.TransNo, a.Transtype, c.Inv_No, c.Whouse, c.Prod_Code, c.Quantity,"
        " c.Unit_Price, c.Disc, c.Vat, c.Levy, c.AmountExcl, c.AmountDisc, c.AmountVat,"
        " c.AmountLevy, c.AmountIncl, d.Prod_Name, d.GroupA, e.Description,"
        " g.Description\n"
        "From RvSales a\n"
        "Join RvItems c On c.Lineno = a.Lineno And c.Transtype = a.Transtype\n"
        "Left Join RvStocks d On c.Prod_code = d.Prod_code And c.Whouse = d.Whouse\n"
        "Left Join RvGroups e On d.GroupA = e.Code\n"
        "Left Join RvWarehouse g On c.Whouse = g.Code\n"
        "Where a.Shiftno = :mshiftno\n"
        "And ((a.TransType = 'INV') or (a.TransType = 'CSL'))\n"
        "And a.Void = 0\n"
        "And c.vsp = :mtvsp\n"
        "Order by a.Shiftno, c.Whouse, d.GroupA, c.Prod_Code, a.Transno"));
    Query1.setParam(QStringLiteral("mtvsp"), QStringLiteral("A"));
    addLineValueFields(Query1);

    const double w = pageWidth();
    Band &head
        = addStandardPageHeader(QStringLiteral("SALES ANALYSIS REPORT"), Period::FromTo, true);
    // Kept as pointers so a launcher can retitle the report and change its period text.
    QRLabelHeading = static_cast<Label *>(head.item(u"lblHeading"));
    QRLabelPeriod = head.item(u"lblPeriod");
    // Captions use the same column formula as the detail and sum expressions, so each stands over
    // its own values.
    const char *captions[] = {"Quantity", "Gross", "V.A.T", "Nett"};
    for (int i = 0; i < Columns; ++i)
        Styled(head.addLabel({w - (Columns - i) * ColumnStep, head.height, ColumnWidth, 12},
                   QLatin1String(captions[i])),
            Qt::AlignRight, true);
    // The names have a caption too, so an exported sheet names every column; it stands over
    // the lines' names when they print, else over the products' totals.
    QRLabelProduct = &Styled(
        head.addLabel({NameLeft, head.height, w - Columns * ColumnStep - NameLeft - 4, 12},
            QStringLiteral("Product")),
        {}, true);
    // The product caption and the line captions share this row; its top is taken before the rule
    // below makes the band taller.
    const double captionTop = head.height;
    // The lines' type and number are captioned where the lines print.
    Label *lineCaptions[]
        = {&Styled(head.addLabel({20, captionTop, 28, 12}, QStringLiteral("Type")), {}, true),
            &Styled(head.addLabel({50, captionTop, 60, 12}, QStringLiteral("Number")), {}, true)};
    // Runs at every page header, so a change of gDetailedReport between runs shows up: the product
    // caption sits at 112 over the lines' names or at 20 over the products' totals, and the type
    // and number captions show only in detailed form. print is left true.
    onBand(head, [this, w, captionTop, lineCaptions](bool &) {
        const double left = gDetailedReport ? DetailNameLeft : NameLeft;
        QRLabelProduct->geometry = {left, captionTop, w - Columns * ColumnStep - left - 4, 12};
        for (Label *c : lineCaptions)
            c->enabled = gDetailedReport;
    });
    // A rule 13 points under the caption row; the band grows by 17 to hold both.
    head.addShape({0, head.height + 13, w, 1}, Shape::HorizontalLine);
    head.height += 17;
    // This report's own page footer carries only the print date and time, without the title.
    Band &foot = Report.band(BandType::PageFooter);
    foot.height = 14;
    addPrintedOn(foot, {0, 2, 300, 12}, QStringLiteral("Printed On : "));

    // Reads the field on each evaluation, so a group compares the current row's value.
    const auto field = [this](const char16_t *name) {
        return [this, name] { return Query1.fieldByName(name)->value(); };
    };
    // Goes through text(), which caches the field by the address of its name, so name must be a
    // literal.
    const auto caption = [this](const QString &prefix, const char16_t *name) {
        return [this, prefix, name] { return QVariant(prefix + text(name)); };
    };
    // Added in the order of the query's sort keys; a group whose key was not sorted would break
    // again at every change back.
    QRGroupShift = &addBlankableGroup(field(u"Shiftno"));
    QRGroupWhouse = &addBlankableGroup(field(u"Whouse"));
    Group &byGroup = Report.addGroup(field(u"GroupA"));
    Group &byProduct = Report.addGroup(field(u"Prod_Code"));

    const auto header = [](Band &band, double indent, std::function<QVariant()> text) {
        band.height = 14;
        Styled(band.addExpression({indent, 1, 400, 12}, std::move(text)), {}, true);
    };
    header(QRGroupShift->header, 0, caption(QStringLiteral("Shift No. : "), u"Shiftno"));
    // A report by date has no shift to name.
    onBand(QRGroupShift->header, [this](bool &print) {
        // Each header zeroes its level's totals at every turn, printed or not, so each new key
        // starts from 0.
        m_shift.zero();
        // A blanked shift group takes its header's turn only once, at the start, and then does not
        // print either.
        print = ShiftGroups && hasExpression(*QRGroupShift);
    });
    header(QRGroupWhouse->header, 5, caption(QStringLiteral("Warehouse : "), u"Description_1"));
    onBand(QRGroupWhouse->header, [this](bool &print) {
        m_warehouse.zero();
        print = hasExpression(*QRGroupWhouse);
    });
    header(byGroup.header, 10, caption(QStringLiteral("Group => :"), u"Description"));
    onBand(byGroup.header, [this](bool &print) {
        m_group.zero();
        // Group and product headings belong to the detailed form only; in summary form the product
        // footer is the product's one line.
        print = gDetailedReport;
    });
    header(byProduct.header, 15, caption(QStringLiteral("Product :"), u"Prod_Name"));
    onBand(byProduct.header, [this](bool &print) {
        m_product.zero();
        print = gDetailedReport;
    });

    Band &detail = Report.band(BandType::Detail);
    detail.height = 12;
    Styled(detail.addField({20, 0, 28, 12}, Query1, QStringLiteral("Transtype")));
    Styled(detail.addField({50, 0, 60, 12}, Query1, QStringLiteral("Inv_No")));
    Styled(detail.addField({DetailNameLeft, 0, w - Columns * ColumnStep - DetailNameLeft - 4, 12},
        Query1, QStringLiteral("Prod_Name")));
    Styled(detail.addField({w - Columns * ColumnStep, 0, ColumnWidth, 12}, Query1,
               QStringLiteral("Quantity"), MoneyMask),
        Qt::AlignRight);
    for (int i = SaleGross; i <= SaleNett; ++i)
        Styled(detail.addExpression(
                   {w - (Columns - i) * ColumnStep, 0, ColumnWidth, 12},
                   [this, i] { return m_line[i]; }, MoneyMask),
            Qt::AlignRight);
    // Before-print fills m_line from the current row; after-print adds it to the product whether
    // or not the line printed, so the summary form keeps its totals.
    onBand(
        detail, [this](bool &print) { DetailBand1BeforePrint(print); },
        [this](bool) { m_line.addInto(m_product); });

    addSums(byProduct.footer, field(u"Prod_Name"), m_product, NameLeft);
    onBand(byProduct.footer, {}, [this](bool) { m_product.addInto(m_group); });
    addSums(byGroup.footer, field(u"Description"), m_group, 10);
    onBand(
        byGroup.footer, [](bool &print) { print = gDetailedReport; },
        [this](bool) {
            // The group's sums go to warehouse and shift directly, never warehouse into shift, so
            // a shift with several warehouses counts each line once.
            m_group.addInto(m_shift);
            m_group.addInto(m_warehouse);
        });
    addSums(QRGroupWhouse->footer, caption(QStringLiteral("Warehouse : "), u"Description_1"),
        m_warehouse, 5);
    // The warehouse sums are cleared again after the footer; the header clears them too.
    onBand(
        QRGroupWhouse->footer, [this](bool &print) { print = hasExpression(*QRGroupWhouse); },
        [this](bool) { m_warehouse.zero(); });
    addSums(QRGroupShift->footer, caption(QStringLiteral("Total Shift No. :"), u"Shiftno"),
        m_shift, 0);
    // The shift total reaches the report total even when ShiftGroups or blanking hides this
    // footer, since after-print runs regardless.
    onBand(
        QRGroupShift->footer,
        [this](bool &print) { print = ShiftGroups && hasExpression(*QRGroupShift); },
        [this](bool) { m_shift.addInto(m_report); });

    Band &summary = Report.band(BandType::Summary);
    addSums(
        summary, [] { return QStringLiteral("Total Sales"); }, m_report, 0);
    summary.addShape({0, 0, w, 1}, Shape::HorizontalLine);
    // Cleared after the summary prints; every run also starts its totals from 0.
    onBand(summary, {}, [this](bool) { m_report.zero(); });
}

// The caption fills the space from indent to 4 points before the first value column. sums is held
// by reference and read each time the band prints, so the band shows whatever the window's set
// holds at that moment.
void TfmAbcAnal::addSums(
    Band &band, std::function<QVariant()> caption, const RunningTotals &sums, double indent)
{
    const double w = pageWidth();
    band.height = 14;
    Styled(band.addExpression(
               {indent, 1, w - Columns * ColumnStep - indent - 4, 12}, std::move(caption)),
        {}, true);
    for (int i = SaleQuantity; i <= SaleNett; ++i)
        Styled(band.addExpression(
                   {w - (Columns - i) * ColumnStep, 1, ColumnWidth, 12},
                   [&sums, i] { return sums[i]; }, MoneyMask),
            Qt::AlignRight, true);
}

// Starts from 0 on every row so the line holds only this row's values; AddSaleLine fills it, and
// the row prints only in detailed form.
void TfmAbcAnal::DetailBand1BeforePrint(bool &print)
{
    m_line.zero();
    AddSaleLine(Query1, m_line, Nett::WithLevy);
    print = gDetailedReport;
}
