#include "pos/Logform.h"

#include "pos/PasswordGate.h"

#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/ui/Application.h"
#include "platform/ui/UpperCaseValidator.h"
#include "pos/EdPassWord.h"
#include "pos/LoginRules.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TLogform *Logform = nullptr;

TLogform::TLogform(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Logform"));
    setWindowTitle(QStringLiteral("Login Dialog"));
    setFixedSize(311, 186);

    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    auto *product = new QLabel(QStringLiteral("Vendra"), this);
    product->setStyleSheet(
        QStringLiteral("color: #1f3a5f; font-size: 16pt; font-weight: bold; font-style: italic;"));
    auto *platform = new QLabel(QStringLiteral("for Windows"), this);
    platform->setStyleSheet(QStringLiteral("color: #1f3a5f;"));
    auto *logo = new QVBoxLayout;
    logo->setSpacing(0);
    logo->addWidget(product);
    logo->addWidget(platform);
    auto *header = new QHBoxLayout;
    header->addWidget(icon);
    header->addLayout(logo);
    header->addStretch(1);

    Logname = new QLineEdit(this);
    Logname->setObjectName(QStringLiteral("Logname"));
    Logname->setValidator(new UpperCaseValidator(Logname));
    Password = new QLineEdit(this);
    Password->setObjectName(QStringLiteral("Password"));
    Password->setValidator(new UpperCaseValidator(Password));
    Password->setEchoMode(QLineEdit::Password);
    Password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
    auto *lognameLabel = new QLabel(QStringLiteral("Login Name"), this);
    lognameLabel->setBuddy(Logname);
    auto *passwordLabel = new QLabel(QStringLiteral("Enter password:"), this);
    passwordLabel->setBuddy(Password);
    auto *fields = new QGridLayout;
    fields->addWidget(lognameLabel, 0, 0);
    fields->addWidget(Logname, 0, 1);
    fields->addWidget(passwordLabel, 1, 0);
    fields->addWidget(Password, 1, 1);

    QHBoxLayout *buttons = okCancelRow(this, OKBtn, CancelBtn);
    OKBtn->setEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(Password, &QLineEdit::textChanged, this,
        [this] { ui::handled([this] { PasswordChange(); }); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { ui::handled([this] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this,
        [this] { ui::handled([this] { CancelBtnClick(); }); });
}

TLogform::~TLogform() = default;

void TLogform::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::handled([this] { FormActivate(); });
}

void TLogform::FormActivate()
{
    db::Table &log = dmRivex->taRvLogFile;
    log.last();
    const QString lastUser = log.fieldByName(u"UserName")->asString();
    Logname->setText(lastUser.isEmpty() ? QStringLiteral("ADMIN") : lastUser);
    Password->setText(QString());
    PasswordChange();
    Logname->setFocus();
}

void TLogform::PasswordChange()
{
    OKBtn->setEnabled(!Password->text().isEmpty());
}

void TLogform::OKBtnClick()
{
    ++gLoginAttempts;
    // From the fourth press on the dialog ends once this press is handled; the press itself
    // still counts and can still log the user in.
    m_closing = gLoginAttempts > 3;
    std::exception_ptr failure;
    try {
        checkLogin();
    } catch (...) {
        failure = std::current_exception();
    }
    if (m_closing)
        done(gLoginOk ? ui::mrOk : ui::mrCancel);
    if (failure)
        std::rethrow_exception(failure);
}

void TLogform::CancelBtnClick()
{
    gLoginOk = false;
    done(ui::mrCancel);
}

void TLogform::reject()
{
    CancelBtnClick();
}

void TLogform::checkLogin()
{
    gUserCode = Logname->text();
    QString typed = Password->text();
    // setText (unlike clear) also drops the edit's undo history, which holds the typed text.
    Password->setText(QString());
    gUserPassword.clear();

    // The only copy left of the typed text is wiped by the check.
    if (CheckUserPassword(gUserCode, typed) != UserCheck::Accepted) {
        refuse();
        return;
    }

    db::Table &users = dmRivex->taUsers;
    const QString storedHash = users.fieldByName(u"TPASSWORD")->asString();
    gLoginOk = true;
    gUserCode = users.fieldByName(u"USER")->asString();
    gUserName = users.fieldByName(u"NAME")->asString();
    gUserCategory = users.fieldByName(u"CATEGORY")->asString().left(1);
    gUserLevel = int(users.fieldByName(u"LEVEL")->asInteger());
    // The whole till code: access codes are as wide as the till codes they name.
    gUserAccess = users.fieldByName(u"Access")->asString();
    // Later password checks verify against the stored hash, never the typed text.
    gUserPassword = storedHash;
    gMultiTerminal = CompanyHasSeveralTerminals();

    appendLogRow();
    m_closing = true;

    if (!CheckTillAccess(
            gMultiTerminal, dmRivex->Station.tillNo, gUserLevel, gUserCategory, gUserAccess))
        gLoginOk = false;
}

// A refused pair leaves no rights behind, not even those of an earlier attempt.
void TLogform::refuse()
{
    ui::dialogs().showMessage(QStringLiteral("Login not accepted !!! Exiting the Program."));
    gLoginOk = false;
    gUserName.clear();
    gUserCategory.clear();
    gUserLevel = 0;
    gUserAccess.clear();
    gUserPassword.clear();
    Logname->setFocus();
}

// A login whose log row cannot be written is not complete: gLoginOk is cleared and the error
// goes on to the caller once the log table is closed.
void TLogform::appendLogRow()
{
    try {
        AppendLogRow(gUserCode);
    } catch (...) {
        gLoginOk = false;
        throw;
    }
}
