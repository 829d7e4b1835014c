#pragma once

// Drives windows as a user does: the window shown with the keyboard, text typed and keys
// pressed into the focused control, buttons and drop-down items clicked with the mouse.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMap>
#include <QTableView>
#include <QTest>
#include <QWidget>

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

// Clicks a control in the middle, as the mouse does.
inline void click(QWidget *control)
{
    ASSERT_TRUE(control);
    QTest::mouseClick(control, Qt::LeftButton);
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

} // namespace test
