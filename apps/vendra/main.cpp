#include "platform/ui/Application.h"
#include "pos/Startup.h"

int main(int argc, char **argv)
{
    ui::Application app(argc, argv);
    int result = 0;
    if (VendraStartup())
        result = app.exec();
    VendraShutdown();
    return result;
}
