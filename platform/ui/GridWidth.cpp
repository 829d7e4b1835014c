/*
 * Adds up the width a grid needs to show every column, counting the row titles only while they are
 * shown, and sets that sum as its minimum width.
 */
#include "platform/ui/GridWidth.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace ui {

void showAllColumns(QTableView &grid)
{
    int width = grid.horizontalHeader()->length() + 2 * grid.frameWidth()
        + grid.verticalScrollBar()->sizeHint().width();
    if (!grid.verticalHeader()->isHidden())
        width += grid.verticalHeader()->sizeHint().width();
    grid.setMinimumWidth(width);
}

} // namespace ui
