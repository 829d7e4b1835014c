/*
 * Gates the maintenance windows behind an access code: the stored hash is read once at
 * construction, and OK or Return both run bbOkayClick inside ui::handled. Each activation empties
 * and focuses the field. An accepted code makes the work windows and shows the reindex window
 * modally.
 */
#include "fix/Upgrade.h"

#include "fix/EdUtilities.h"
#include "fix/Vendrafix.h"
#include "platform/db/ClientConfig.h"
#include "platform/db/Passwords.h"
#include "platform/ui/Application.h"
#include "platform/ui/PasswordEdit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fix {

TfmUpgrade *fmUpgrade = nullptr;

TfmUpgrade::TfmUpgrade(QWidget *parent)
    : QWidget(parent)
    , m_accessHash(
          db::ClientConfig::required(QStringLiteral("Security"), QStringLiteral("UtilityCode")))
{
    setObjectName(QStringLiteral("fmUpgrade"));
    setWindowTitle(QStringLiteral("Vendra Upgrade Module"));
    Label1 = new QLabel(QStringLiteral("Enter Password"), this);
    txtPassword = ui::passwordEdit(this, "txtPassword");
    Label1->setBuddy(txtPassword);
    bbOkay = new QPushButton(QStringLiteral("OK"), this);
    bbOkay->setObjectName(QStringLiteral("bbOkay"));
    bbOkay->setDefault(true);
    bbClose = new QPushButton(QStringLiteral("Close"), this);
    bbClose->setObjectName(QStringLiteral("bbClose"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bbOkay);
    buttons->addWidget(bbClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(txtPassword);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setMinimumWidth(320);

    connect(
        bbOkay, &QPushButton::clicked, this, [this] { ui::handled([this] { bbOkayClick(); }); });
    connect(txtPassword, &QLineEdit::returnPressed, this,
        [this] { ui::handled([this] { bbOkayClick(); }); });
    connect(bbClose, &QPushButton::clicked, this, &QWidget::close);
}

TfmUpgrade::~TfmUpgrade() = default;

bool TfmUpgrade::event(QEvent *event)
{
    // Activation also follows the close of the modal reindex window, so the field is empty
    // whenever the gate shows again.
    if (event->type() == QEvent::WindowActivate)
        ui::handled([this] { FormActivate(); });
    return QWidget::event(event);
}

void TfmUpgrade::FormActivate()
{
    // setText (unlike clear) also drops the undo history, which would hold an earlier text.
    txtPassword->setText(QString());
    txtPassword->setFocus();
}

void TfmUpgrade::bbOkayClick()
{
    QString typed = txtPassword->text();
    // The field is cleared before the check, so the widget keeps nothing typed whether the code is
    // accepted or not.
    txtPassword->setText(QString());
    const bool accepted = db::verifyPassword(typed, m_accessHash);
    typed.fill(QChar(0));
    if (!accepted) {
        ui::dialogs().showMessage(QStringLiteral("Access code refused."));
        return;
    }
    // CreateWorkForms returns at once when the windows exist, so a later accepted code only shows
    // the window again.
    CreateWorkForms();
    ui::dialogs().showModal(*fmReindex);
}

} // namespace fix
