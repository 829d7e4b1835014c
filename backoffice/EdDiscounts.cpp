/*
 * Shows the discount codes in a read-only grid beside edits for the code, description and rate,
 * all on the same dsDiscounts source, so a row chosen in the grid is the row being edited. A
 * window-wide F2 shortcut asks for text and locates a row by its description.
 */
#include "backoffice/EdDiscounts.h"

#include "data/Data.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbGrid.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QShortcut>

TfmEdDiscounts *fmEdDiscounts = nullptr;

TfmEdDiscounts::TfmEdDiscounts(QWidget *parent)
    : TEntryForm(parent)
{
    setObjectName(QStringLiteral("fmEdDiscounts"));
    setWindowTitle(QStringLiteral("Customer Discounts Code Entry"));
    db::DataSource *s = &dmRivex->dsDiscounts;
    List = new ui::DbGrid(Body);
    List->setObjectName(QStringLiteral("List"));
    List->setDataSource(s);
    // The grid only selects rows; changes go through the edits on the right.
    List->setReadOnly(true);
    List->setColumns({{.fieldName = QStringLiteral("Code"), .title = QStringLiteral("Code")},
        {.fieldName = QStringLiteral("Description"), .title = QStringLiteral("Description")}});
    auto *form = new QFormLayout;
    dbCode = entry::addEdit(form, QStringLiteral("Code"), s, QStringLiteral("Code"), true);
    dbDescription
        = entry::addEdit(form, QStringLiteral("Description"), s, QStringLiteral("Description"));
    // The description is shown but not typed into.
    dbDescription->setReadOnly(true);
    dbRate = entry::addEdit(form, QStringLiteral("Rate %"), s, QStringLiteral("Rate"));
    auto *layout = new QHBoxLayout(Body);
    layout->addWidget(List, 1);
    layout->addLayout(form, 1);
    // The window sees F2 before any of its controls.
    auto *find = new QShortcut(QKeySequence(Qt::Key_F2), this);
    // A QShortcut on the window fires F2 even when a child control has the focus.
    connect(find, &QShortcut::activated, this, [this] { ui::handled([this] { FindRecord(); }); });
    setCodeControl(dbCode);
    setActiveSource(s);
}

void TfmEdDiscounts::FindRecord()
{
    const auto answer = ui::dialogs().inputBox(
        QStringLiteral("Item Search"), QStringLiteral("Enter Item to Search"));
    // A cancelled or empty answer, or no active set, does nothing.
    if (!answer || answer->isEmpty() || !activeSet())
        return;
    // When no description matches, the current row stays put and no message is shown.
    activeSet()->locate(QStringLiteral("Description"), {*answer}, {true, true});
}
