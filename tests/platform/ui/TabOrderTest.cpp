#include "platform/ui/TabOrder.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

QLineEdit *edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// The names of the controls Tab reaches from the first, until it comes round again.
QStringList walk(QWidget &window, QWidget *first)
{
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    first->setFocus();
    QStringList names {first->objectName()};
    for (int i = 0; i < 30; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() == first)
            break;
        names << QApplication::focusWidget()->objectName();
    }
    return names;
}

// Controls made in another order than they stand (a form's rows filled out of turn, a second
// column made first, a panel and a page made before their neighbours) are reached top to bottom
// and left to right; a tab widget's tab bar and the labels are no stop.
TEST(TabOrderTest, TabFollowsTheLayoutNotTheOrderTheControlsWereMade)
{
    QDialog window;
    auto *tabs = new QTabWidget(&window);
    tabs->tabBar()->setObjectName("tabBar");
    auto *page = new QWidget;
    auto *right = edit(page, "pageRight");
    auto *left = edit(page, "pageLeft");
    auto *pageRow = new QHBoxLayout(page);
    pageRow->addWidget(left);
    pageRow->addWidget(right);
    tabs->addTab(page, "Details");
    auto *ok = new QPushButton("OK", &window);
    ok->setObjectName("ok");
    auto *comments = edit(&window, "comments");
    auto *department = edit(&window, "department");
    auto *date = edit(&window, "date");
    auto *panel = new QWidget(&window);
    auto *inPanel = edit(panel, "inPanel");
    auto *check = new QCheckBox("Printed", panel);
    check->setObjectName("printed");
    auto *panelForm = new QFormLayout(panel);
    panelForm->addRow("In panel", inPanel);
    panelForm->insertRow(0, QString(), check);
    auto *form = new QFormLayout;
    form->addRow(new QLabel("Date", &window), date);
    form->addRow("Department", department);
    form->addRow("Comments", comments);
    auto *layout = new QVBoxLayout(&window);
    layout->addLayout(form);
    layout->addWidget(panel);
    layout->addWidget(tabs);
    layout->addWidget(ok);

    ui::orderTabsByLayout(window);
    EXPECT_EQ(walk(window, date),
        (QStringList {"date", "department", "comments", "printed", "inPanel", "pageLeft",
            "pageRight", "ok"}));
}

} // namespace
