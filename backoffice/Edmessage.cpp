/*
 * Builds the dialog that edits four message fields, MSG1 to MSG4, of the data module's system-id
 * source. Each field gets a data-aware edit capped at 50 characters. The navigator shows only
 * Refresh, but OK and Close drive its Edit, Post and Cancel in code. OK closes the dialog only
 * when both the edit and the post succeed. Close, and any other way of dismissing the dialog,
 * cancels what was typed and then closes.
 */
#include "backoffice/Edmessage.h"

#include "backoffice/EntryForm.h"
#include "data/Data.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbNavigator.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfmEdMessage *fmEdMessage = nullptr;

TfmEdMessage::TfmEdMessage(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmEdMessage"));
    setWindowTitle(QStringLiteral("Edit Receipt Message"));
    db::DataSource *s = &dmRivex->dsSystemId;
    auto *form = new QFormLayout;
    for (int i = 0; i < 4; ++i) {
        Lines[size_t(i)] = entry::addEdit(
            form, QStringLiteral("Line %1").arg(i + 1), s, QStringLiteral("MSG%1").arg(i + 1));
        Lines[size_t(i)]->setMaxLength(50);
    }
    Navigator = new ui::DbNavigator(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setDataSource(s);
    // Only Refresh is shown, yet OKBtnClick and CloseBtnClick still call Edit, Post and Cancel on
    // this navigator.
    Navigator->setVisibleButtons({ui::DbNavigator::Refresh});
    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CloseBtn = new QPushButton(QStringLiteral("&Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Navigator);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CloseBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The handlers run inside ui::handled, both from the buttons and from reject.
    connect(OKBtn, &QPushButton::clicked, this, [this] { ui::handled([this] { OKBtnClick(); }); });
    connect(CloseBtn, &QPushButton::clicked, this,
        [this] { ui::handled([this] { CloseBtnClick(); }); });
}

void TfmEdMessage::OKBtnClick()
{
    // The && stops at the first click that reports failure. If Edit fails, Post is never tried. In
    // either failing case the dialog stays open and keeps the typed lines.
    if (Navigator->click(ui::DbNavigator::Edit) && Navigator->click(ui::DbNavigator::Post))
        done(ui::mrOk);
}

void TfmEdMessage::CloseBtnClick()
{
    // The result of the cancel is not checked. The dialog closes with mrCancel whatever it
    // returns.
    Navigator->click(ui::DbNavigator::Cancel);
    done(ui::mrCancel);
}

void TfmEdMessage::reject()
{
    // Escape and the title-bar close come here, so they drop unsaved text exactly as the Close
    // button does.
    ui::handled([this] { CloseBtnClick(); });
}
