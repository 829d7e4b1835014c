#pragma once

#include <functional>

// Back-office windows the main window opens on its own account, the Back Office page's menus
// and the manager's menu live in a library built above this one; the program connects them
// here at start-up. An empty entry means that part is not in this build: the main window goes
// on without it, the page stays bare and F12 opens no menu.
struct BackOfficeServices
{
    std::function<void()> exitBackup; // the backup offered at the program's exit
    std::function<void()> applyMenuRights; // the user's rights on the page's buttons
    std::function<void()> pageChanged; // the page was shown or left: locked menus lock again
    std::function<void()> managerMenu; // F12's menu, after the manager password
    std::function<void()> branchUpdate; // F11's branch update window, after the same password
    // Before the program ends: documents left in entry are given up; false when one is kept.
    std::function<bool()> cancelEntries;
};

inline BackOfficeServices &backOfficeServices()
{
    static BackOfficeServices services;
    return services;
}
