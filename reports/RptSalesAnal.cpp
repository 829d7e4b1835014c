/*
 * Builds the sales/cost analysis by shift and product group, together with the query text its runs
 * use. QueryLines assembles either a plain line query or one that gathers identical lines into
 * rows carrying a Lines count. The constructor sets a default query and lays out the bands. For
 * each row, DetailBand1BeforePrint refills m_line, and the after-print step adds it into the group
 * and report sums as many times as linesOf gives. The group header zeroes the group sums, the
 * group footer prints and then zeroes them, and the summary prints and then zeroes the report
 * sums.
 */
#include "reports/RptSalesAnal.h"

#include "data/Data.h"
#include "data/VarGlobal.h"

using namespace report;

TfmSalesAnal *fmSalesAnal = nullptr;

namespace {

using Line = ReportWindow::Line;

// The number of lines the current row stands for: its Lines, or 1 for a row that is a line.
int linesOf(const db::DataSet &rows)
{
    // The detailed query has no Lines column, so findField gives null and each row counts once; a
    // gathered row with Lines = 3 counts three times.
    const db::Field *lines = rows.findField(u"Lines");
    return lines ? lines->asInteger() : 1;
}

// The lines of invoices and cash sales of the run with their sale (b): the lines are their
// document's own by number, internal line number and type.
std::vector<Line> saleLineConditions(bool byDate)
{
    // The first two entries are always the From and the sale join; QueryLines relies on this when
    // it splices the product joins in after index 2.
    std::vector<Line> out {{QStringLiteral("From RvItems a")},
        {QStringLiteral("Join RvSales b On b.TransNo = a.Inv_No And b.Lineno = a.Lineno"
                        " And b.Transtype = a.Transtype")}};
    // A run by date adds the period filter, and a run by shift adds the shift filter below
    // instead. In both cases the Where starts with b.Void = 0, so voided sales are left out.
    if (byDate)
        out.insert(out.end(),
            {{QStringLiteral("Where b.Void = 0")}, {QStringLiteral("And Inv_Date >= :mfromDate")},
                {QStringLiteral("And Inv_Date <= :mtoDate")}});
    else
        out.push_back({QStringLiteral("Where b.Void = 0")});
    out.insert(out.end(),
        {{QStringLiteral("And ((a.TransType = 'INV') or (a.TransType = 'CSL'))")},
            {QStringLiteral("And b.VSP = :mtvsp")},
            {QStringLiteral("And b.Tcurrency = :mcurrency")}});
    if (!byDate)
        out.push_back({QStringLiteral("And b.Shiftno = :mshiftno")});
    // The till filter is the last entry and the only one that carries the Line::Till mark.
    out.push_back({QStringLiteral("And b.Tillno = :mtillno"), Line::Till});
    return out;
}

// Products and their groups, joined outer so every line counts.
const Line productJoins[] = {
    {QStringLiteral("Left Join RvStocks c On a.Prod_Code = c.Prod_Code And a.Whouse = c.Whouse")},
    {QStringLiteral("Left Join RvGroups d On c.GroupA = d.Code")}};

} // namespace

std::vector<Line> TfmSalesAnal::QueryLines(bool byDate, bool detailed)
{
    // The detailed query reads: columns, From and join, product joins, conditions, order.
    std::vector<Line> out;
    if (detailed) {
        out.push_back({QStringLiteral(
            "Select a.Inv_No, a.Transtype, Inv_Date, a.Prod_code, Quantity, a.Unit_price,"
            " Cost_Price, a.Vat, a.Disc, a.Levy, a.AmountExcl, a.AmountDisc, a.AmountVat,"
            " a.AmountLevy, a.AmountIncl, Prod_name, GroupA, Transno, b.TCurrency, b.VSP,"
            " b.Custno, d.Description, b.Shiftno, b.tillno, b.Void")});
        const std::vector<Line> lines = saleLineConditions(byDate);
        // The conditions are split at index 2, so the product left joins come after the sale join
        // and before the Where.
        out.insert(out.end(), lines.begin(), lines.begin() + 2);
        out.insert(out.end(), std::begin(productJoins), std::end(productJoins));
        out.insert(out.end(), lines.begin() + 2, lines.end());
        out.push_back({byDate ? QStringLiteral("Order by GroupA,a.Prod_code, a.Inv_date")
                              : QStringLiteral("Order by b.Shiftno, GroupA,a.Prod_code")});
        return out;
    }
    // The engine gathers the lines before the products are joined, so it sorts only what
    // tells one line's values from another's: its inputs and the amounts it stores.
    const QString inputs = QStringLiteral(
        "a.Prod_code, a.Whouse, a.Quantity, a.Unit_price, a.Cost_Price, a.Vat, a.Disc, a.Levy,"
        " a.AmountExcl, a.AmountDisc, a.AmountVat, a.AmountLevy, a.AmountIncl");
    // A run by shift also selects and groups the shift, which keeps lines of different shifts
    // apart and lets the outer order sort by a.Shiftno.
    const QString shift = byDate ? QString() : QStringLiteral(", b.Shiftno");
    out.push_back({QStringLiteral("Select a.*, Prod_name, GroupA, d.Description")});
    // Count(*) As Lines records how many lines each gathered row stands for; e.g. three lines with
    // the same product, warehouse, quantity, prices and amounts become one row with Lines = 3.
    out.push_back({QStringLiteral("From (Select %1%2, Count(*) As Lines").arg(inputs, shift)});
    const std::vector<Line> lines = saleLineConditions(byDate);
    out.insert(out.end(), lines.begin(), lines.end());
    out.push_back({QStringLiteral("Group By %1%2) a").arg(inputs, shift)});
    // The product joins are applied outside the inner select, to the gathered rows.
    out.insert(out.end(), std::begin(productJoins), std::end(productJoins));
    out.push_back({byDate ? QStringLiteral("Order by GroupA, a.Prod_code")
                          : QStringLiteral("Order by a.Shiftno, GroupA, a.Prod_code")});
    return out;
}

TfmSalesAnal::TfmSalesAnal()
    : SalesCostReport(
        QStringLiteral("Sales/Cost Analysis"), QStringLiteral("SALES/COST ANALYSIS REPORT"))
    , m_line(totals(SaleColumns))
    , m_group(totals(SaleColumns))
    , m_report(totals(SaleColumns))
{
    // The lines are their document's own by line number and type.
    Query1.setSql(QStringLiteral(
        "Select a.Inv_No, a.Transtype, Inv_Date, a.Prod_code, Quantity, a.Unit_price,"
        " Cost_Price, a.Vat, a.Disc, a.Levy, a.AmountExcl, a.AmountDisc, a.AmountVat,"
        " a.AmountLevy, a.AmountIncl, Prod_name, GroupA, Transno, b.TCurrency, b.VSP,"
        " b.Custno, d.Description, b.Shiftno, b.tillno\n"
        "From RvItems a\n"
        "Join RvSales b On b.Lineno = a.Lineno And b.Transtype = a.Transtype\n"
        "Left Join RvStocks c On a.Prod_Code = c.Prod_Code And a.Whouse = c.Whouse\n"
        "Left Join RvGroups d On c.GroupA = d.Code\n"
        "Where Inv_Date >= :mfromDate\n"
        "And Inv_Date <= :mtoDate\n"
        "And ((a.TransType = 'INV') or (a.TransType = 'CSL'))\n"
        "And b.VSP = :mtvsp\n"
        "And b.Tcurrency = :mcurrency\n"
        "And b.Shiftno = :mshiftno\n"
        "Order by b.Shiftno, GroupA, a.Prod_code"));
    // Defaults to series "A" and local currency; the dates and the shift are left to the caller.
    Query1.setParam(QStringLiteral("mtvsp"), QStringLiteral("A"));
    Query1.setParam(QStringLiteral("mcurrency"), QStringLiteral("LOC"));
    addLineValueFields(Query1);

    const double w = pageWidth();
    // The shift group is blankable so that a run over a period can switch it off; its shift
    // caption starts disabled.
    QRGroupShift = &addBlankableGroup([this] { return Query1.fieldByName(u"Shiftno")->value(); });
    Band &shift = QRGroupShift->header;
    QRExprShift = &addCaption(
        shift, 0, 200,
        [this] { return QString(QStringLiteral("Shift No. : ") + text(u"Shiftno")); }, true);
    QRExprShift->enabled = false;
    addCaption(
        shift, 200, w - 200,
        [] {
            // A trimmed till of "Z" means all tills; any other value prints as the till, e.g. " 2
            // " becomes "** Till No : 2 **".
            return dmRivex->Station.tillNo.trimmed() == u"Z"
                ? QStringLiteral("** ALL Tills **")
                : QStringLiteral("** Till No : %1 **").arg(dmRivex->Station.tillNo.trimmed());
        },
        true);

    Group &byGroup = Report.addGroup([this] { return Query1.fieldByName(u"GroupA")->value(); });
    addCaption(
        byGroup.header, 0, 60, [] { return QStringLiteral("Group A :"); }, true);
    addCaption(
        byGroup.header, 60, 300, [this] { return text(u"Description"); }, true);
    // The group header's step zeroes the group sums and decides whether the header shows.
    onBand(byGroup.header, [this](bool &print) { QRGroupAnalBeforePrint(print); });

    Band &detail = Report.band(BandType::Detail);
    addLineColumns(detail);
    addValues(detail, m_line, 100);
    onBand(
        detail, [this](bool &print) { DetailBand1BeforePrint(print); },
        [this](bool) {
            // Adds m_line into the group and report sums once per line the row stands for; e.g. a
            // row with Lines = 3 and a net of 10.00 adds 30.00 to each.
            for (int i = linesOf(Query1); i > 0; --i) {
                m_line.addInto(m_group);
                m_line.addInto(m_report);
            }
        });

    // The groups' names and the report's total are the descriptions of an exported table.
    addCaption(
        byGroup.footer, 0, valuesAt() - 4, [this] { return text(u"Description"); }, true)
        .name
        = QStringLiteral("Description");
    addValues(byGroup.footer, m_group, 100, true);
    // The group sums are zeroed after the footer prints and again at the next header, so each
    // group starts from 0.
    onBand(byGroup.footer, {}, [this](bool) { m_group.zero(); });

    Band &summary = Report.band(BandType::Summary);
    summary.addShape({0, 0, w, 1}, Shape::HorizontalLine);
    addCaption(
        summary, 0, 200, [] { return QStringLiteral("Total Sales"); }, true);
    // The third argument is 100 for lines and groups but 0 here, matching the zero-cost margins of
    // 100.00 and 0.00.
    addValues(summary, m_report, 0, true);
    summary.height = 16;
    onBand(summary, {}, [this](bool) { m_report.zero(); });
}

void TfmSalesAnal::QRGroupAnalBeforePrint(bool &print)
{
    m_group.zero();
    // The group header shows only in a detailed run that is not by invoice; the sums are zeroed
    // either way.
    print = gDetailedReport && !gCostByInvoice;
}

void TfmSalesAnal::DetailBand1BeforePrint(bool &print)
{
    // Zeroing first makes m_line hold one row's values only, before AddSaleLine fills it.
    m_line.zero();
    AddSaleLine(Query1, m_line);
    // A gathered row stands for several lines and is none of them: it never prints as a line.
    print = gDetailedReport && !Query1.findField(u"Lines");
}
