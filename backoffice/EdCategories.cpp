/*
 * Builds the "Chart of Accounts" dialog: one grid over dmRivex's dsCategories above one over
 * dsCatAccounts, a navigator and Save/Close buttons. The navigator starts on the categories. An
 * event filter on both grids moves the navigator to the table of whichever grid takes the focus,
 * so First, Next, Edit and the other buttons act on that grid's rows.
 */
#include "backoffice/EdCategories.h"

#include "data/Data.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbNavigator.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfmEdCategories *fmEdCategories = nullptr;

TfmEdCategories::TfmEdCategories(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmEdCategories"));
    setWindowTitle(QStringLiteral("Chart of Accounts"));
    TdmRivex &dm = *dmRivex;
    dgCategories = new ui::DbGrid(this);
    dgCategories->setObjectName(QStringLiteral("dgCategories"));
    dgCategories->setDataSource(&dm.dsCategories);
    // The Category column is read-only, so in this grid only a category's description can be typed
    // over.
    dgCategories->setColumns({{.fieldName = QStringLiteral("Category"),
                                  .title = QStringLiteral("Category"),
                                  .readOnly = true},
        {.fieldName = QStringLiteral("Description"), .title = QStringLiteral("Description")}});
    dgGroups = new ui::DbGrid(this);
    dgGroups->setObjectName(QStringLiteral("dgGroups"));
    dgGroups->setDataSource(&dm.dsCatAccounts);
    dgGroups->setColumns(
        {{.fieldName = QStringLiteral("Description"), .title = QStringLiteral("Description")},
            {.fieldName = QStringLiteral("Low"), .title = QStringLiteral("From")},
            {.fieldName = QStringLiteral("High"), .title = QStringLiteral("To")}});
    // Both grids report to eventFilter, which retargets the navigator when either one gains the
    // focus.
    for (ui::DbGrid *g : {dgCategories, dgGroups})
        g->installEventFilter(this);
    Navigator = new ui::DbNavigator(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setVisibleButtons({ui::DbNavigator::First, ui::DbNavigator::Prior,
        ui::DbNavigator::Next, ui::DbNavigator::Last, ui::DbNavigator::Edit,
        ui::DbNavigator::Cancel, ui::DbNavigator::Refresh});
    // Until a grid is entered, the navigator works on the categories.
    Navigator->setDataSource(&dm.dsCategories);
    bbSave = new QPushButton(QStringLiteral("&Save"), this);
    bbSave->setObjectName(QStringLiteral("bbSave"));
    bbClose = new QPushButton(QStringLiteral("&Close"), this);
    bbClose->setObjectName(QStringLiteral("bbClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Navigator);
    buttons->addStretch(1);
    buttons->addWidget(bbSave);
    buttons->addWidget(bbClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(dgCategories, 1);
    layout->addWidget(dgGroups, 1);
    layout->addLayout(buttons);
    // Close ends the dialog with ui::mrCancel. This handler posts nothing.
    connect(bbClose, &QPushButton::clicked, this, [this] { done(ui::mrCancel); });
}

void TfmEdCategories::dgCategoriesEnter()
{
    Navigator->setDataSource(&dmRivex->dsCategories);
}

void TfmEdCategories::dgGroupsEnter()
{
    Navigator->setDataSource(&dmRivex->dsCatAccounts);
}

// Only FocusIn is acted on. Every event, FocusIn included, is still passed to QDialog's own
// filter.
bool TfmEdCategories::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == dgCategories)
            dgCategoriesEnter();
        else if (watched == dgGroups)
            dgGroupsEnter();
    }
    return QDialog::eventFilter(watched, event);
}
