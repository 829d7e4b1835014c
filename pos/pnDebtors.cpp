/*
 * Turns the tender keypad into the account sale window: the quantity field holds the account code,
 * the drawer field the read-only customer name, and the batch field the order number. Find picks a
 * customer from the client list and fills both the code and the name. Editing the code by hand
 * clears the name. On OK, a typed code without a name is looked up first, and only a code found on
 * file goes on to the keypad's own OK.
 */
#include "pos/pnDebtors.h"

#include "data/Data.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "pos/QClients.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfmpnDebtors *fmpnDebtors = nullptr;

TfmpnDebtors::TfmpnDebtors(QWidget *parent)
    : TenderKeypad(parent)
{
    setObjectName(QStringLiteral("fmpnDebtors"));
    setWindowTitle(QStringLiteral("Invoice on Account"));
    Label5->setText(QStringLiteral("Account Code : "));
    Label6->setText(QStringLiteral("Account Name : "));
    Label7->setText(QStringLiteral("Order No. : "));
    Label8->setText(QStringLiteral("Registration No.  : "));
    // The widths of the customer number, the customer name and the sale's order number.
    txtQuantity->setMaxLength(6);
    txtDrawer->setMaxLength(40);
    txtBatch->setMaxLength(50);

    txtDrawer->setReadOnly(true);
    txtDrawer->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    txtDrawer->setStyleSheet(QStringLiteral("background: red; color: #f0f0f0;"));

    bbFind = touchButton(this, QStringLiteral("bbFind"), QStringLiteral("Find"), 40);
    fieldGrid->addWidget(bbFind, 0, 2);
    connect(bbFind, &QPushButton::clicked, this, [this] { handled([this] { bbFindClick(); }); });
    // Any change to the code clears the shown name, so a name can never stand beside a code it
    // does not belong to.
    connect(txtQuantity, &QLineEdit::textChanged, this, [this] { txtQuantityEdited(); });
}

TfmpnDebtors::~TfmpnDebtors() = default;

void TfmpnDebtors::beforeActivate()
{
    // Points the client picker at the clients table before the window opens.
    if (fmQClients)
        fmQClients->QSource.setDataSet(&dmRivex->taClients);
}

void TfmpnDebtors::txtQuantityEdited()
{
    // m_finding is set while Find or OK writes the code themselves, so the name they write
    // alongside is kept.
    if (!m_finding)
        txtDrawer->setText(QString());
}

void TfmpnDebtors::bbFindClick()
{
    if (!fmQClients)
        return;
    fmQClients->QSource.setDataSet(&dmRivex->taClients);
    if (ui::dialogs().showModal(*fmQClients) != ui::mrOk)
        return;
    db::Table &clients = dmRivex->taClients;
    // A closed table or an empty one after mrOk means no customer was picked, and the fields are
    // left as they were.
    if (!clients.active() || !clients.hasRecord())
        return; // nothing was chosen
    const QString code = clients.fieldByName(u"CUSTNO")->asString();
    const QString name = clients.fieldByName(u"CUSTNAME")->asString();
    m_finding = true;
    txtQuantity->setText(code);
    txtDrawer->setText(name);
    m_finding = false;
    // The cursor moves on to the order number once the account is filled in.
    txtBatch->setFocus();
    txtBatch->selectAll();
}

// An account code typed by hand is taken when it is a customer's, with the name it belongs to;
// one that is no customer's is told and typed again, never dropped without a word.
void TfmpnDebtors::bbOkClick()
{
    const QString typed = txtQuantity->text().trimmed();
    // The lookup runs only for a code that has no name beside it, which means one typed by hand. A
    // code filled in by Find already has its name and skips straight to the base OK.
    if (!typed.isEmpty() && txtDrawer->text().trimmed().isEmpty()) {
        db::Query found(&dmRivex->dbRivex);
        found.setSql(
            QStringLiteral("Select CUSTNO, CUSTNAME From RvClients Where Upper(CUSTNO) = :code"));
        // Both sides are compared in upper case, so a code typed as "ab12" finds the customer
        // stored as "AB12".
        found.setParam(QStringLiteral("code"), typed.toUpper());
        found.open();
        if (found.isEmpty()) {
            ui::dialogs().showMessage(QStringLiteral("Account Code not on File !!!"));
            txtQuantity->setFocus();
            txtQuantity->selectAll();
            return;
        }
        m_finding = true;
        // The stored spelling of the code replaces the typed one, together with its name.
        txtQuantity->setText(found.fieldByName(u"CUSTNO")->asString());
        txtDrawer->setText(found.fieldByName(u"CUSTNAME")->asString());
        m_finding = false;
    }
    // Only a code found on file, or one left empty, reaches the keypad's own OK handling.
    TenderKeypad::bbOkClick();
}
