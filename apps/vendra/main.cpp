#include "backoffice/EdCpassword.h"
#include "backoffice/EdSetup.h"
#include "platform/ui/Application.h"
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

#include <QPushButton>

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
        window("TfmSSales", fmSSales),
        window("TfmRepForm", fmRepForm),
        window("TfmShiftRpt", fmShiftRpt),
    };
    int result = 0;
    if (VendraStartup(more)) {
        InstallCashControlServices();
        fmpnLogout->ChangePasswordWindow = fmEdCPassword;
        tillServices().signOnOff = [] { ui::dialogs().showModal(*fmpnLogout); };
        auto command = [](const char *button, std::function<void()> run) {
            QObject::connect(VendraMain->menuButton(QLatin1String(button)), &QPushButton::clicked,
                VendraMain, [run] { ui::Application::instance()->run(run); });
        };
        command("sbS1", [] { RunCompanySetup(); });
        command("sbM1", [] { ui::dialogs().showModal(*fmEdShiftRpt); });
        result = app.exec();
    }
    VendraShutdown();
    return result;
}
