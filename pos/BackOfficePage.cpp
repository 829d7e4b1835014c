// The main window's Back Office page: its tab and parts, and the way to the back office's
// windows through the services the program connects.
#include "pos/BackOfficePage.h"

#include "data/Data.h"
#include "platform/db/DataSet.h"
#include "pos/BackOfficeServices.h"
#include "pos/EdPassWord.h"
#include "pos/PasswordGate.h"
#include "pos/ReportSelector.h"

#include <QFrame>
#include <QMenu>
#include <QTabWidget>

namespace {

// The manager password, the prompt's caption given back afterwards.
bool ManagerGate()
{
    // The destructor runs on every return from ManagerGate, after PasswordGate has finished, so
    // the shared prompt's title goes back to "Administrator Mode Entry" however the gate ended.
    struct Caption
    {
        ~Caption() { fmPassword->setWindowTitle(QStringLiteral("Administrator Mode Entry")); }
    } caption;
    return PasswordGate(QStringLiteral("Manager Mode Entry"), {CompanyPassword("MPASSWORD")});
}

} // namespace

// Every part is a child of the page, which the tab widget then holds; the returned struct only
// carries raw pointers.
BackOfficePage AddBackOfficePage(QTabWidget &pages)
{
    BackOfficePage office;
    office.page = new QWidget;
    office.page->setObjectName(QStringLiteral("MSystem"));
    pages.addTab(office.page, QStringLiteral("Back Office"));
    office.selector = new QFrame(office.page);
    office.selector->setObjectName(QStringLiteral("pnSelector"));
    // The selector is owned by its frame; no pointer to it is kept.
    new TReportSelector(office.selector);
    office.special = new QFrame(office.page);
    office.special->setObjectName(QStringLiteral("pnSpecial"));
    office.special->hide();
    office.specialMenu = new QMenu(office.page);
    office.voidReceipt = office.specialMenu->addAction(QStringLiteral("Void Receipt"));
    office.voidReceipt->setObjectName(QStringLiteral("VoidReceipt1"));
    return office;
}

void ApplyBackOfficeMenuRights()
{
    // Each call checks its entry because an empty std::function throws std::bad_function_call when
    // called.
    if (backOfficeServices().applyMenuRights)
        backOfficeServices().applyMenuRights();
}

void BackOfficePageChanged()
{
    if (backOfficeServices().pageChanged)
        backOfficeServices().pageChanged();
}

bool OpenBranchUpdate()
{
    if (!ManagerGate())
        return false;
    if (backOfficeServices().branchUpdate)
        backOfficeServices().branchUpdate();
    // True means only that the gate passed, even when no branch update is connected.
    return true;
}

bool OpenManagerMenu()
{
    if (!ManagerGate())
        return false;
    // linesQuiet lives to the end of the function, so it spans the whole managerMenu call.
    const db::ControlsOff linesQuiet(dmRivex->taItems);
    if (backOfficeServices().managerMenu)
        backOfficeServices().managerMenu();
    return true;
}
