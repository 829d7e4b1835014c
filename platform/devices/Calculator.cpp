/*
 * Starts the first calculator program found on the PATH as a detached process; the list order sets
 * which one wins, and when none is found nothing happens.
 */
#include "platform/devices/Calculator.h"

#include <QProcess>
#include <QStandardPaths>

namespace devices {

void startCalculator()
{
    static const char *const programs[] = {"gnome-calculator", "kcalc", "galculator", "xcalc"};
    for (const char *program : programs) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(program));
        if (!path.isEmpty()) {
            QProcess::startDetached(path, {});
            return;
        }
    }
}

} // namespace devices
