/*
 * Starts the till program: runs the shared start-up with this program's windows, and connects them
 * and runs the event loop only if start-up succeeded. It then always disconnects and shuts down,
 * returning 0 when start-up failed.
 */
#include "apps/vendra/Program.h"
#include "backoffice/EdLocalSetup.h"
#include "platform/ui/Application.h"
#include "pos/Startup.h"

int main(int argc, char **argv)
{
    ui::Application app(argc, argv);
    int result = 0;
    // Set before start-up, so a new station can be made while start-up runs.
    NewStationWindow() = [] { return fmLocalSetup->NewStation(); };
    if (VendraStartup(ProgramWindows())) {
        ConnectProgram();
        result = app.exec();
    }
    DisconnectProgram();
    VendraShutdown();
    return result;
}
