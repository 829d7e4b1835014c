#pragma once

class QWidget;

namespace ui {

// Makes Tab follow what the user sees: the controls of a window are reached in the order of
// its layouts (a box layout's items in their order, a form's rows top to bottom with each
// label before its field, a grid's cells row by row), a panel's controls where the panel
// stands, and a tab widget's pages in their order (its tab bar is no stop: Ctrl+Tab or a click
// changes the page). Controls outside every layout keep their place in the chain.
void orderTabsByLayout(QWidget &window);

} // namespace ui
