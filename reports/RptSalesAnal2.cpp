/*
 * Builds a sales/cost analysis of series-A invoices by department and product group, or by
 * document when gCostByInvoice is set. For each row the detail step refills m_line, and the
 * after-print step adds it into the group and department sums. Each group footer prints and then
 * zeroes the group sums. Each department footer adds its sums into the report sums, and the next
 * department header zeroes the department sums. The summary prints the report sums and then zeroes
 * them.
 */
#include "reports/RptSalesAnal2.h"

#include "data/VarGlobal.h"

using namespace report;

TfmSalesAnal2 *fmSalesAnal2 = nullptr;

TfmSalesAnal2::TfmSalesAnal2()
    : SalesCostReport(
        QStringLiteral("Sales/Cost Analysis"), QStringLiteral("SALES/COST ANALYSIS REPORT"))
    , m_line(totals(SaleColumns))
    , m_group(totals(SaleColumns))
    , m_department(totals(SaleColumns))
    , m_report(totals(SaleColumns))
{
    // Description is the department's name, Description_1 the product group's.
    Query1.setSql(QStringLiteral(
        "Select Inv_No, a.Transtype, Inv_Date, b.Prod_code, Quantity, b.Unit_price, Cost_Price,"
        " b.Vat, b.Disc, b.Levy, b.AmountExcl, b.AmountDisc, b.AmountVat, b.AmountLevy,"
        " b.AmountIncl, Prod_name, GroupA, Transno, a.TCurrency, a.VSP, a.Department,"
        " a.Custno, e.Description, b.lineno, g.Description\n"
        "From RvSales a\n"
        "Join RvItems b On b.Lineno = a.Lineno And b.Transtype = a.Transtype\n"
        "Left Join RvStocks c On b.Prod_Code = c.Prod_Code And b.Whouse = c.Whouse\n"
        "Left Join RvDepartments e On a.Department = e.Code\n"
        "Left Join RvGroups g On c.GroupA = g.Code\n"
        "Where a.TransType = 'INV'\n"
        "And a.VSP = 'A'\n"
        "And b.Vsp = a.Vsp\n"
        "And Inv_Date >= :mfromDate\n"
        "And Inv_Date <= :mtoDate\n"
        "And a.Tcurrency = :mcurrency\n"
        "Order by a.Department, GroupA"));
    // Only local currency is set here; :mfromDate and :mtoDate must be given before the query
    // opens.
    Query1.setParam(QStringLiteral("mcurrency"), QStringLiteral("LOC"));
    addLineValueFields(Query1);

    const double w = pageWidth();
    Group &byDepartment
        = Report.addGroup([this] { return Query1.fieldByName(u"Department")->value(); });
    addCaption(
        byDepartment.header, 0, 90, [] { return QStringLiteral("Sales Person : "); }, true);
    addCaption(
        byDepartment.header, 90, 300, [this] { return text(u"Description"); }, true);
    // The department header's step zeroes the department sums and leaves print untouched, so the
    // header always shows.
    onBand(byDepartment.header, [this](bool &) { QRGroupDeptBeforePrint(); });

    // By document the launcher orders the lines by type and number, and the group follows: one
    // line per document, whatever product groups its lines have.
    Group &byGroup = Report.addGroup([this] {
        // By invoice the key is type, a space and the number, e.g. "INV 1005", so each document
        // forms its own group; otherwise the key is the product group code.
        return gCostByInvoice ? QVariant(text(u"Transtype") + u' ' + text(u"TransNo"))
                              : Query1.fieldByName(u"GroupA")->value();
    });
    addCaption(
        byGroup.header, 10, 60, [] { return QStringLiteral("Group A :"); }, true);
    addCaption(
        byGroup.header, 70, 300, [this] { return text(u"Description_1"); }, true);
    onBand(byGroup.header, [this](bool &print) { QRGroupAnalBeforePrint(print); });

    Band &detail = Report.band(BandType::Detail);
    addLineColumns(detail);
    addValues(detail, m_line, 0);
    onBand(
        detail, [this](bool &print) { DetailBand1BeforePrint(print); },
        [this](bool) {
            // Each row adds exactly once; this query has no Lines column to multiply by.
            m_line.addInto(m_group);
            m_line.addInto(m_department);
        });

    addCaption(
        byGroup.footer, 10, valuesAt() - 14,
        [this] {
            // The caption follows the same switch as the key, e.g. "INV : 1005" by invoice or
            // "Group : " and the code.
            return gCostByInvoice ? text(u"Transtype") + QStringLiteral(" : ") + text(u"TransNo")
                                  : QStringLiteral("Group : ") + text(u"GroupA");
        },
        true);
    addValues(byGroup.footer, m_group, 0, true);
    onBand(byGroup.footer, {}, [this](bool) { m_group.zero(); });

    addCaption(
        byDepartment.footer, 0, 40, [] { return QStringLiteral("Total :"); }, true);
    addCaption(
        byDepartment.footer, 40, valuesAt() - 44, [this] { return text(u"Description"); }, true);
    addValues(byDepartment.footer, m_department, 0, true);
    // The department sums pass into the report sums once the department footer has printed.
    onBand(byDepartment.footer, {}, [this](bool) { m_department.addInto(m_report); });

    Band &summary = Report.band(BandType::Summary);
    summary.addShape({0, 0, w, 1}, Shape::HorizontalLine);
    addCaption(
        summary, 0, 200, [] { return QStringLiteral("Total Sales"); }, true);
    addValues(summary, m_report, 0, true);
    summary.height = 16;
    onBand(summary, {}, [this](bool) { m_report.zero(); });
}

void TfmSalesAnal2::QRGroupDeptBeforePrint()
{
    m_department.zero();
}

void TfmSalesAnal2::QRGroupAnalBeforePrint(bool &print)
{
    m_group.zero();
    // As in the shift analysis, group headers show only in a detailed run not by invoice, and the
    // sums are zeroed either way.
    print = gDetailedReport && !gCostByInvoice;
}

void TfmSalesAnal2::DetailBand1BeforePrint(bool &print)
{
    m_line.zero();
    AddSaleLine(Query1, m_line);
    // Line rows show only in a detailed run; m_line is filled in either case.
    print = gDetailedReport;
}
