#pragma once

#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/DbNavigator.h"
#include "platform/ui/UpperCaseValidator.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <initializer_list>
#include <utility>

class QEvent;
namespace db {
class DataSource;
} // namespace db

// The construction the lookup windows (the product finder, the quick-group pick list and the
// account lookup) share, so that they look and answer alike.
namespace lookup {

// Buttons that Enter never presses: Enter belongs to the grid and the search edit.
using ui::button;

// The refresh-only navigator, bound to source unless it is null.
ui::DbNavigator *navigator(QWidget *parent, db::DataSource *source);

// Whether the event is a press of Return or Enter.
bool isEnterKey(const QEvent *event);

// Creates the window's "Find : " label, its upper-case search edit txtProduct (every change
// calls txtProductChange) and its "Search Key" group with one radio button per key, the button
// ids being the keys; returns the row they stand in.
template<class W>
QHBoxLayout *buildSearchRow(W *w, std::initializer_list<std::pair<int, const char *>> keys)
{
    w->Label1 = new QLabel(QStringLiteral("Find : "), w);
    w->Label1->setObjectName(QStringLiteral("Label1"));
    w->txtProduct = new QLineEdit(w);
    w->txtProduct->setObjectName(QStringLiteral("txtProduct"));
    w->txtProduct->setValidator(new UpperCaseValidator(w->txtProduct));
    w->Label1->setBuddy(w->txtProduct);

    w->SrchKey = new QGroupBox(QStringLiteral("Search Key"), w);
    w->SrchKey->setObjectName(QStringLiteral("SrchKey"));
    w->SrchKeyItems = new QButtonGroup(w);
    auto *box = new QHBoxLayout(w->SrchKey);
    for (const auto &[id, caption] : keys) {
        auto *r = new QRadioButton(QLatin1String(caption), w->SrchKey);
        w->SrchKeyItems->addButton(r, id);
        box->addWidget(r);
    }

    auto *row = new QHBoxLayout;
    row->addWidget(w->Label1);
    row->addWidget(w->txtProduct, 1);
    row->addWidget(w->SrchKey);
    QObject::connect(w->txtProduct, &QLineEdit::textChanged, w,
        [w] { ui::handled([w] { w->txtProductChange(); }); });
    return row;
}

// Creates the window's navigator over source and its Top, Up, Down, Bottom, Select and cancel
// buttons, connects the four moves to the window's handlers and returns the row they stand in.
// Select and cancel are left for the window to connect.
template<class W>
QHBoxLayout *buildButtonRow(W *w, db::DataSource *source, const QString &cancelCaption)
{
    w->nbNavigate = navigator(w, source);
    w->bbTop = button(w, "bbTop", QStringLiteral("Top"));
    w->bbUp = button(w, "bbUp", QStringLiteral("Up"));
    w->bbDown = button(w, "bbDown", QStringLiteral("Down"));
    w->bbBottom = button(w, "bbBottom", QStringLiteral("Bottom"));
    w->bbSelect = button(w, "bbSelect", QStringLiteral("Select"));
    w->bbCancel = button(w, "bbCancel", cancelCaption);

    auto *row = new QHBoxLayout;
    row->addWidget(w->nbNavigate);
    for (QPushButton *b : {w->bbTop, w->bbUp, w->bbDown, w->bbBottom})
        row->addWidget(b);
    row->addStretch(1);
    row->addWidget(w->bbSelect);
    row->addWidget(w->bbCancel);

    QObject::connect(
        w->bbTop, &QPushButton::clicked, w, [w] { ui::handled([w] { w->bbTopClick(); }); });
    QObject::connect(
        w->bbUp, &QPushButton::clicked, w, [w] { ui::handled([w] { w->bbUpClick(); }); });
    QObject::connect(
        w->bbDown, &QPushButton::clicked, w, [w] { ui::handled([w] { w->bbDownClick(); }); });
    QObject::connect(
        w->bbBottom, &QPushButton::clicked, w, [w] { ui::handled([w] { w->bbBottomClick(); }); });
    return row;
}

} // namespace lookup
