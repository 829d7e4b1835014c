/*
 * Builds a push button with the given object name, with auto-default turned off.
 */
#include "platform/ui/Buttons.h"

namespace ui {

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace ui
