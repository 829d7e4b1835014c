#include "platform/ui/Application.h"

#include <QMainWindow>

int main(int argc, char **argv)
{
    ui::Application app(argc, argv);
    ui::Application::setTitle(QStringLiteral("Vendrafix"));
    QMainWindow main;
    main.setWindowTitle(ui::Application::title());
    main.show();
    return app.exec();
}
