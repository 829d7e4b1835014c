/*
 * Builds the "Administrator Mode Entry" dialog: a label, a password edit and OK and Cancel
 * buttons, laid out top to bottom with the buttons pushed right. Showing the dialog empties the
 * edit through FormActivate. Closing it through done() first runs FormCloseQuery, which sets the
 * title back to the caption, and then closes with the button's result.
 */
#include "fix/EdPassWord.h"

#include "platform/ui/Application.h"
#include "platform/ui/PasswordEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fix {

TfmPassword *fmPassword = nullptr;

namespace {
const QString caption = QStringLiteral("Administrator Mode Entry");
}

TfmPassword::TfmPassword(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPassword"));
    setWindowTitle(caption);
    Label1 = new QLabel(QStringLiteral("Enter password:"), this);
    Password = ui::passwordEdit(this, "Password");
    Label1->setBuddy(Password);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Password);
    layout->addLayout(buttons);
    // Both buttons close through the overridden done(), so FormCloseQuery runs whichever one is
    // pressed.
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(ui::mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(ui::mrCancel); });
}

void TfmPassword::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormActivate runs after the base class has shown the dialog, so the edit is emptied on every
    // showing, not only the first.
    ui::handled([this] { FormActivate(); });
}

void TfmPassword::done(int result)
{
    FormCloseQuery();
    QDialog::done(result);
}

void TfmPassword::FormActivate()
{
    Password->setText(QString());
}

void TfmPassword::FormCloseQuery()
{
    setWindowTitle(caption);
}

} // namespace fix
