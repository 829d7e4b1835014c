#include "till/pnLogout.h"

#include "pos/PasswordGate.h"

#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbFormat.h"
#include "platform/ui/PasswordEdit.h"
#include "platform/ui/UpperCaseValidator.h"
#include "pos/EdPassWord.h"
#include "pos/LoginRules.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

QString gLoginKey;
TfmpnLogout *fmpnLogout = nullptr;

namespace {

const QString NotAccepted = QStringLiteral("Login not accepted !!! Exiting the Program.");
const QString NotAcceptedAgain = QStringLiteral("Login not accepted !!! Exiting the Program.....");

// What the sign-on writes to the data directory, all in one transaction or none of it: with a
// counted balance, the closing balance of the outgoing cashier's shift row and the incoming
// cashier's shift row (a new one opens with that balance); always the log row.
void writeSignOn(const QString &incoming, const QString &outgoing, std::optional<double> balance,
    const QDateTime &)
{
    db::Connection &con = dmRivex->dbRivex;
    const bool ownTransaction = !con.inTransaction();
    if (ownTransaction)
        con.startTransaction();
    try {
        if (balance) {
            // A table of its own: the shift component may carry another window's filter.
            db::Table shifts(&con, QStringLiteral("RvShifts"));
            shifts.open();
            const QString key = QStringLiteral("Shiftno;Cashier;Till");
            if (shifts.locate(
                    key, {dmRivex->Station.shiftNo, outgoing, dmRivex->Station.tillNo})) {
                shifts.edit();
                shifts.fieldByName(u"ClosingBalance")->setValue(*balance);
                shifts.post();
            }
            if (!shifts.locate(
                    key, {dmRivex->Station.shiftNo, incoming, dmRivex->Station.tillNo})) {
                shifts.append();
                shifts.fieldByName(u"Shiftno")->setValue(dmRivex->Station.shiftNo);
                shifts.fieldByName(u"Till")->setValue(dmRivex->Station.tillNo);
                shifts.fieldByName(u"Cashier")->setValue(incoming);
                for (int n = 1; n <= 10; ++n)
                    for (const char *column : {"Cash", "Void", "Payout", "Drop", "Amount"})
                        shifts.fieldByName(QLatin1String(column) + QString::number(n))
                            ->setValue(0);
                shifts.fieldByName(u"OpeningBalance")->setValue(*balance);
                shifts.fieldByName(u"ClosingBalance")->setValue(0.0);
                shifts.post();
            }
        }
        AppendLogRow(incoming);
        if (ownTransaction)
            con.commit();
    } catch (...) {
        if (ownTransaction)
            con.rollback();
        throw;
    }
    db::Table &component = dmRivex->taShifts;
    if (component.active() && component.state() == db::DataSetState::Browse)
        component.refresh();
}

} // namespace

TfmpnLogout::TfmpnLogout(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmpnLogout"));
    setWindowTitle(QStringLiteral("Cashier SignOut"));

    txtLogged = new QLineEdit(this);
    txtLogged->setObjectName(QStringLiteral("txtLogged"));
    txtLogged->setReadOnly(true);
    txtLogged->setFocusPolicy(Qt::NoFocus);
    txtLogged->setStyleSheet(QStringLiteral("background: lime;"));
    Logname = new QLineEdit(this);
    Logname->setObjectName(QStringLiteral("Logname"));
    Logname->setValidator(new UpperCaseValidator(Logname));
    Password = ui::passwordEdit(this, "Password");

    QGridLayout *fields = captionedRows(this,
        {{"Active User : ", txtLogged}, {"Login User :", Logname},
            {"Enter password :", Password}});

    bbSave = new QPushButton(QStringLiteral("&Login"), this);
    bbSave->setObjectName(QStringLiteral("bbSave"));
    bbSave->setDefault(true);
    bbSave->setEnabled(false);
    bbChange = new QPushButton(QStringLiteral("&Change Password"), this);
    bbChange->setObjectName(QStringLiteral("bbChange"));
    bbChange->setAutoDefault(false);
    bbClose = new QPushButton(QStringLiteral("&Close"), this);
    bbClose->setObjectName(QStringLiteral("bbClose"));
    bbClose->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bbChange);
    buttons->addStretch(1);
    buttons->addWidget(bbSave);
    buttons->addWidget(bbClose);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    connect(Password, &QLineEdit::textChanged, this,
        [this] { ui::handled([this] { PasswordChange(); }); });
    connect(
        bbSave, &QPushButton::clicked, this, [this] { ui::handled([this] { bbSaveClick(); }); });
    connect(
        bbClose, &QPushButton::clicked, this, [this] { ui::handled([this] { bbCloseClick(); }); });
    connect(bbChange, &QPushButton::clicked, this,
        [this] { ui::handled([this] { bbChangeClick(); }); });
}

TfmpnLogout::~TfmpnLogout() = default;

void TfmpnLogout::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::handled([this] { FormActivate(); });
}

void TfmpnLogout::FormActivate()
{
    txtLogged->setText(gUserName);
    Logname->setText(gUserCode);
    // setText (unlike clear) also drops the undo history, which may hold a typed password.
    Password->setText(QString());
    PasswordChange();
    Logname->setFocus();
}

void TfmpnLogout::PasswordChange()
{
    bbSave->setEnabled(!Password->text().isEmpty());
}

void TfmpnLogout::bbSaveClick()
{
    QString typed = Password->text();
    Password->setText(QString());
    switch (CheckUserPassword(Logname->text(), typed)) {
    case UserCheck::NotFound:
        refuse(NotAccepted);
        return;
    case UserCheck::WrongPassword:
        refuse(NotAcceptedAgain);
        return;
    case UserCheck::Accepted:
        break;
    }

    // The incoming user's row, read before the balance question lets anything else run.
    const db::Table &users = dmRivex->taUsers;
    const QString userCode = users.fieldByName(u"USER")->asString();
    const QString storedHash = users.fieldByName(u"TPASSWORD")->asString();
    const QString userName = users.fieldByName(u"NAME")->asString();
    const QString category = users.fieldByName(u"CATEGORY")->asString().left(1);
    const int level = int(users.fieldByName(u"LEVEL")->asInteger());
    const QString access = users.fieldByName(u"Access")->asString();
    if (userCode.trimmed() == dmRivex->Station.cashier.trimmed()) {
        refuse(NotAcceptedAgain);
        return;
    }
    db::Table &station = dmRivex->taLastno;
    if (!CheckTillAccess(CompanyHasSeveralTerminals(), station.fieldByName(u"TILLNO")->asString(),
            level, category, access)) {
        refuse(QString());
        return;
    }

    // The balance is checked before anything changes: an answer that is no number ends the
    // attempt with its message, the signed-on user and the cashier as they were.
    const QString answer = ui::dialogs()
                               .inputBox(QStringLiteral("Cash Till Balance"),
                                   QStringLiteral("Cash Balance in Till"), QStringLiteral("0"))
                               .value_or(QStringLiteral("0"));
    const double balance = ui::strToFloat(answer);
    if (!std::isfinite(balance))
        throw db::Error(QStringLiteral("'%1' is not a valid floating point value").arg(answer));
    // Money is compared with half a cent of tolerance: below that the till counts as empty.
    const bool counted = balance >= 0.005;

    writeSignOn(userCode, dmRivex->Station.cashier,
        counted ? std::optional(balance) : std::nullopt, QDateTime::currentDateTime());

    gUserCode = userCode;
    gUserPassword = storedHash;
    gLoginKey = userCode.trimmed();
    gUserCategory = category;
    gUserName = userName;
    gUserLevel = level;
    gUserAccess = access;
    if (counted)
        gLoginOk = true;
    // The user signed on is the station's cashier: the station row is where the postings read
    // it. The sign-on stands once its rows are written; a station row that cannot be written is
    // reported, and the main window writes the cashier there again when it is activated.
    std::exception_ptr failure;
    try {
        if (station.fieldByName(u"CASHIER")->asString() != userCode) {
            station.edit();
            station.fieldByName(u"CASHIER")->setValue(userCode);
            station.post();
        }
    } catch (...) {
        if (station.state() != db::DataSetState::Browse)
            station.cancel();
        failure = std::current_exception();
    }
    done(ui::mrOk);
    if (failure)
        std::rethrow_exception(failure);
}

void TfmpnLogout::bbCloseClick()
{
    Password->setText(QString());
    done(ui::mrCancel);
}

void TfmpnLogout::reject()
{
    bbCloseClick();
}

void TfmpnLogout::bbChangeClick()
{
    if (ChangePasswordWindow)
        ui::dialogs().showModal(*ChangePasswordWindow);
}

// A refused sign-on changes nothing but gLoginOk; the message, when there is one of its own,
// is shown before the window closes.
void TfmpnLogout::refuse(const QString &message)
{
    if (!message.isEmpty())
        ui::dialogs().showMessage(message);
    gLoginOk = false;
    Logname->setFocus();
    done(ui::mrCancel);
}
