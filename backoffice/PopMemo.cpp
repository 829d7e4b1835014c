/*
 * Builds the service-description dialog in code: a plain text box for the typed description, a
 * hidden memo bound to DataSource, and OK and Cancel buttons. Ask points DataSource at the
 * caller's line set, clears the text, shows the dialog modally, and returns the text only when OK
 * closed it. Cancel, Esc and every other reject end with the cancel result, so Ask then gives
 * nothing.
 */
#include "backoffice/PopMemo.h"

#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/DbMemo.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TPopMemo *PopMemo = nullptr;

TPopMemo::TPopMemo(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("PopMemo"));
    setWindowTitle(QStringLiteral("Service Description"));
    item_memo = new QPlainTextEdit(this);
    item_memo->setObjectName(QStringLiteral("item_memo"));
    DBMemo1 = new ui::DbMemo(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setDataSource(&DataSource);
    DBMemo1->hide();
    OKBtn = ui::button(this, "OKBtn", QStringLiteral("OK"));
    CancelBtn = ui::button(this, "CancelBtn", QStringLiteral("Cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(item_memo);
    layout->addWidget(DBMemo1);
    layout->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(ui::mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
}

TPopMemo::~TPopMemo() = default;

void TPopMemo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TPopMemo::FormActivate()
{
    item_memo->setFocus();
}

void TPopMemo::reject()
{
    done(ui::mrCancel);
}

std::optional<QString> TPopMemo::Ask(db::DataSource *lines)
{
    // A null source leaves DataSource with no data set.
    DataSource.setDataSet(lines ? lines->dataSet() : nullptr);
    item_memo->clear();
    if (ui::dialogs().showModal(*this) != ui::mrOk)
        return std::nullopt;
    return item_memo->toPlainText();
}
