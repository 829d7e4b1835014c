#include "reports/ReportCommand.h"

#include "platform/db/Error.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "pos/PrintDlg.h"
#include "reports/EdReports.h"
#include "reports/ReportWindow.h"

void RunReportCommand(report::Report &report)
{
    if (!fmRepForm || !fmPrintDlg)
        throw db::Error(QStringLiteral("The report windows are not created"));
    fmRepForm->SetReport(report);
    report::Report &current = *fmRepForm->CurrentReport();
    if (ui::dialogs().showModal(*fmPrintDlg) == ui::mrYes)
        current.print();
    else
        current.preview();
}

void RunReportCommand(ReportWindow &window)
{
    window.Query1.close();
    window.Query1.open();
    RunReportCommand(window.Report);
}
