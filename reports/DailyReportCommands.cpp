#include "reports/DailyReportCommands.h"
#include "reports/ReportCommand.h"

#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/ui/Application.h"
#include "pos/PrintDlg.h"
#include "reports/EdReports.h"
#include "reports/RptAbcAnal.h"
#include "reports/RptDDrops.h"
#include "reports/RptDPayout.h"
#include "reports/RptDShiftRec.h"
#include "reports/RptDVoid.h"
#include "reports/RptDsalesG.h"
#include "reports/RptSalesAnal.h"
#include "reports/RptShift.h"
#include "reports/RptTrendAnl.h"

namespace {

using Line = ReportWindow::Line;

// The lines of invoices and cash sales with their sale and its customer (DocumentLines).
std::vector<Line> saleLines(const QString &columns, std::vector<Line> rest)
{
    return DocumentLines(
        QStringLiteral("RvSales"), QStringLiteral("RvClients"), columns, std::move(rest));
}

template<typename Window> void runDaily(Window *window)
{
    Q_ASSERT(window);
    window->SetShift(TakeReportShift(ReportedShift()));
    RunReportCommand(*window);
}

} // namespace

void sbMR1Click()
{
    runDaily(fmDPayoutRpt);
}

void sbMR2Click()
{
    runDaily(fmDDropsRpt);
}

void sbMR3Click()
{
    runDaily(fmDsalesGRpt);
}

void sbMR5Click()
{
    runDaily(fmDVoidRpt);
}

void sbPR3Click()
{
    Q_ASSERT(fmTrendAnl);
    fmTrendAnl->SetShift(dmRivex->Station.shiftNo, QDate::currentDate());
    RunReportCommand(*fmTrendAnl);
}

// Every sale of the shift with its cashier's shift row (outer, so a sale without one counts).
void sbMR4Click()
{
    Q_ASSERT(fmDShiftRecRpt);
    SetReportQuery(*fmDShiftRecRpt,
        {{QStringLiteral("Select * from Rvsales a")},
            {QStringLiteral("Left Join RvShifts b On a.Shiftno = b.Shiftno And a.Tillno = b.Till"
                            " And a.Cashier = b.Cashier")},
            {QStringLiteral("Where a.Shiftno = :mshiftno")},
            {QStringLiteral("And a.Tillno = :mtillno"), Line::Till},
            {QStringLiteral("And ((a.TransType = 'INV') or (a.TransType = 'CSL'))")},
            {QStringLiteral("Order by a.Shiftno,a.Tillno,a.Cashier,Transdate")}},
        {{QStringLiteral("mshiftno"), TakeReportShift(dmRivex->Station.shiftNo)}});
    RunReportCommand(*fmDShiftRecRpt);
}

// The lines are their document's own by internal line number and type; products and groups
// are joined outer. In shift mode the current shift, whatever the selector says.
void sbMR6Click()
{
    TfmSalesAnal &w = *fmSalesAnal;
    const bool byDate = ReportByDate();
    SetReportQuery(w, TfmSalesAnal::QueryLines(byDate, gDetailedReport),
        {{QStringLiteral("mcurrency"), QStringLiteral("LOC")},
            {QStringLiteral("mtvsp"), dmRivex->Station.series}});
    if (byDate) {
        w.Query1.setParam(QStringLiteral("mfromDate"), gReportFromDate);
        w.Query1.setParam(QStringLiteral("mtoDate"), gReportToDate);
    } else {
        w.Query1.setParam(QStringLiteral("mshiftno"), dmRivex->Station.shiftNo);
    }
    w.SetGroupExpression(*w.QRGroupShift, !byDate);
    w.QRExprShift->enabled = !byDate;
    w.QRLabelPeriod->enabled = byDate;
    RunReportCommand(w);
}

// The sales lines of the report shift or the selector's period, in the currency and series;
// the window prints its own report.
void sbMR8Click()
{
    TfmAbcAnal &w = *fmAbcAnal;
    w.ShiftGroups = true;
    TakeReportShift(ReportedShift());
    gReportCurrency = QStringLiteral("LOC");
    const bool byDate = ReportByDate();
    SetReportQuery(w,
        saleLines(AnalysisColumns + StoredAmountColumns,
            {{QStringLiteral("Left Join RvWarehouse g On c.Whouse = g.Code")},
                {byDate ? QStringLiteral(
                     "Where ((a.Transdate >= :mfromdate) and (a.Transdate <= :mtodate))")
                        : QStringLiteral("Where a.Shiftno = :mshiftno")},
                {QStringLiteral("And (a.TransType = 'INV' or a.TransType = 'CSL')")},
                {QStringLiteral("And a.Void = 0")},
                {QStringLiteral("And a.Tcurrency = :mcurrency")},
                {QStringLiteral("And a.Vsp = c.Vsp")},
                {QStringLiteral("And a.Tillno = :mtillno"), Line::Till},
                {QStringLiteral("And c.vsp = :mtvsp")},
                {byDate ? QStringLiteral("Order by d.GroupA, c.Prod_Code")
                        : QStringLiteral("Order by a.Shiftno, c.Whouse, d.GroupA, c.Prod_Code")}}),
        {{QStringLiteral("mcurrency"), gReportCurrency},
            {QStringLiteral("mtvsp"), dmRivex->Station.series}});
    if (byDate) {
        w.Query1.setParam(QStringLiteral("mfromdate"), gReportFromDate);
        w.Query1.setParam(QStringLiteral("mtodate"), gReportToDate);
    } else {
        w.Query1.setParam(QStringLiteral("mshiftno"), gReportShiftNo);
    }
    w.SetGroupExpression(*w.QRGroupShift, !byDate);
    w.SetGroupExpression(*w.QRGroupWhouse, !byDate);
    w.QRLabelPeriod->enabled = byDate;
    w.Query1.close();
    w.Query1.open();
    PrintOrPreview(w.Report);
}

// The lines of the shift's sales in the station's warehouse (every warehouse at till "Z"); the
// lines are their sale's own by internal line number and type, the rest joined outer.
void sbMR9Click()
{
    Q_ASSERT(fmShiftRpt);
    SetReportQuery(*fmShiftRpt,
        saleLines(QStringLiteral("*"),
            {{QStringLiteral("Where a.Shiftno = :mshiftno")},
                {QStringLiteral("And (a.TransType = 'INV' or a.TransType = 'CSL')")},
                {QStringLiteral("And a.Void = 0")},
                {QStringLiteral("And c.Whouse = :mwhouse"), Line::Warehouse},
                {QStringLiteral("Order by a.Shiftno, c.Whouse, a.Transno, a.Transtype, a.Lineno,"
                                " c.Prod_Code")}}),
        {{QStringLiteral("mshiftno"), TakeReportShift(dmRivex->Station.shiftNo)}});
    RunReportCommand(*fmShiftRpt);
}
