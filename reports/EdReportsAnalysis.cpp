/*
 * Builds the queries behind the Analysis tab of the reports dialog: ageing, statements, ledgers,
 * daily sales and A-B-C analysis. A click goes through tbAnalyseClick, which shows or hides the
 * code field and passes the selection to runClick along with the table from analysisItems. Each
 * builder reads the dialog's choices through pick and creates its report window. It then writes
 * the query text with setLines, binds the named parameters, opens Query1 and hands the report to
 * SetReport. Builders switch between sales and purchase tables by debtors(), and most copy the
 * picked currency into gReportCurrency.
 */
#include "reports/EdReportsAnalysis.h"

#include "data/Data.h"
#include "data/Routines.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "platform/report/Report.h"
#include "platform/ui/DbFormat.h"
#include "reports/EdReportsPick.h"
#include "reports/ReportCommand.h"
#include "reports/RptAbcAnal.h"
#include "reports/RptAgeing.h"
#include "reports/RptLedger.h"
#include "reports/RptStatement.h"

#include <QLabel>
#include <QLineEdit>

using namespace repform;

namespace repform {

// Invoice, Credit Note and Control Accounts appear here but have no builder in analysisItems. The
// other five texts must match their keys there exactly, since an item is found by its design text.
const QStringList AnalysisDesign
    = {QStringLiteral("Ageing"), QStringLiteral("Statement"), QStringLiteral("Ledger"),
        QStringLiteral("Invoice"), QStringLiteral("Credit Note"), QStringLiteral("Daily Sales"),
        QStringLiteral("Control Accounts"), QStringLiteral("A-B-C Analysis")};

} // namespace repform

const std::vector<TfmRepForm::Item> &TfmRepForm::analysisItems()
{
    // A function-local static, built on the first call and shared by every later one; each entry
    // pairs a design text with the member that builds its report.
    static const std::vector<Item> items = {{"Ageing", &TfmRepForm::ageing},
        {"Statement", &TfmRepForm::statement}, {"Ledger", &TfmRepForm::ledger},
        {"Daily Sales", &TfmRepForm::dailySales}, {"A-B-C Analysis", &TfmRepForm::abcAnalysis}};
    return items;
}

void TfmRepForm::tbAnalyseClick()
{
    // Cleared before runClick, so a popup is set only if a builder in this run sets it again;
    // ageing does so for debtors.
    tbAnalysePopup = nullptr;
    const QString item = selected(tbAnalyse, AnalysisDesign);
    Label6->setText(QStringLiteral("Customer Code"));
    // Statement and Ledger filter on the typed code when it is not empty. Ageing and the three
    // items without a builder keep the field hidden.
    const bool code = item == QLatin1String("Statement") || item == QLatin1String("Ledger")
        || item == QLatin1String("Daily Sales") || item == QLatin1String("A-B-C Analysis");
    Label6->setVisible(code);
    txtCustomer->setVisible(code);
    runClick(tbAnalyse, AnalysisDesign, analysisItems());
}

void TfmRepForm::ageing()
{
    const Pick p = pick(true);
    TfmAgeing &w = created(fmAgeing);
    // Creditors ageing leaves the popup cleared.
    if (debtors())
        tbAnalysePopup = popAgeing;
    gReportCurrency = p.currency;
    QStringList lines = {QStringLiteral("Select a.CustNo,CustName, a.TCurrency, TransNo,"
                                        "TransType,TransNet,TransDate,Transst, Add1,Add2,Town,"
                                        " Comments,Location, c.Description, Salesman,"
                                        " AmountPaid")};
    // Every document counts, whether or not its account or category has a row.
    if (debtors()) {
        lines << QStringLiteral("From RvSales a")
              << QStringLiteral("Left Join RvClients b On a.CustNo = b.CustNo");
        w.QRLabel2->caption = QStringLiteral("DEBTORS AGEING ANALYSIS");
    } else {
        lines << QStringLiteral("From RvPurchases a")
              << QStringLiteral("Left Join RvSuppliers b On a.CustNo = b.CustNo");
        w.QRLabel2->caption = QStringLiteral("CREDITORS AGEING ANALYSIS");
    }
    // The location description is joined outer as well. Both period bounds are inclusive, and the
    // currency is bound from gReportCurrency.
    lines << QStringLiteral("Left Join RvLocations c On b.Location = c.Code")
          << QStringLiteral("Where a.TCurrency = :mcurrency")
          << QStringLiteral("And Transdate >= :mfromdate")
          << QStringLiteral("And Transdate <= :mtodate");
    // The first sort key is the column named in GroupField, so each group's rows arrive together:
    // salesman then customer, or location then customer.
    if (gAgeBySalesman) {
        w.GroupField = QStringLiteral("SalesMan");
        lines << QStringLiteral("Order By Salesman, a.CustNo,TransDate");
    } else {
        w.GroupField = QStringLiteral("Location");
        lines << QStringLiteral("Order By Location,a.CustNo,TransDate,Transtime,Transtype");
    }
    setLines(w.Query1, lines);
    w.Query1.setParam(QStringLiteral("mcurrency"), gReportCurrency);
    w.Query1.setParam(QStringLiteral("mfromdate"), p.from);
    w.Query1.setParam(QStringLiteral("mtodate"), p.to);
    w.Query1.open();
    SetReport(w.Report);
}

void TfmRepForm::statement()
{
    const Pick p = pick(true);
    TfmStatement &w = created(fmStatement);
    gReportCurrency = p.currency;
    QStringList lines = {QStringLiteral("Select a.CustNo,CustName,TransNo,TransType,a.TCurrency,"
                                        " TransNet,TransDate,Transst, Add1,Add2,Town, Comments,"
                                        " AmountPaid")};
    if (debtors())
        lines << QStringLiteral("From RvSales a")
              << QStringLiteral("Left Join RvClients b On a.CustNo = b.CustNo");
    else
        lines << QStringLiteral("From RvPurchases a")
              << QStringLiteral("Left Join RvSuppliers b On a.CustNo = b.CustNo");
    // Only an upper date bound is used, so a statement lists every document of the account up to
    // the to date rather than one period.
    lines << QStringLiteral("Where Transdate <= :mtoDate");
    // The condition and its binding use the same test. With no code, every account is listed and
    // mCustNo is never bound.
    if (!p.code.isEmpty())
        lines << QStringLiteral("And a.CustNo = :mCustNo");
    lines << QStringLiteral("And a.TCurrency = :mcurr");
    // The first RepType item leaves out documents whose Transst is 'PD'; any other item includes
    // them.
    if (RepType.itemIndex() == 0)
        lines << QStringLiteral("And Transst <> 'PD'");
    lines << QStringLiteral("Order By a.CustNo,TransDate, a.Lineno, TransNo");
    setLines(w.Query1, lines);
    w.Query1.setParam(QStringLiteral("mtoDate"), p.to);
    if (!p.code.isEmpty())
        w.Query1.setParam(QStringLiteral("mCustNo"), p.code);
    // An empty currency keeps the value the statement had.
    if (!p.currency.isEmpty())
        w.Query1.setParam(QStringLiteral("mcurr"), p.currency);
    w.Query1.open();
    SetReport(w.Report);
}

void TfmRepForm::ledger()
{
    const Pick p = pick(true);
    TfmLedger &w = created(fmLedger);
    QStringList lines = {QStringLiteral("Select a.CustNo,CustName,TransNo,TransType,TransNet,"
                                        "a.Tcurrency, TransDate,Add1,Add2,Town, Comments,"
                                        " AmountPaid")};
    if (debtors()) {
        lines << QStringLiteral("From RvSales a")
              << QStringLiteral("Left Join RvClients b On a.CustNo = b.CustNo");
        w.QRLabel2->caption = QStringLiteral("DEBTORS LEDGER LISTING");
    } else {
        lines << QStringLiteral("From RvPurchases a")
              << QStringLiteral("Left Join RvSuppliers b On a.CustNo = b.CustNo");
        w.QRLabel2->caption = QStringLiteral("CREDITORS LEDGER LISTING");
    }
    // Like the statement, the ledger has no from date. The currency is bound as picked, and
    // gReportCurrency is not written here.
    lines << QStringLiteral("Where a.TCurrency = :mcurrency");
    if (!p.code.isEmpty())
        lines << QStringLiteral("And a.CustNo = :mCustNo");
    lines << QStringLiteral("And Transdate <= :mtodate")
          << QStringLiteral("Order By a.CustNo,TransDate");
    setLines(w.Query1, lines);
    w.Query1.setParam(QStringLiteral("mcurrency"), p.currency);
    w.Query1.setParam(QStringLiteral("mtodate"), p.to);
    if (!p.code.isEmpty())
        w.Query1.setParam(QStringLiteral("mCustNo"), p.code);
    w.Query1.open();
    SetReport(w.Report);
}

void TfmRepForm::dailySales()
{
    salesAnalysis(true);
}

void TfmRepForm::abcAnalysis()
{
    salesAnalysis(false);
}

// Daily Sales and A-B-C Analysis share this query and window. It selects non-void INV and CSL
// lines in the picked currency whose document and line both carry this station's series, ordered
// by warehouse, product group and product. The flag decides TillReports, gDetailedReport and
// ShiftGroups.
void TfmRepForm::salesAnalysis(bool daily)
{
    const Pick p = pick(true);
    TfmAbcAnal &w = created(fmAbcAnal);
    gReportCurrency = p.currency;
    // TillReports is raised only until the query has opened, then cleared again below, so a daily
    // run does not leave it set.
    if (daily)
        TillReports = true;
    // A line belongs to its document by line number and type; products, groups and
    // warehouses are joined outer, so every line counts. The amounts a line stored are what it
    // adds.
    setLines(w.Query1,
        {QStringLiteral("Select ") + AnalysisColumns + StoredAmountColumns,
            QStringLiteral("From RvSales a"),
            QStringLiteral("Join RvItems c On a.Lineno = c.Lineno And a.Transtype = c.Transtype"),
            QStringLiteral("Left Join RvStocks d On c.Prod_code = d.Prod_code And c.Whouse = "
                           "d.Whouse"),
            QStringLiteral("Left Join RvGroups e On d.GroupA = e.Code"),
            QStringLiteral("Left Join RvWarehouse g On c.Whouse = g.Code"),
            QStringLiteral("Where TransDate >= :mfromDate"),
            QStringLiteral("And TransDate <= :mtoDate"),
            QStringLiteral("And (a.TransType = 'INV' or a.TransType = 'CSL')"),
            QStringLiteral("And a.Void = 0"), QStringLiteral("And a.Tcurrency = :mcurrency"),
            QStringLiteral("And a.Vsp = c.Vsp"), QStringLiteral("And c.vsp = :mtvsp"),
            QStringLiteral("Order by c.Whouse, d.GroupA, c.Prod_Code, a.Transdate")});
    w.SetGroupExpression(*w.QRGroupShift, false);
    w.Query1.setParam(QStringLiteral("mfromDate"), p.from);
    w.Query1.setParam(QStringLiteral("mtoDate"), p.to);
    w.Query1.setParam(QStringLiteral("mcurrency"), p.currency.trimmed());
    // Together with a.Vsp = c.Vsp, this keeps both the document and its line to the station's
    // series.
    w.Query1.setParam(QStringLiteral("mtvsp"), dmRivex->Station.series);
    w.Query1.open();
    gDetailedReport = !daily;
    if (daily)
        TillReports = false;
    // Traced through: a daily run has just cleared TillReports, so ShiftGroups is false; an A-B-C
    // run copies whatever TillReports held before the call.
    w.ShiftGroups = TillReports;
    SetReport(w.Report);
}
