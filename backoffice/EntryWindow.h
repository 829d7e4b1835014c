#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>

class QPushButton;
class QWidget;
namespace db {
class DataSet;
class Table;
} // namespace db
namespace report {
class Report;
} // namespace report
namespace ui {
class DbGrid;
struct DbGridColumn;
} // namespace ui

// What the back office's entry windows share: the editing state their buttons follow, the
// column moves of their line grids, the control total and "Print Image of this form window?".
namespace entry {

// The window is editing while its table is in edit or insert.
bool isEditing(const db::DataSet *ds);

// A grid column of a field under a title (the field's label when empty).
ui::DbGridColumn column(const QString &field, const QString &title = {}, bool readOnly = false);

// The grid's selected column; selecting one keeps the current row.
int selectedColumn(const ui::DbGrid &grid);
void selectColumn(ui::DbGrid &grid, int column);

// Calls handler with the column left whenever the grid's current cell moves to another column
// of the same row (Tab, a click); not again while the handler itself moves the cell.
void onColumnExit(ui::DbGrid &grid, std::function<void(int)> handler);

// A total as the control fields show it: two decimals, thousands separators.
QString controlText(double value);

// The number typed for a document still to come, looked up in table on "TransType;TransNo"
// without moving it: New when no row of the type has it; a used one says "Entry already
// posted.", an empty one on Enter "Entry Cannot be left blank.".
enum class NewNumber { Empty, Used, New };
NewNumber checkNewNumber(db::Table &table, const QString &type, const QString &number, bool enter);

// Lays out a line-entry window: its number line with Print at the right, the header panel,
// the line grid, the control total (none when null), then the navigator and the buttons.
void layOutLineWindow(QWidget &window, std::initializer_list<QWidget *> numberLine, QWidget *print,
    QWidget *panel, QWidget *grid, QWidget *control, QWidget *navigator,
    std::initializer_list<QPushButton *> buttons);

// The report of a window's picture, fitted to one page.
std::unique_ptr<report::Report> FormImageReport(const QImage &image);
// Asks "Print Image of this form window?"; Yes prints the window's picture.
void PrintFormImage(QWidget &window);

} // namespace entry
