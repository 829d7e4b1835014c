#pragma once

// Drives windows as a user does: the window shown with the keyboard, text typed and keys
// pressed into the focused control, buttons and drop-down items clicked with the mouse.
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include <gtest/gtest.h>

namespace test {

// Shows a window and gives it the keyboard.
inline void showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window)) << window.objectName().toStdString();
}

// Shows a window launched again as a new showing: hidden first if it was still up, so that it
// activates (and takes its launcher's document) afresh.
inline void showAfresh(QWidget &window)
{
    window.hide();
    window.show();
}

// Types into the grid's current cell as a user does: the first key opens the cell's editor
// (or goes to the one open, replacing its text), then Tab leaves the cell.
inline void typeCell(QAbstractItemView &grid, const QString &text)
{
    QWidget *editor = QApplication::focusWidget();
    if (!qobject_cast<QLineEdit *>(editor) || editor->parentWidget() != grid.viewport()) {
        QTest::keyClicks(&grid, text.left(1));
        editor = QApplication::focusWidget();
        ASSERT_TRUE(qobject_cast<QLineEdit *>(editor));
        QTest::keyClicks(editor, text.mid(1));
    } else {
        QTest::keyClicks(editor, text);
    }
    QTest::keyClick(editor, Qt::Key_Tab);
}

// Clicks a control in the middle, as the mouse does.
inline void click(QWidget *control)
{
    ASSERT_TRUE(control);
    QTest::mouseClick(control, Qt::LeftButton);
}

// Double-clicks a control at `at` (its middle by default) as the mouse does: a click, then the
// second press, which comes as the double click, and its release. (QTest's own double click on
// a widget sends the double click alone, which a list takes for a first press.)
inline void doubleClick(QWidget *control, QPoint at = {})
{
    ASSERT_TRUE(control);
    if (at.isNull())
        at = control->rect().center();
    QTest::mouseClick(control, Qt::LeftButton, {}, at);
    QTest::mouseDClick(control, Qt::LeftButton, {}, at);
    QTest::mouseRelease(control, Qt::LeftButton, {}, at);
}

// Opens a combo box with the mouse and clicks the item with this text in its drop-down.
inline void chooseByClick(QComboBox *box, const QString &text)
{
    ASSERT_TRUE(box);
    // A drop-down ignores a release that comes sooner than a double click after it opened;
    // a test's clicks come at once.
    const int doubleClick = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(0);
    QTest::mouseClick(box, Qt::LeftButton);
    QApplication::processEvents();
    QAbstractItemView *list = box->view();
    ASSERT_TRUE(list->isVisible()) << "the drop-down of " << box->objectName().toStdString();
    const int row = box->findText(text);
    ASSERT_GE(row, 0) << text.toStdString();
    const QRect item = list->visualRect(list->model()->index(row, box->modelColumn()));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    QApplication::processEvents();
    QApplication::setDoubleClickInterval(doubleClick);
}

// Once the menu that is about to drop down is up (it runs its own event loop), clicks its item
// with this text and sets `chosen`, or closes the menu when it has no such item.
inline void clickMenuItemOnceUp(QObject *context, const QString &text, bool &chosen)
{
    QTimer::singleShot(0, context, [&chosen, text] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions()) {
            if (action->text() != text)
                continue;
            const QPointF at = QRectF(menu->actionGeometry(action)).center();
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent e(type, at, menu->mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
                QApplication::sendEvent(menu, &e);
            }
            chosen = true;
            return;
        }
        menu->close();
    });
}

// Opens a control's context menu as the right mouse button does and clicks its item with this
// text. The menu runs its own event loop: the item is clicked from there, once it is up.
inline void chooseFromContextMenu(QWidget *control, const QString &text)
{
    ASSERT_TRUE(control);
    bool chosen = false;
    clickMenuItemOnceUp(control, text, chosen);
    // A scroll area takes the mouse's menu request on its viewport.
    auto *area = qobject_cast<QAbstractScrollArea *>(control);
    QWidget *under = area ? area->viewport() : control;
    const QPoint at = under->rect().center();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, under->mapToGlobal(at));
    QApplication::sendEvent(under, &menu);
    QApplication::processEvents();
    EXPECT_TRUE(chosen) << "the item " << text.toStdString() << " of the menu of "
                        << control->objectName().toStdString();
}

// Types text into a control and presses a key after it.
inline void typeInto(QWidget *control, const QString &text, Qt::Key after = Qt::Key_unknown)
{
    ASSERT_TRUE(control);
    QTest::keyClicks(control, text);
    if (after != Qt::Key_unknown)
        QTest::keyClick(control, after);
}

// Presses Tab from the focused control until the keyboard reaches `until`, typing on the way
// what `typed` gives for a control's name; the names of the controls passed, `until` last.
inline QStringList tabWalk(QWidget *until, const QMap<QString, QString> &typed = {})
{
    QStringList names;
    for (int i = 0; i < 40; ++i) {
        QWidget *focus = QApplication::focusWidget();
        if (!focus)
            break;
        names << focus->objectName();
        if (focus == until)
            break;
        if (typed.contains(focus->objectName()))
            QTest::keyClicks(focus, typed.value(focus->objectName()));
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    return names;
}

// Every column of a shown grid lies whole inside its visible part.
inline void expectAllColumnsShown(const QTableView &grid)
{
    EXPECT_GE(grid.viewport()->width(), grid.horizontalHeader()->length())
        << grid.objectName().toStdString();
}

// Every cell of the rows on view of a shown grid is wide enough for the text it shows, as the
// grid's own font measures it with the style's margins, and every column lies inside the
// grid's visible part.
inline void expectCellsShownWhole(const QTableView &grid)
{
    const QAbstractItemModel *m = grid.model();
    ASSERT_TRUE(m);
    ASSERT_GT(m->rowCount(), 0) << grid.objectName().toStdString();
    const int margins
        = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1);
    int last = grid.rowAt(grid.viewport()->height() - 1);
    if (last < 0)
        last = m->rowCount() - 1;
    for (int r = std::max(0, grid.rowAt(0)); r <= last; ++r)
        for (int c = 0; c < m->columnCount(); ++c) {
            if (grid.isColumnHidden(c))
                continue;
            const QString text = m->data(m->index(r, c)).toString();
            EXPECT_GE(grid.columnWidth(c), grid.fontMetrics().horizontalAdvance(text) + margins)
                << grid.objectName().toStdString() << " row " << r << ": " << text.toStdString();
        }
    expectAllColumnsShown(grid);
}

} // namespace test
