#pragma once

// The Back Office page of the main window, as far as the till's library knows it. The page's
// menus, its windows and the manager's menu live in the back office, a library built above this
// one and connected at start-up through BackOfficeServices; here is what the main window makes
// and calls on the page: the tab with the report selector for the higher levels, the special
// panel, the right-click menu that holds "Void Receipt", and the function keys that open the
// back office's windows behind the manager password.
//
// It keeps nothing of its own: the main window holds the page's parts under its own names, and
// a service not connected (a build without the back office) simply does nothing.

class QAction;
class QFrame;
class QMenu;
class QTabWidget;
class QWidget;

// The parts of the page the main window names.
struct BackOfficePage
{
    QWidget *page = nullptr; // the tab the back office lays its menus on
    QFrame *selector = nullptr; // the report selector, for users above level 7
    QFrame *special = nullptr; // shown for the special category only
    QMenu *specialMenu = nullptr; // right click on "Global Setup" and "Upgrade Files"
    QAction *voidReceipt = nullptr; // "Void Receipt", on that menu
};

// Adds the "Back Office" tab to the main window's pages; the back office fills it later.
BackOfficePage AddBackOfficePage(QTabWidget &pages);

// The user's rights on the page's buttons, through the back office.
void ApplyBackOfficeMenuRights();

// The page was shown or left: the back office locks its locked menus again.
void BackOfficePageChanged();

// F11: the branch update window behind the manager password. False when the gate refused.
bool OpenBranchUpdate();

// F12: the manager's menu behind the manager password, the sales lines quiet while it is open.
// False when the gate refused.
bool OpenManagerMenu();
