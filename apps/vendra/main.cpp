#include "backoffice/BackOffice.h"
#include "backoffice/Backupfm.h"
#include "backoffice/EdCpassword.h"
#include "backoffice/EdSetup.h"
#include "backoffice/LaunchTarget.h"
#include "backoffice/fmSpecialmn.h"
#include "platform/ui/Application.h"
#include "pos/BackOfficeServices.h"
#include "pos/Startup.h"
#include "pos/TillServices.h"
#include "pos/VendraMain.h"
#include "reports/EdReports.h"
#include "reports/RptDShiftRec.h"
#include "reports/RptSSales.h"
#include "reports/RptShift.h"
#include "till/CashServices.h"
#include "till/EdShiftRpt.h"
#include "till/pnLogout.h"

// The windows of the cash control, the back office and the reports join the start-up's creation
// order, and the till's buttons are connected to them.
int main(int argc, char **argv)
{
    ui::Application app(argc, argv);
    const std::vector<Creation> more = {
        {"TfmEdPayout", 8, CreateCashControlWindows, FreeCashControlWindows},
        window("TfmpnLogout", fmpnLogout),
        window("TfmEdSetup", fmEdSetup),
        window("TfmEdCPassword", fmEdCPassword),
        window("TfmDShiftRecRpt", fmDShiftRecRpt),
        window("TfmBackup", fmBackup),
        window("TfmSSales", fmSSales),
        window("TfmRepForm", fmRepForm),
        window("TfmShiftRpt", fmShiftRpt),
        window("TmnSpecial", mnSpecial),
    };
    int result = 0;
    if (VendraStartup(more)) {
        InstallCashControlServices();
        fmpnLogout->ChangePasswordWindow = fmEdCPassword;
        tillServices().signOnOff = [] { ui::dialogs().showModal(*fmpnLogout); };
        RegisterBackOfficeWindow(QStringLiteral("TfmEdSetup"), [] { RunCompanySetup(); });
        RegisterBackOfficeWindow(
            QStringLiteral("TfmEdShiftRpt"), [] { ui::dialogs().showModal(*fmEdShiftRpt); });
        // The page asks the backup password itself, as it does for every gated launcher.
        RegisterBackOfficeWindow(
            QStringLiteral("TfmBackup"), [] { ui::dialogs().showModal(*fmBackup); });
        backOfficeServices().exitBackup = RunExitBackup;
        AttachBackOffice();
        result = app.exec();
    }
    if (BackOffice)
        DetachBackOffice();
    VendraShutdown();
    return result;
}
