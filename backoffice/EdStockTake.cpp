/*
 * Builds the stock-take entry form on top of TEntryForm. It has six editors bound to dsStockTake,
 * two of which only show names and cannot take focus. Its navigator is limited to moving and
 * deleting. The form focuses the card number after an add and lets Escape cancel an edit in
 * progress.
 */
#include "backoffice/EdStockTake.h"

#include "data/Data.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbNavigator.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QPushButton>

TfmEdStockTake *fmEdStockTake = nullptr;

TfmEdStockTake::TfmEdStockTake(QWidget *parent)
    : TEntryForm(parent)
{
    setObjectName(QStringLiteral("fmEdStockTake"));
    setWindowTitle(QStringLiteral("Stock Take Entry"));
    db::DataSource *s = &dmRivex->dsStockTake;
    auto *form = new QFormLayout(Body);
    dbCard = entry::addEdit(form, QStringLiteral("Card Number"), s, QStringLiteral("CARD"), true);
    dbWhouse
        = entry::addEdit(form, QStringLiteral("WareHouse"), s, QStringLiteral("WHOUSE"), true);
    // The empty label sets the name field under the code it belongs to; it is made read only and
    // kept out of the focus chain below.
    dbWarehouse = entry::addEdit(form, QString(), s, QStringLiteral("Warehouse"));
    dbProdCode = entry::addEdit(
        form, QStringLiteral("Product Code"), s, QStringLiteral("PROD_CODE"), true);
    dbDescription = entry::addEdit(form, QString(), s, QStringLiteral("Description"));
    dbQuantity
        = entry::addEdit(form, QStringLiteral("Physical Count"), s, QStringLiteral("QUANTITY"));
    for (ui::DbEdit *name : {dbWarehouse, dbDescription}) {
        name->setReadOnly(true);
        name->setFocusPolicy(Qt::NoFocus);
    }
    bbCancel->setText(QStringLiteral("Cancel"));
    // Insert and post are left off the navigator.
    Navigator->setVisibleButtons({ui::DbNavigator::First, ui::DbNavigator::Prior,
        ui::DbNavigator::Next, ui::DbNavigator::Last, ui::DbNavigator::Delete});
    setActiveSource(s);
}

void TfmEdStockTake::bbAddClick()
{
    TEntryForm::bbAddClick();
    // The focus moves only if the base class actually started an insert.
    if (Inserting())
        dbCard->setFocus();
}

void TfmEdStockTake::keyPressEvent(QKeyEvent *event)
{
    // Escape cancels the count being typed; only a browsing window closes on it.
    if (event->key() == Qt::Key_Escape && Editing()) {
        bbCancelClick();
        return;
    }
    // Every other key, and Escape while the form is browsing, goes to TEntryForm.
    TEntryForm::keyPressEvent(event);
}
