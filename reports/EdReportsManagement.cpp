/*
 * Builds the Management tab's cost analyses. ManagementClick shows the customer-code edit only for
 * the two cost items, then hands the selection and the item table to runClick, which calls
 * costByInvoice or costByGroup. Each of these converts the dialog's inputs into a Pick, sets
 * gCostByInvoice and passes the Pick to costAnalysis. costAnalysis writes the sales-analysis
 * window's query, binds its parameters, opens it and makes its report current. The flag only
 * decides the query's order, and costAnalysis reads it, so it must be set before that call.
 */
#include "reports/EdReportsManagement.h"

#include "data/Data.h"
#include "data/Routines.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "platform/report/Report.h"
#include "platform/ui/DbFormat.h"
#include "reports/EdReportsPick.h"
#include "reports/RptSalesAnal2.h"

#include <QLabel>
#include <QLineEdit>

using namespace repform;

namespace repform {

const QStringList ManagementDesign
    = {QStringLiteral("Cost Analysis by Inv/Csl"), QStringLiteral("Cost Analysis by Group"),
        QStringLiteral("Fixed Assets Schedule"), QStringLiteral("Fixed Assets Register")};

} // namespace repform

const std::vector<TfmRepForm::Item> &TfmRepForm::managementItems()
{
    // Only the two cost analyses have builders here; the fixed-asset texts of ManagementDesign
    // have no entry in this table.
    static const std::vector<Item> items
        = {{"Cost Analysis by Inv/Csl", &TfmRepForm::costByInvoice},
            {"Cost Analysis by Group", &TfmRepForm::costByGroup}};
    return items;
}

void TfmRepForm::ManagementClick()
{
    const QString item = selected(Management, ManagementDesign);
    Label6->setText(QStringLiteral("Customer Code"));
    // The caption is reset on every click; the edit is shown for the two cost analyses and hidden
    // for every other item.
    const bool code = item == QLatin1String("Cost Analysis by Inv/Csl")
        || item == QLatin1String("Cost Analysis by Group");
    Label6->setVisible(code);
    txtCustomer->setVisible(code);
    runClick(Management, ManagementDesign, managementItems());
}

void TfmRepForm::costByInvoice()
{
    const Pick p = pick(true); // converted before the flag changes
    gCostByInvoice = true;
    costAnalysis(p);
}

void TfmRepForm::costByGroup()
{
    const Pick p = pick(true);
    gCostByInvoice = false;
    costAnalysis(p);
}

void TfmRepForm::costAnalysis(const Pick &p)
{
    TfmSalesAnal2 &w = created(fmSalesAnal2);
    // The report's currency header reads this global as typed, while the query gets the trimmed
    // code.
    gReportCurrency = p.currency;
    // A line belongs to its document by line number and type; the department is joined outer
    // whether or not one is asked for, so each line counts once, with the amounts it stored.
    QStringList lines = {
        QStringLiteral("Select Inv_No, b.Transtype, Inv_Date, b.Prod_code, Quantity,"
                       " b.Unit_price, Cost_Price, b.Vat, b.Disc, b.Levy, b.AmountExcl,"
                       " b.AmountDisc, b.AmountVat, b.AmountLevy, b.AmountIncl, Prod_name,GroupA,"
                       "Transno,a.TCurrency,a.VSP,a.Department,a.Custno, e.Description,"
                       "b.lineno, g.Description"),
        QStringLiteral("From RvSales a"),
        QStringLiteral("Join RvItems b On b.Lineno = a.Lineno And b.Transtype = a.Transtype"),
        QStringLiteral("Left Join RvStocks c On b.Prod_Code = c.Prod_Code And b.Whouse = "
                       "c.Whouse"),
        QStringLiteral("Left Join RvDepartments e On a.Department = e.Code"),
        QStringLiteral("Left Join RvGroups g On c.GroupA = g.Code"),
        QStringLiteral("Where Inv_Date >= :mfromDate"), QStringLiteral("And Inv_Date <= :mtoDate"),
        QStringLiteral("And ((a.TransType = 'INV') or (a.TransType = 'CSL'))"),
        QStringLiteral("And a.vsp=:mtvsp"), QStringLiteral("And b.Vsp = a.Vsp"),
        QStringLiteral("And a.Tcurrency = :mcurrency")};
    // An empty code adds no department filter, so every department of the period is read.
    if (!p.code.isEmpty())
        lines << QStringLiteral("And a.Department = :MsalesEmp");
    // By invoice, lines are ordered within each department by document type and number; by group,
    // within each department by product group.
    lines << (gCostByInvoice ? QStringLiteral("Order by a.Department,a.Transtype,Transno")
                             : QStringLiteral("Order by a.Department,GroupA"));
    setLines(w.Query1, lines);
    w.Query1.setParam(QStringLiteral("mfromDate"), p.from);
    w.Query1.setParam(QStringLiteral("mtoDate"), p.to);
    w.Query1.setParam(QStringLiteral("mcurrency"), p.currency.trimmed());
    // Both the document and its line must carry the station's series, through the :mtvsp line and
    // the b.Vsp = a.Vsp line.
    w.Query1.setParam(QStringLiteral("mtvsp"), dmRivex->Station.series);
    // Bound only when the department line was added, so an empty code leaves the query without
    // that parameter.
    if (!p.code.isEmpty())
        w.Query1.setParam(QStringLiteral("msalesEmp"), p.code);
    w.Query1.open();
    SetReport(w.Report);
}
