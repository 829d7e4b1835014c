/*
 * Builds the serial number dialog: a label, a memo bound to the SERIALNO field of
 * dmRivex->dsOrders, and OK and Cancel pushed to the right below it. The memo edits the current
 * row of the orders data set directly. The dialog itself neither posts nor cancels that edit; it
 * only ends with a result code that says which button closed it.
 */
#include "backoffice/PopupSerial.h"

#include "data/Data.h"
#include "platform/ui/DbMemo.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Starts null; nothing here creates the dialog or assigns it.
TPopupSerial *PopupSerial = nullptr;

TPopupSerial::TPopupSerial(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PopupSerial"));
    setWindowTitle(QStringLiteral("Serial No. Entry"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Enter Serial No's"), this));
    DBMemo1 = new ui::DbMemo(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setDataSource(&dmRivex->dsOrders);
    DBMemo1->setDataField(QStringLiteral("SERIALNO"));
    layout->addWidget(DBMemo1);
    auto *buttons = new QHBoxLayout;
    OK = new QPushButton(QStringLiteral("OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setDefault(true);
    Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    buttons->addStretch(1);
    buttons->addWidget(OK);
    buttons->addWidget(Cancel);
    layout->addLayout(buttons);
    // Each button ends the dialog with its own ui result code, which the caller's exec receives.
    connect(OK, &QPushButton::clicked, this, [this] { done(ui::mrOk); });
    connect(Cancel, &QPushButton::clicked, this, [this] { done(ui::mrCancel); });
}
