#include "platform/ui/Application.h"

#include <QMainWindow>

int main(int argc, char **argv)
{
    ui::Application app(argc, argv);
    ui::Application::setTitle(
        QStringLiteral("Vendra 1.01 for Windows - Retail / Wholesale Point of Sale"));
    QMainWindow main;
    main.setWindowTitle(ui::Application::title());
    main.resize(800, 600);
    main.show();
    return app.exec();
}
