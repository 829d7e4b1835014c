/*
 * Builds the manager's menu from a table of seventeen buttons, each with a number, a grid place, a
 * caption and an optional Back Office command. The table drives the layout, the tab order, the
 * enabling and the dispatch of clicks, and the constructor fills BitBtn1 to BitBtn17 by number.
 * Execute marks the manager gate passed, shows the dialog modally and forgets the gates when it
 * closes. Clicks go through BitBtnClick, which sends Close, the serial-number dump and the daily
 * sales by group to their own handlers and the rest to RunCommand.
 */
#include "backoffice/fmSpecialmn.h"

#include "backoffice/BackOffice.h"
#include "platform/ui/Application.h"

#include <QFrame>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

TmnSpecial *mnSpecial = nullptr;

namespace {

// The buttons with their captions and the commands they run; from the fifth on a caption
// names another command than the one its button runs, as managers know them.
struct Entry
{
    int number;
    int column; // 0 left, 1 right, 2 between them
    int row;
    const char *caption;
    TBackOffice::Button command; // the Back Office command by its button; null: the daily
                                 // sales by group (8) or the button's own handler
};
// Numbers run from 1 to 17, each used once, because they index the button arrays as number - 1.
const Entry entries[] = {
    {1, 0, 0, "Receive Goods", &TBackOffice::sbP6},
    {2, 0, 1, "Transfer Goods", &TBackOffice::sbP9},
    {3, 0, 2, "Add/Edit Debtors", &TBackOffice::sbD1},
    {4, 0, 3, "Add/Edit Items", &TBackOffice::sbP2},
    {5, 0, 4, "Receipt Entry", &TBackOffice::sbMR1},
    {6, 2, 7, "Close", nullptr},
    {7, 0, 5, "Daily Payout List", &TBackOffice::sbMR2},
    {8, 0, 6, "Daily Drop List", nullptr},
    {9, 0, 7, "Serial No. Report", &TBackOffice::sbMR8},
    {10, 1, 0, "Daily Sales List", &TBackOffice::sbDR1},
    {11, 1, 1, "Daily Sales Analysis", &TBackOffice::sbPR14},
    {12, 1, 2, "Daily Transaction", &TBackOffice::sbPR4},
    {13, 1, 3, "Document Reprint", &TBackOffice::sbDR5},
    {14, 1, 4, "Stock Movement", &TBackOffice::sbD4},
    {15, 1, 5, "Overdue Accounts", &TBackOffice::sbMR5},
    {16, 1, 6, "Daily Void List", &TBackOffice::sbtm5},
    {17, 1, 7, "Dump Serial No's", &TBackOffice::sbPR13},
};

} // namespace

TmnSpecial::TmnSpecial(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("mnSpecial"));
    setWindowTitle(QStringLiteral("Manager's Menu"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *outer = new QVBoxLayout(this);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // The selector names Panel1, so the lime background stays on the frame and does not pass to
    // the buttons inside it.
    Panel1->setStyleSheet(QStringLiteral("QFrame#Panel1 { background: lime; }"));
    outer->addWidget(Panel1);
    auto *grid = new QGridLayout(Panel1);
    QPushButton **buttons[] = {&BitBtn1, &BitBtn2, &BitBtn3, &BitBtn4, &BitBtn5, &BitBtn6,
        &BitBtn7, &BitBtn8, &BitBtn9, &BitBtn10, &BitBtn11, &BitBtn12, &BitBtn13, &BitBtn14,
        &BitBtn15, &BitBtn16, &BitBtn17};
    QWidget *previous = nullptr;
    for (const Entry &e : entries) {
        auto *b = new QPushButton(QLatin1String(e.caption), Panel1);
        b->setObjectName(QStringLiteral("BitBtn%1").arg(e.number));
        b->setMinimumSize(190, 40);
        *buttons[e.number - 1] = b;
        // Column 2 means between the other two and goes to grid column 1, while column 1 goes to
        // grid column 2; for example, Close {6, 2, 7} lands at row 7, grid column 1.
        grid->addWidget(b, e.row, e.column == 2 ? 1 : e.column == 1 ? 2 : 0);
        // The tab order follows the button numbers.
        if (previous)
            setTabOrder(previous, b);
        previous = b;
        // The number is copied into the lambda, so each button's handler keeps its own number
        // after the loop moves on.
        const int number = e.number;
        connect(b, &QPushButton::clicked, this,
            [this, number] { ui::Application::instance()->run([&] { BitBtnClick(number); }); });
    }
}

TmnSpecial::~TmnSpecial() = default;

void TmnSpecial::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    EnableBuilt();
}

void TmnSpecial::EnableBuilt()
{
    QPushButton *buttons[]
        = {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5, BitBtn6, BitBtn7, BitBtn8, BitBtn9,
            BitBtn10, BitBtn11, BitBtn12, BitBtn13, BitBtn14, BitBtn15, BitBtn16, BitBtn17};
    // Entries with no command (Close and the daily sales by group) are skipped here, so Close
    // stays enabled; with no BackOffice, every command button is disabled.
    for (const Entry &e : entries)
        if (e.command)
            buttons[e.number - 1]->setEnabled(BackOffice && BackOffice->CommandBuilt(e.command));
    BitBtn8->setEnabled(BackOffice && BackOffice->DailySalesByGroupBuilt());
}

void TmnSpecial::Execute()
{
    Q_ASSERT(BackOffice);
    // The gate is passed before the dialog shows, and Forget's destructor forgets it when
    // showModal returns, whether by Close or by an exception.
    BackOffice->gatePassed(TBackOffice::ManagerGate);
    struct Forget
    {
        ~Forget() { BackOffice->forgetGates(); }
    } forget;
    EnableBuilt();
    ui::dialogs().showModal(*this);
}

void TmnSpecial::BitBtnClick(int number)
{
    if (number == 6) {
        BitBtn6Click();
        return;
    }
    // Button 16 has a table command, which EnableBuilt uses, but its click goes to BitBtn16Click
    // first; an unknown number or a missing BackOffice runs nothing.
    if (number == 16) {
        BitBtn16Click();
        return;
    }
    if (number == 8 && BackOffice) {
        BackOffice->RunDailySalesByGroup();
        return;
    }
    for (const Entry &e : entries)
        if (e.number == number && e.command && BackOffice)
            BackOffice->RunCommand(e.command);
}

// The serial-number dump behind the setup password of its own.
void TmnSpecial::BitBtn16Click()
{
    if (!BackOffice || !BackOffice->AskGate(TBackOffice::TechGate))
        return;
    // The setup password stands for the setup and technical menus' gates of the dump.
    BackOffice->gatePassed(TBackOffice::SetupGate);
    // After the dump, all gates are forgotten and the manager gate is passed again, since the menu
    // is still open and Execute's gate must hold for the next button.
    struct Forget
    {
        ~Forget()
        {
            BackOffice->forgetGates();
            BackOffice->gatePassed(TBackOffice::ManagerGate);
        }
    } forget;
    BackOffice->RunCommand(&TBackOffice::sbtm5);
}

void TmnSpecial::BitBtn6Click()
{
    // Ending the modal loop returns control to Execute, whose Forget then clears the gates.
    done(ui::mrCancel);
}
