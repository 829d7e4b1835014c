/*
 * Holds two helpers that the lookup builder templates use: a refresh-only navigator and a test for
 * Return or Enter presses.
 */
#include "pos/LookupWindow.h"

#include <QKeyEvent>

namespace lookup {

ui::DbNavigator *navigator(QWidget *parent, db::DataSource *source)
{
    auto *n = new ui::DbNavigator(parent);
    n->setObjectName(QStringLiteral("nbNavigate"));
    n->setVisibleButtons({ui::DbNavigator::Refresh});
    if (source)
        n->setDataSource(source);
    return n;
}

bool isEnterKey(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // The cast is valid only because the KeyPress type was checked first.
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace lookup
