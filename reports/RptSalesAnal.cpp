#include "reports/RptSalesAnal.h"

#include "data/VarGlobal.h"

using namespace report;

TfmSalesAnal *fmSalesAnal = nullptr;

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
        " Cost_Price, a.Vat, a.Disc, a.Levy, Prod_name, GroupA, Transno, b.TCurrency, b.VSP,"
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
    Query1.setParam(QStringLiteral("mtvsp"), QStringLiteral("A"));
    Query1.setParam(QStringLiteral("mcurrency"), QStringLiteral("LOC"));
    addLineValueFields(Query1);

    const double w = pageWidth();
    QRGroupShift = &addBlankableGroup([this] { return Query1.fieldByName(u"Shiftno")->value(); });
    Band &shift = QRGroupShift->header;
    QRExprShift = &addCaption(
        shift, 0, 200,
        [this] { return QString(QStringLiteral("Shift No. : ") + text(u"Shiftno")); }, true);
    QRExprShift->enabled = false;
    addCaption(
        shift, 200, w - 200,
        [] {
            return gTillNo.trimmed() == u"Z"
                ? QStringLiteral("** ALL Tills **")
                : QStringLiteral("** Till No : %1 **").arg(gTillNo.trimmed());
        },
        true);

    Group &byGroup = Report.addGroup([this] { return Query1.fieldByName(u"GroupA")->value(); });
    addCaption(
        byGroup.header, 0, 60, [] { return QStringLiteral("Group A :"); }, true);
    addCaption(
        byGroup.header, 60, 300, [this] { return text(u"Description"); }, true);
    onBand(byGroup.header, [this](bool &print) { QRGroupAnalBeforePrint(print); });

    Band &detail = Report.band(BandType::Detail);
    addLineColumns(detail);
    addValues(detail, m_line, 100);
    onBand(
        detail, [this](bool &print) { DetailBand1BeforePrint(print); },
        [this](bool) {
            m_line.addInto(m_group);
            m_line.addInto(m_report);
        });

    addCaption(
        byGroup.footer, 0, valuesAt() - 4, [this] { return text(u"Description"); }, true);
    addValues(byGroup.footer, m_group, 100, true);
    onBand(byGroup.footer, {}, [this](bool) { m_group.zero(); });

    Band &summary = Report.band(BandType::Summary);
    summary.addShape({0, 0, w, 1}, Shape::HorizontalLine);
    addCaption(
        summary, 0, 200, [] { return QStringLiteral("Total Sales"); }, true);
    addValues(summary, m_report, 0, true);
    summary.height = 16;
    onBand(summary, {}, [this](bool) { m_report.zero(); });
}

void TfmSalesAnal::QRGroupAnalBeforePrint(bool &print)
{
    m_group.zero();
    print = gDetailedReport && !gCostByInvoice;
}

void TfmSalesAnal::DetailBand1BeforePrint(bool &print)
{
    m_line.zero();
    AddSaleLine(Query1, m_line);
    print = gDetailedReport;
}
