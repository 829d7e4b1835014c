#include "backoffice/Backupfm.h"
#include "backoffice/EdCpassword.h"
#include "backoffice/EdSetup.h"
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

#include <QStackedWidget>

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
    };
    int result = 0;
    if (VendraStartup(more)) {
        InstallCashControlServices();
        fmpnLogout->ChangePasswordWindow = fmEdCPassword;
        tillServices().signOnOff = [] { ui::dialogs().showModal(*fmpnLogout); };
        VendraMain->setMenuCommand(QStringLiteral("sbS1"), [] { RunCompanySetup(); });
        VendraMain->setMenuCommand(QStringLiteral("sbM1"), [] {
            // The manager menu is put out of reach while its window is up.
            QWidget *menu = VendraMain->csMenu->currentWidget();
            menu->setEnabled(false);
            struct Reenable
            {
                QWidget *menu;
                ~Reenable() { menu->setEnabled(true); }
            } reenable {menu};
            ui::dialogs().showModal(*fmEdShiftRpt);
        });
        VendraMain->setMenuCommand(QStringLiteral("sbS5"), [] { RunBackup(); });
        backOfficeServices().exitBackup = RunExitBackup;
        result = app.exec();
    }
    VendraShutdown();
    return result;
}
