#include "reports/DailyReportCommands.h"
#include "reports/ReportCommand.h"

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

// A line of the query, or none.
std::vector<Line> lines(std::initializer_list<std::optional<Line>> all)
{
    std::vector<Line> out;
    for (const std::optional<Line> &l : all)
        if (l)
            out.push_back(*l);
    return out;
}

std::optional<Line> when(bool condition, const QString &text)
{
    return condition ? std::optional<Line>(Line {text}) : std::nullopt;
}

// The lines of invoices and cash sales with their sale and its customer (DocumentLines).
std::vector<Line> saleLines(const QString &columns, std::vector<Line> rest)
{
    return DocumentLines(
        QStringLiteral("RvSales"), QStringLiteral("RvClients"), columns, std::move(rest));
}

template<typename Window> void runDaily(Window *window)
{
    Q_ASSERT(window);
    const ShiftLowering lowering;
    window->SetShift(TakeReportShift());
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
    fmTrendAnl->SetShift(gShiftNo, QDate::currentDate());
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
        {{QStringLiteral("mshiftno"), TakeReportShift()}});
    RunReportCommand(*fmDShiftRecRpt);
}

// The lines are their document's own by internal line number and type; products and groups
// are joined outer. In shift mode the current shift, whatever the selector says.
void sbMR6Click()
{
    TfmSalesAnal &w = *fmSalesAnal;
    const bool byDate = ReportByDate();
    SetReportQuery(w,
        lines({Line {QStringLiteral(
                   "Select a.Inv_No, a.Transtype, Inv_Date, a.Prod_code, Quantity, a.Unit_price,"
                   " Cost_Price, a.Vat, a.Disc, a.Levy, Prod_name, GroupA, Transno,"
                   " b.TCurrency, b.VSP, b.Custno, d.Description, b.Shiftno, b.tillno, b.Void")},
            Line {QStringLiteral("From RvItems a")},
            Line {QStringLiteral("Join RvSales b On b.TransNo = a.Inv_No And b.Lineno = a.Lineno"
                                 " And b.Transtype = a.Transtype")},
            Line {QStringLiteral(
                "Left Join RvStocks c On a.Prod_Code = c.Prod_Code And a.Whouse = c.Whouse")},
            Line {QStringLiteral("Left Join RvGroups d On c.GroupA = d.Code")},
            Line {QStringLiteral("Where b.Void = 0")},
            when(byDate, QStringLiteral("And Inv_Date >= :mfromDate")),
            when(byDate, QStringLiteral("And Inv_Date <= :mtoDate")),
            Line {QStringLiteral("And ((a.TransType = 'INV') or (a.TransType = 'CSL'))")},
            Line {QStringLiteral("And b.VSP = :mtvsp")},
            Line {QStringLiteral("And b.Tcurrency = :mcurrency")},
            when(!byDate, QStringLiteral("And b.Shiftno = :mshiftno")),
            Line {QStringLiteral("And b.Tillno = :mtillno"), Line::Till},
            Line {byDate ? QStringLiteral("Order by GroupA,a.Prod_code, a.Inv_date")
                         : QStringLiteral("Order by b.Shiftno, GroupA,a.Prod_code")}}),
        {{QStringLiteral("mcurrency"), QStringLiteral("LOC")}, {QStringLiteral("mtvsp"), gVsp}});
    if (byDate) {
        w.Query1.setParam(QStringLiteral("mfromDate"), gReportFromDate);
        w.Query1.setParam(QStringLiteral("mtoDate"), gReportToDate);
    } else {
        w.Query1.setParam(QStringLiteral("mshiftno"), gShiftNo);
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
    const ShiftLowering lowering;
    TakeReportShift();
    gReportCurrency = QStringLiteral("LOC");
    const bool byDate = ReportByDate();
    SetReportQuery(w,
        saleLines(AnalysisColumns,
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
        {{QStringLiteral("mcurrency"), gReportCurrency}, {QStringLiteral("mtvsp"), gVsp}});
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
        {{QStringLiteral("mshiftno"), TakeReportShift()}});
    RunReportCommand(*fmShiftRpt);
}
