#pragma once

#include "platform/ui/Buttons.h"

#include <QImage>
#include <QString>

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>

class QEvent;
class QFrame;
class QLineEdit;
class QObject;
class QPushButton;
class QWidget;
namespace db {
class DataSet;
class DataSource;
class Table;
} // namespace db
namespace pos {
class QuickGroups;
} // namespace pos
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
// the line grid, the control total (none when null) after its caption (none when empty), then
// the navigator and the buttons.
void layOutLineWindow(QWidget &window, std::initializer_list<QWidget *> numberLine, QWidget *print,
    QWidget *panel, QWidget *grid, QWidget *control, QWidget *navigator,
    std::initializer_list<QPushButton *> buttons,
    const QString &controlCaption = QStringLiteral("Control"));

// The item panel of the windows that enter lines as the till does: the upper-case item box
// (window filters its keys), the hidden clear panel ("Clear Item", "Clear All", "Continue"), the
// read-only line grid (Description, QUANTITY, Total under the titles given) and the four
// quick-group buttons with "<<" and ">>", which keep their codes in groupCodes. The widgets are
// children of panel, which the window lays out.
struct ItemPanel
{
    ItemPanel(QWidget &window, db::DataSource *lines, QString (&groupCodes)[4],
        const QString &quantityTitle, const QString &totalTitle);
    ~ItemPanel();

    // Puts the widgets into the window's members of their names (pnItems, txtItem, ClearPanel,
    // sbDelete1, sbDeleteAll, sbContinue, dbItems, bb1..bb4, bbPrior, bbNext).
    template<typename Window> void bindTo(Window &w) const
    {
        w.pnItems = panel;
        w.txtItem = item;
        w.ClearPanel = clearPanel;
        w.sbDelete1 = clearItem;
        w.sbDeleteAll = clearAll;
        w.sbContinue = carryOn;
        w.dbItems = grid;
        w.bb1 = groupButtons[0];
        w.bb2 = groupButtons[1];
        w.bb3 = groupButtons[2];
        w.bb4 = groupButtons[3];
        w.bbPrior = prior;
        w.bbNext = next;
    }
    // Connects the buttons to the window's handlers of their names (QuickGroupClick with the
    // button's number, bbPriorClick, bbNextClick, sbDelete1Click, sbDeleteAllClick,
    // sbContinueClick).
    template<typename Window> void connectTo(Window &w) const
    {
        for (int i = 0; i < 4; ++i)
            ui::onClick(groupButtons[i], [&w, i] { w.QuickGroupClick(i + 1); });
        ui::onClick(prior, [&w] { w.bbPriorClick(); });
        ui::onClick(next, [&w] { w.bbNextClick(); });
        ui::onClick(clearItem, [&w] { w.sbDelete1Click(); });
        ui::onClick(clearAll, [&w] { w.sbDeleteAllClick(); });
        ui::onClick(carryOn, [&w] { w.sbContinueClick(); });
    }

    // A group button (1 to 4): the product chosen from its group goes into the item box. True
    // when it was chosen by a double click, which the caller enters at once as Enter would: a
    // mouse user needs no key for it.
    bool pickGroup(int button);
    // "<<" and ">>": the group buttons page by four groups.
    void pagePrior();
    void pageNext();
    // The product search (F3): the code chosen goes into the item box, selected.
    void searchProduct();
    // Whether the event is Enter (or Return) pressed in the item box.
    bool enterPressed(const QObject *watched, const QEvent *event) const;

    QFrame *panel;
    QLineEdit *item;
    QFrame *clearPanel;
    QPushButton *clearItem, *clearAll, *carryOn;
    ui::DbGrid *grid;
    std::array<QPushButton *, 4> groupButtons;
    QPushButton *prior, *next;
    std::unique_ptr<pos::QuickGroups> groups;
};

// The report of a window's picture, fitted to one page.
std::unique_ptr<report::Report> FormImageReport(const QImage &image);
// Asks "Print Image of this form window?"; Yes prints the window's picture.
void PrintFormImage(QWidget &window);

// The browse windows every document window opens by key: F6 the serial numbers, F7 the
// documents by date. False for another key.
bool showBrowseWindow(int key);

} // namespace entry
