/*
 * Reports the primary screen's size, falling back to 0 x 0.
 */
#include "platform/devices/Display.h"

#include <QGuiApplication>
#include <QScreen>

namespace devices {

QSize screenSize()
{
    // Without a QGuiApplication there are no screens to ask, so a zero size is returned.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return {0, 0};
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(0, 0);
}

void setDisplayResolution(int width, int height)
{
    Q_UNUSED(width);
    Q_UNUSED(height);
}

} // namespace devices
