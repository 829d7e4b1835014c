#pragma once

class QTableView;

namespace ui {

// Makes a grid at least as wide as all its columns, with its row titles, frame and vertical
// scroll bar, so that its window opens showing every column whole.
void showAllColumns(QTableView &grid);

} // namespace ui
