#pragma once

// The program's start-up: the splash while the main window, the login dialog and the data
// modules are created and the gauge advances, then the login, behind which the other windows
// are created, each once, in their fixed order; all exist when the login is accepted. True
// when the login was accepted and the message loop may run; false when the program is to end
// (another copy runs, a table could not be opened, a window could not be built, the company's
// questions of a first start were cancelled, the login was refused). On a data directory
// without a company row those questions come once the tables are made, before the login: the
// company's name and the administrator's password, typed twice, from which the starting rows
// are written. VendraShutdown frees what the start-up created.
#include <functional>
#include <vector>

// A window or data module of the creation order: how it is made and freed at the end.
struct Creation
{
    const char *name;
    int gaugeStep; // how far the gauge advances once it is created
    std::function<void()> create;
    std::function<void()> destroy;
};

// A window created once and reached through its global pointer.
template<typename T>
Creation window(const char *name, T *&global)
{
    return {name, 2, [&global] { global = new T; },
            [&global] {
                delete global;
                global = nullptr;
            }};
}

// A check run before any window is built, raising what the program cannot run with (a
// configuration or data error): the error is shown once and the program ends before anything
// is asked. The first opens the data directory and the station as the data module will.
std::vector<std::function<void()>> &StartupChecks();

// The station setup window on a new station row, for a working directory that has none on a
// data directory that already has tills (after the setup gate): true when it was saved.
std::function<bool()> &NewStationWindow();

// `more` are the windows of the libraries above the till's (cash control, back office,
// reports), created after the till's own.
bool VendraStartup(const std::vector<Creation> &more = {});
void VendraShutdown();
