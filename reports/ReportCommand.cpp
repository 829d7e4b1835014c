/*
 * Implements the report command protocol: the shift a report covers, the selector's mode, building
 * and binding a report window's query, and the print-or-preview question. RunReportCommand for a
 * window reopens Query1, makes the report the launcher's current one and asks the question. The
 * report-level calls end the report's passes through a scope guard, even when they throw.
 */
#include "reports/ReportCommand.h"

#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "pos/PrintDlg.h"
#include "pos/ReportSelector.h"
#include "reports/EdReports.h"

#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>

qint32 gReportShiftNo = 0;

// Replaceable, so a Yes answer can be routed somewhere other than print().
std::function<void(report::Report &)> PrintReport = [](report::Report &r) { r.print(); };

qint32 ReportedShift()
{
    const qint32 current = dmRivex->Station.shiftNo;
    // At shift 15, for example, a level-5 user gets 14 and a level-9 user gets 15.
    return gUserLevel < 9 ? current - 1 : current;
}

namespace {

// The selector counts only while the main window shows it.
bool selectorInUse()
{
    return ReportSelector && ReportSelector->Shown();
}

} // namespace

bool ReportByDate()
{
    return selectorInUse() && ReportSelector->ItemIndex() == 1;
}

qint32 TakeReportShift(qint32 shift)
{
    gReportShiftNo = shift;
    // In date mode, without a shown selector, or with an empty typed text, the passed shift
    // stands.
    if (selectorInUse() && !ReportByDate()) {
        const QString typed = ReportSelector->txtFromDate->text();
        if (!typed.isEmpty()) {
            bool ok = false;
            // The text is trimmed before conversion, so " 12 " gives 12, while "x" raises the
            // error with the untrimmed text.
            const qint32 shift = typed.trimmed().toInt(&ok);
            if (!ok)
                throw db::Error(QStringLiteral("'%1' is not a valid integer value").arg(typed));
            gReportShiftNo = shift;
        }
    }
    return gReportShiftNo;
}

void SetReportQuery(
    ReportWindow &window, const std::vector<ReportWindow::Line> &lines, ReportParams params)
{
    ReportWindow::SetQueryLines(window.Query1, lines);
    // Bound after SetQueryLines, which closes the query, sets its text and may already have bound
    // mtillno and mwhouse.
    for (const auto &[name, value] : params)
        window.Query1.setParam(name, value);
}

std::vector<ReportWindow::Line> DocumentLines(const QString &documents, const QString &accounts,
    const QString &columns, std::vector<ReportWindow::Line> rest)
{
    std::vector<ReportWindow::Line> lines = {
        {QStringLiteral("Select ") + columns},
        {QStringLiteral("From %1 a").arg(documents)},
        {QStringLiteral("Left Join RvUsers b On a.Cashier = b.\"User\"")},
        {QStringLiteral("Join RvItems c On c.Inv_no = a.TransNo And c.Transtype = a.Transtype"
                        " And c.Lineno = a.Lineno")},
        {QStringLiteral(
            "Left Join RvStocks d On c.Prod_code = d.Prod_code And c.Whouse = d.Whouse")},
        {QStringLiteral("Left Join RvGroups e On d.GroupA = e.Code")},
        {QStringLiteral("Left Join %1 f On a.Custno = f.Custno").arg(accounts)},
    };
    // rest is appended unchanged after the fixed joins.
    lines.insert(lines.end(), rest.begin(), rest.end());
    return lines;
}

const QString AnalysisColumns = QStringLiteral(
    "a.Shiftno, a.TransNo, a.Transtype, c.Inv_No, c.Whouse, c.Prod_Code, c.Quantity,"
    " c.Unit_Price, c.Disc, c.Vat, c.Levy, d.Prod_Name, d.GroupA, e.Description, g.Description");
const QString StoredAmountColumns
    = QStringLiteral(", c.AmountExcl, c.AmountDisc, c.AmountVat, c.AmountLevy, c.AmountIncl");

void PrintOrPreview(report::Report &report)
{
    // However the question ends, the report's query holds no statement open afterwards.
    const auto ended = qScopeGuard([&] { report.endPasses(); });
    if (!fmPrintDlg)
        throw db::Error(QStringLiteral("The report windows are not created"));
    // Only mrYes prints; any other result previews.
    if (ui::dialogs().showModal(*fmPrintDlg) == ui::mrYes)
        PrintReport(report);
    else
        report.preview();
}

void RunReportCommand(report::Report &report)
{
    // Ended here too, so a throw from the check or from SetReport still closes the passes before
    // PrintOrPreview's own guard exists.
    const auto ended = qScopeGuard([&] { report.endPasses(); });
    if (!fmRepForm || !fmPrintDlg)
        throw db::Error(QStringLiteral("The report windows are not created"));
    fmRepForm->SetReport(report);
    // The question goes to the launcher's current report as SetReport left it, not to the argument
    // directly.
    PrintOrPreview(*fmRepForm->CurrentReport());
}

void RunOwnReportCommand(report::Report &report)
{
    if (!fmPrintDlg)
        throw db::Error(QStringLiteral("The report windows are not created"));
    const QString question = fmPrintDlg->Label1->text();
    // The caption is put back even when the command throws.
    const auto restore = qScopeGuard([&] { fmPrintDlg->Label1->setText(question); });
    fmPrintDlg->Label1->setText(QStringLiteral("Print Report ?"));
    RunReportCommand(report);
}

void RunReportCommand(ReportWindow &window)
{
    // Closing and opening runs the query again with the parameters bound now.
    window.Query1.close();
    window.Query1.open();
    RunReportCommand(window.Report);
}
