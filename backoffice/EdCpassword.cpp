#include "backoffice/EdCpassword.h"

#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/db/Passwords.h"
#include "platform/ui/Application.h"
#include "platform/ui/PasswordEdit.h"
#include "pos/EdPassWord.h"
#include "pos/LoginRules.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmEdCPassword *fmEdCPassword = nullptr;

namespace {

const QString InvalidOld
    = QStringLiteral("Invalid Old Password !!!\rPlease Type In Your Old Password !!!");
const QString TooShort = QStringLiteral(
    "The New Password Cannot Be Left Blank.\rOr Should Not Be Less Than 5 Characters !!!");
const QString NoMatch = QStringLiteral(
    "Confirmation Of New Password Failed !!!\rPlease Retype Your New Password Again !");

} // namespace

TfmEdCPassword::TfmEdCPassword(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("fmEdCPassword"));
    setWindowTitle(QStringLiteral("Change Password"));

    txtUser = new QLineEdit(this);
    txtUser->setObjectName(QStringLiteral("txtUser"));
    txtUser->setReadOnly(true);
    txtUser->setFocusPolicy(Qt::NoFocus);
    txtOldPass = ui::passwordEdit(this, "txtOldPass");
    txtNewpass = ui::passwordEdit(this, "txtNewpass");
    Password = ui::passwordEdit(this, "Password");

    QGridLayout *fields = captionedRows(this,
        {{"User Name :", txtUser}, {"Old Password : ", txtOldPass},
            {"New Password : ", txtNewpass}, {"Confirm New Password : ", Password}});

    QHBoxLayout *buttons = okCancelRow(this, OKBtn, CancelBtn);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    for (QLineEdit *edit : {txtOldPass, txtNewpass, Password})
        edit->installEventFilter(this);
    connect(OKBtn, &QPushButton::clicked, this, [this] { ui::handled([this] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this,
        [this] { ui::handled([this] { CancelBtnClick(); }); });
}

TfmEdCPassword::~TfmEdCPassword() = default;

void TfmEdCPassword::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::handled([this] { FormActivate(); });
}

bool TfmEdCPassword::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // A message box taking the focus is no leaving of the field, and Cancel must stay
        // clickable whatever the field holds. Tab passes the disabled OK and lands on Cancel:
        // that is leaving the field all the same.
        const bool toCancel
            = QApplication::focusWidget() == CancelBtn && reason != Qt::TabFocusReason;
        const bool leaving = !m_refocusing && reason != Qt::ActiveWindowFocusReason
            && reason != Qt::PopupFocusReason && !toCancel;
        if (leaving) {
            if (watched == txtOldPass)
                ui::handled([this] { txtOldPassExit(); });
            else if (watched == txtNewpass)
                ui::handled([this] { txtNewpassExit(); });
            else if (watched == Password) {
                bool matched = false;
                ui::handled([this, &matched] { matched = PasswordExit(); });
                // On to the button the match enabled, once this focus change has ended.
                if (matched && reason == Qt::TabFocusReason)
                    QMetaObject::invokeMethod(
                        this, [this] { OKBtn->setFocus(Qt::TabFocusReason); },
                        Qt::QueuedConnection);
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfmEdCPassword::FormActivate()
{
    txtUser->setText(gUserName);
    wipe();
    OKBtn->setEnabled(false);
    txtOldPass->setFocus();
}

bool TfmEdCPassword::txtOldPassExit()
{
    if (db::verifyPassword(txtOldPass->text(), gUserPassword))
        return true;
    refuse(txtOldPass, InvalidOld);
    return false;
}

bool TfmEdCPassword::txtNewpassExit()
{
    if (txtNewpass->text().size() >= 5)
        return true;
    refuse(txtNewpass, TooShort);
    return false;
}

bool TfmEdCPassword::PasswordExit()
{
    const bool same = !Password->text().isEmpty() && Password->text() == txtNewpass->text();
    OKBtn->setEnabled(same);
    if (!same)
        refuse(Password, NoMatch);
    return same;
}

void TfmEdCPassword::OKBtnClick()
{
    if (!txtOldPassExit() || !txtNewpassExit() || !PasswordExit())
        return;
    // The row is found by the user's code alone and the old password verified against what it
    // stores now, so a password changed elsewhere meanwhile is not overwritten unseen.
    QString old = txtOldPass->text();
    if (CheckUserPassword(gUserCode, old) != UserCheck::Accepted) {
        refuse(txtOldPass, InvalidOld);
        return;
    }
    const QString hash = db::hashPassword(txtNewpass->text().toUpper());
    db::Table &users = dmRivex->taUsers;
    users.edit();
    try {
        users.fieldByName(u"TPASSWORD")->setValue(hash);
        users.post();
    } catch (...) {
        if (users.state() != db::DataSetState::Browse)
            users.cancel();
        throw;
    }
    gUserPassword = hash;
    wipe();
    ui::dialogs().showMessage(QStringLiteral("PassWord Changed !!!"));
    done(ui::mrOk);
}

void TfmEdCPassword::CancelBtnClick()
{
    wipe();
    done(ui::mrCancel);
}

void TfmEdCPassword::reject()
{
    CancelBtnClick();
}

void TfmEdCPassword::refuse(QLineEdit *field, const QString &message)
{
    ui::dialogs().showMessage(message);
    field->selectAll();
    // After the focus change under way has ended, or it would undo this one; the field the
    // focus is taken from is not checked for it.
    QMetaObject::invokeMethod(
        this,
        [this, field] {
            m_refocusing = true;
            field->setFocus(Qt::OtherFocusReason);
            field->selectAll();
            m_refocusing = false;
        },
        Qt::QueuedConnection);
}

// setText (unlike clear) also drops each field's undo history, which holds the typed text.
void TfmEdCPassword::wipe()
{
    for (QLineEdit *edit : {txtOldPass, txtNewpass, Password})
        edit->setText(QString());
}
