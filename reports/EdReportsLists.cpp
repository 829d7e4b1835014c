#include "reports/EdReportsLists.h"

#include "data/Data.h"
#include "data/Routines.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "platform/report/Report.h"
#include "platform/ui/DbFormat.h"
#include "pos/PasswordGate.h"
#include "reports/EdReportsPick.h"
#include "reports/RptAcChart.h"
#include "reports/RptBanks.h"
#include "reports/RptCStockTake.h"
#include "reports/RptCharts.h"
#include "reports/RptCustomers.h"
#include "reports/RptList.h"
#include "reports/RptProducts.h"
#include "reports/RptStkLabels.h"
#include "reports/RptStockHist.h"
#include "reports/RptStockStatus.h"
#include "reports/RptStockTake.h"
#include "reports/RptStockVar.h"

using namespace repform;

namespace repform {

const QStringList ListsDesign = {QStringLiteral("Customer"), QStringLiteral("Supplier"),
    QStringLiteral("Bank"), QStringLiteral("Product"), QStringLiteral("Chart of Accounts"),
    QStringLiteral("G/L Account List"), QStringLiteral("Stock Status"),
    QStringLiteral("Stock File"), QStringLiteral("Stock History"),
    QStringLiteral("Stock Take Sheets"), QStringLiteral("Stock Variances"),
    QStringLiteral("Product Labels"), QStringLiteral("Stock Take Listing"),
    QStringLiteral("Warehouse")};

} // namespace repform

namespace {

// A stock-take list that covers one warehouse covers the station's, as the main window's stock
// commands set it; one they left without the condition (till "Z") covers every warehouse.
void stationWarehouse(db::Query &query)
{
    if (query.paramNames().contains(QStringLiteral("mwhouse"), Qt::CaseInsensitive))
        query.setParam(QStringLiteral("mwhouse"), dmRivex->Station.warehouse);
}

} // namespace

const std::vector<TfmRepForm::Item> &TfmRepForm::listItems()
{
    static const std::vector<Item> items
        = {{"Customer", &TfmRepForm::listCustomers}, {"Supplier", &TfmRepForm::listSuppliers},
            {"Bank", &TfmRepForm::listBanks}, {"Chart of Accounts", &TfmRepForm::listCharts},
            {"G/L Account List", &TfmRepForm::listAccounts},
            {"Warehouse", &TfmRepForm::listWarehouses},
            {"Product", &TfmRepForm::reopenList<&fmProducts>},
            {"Stock Status", &TfmRepForm::reopenList<&fmStockStatus>},
            {"Stock History", &TfmRepForm::listStockHistory},
            {"Stock Take Sheets", &TfmRepForm::reopenStockTakeList<&fmStockSheets>},
            {"Stock Variances", &TfmRepForm::listStockVariances},
            {"Product Labels", &TfmRepForm::reopenList<&fmStkLabels>},
            {"Stock Take Listing", &TfmRepForm::reopenStockTakeList<&fmCStockTake>}};
    return items;
}

void TfmRepForm::tbListsClick()
{
    tbListsPopup = nullptr;
    runClick(tbLists, ListsDesign, listItems());
}

void TfmRepForm::listCustomers()
{
    TfmCustomersRpt &w = created(fmCustomersRpt);
    setLines(w.Query1, {QStringLiteral("Select * from RvClients Order by CustNo")});
    w.QRLabel2->caption = QStringLiteral("CUSTOMER LISTING");
    w.Report.title = QStringLiteral("Customer Listing");
    w.Query1.open();
    SetReport(w.Report);
}

void TfmRepForm::listSuppliers()
{
    TfmCustomersRpt &w = created(fmCustomersRpt);
    setLines(w.Query1, {QStringLiteral("Select * from RvSuppliers Order by CustNo")});
    w.QRLabel2->caption = QStringLiteral("SUPPLIER LISTING");
    w.Report.title = QStringLiteral("Supplier Listing");
    w.Query1.open();
    SetReport(w.Report);
}

void TfmRepForm::listBanks()
{
    TfmBanks &w = created(fmBanks);
    reopen(w.Query1);
    SetReport(w.Report);
}

void TfmRepForm::listCharts()
{
    TfmCharts &w = created(fmCharts);
    reopen(w.Query1);
    SetReport(w.Report);
}

void TfmRepForm::listAccounts()
{
    TfmAcCharts &w = created(fmAcCharts);
    reopen(w.Query1);
    SetReport(w.Report);
}

void TfmRepForm::listWarehouses()
{
    TfmListRpt &w = created(fmListRpt);
    setLines(w.Query1, TfmListRpt::DesignSql());
    w.Query1.open();
    SetReport(w.Report);
}

// The stock listings run with the text and parameters the main window's stock commands last
// gave them (the design's warehouse "0000" before any of them ran); the stock-take lists take
// the station's warehouse from the start.
template<auto *Window> void TfmRepForm::reopenList()
{
    auto &w = created(*Window);
    reopen(w.Query1);
    SetReport(w.Report);
}

template<auto *Window> void TfmRepForm::reopenStockTakeList()
{
    auto &w = created(*Window);
    stationWarehouse(w.Query1);
    reopen(w.Query1);
    SetReport(w.Report);
}

void TfmRepForm::listStockHistory()
{
    const Pick p = pick(true);
    TfmStockHist &w = created(fmStockHist);
    // Every warehouse: the command's text without its warehouse condition.
    std::vector<ReportWindow::Line> lines;
    for (const ReportWindow::Line &l : TfmStockHist::QueryLines())
        if (l.kind != ReportWindow::Line::Warehouse)
            lines.push_back(l);
    ReportWindow::SetQueryLines(w.Query1, lines);
    w.Query1.setParam(QStringLiteral("mfromDate"), p.from);
    w.Query1.setParam(QStringLiteral("mtoDate"), p.to);
    w.Query1.open();
    SetReport(w.Report);
}

// The update itself, and that it posts once, is the variance report's own: it posts when a
// run lays the report out with gStockTakeUpdate set.
void TfmRepForm::listStockVariances()
{
    TfmStockVar &w = created(fmStockVar);
    stationWarehouse(w.Query1); // the question counts the products of this warehouse
    AskStockUpdate();
    reopen(w.Query1);
    SetReport(w.Report);
}
