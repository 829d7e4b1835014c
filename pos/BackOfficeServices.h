#pragma once

#include <functional>

// Back-office windows the main window opens on its own account live in a library built above
// this one; the program connects them here at start-up. An empty entry means the window is
// not part of this build, and the main window goes on without it.
struct BackOfficeServices
{
    std::function<void()> exitBackup; // the backup offered at the program's exit
};

inline BackOfficeServices &backOfficeServices()
{
    static BackOfficeServices services;
    return services;
}
