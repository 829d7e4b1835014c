#include "pos/VendraMain.h"

#include "platform/ui/Application.h"

TVendraMain *VendraMain = nullptr;

TVendraMain::TVendraMain()
{
    setObjectName(QStringLiteral("VendraMain"));
    setWindowTitle(ui::Application::title());
    resize(800, 600);
    if (!onceonly.tryAcquire(QStringLiteral("vendra")))
        OnceonlyForceClose();
}

void TVendraMain::OnceonlyForceClose()
{
    ui::dialogs().showMessage(
        QStringLiteral("Another session of Vendra is already running!!!!\r"
                       "You can ONLY have one session open at any time!!!!"));
    m_refused = true;
}
