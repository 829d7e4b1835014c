#include "reports/DailyReportCommands.h"

#include "data/VarGlobal.h"
#include "platform/ui/Application.h"
#include "pos/PrintDlg.h"
#include "reports/EdReports.h"
#include "reports/RptDDrops.h"
#include "reports/RptDPayout.h"
#include "reports/RptDVoid.h"
#include "reports/RptDsalesG.h"
#include "reports/RptTrendAnl.h"

qint32 gReportShiftNo = 0;

namespace {

// Lowers gShiftNo by one for users below level 9 while it lives, and gives it back.
class ShiftLowering
{
public:
    ShiftLowering()
    {
        gSavedShiftNo = gShiftNo;
        if (gUserLevel < 9)
            gShiftNo = gShiftNo - 1;
        gReportShiftNo = gShiftNo;
    }
    ~ShiftLowering() { gShiftNo = gSavedShiftNo; }
    ShiftLowering(const ShiftLowering &) = delete;
    ShiftLowering &operator=(const ShiftLowering &) = delete;
};

void printOrPreview(ReportWindow &window)
{
    Q_ASSERT(fmRepForm && fmPrintDlg);
    window.Query1.close();
    window.Query1.open();
    fmRepForm->SetReport(window.Report);
    if (ui::dialogs().showModal(*fmPrintDlg) == ui::mrYes)
        fmRepForm->CurrentReport()->print();
    else
        fmRepForm->CurrentReport()->preview();
}

template<typename Window> void runDaily(Window *window)
{
    Q_ASSERT(window);
    const ShiftLowering lowering;
    window->SetShift(gReportShiftNo);
    printOrPreview(*window);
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
    printOrPreview(*fmTrendAnl);
}
