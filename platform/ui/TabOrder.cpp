/*
 * Builds a window's Tab chain from its layouts. The two collect overloads call each other down
 * through layouts and widgets, appending every stop to one shared list in the order the user sees
 * them. orderTabsByLayout then links consecutive focusable entries with QWidget::setTabOrder. Form
 * layouts are walked row by row, grid items by row then column, and other layouts in item order.
 * Tab widgets, stacked widgets and scroll areas are entered, and a layout-holding widget that
 * takes no Tab focus is walked as a panel in place of itself.
 */
#include "platform/ui/TabOrder.h"

#include <QAbstractScrollArea>
#include <QFormLayout>
#include <QGridLayout>
#include <QLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace ui {

namespace {

// Declared ahead because the layout and widget overloads recurse into each other.
void collect(QWidget *widget, QList<QWidget *> &order);

void collect(QLayout *layout, QList<QWidget *> &order)
{
    if (!layout)
        return;
    // An item is either a widget or a nested layout; a spacer is neither and adds nothing.
    const auto item = [&order](QLayoutItem *it) {
        if (!it)
            return;
        if (QWidget *w = it->widget())
            collect(w, order);
        else if (QLayout *inner = it->layout())
            collect(inner, order);
    };
    // QFormLayout::itemAt gives null for a role a row lacks, which item skips, so a spanning row
    // yields just its one item.
    if (auto *form = qobject_cast<QFormLayout *>(layout)) {
        // A form's items are kept in the order they were added, not by row.
        for (int row = 0; row < form->rowCount(); ++row)
            for (const auto role :
                {QFormLayout::LabelRole, QFormLayout::FieldRole, QFormLayout::SpanningRole})
                item(form->itemAt(row, role));
        return;
    }
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        struct Cell
        {
            int row, column;
            QLayoutItem *item;
        };
        std::vector<Cell> cells;
        for (int i = 0; i < grid->count(); ++i) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            // Only the top-left cell is kept; a spanning item sorts by where it starts.
            cells.push_back({row, column, grid->itemAt(i)});
        }
        // The sort is stable, so two items in one cell keep their adding order; items added at
        // (1,0), (0,1), (0,0) come out (0,0), (0,1), (1,0).
        std::stable_sort(cells.begin(), cells.end(), [](const Cell &a, const Cell &b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
        for (const Cell &c : cells)
            item(c.item);
        return;
    }
    for (int i = 0; i < layout->count(); ++i)
        item(layout->itemAt(i));
}

void collect(QWidget *widget, QList<QWidget *> &order)
{
    // A child that is a window, such as a dialog, has its own chain and adds nothing here.
    if (!widget || widget->isWindow())
        return;
    if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
        // Tab goes from field to field; the pages change with Ctrl+Tab or a click.
        tabs->tabBar()->setFocusPolicy(Qt::ClickFocus);
        // Every page is collected, not only the current one.
        for (int i = 0; i < tabs->count(); ++i)
            collect(tabs->widget(i), order);
        return;
    }
    if (auto *stack = qobject_cast<QStackedWidget *>(widget)) {
        for (int i = 0; i < stack->count(); ++i)
            collect(stack->widget(i), order);
        return;
    }
    // Only a QScrollArea with content is entered; other scroll areas (lists, text edits) fall
    // through and become stops.
    if (auto *scroll = qobject_cast<QScrollArea *>(widget); scroll && scroll->widget()) {
        collect(scroll->widget(), order);
        return;
    }
    // A panel stands for the controls of its own layout; any other control is itself a stop.
    const bool panel = widget->layout() && !qobject_cast<QAbstractScrollArea *>(widget)
        && (widget->focusPolicy() & Qt::TabFocus) == 0 && !widget->focusProxy();
    if (panel) {
        collect(widget->layout(), order);
        return;
    }
    // Added whether focusable or not; orderTabsByLayout filters.
    order << widget;
}

} // namespace

void orderTabsByLayout(QWidget &window)
{
    QList<QWidget *> order;
    // Starting from the layout keeps the window itself out of the list.
    collect(window.layout(), order);
    QWidget *previous = nullptr;
    for (QWidget *w : order) {
        // Labels and other widgets without Tab focus drop out here unless they have a focus proxy.
        if (!(w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            continue;
        // Each call puts w right after previous, so for A, B, C the calls are (A,B) then (B,C).
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

} // namespace ui
