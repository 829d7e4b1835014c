#include "reports/DailyReportCommands.h"
#include "reports/ReportCommand.h"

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

template<typename Window> void runDaily(Window *window)
{
    Q_ASSERT(window);
    const ShiftLowering lowering;
    window->SetShift(gReportShiftNo);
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
