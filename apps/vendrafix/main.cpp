/*
 * Runs the Vendrafix utility: builds its forms, shows the upgrade form, runs the event loop and
 * then destroys the forms. A failure while building the forms is reported through the application
 * and exits with 1.
 */
#include "fix/Upgrade.h"
#include "fix/Vendrafix.h"
#include "platform/ui/Application.h"

int main(int argc, char **argv)
{
    ui::Application app(argc, argv);
    ui::Application::setTitle(QStringLiteral("Vendrafix"));
    try {
        fix::CreateForms();
    } catch (...) {
        app.handleException(std::current_exception());
        return 1;
    }
    fix::fmUpgrade->show();
    const int result = app.exec();
    fix::DestroyForms();
    return result;
}
