/*
 * Runs a dialog for documents that carry one amount on a customer's or supplier's account, over
 * whatever header table the launcher puts in ActiveSource. Showing the window filters that table
 * to the document's type and inserts a new row at once. A listener on ActiveSource enables and
 * disables the buttons and the panel as the row's state changes. Save checks the account and, for
 * a deposit, the station's bank, stamps the station's shift, till and cashier, and hands the row
 * to PostDocument. Closing cancels any pending row, clears the filter and detaches the source, so
 * the next launch must set it again.
 */
#include "backoffice/EdDeposits.h"

#include "backoffice/AccountFields.h"
#include "backoffice/DialogTarget.h"
#include "data/Codes.h"
#include "data/Data.h"
#include "data/PostingHelpers.h"
#include "data/VarGlobal.h"
#include "platform/db/Filter.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TabOrder.h"
#include "pos/QClients.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TfmEdDeposits *fmEdDeposits = nullptr;

using posting::put;
using posting::text;

// The launchers' target: the caption, the number's label and the header table.
class TfmEdDeposits::Target : public EntryDialogTarget<DepositTarget, TfmEdDeposits>
{
public:
    using EntryDialogTarget::EntryDialogTarget;
};

// Launchers reach the window through this adapter, which is created in the constructor's
// initializer list and lives as long as the dialog.
LaunchTarget &TfmEdDeposits::target()
{
    return *m_target;
}

TfmEdDeposits::TfmEdDeposits(QWidget *parent)
    : QDialog(parent)
    , m_target(std::make_unique<Target>(*this))
{
    setObjectName(QStringLiteral("fmEdDeposits"));
    setWindowTitle(QStringLiteral("Debtor Deposits Entry"));
    auto *layout = new QVBoxLayout(this);
    auto *numberRow = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Receipt No."), this);
    DBText1 = new ui::DbText(this);
    DBText1->setDataSource(&ActiveSource);
    DBText1->setDataField(QStringLiteral("TRANSNO"));
    numberRow->addWidget(Label1);
    numberRow->addWidget(DBText1, 1);
    layout->addLayout(numberRow);

    Panel1 = new QWidget(this);
    auto *form = new QFormLayout(Panel1);
    const auto edit = [this](const char *field) {
        auto *e = new ui::DbEdit(Panel1);
        e->setDataSource(&ActiveSource);
        e->setDataField(QLatin1String(field));
        // Each edit is filtered so Enter is swallowed by eventFilter.
        e->installEventFilter(this);
        return e;
    };
    DBEdit1 = edit("TRANSDATE");
    DBEdit2 = edit("CUSTNO");
    DBEdit2->setCharCase(ui::DbEdit::CharCase::Upper);
    DBEdit8 = edit("TRANSNET");
    DBEdit9 = edit("COMMENTS");
    SpeedButton1 = new QToolButton(Panel1);
    SpeedButton1->setText(QStringLiteral("..."));
    auto *customerRow = new QHBoxLayout;
    customerRow->addWidget(DBEdit2, 1);
    customerRow->addWidget(SpeedButton1);
    txtName = AccountField(Panel1);
    txtLimit = AccountField(Panel1);
    txtBalance = AccountField(Panel1);
    txtBank = AccountField(Panel1);
    form->addRow(QStringLiteral("Date"), DBEdit1);
    form->addRow(QStringLiteral("Account"), customerRow);
    form->addRow(QStringLiteral("Name"), txtName);
    form->addRow(QStringLiteral("Credit Limit"), txtLimit);
    form->addRow(QStringLiteral("Balance"), txtBalance);
    form->addRow(QStringLiteral("Amount"), DBEdit8);
    form->addRow(QStringLiteral("Description"), DBEdit9);
    form->addRow(QStringLiteral("Bank"), txtBank);
    layout->addWidget(Panel1);

    auto *buttons = new QHBoxLayout;
    bbAdd = new QPushButton(QStringLiteral("&Add"), this);
    bbSave = new QPushButton(QStringLiteral("&Save"), this);
    bbCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    bbClose = new QPushButton(QStringLiteral("C&lose"), this);
    // Turning autoDefault off keeps a focused push button from becoming the dialog's default and
    // firing on Enter.
    for (QPushButton *b : {bbAdd, bbSave, bbCancel, bbClose}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    // Wraps a handler so each one is run through ui::handled instead of being called straight from
    // the signal.
    const auto on = [this](auto *sender, auto signal, void (TfmEdDeposits::*handler)()) {
        connect(
            sender, signal, this, [this, handler] { ui::handled([&] { (this->*handler)(); }); });
    };
    on(bbAdd, &QPushButton::clicked, &TfmEdDeposits::bbAddClick);
    on(bbSave, &QPushButton::clicked, &TfmEdDeposits::bbSaveClick);
    on(bbCancel, &QPushButton::clicked, &TfmEdDeposits::bbCancelClick);
    // Close goes through reject, the same path Escape takes, so both reach FormCloseQuery.
    on(bbClose, &QPushButton::clicked, &TfmEdDeposits::reject);
    on(SpeedButton1, &QToolButton::clicked, &TfmEdDeposits::SpeedButton1Click);
    on(DBEdit2, &QLineEdit::editingFinished, &TfmEdDeposits::DBEdit2Exit);
    // The listener's id is kept so the destructor can remove the callback, which captures this.
    m_listener = ActiveSource.addListener([this](db::DataSource::Event e, db::Field *) {
        if (e == db::DataSource::Event::StateChanged || e == db::DataSource::Event::ActiveChanged)
            ActiveSourceStateChange();
    });

    // With no data set yet, Save, Cancel, Add and the panel start disabled and only Close is
    // enabled.
    ActiveSourceStateChange();
    ui::orderTabsByLayout(*this);
}

TfmEdDeposits::~TfmEdDeposits()
{
    ActiveSource.removeListener(m_listener);
}

db::Table *TfmEdDeposits::header() const
{
    // The launcher is expected to give a table; with no data set this is null, and most methods
    // return early.
    return static_cast<db::Table *>(ActiveSource.dataSet());
}

db::Table &TfmEdDeposits::accounts() const
{
    // A purchases header uses the suppliers table; any other header, and no header at all, uses
    // the clients table.
    return header() == &dmRivex->taPurchases ? dmRivex->taSuppliers : dmRivex->taClients;
}

void TfmEdDeposits::showEvent(QShowEvent *event)
{
    m_document.shown(*event);
    QDialog::showEvent(event);
    ui::handled([this] { FormActivate(); });
}

void TfmEdDeposits::hideEvent(QHideEvent *event)
{
    m_document.hidden(*event);
    QDialog::hideEvent(event);
}

bool TfmEdDeposits::eventFilter(QObject *watched, QEvent *event)
{
    // Enter moves nowhere and writes nothing here.
    if (IsEnterPress(event))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool TfmEdDeposits::deposit() const
{
    return m_document->transType == TransType::Receipt;
}

void TfmEdDeposits::showBank()
{
    const bool shown = deposit();
    txtBank->setVisible(shown);
    if (auto *form = qobject_cast<QFormLayout *>(Panel1->layout()))
        if (QWidget *label = form->labelForField(txtBank))
            label->setVisible(shown);
    // The field is cleared every time, so a journal never shows the bank of an earlier deposit.
    txtBank->clear();
    if (!shown)
        return;
    const QString code = dmRivex->Station.bank;
    // The bank's name is looked up only when taBanks is open; otherwise the code is shown alone.
    const QVariant name = dmRivex->taBanks.active()
        ? dmRivex->taBanks.lookup(QStringLiteral("CODE"), {code}, QStringLiteral("BANK"))
        : QVariant();
    // Example: code "B1" with name "Main" shows "B1 - Main"; with no name found it shows "B1".
    txtBank->setText(name.isNull() ? code : code + QStringLiteral(" - ") + name.toString());
}

void TfmEdDeposits::FormActivate()
{
    txtName->clear();
    showBank();
    db::Table *t = header();
    if (!t)
        return; // opened without a launcher's choice of ledger: nothing to enter
    if (fmQClients)
        fmQClients->QSource.setDataSet(&accounts());
    // Only rows of this document's type stay visible, and a new row is started straight away.
    t->setFilter(db::Filter::eq(QStringLiteral("Transtype"), m_document->transType));
    t->setFiltered(true);
    t->insert();
}

void TfmEdDeposits::ActiveSourceStateChange()
{
    const db::DataSet *t = ActiveSource.dataSet();
    // Editing means an open set in insert or edit state; Close is disabled until the row is saved
    // or cancelled, and Add is hidden meanwhile.
    const bool editing = t && t->active() && t->state() != db::DataSetState::Browse;
    bbSave->setEnabled(editing);
    bbCancel->setEnabled(editing);
    bbClose->setEnabled(!editing);
    bbAdd->setVisible(!editing);
    bbAdd->setEnabled(t != nullptr);
    Panel1->setEnabled(editing);
}

bool TfmEdDeposits::showAccount(const QString &code)
{
    // Fills the name, limit and balance from the side's account table.
    return ShowAccount(accounts(), code, *txtName, txtLimit, txtBalance);
}

void TfmEdDeposits::DBEdit2Exit()
{
    showAccount(DBEdit2->text().trimmed());
}

void TfmEdDeposits::SpeedButton1Click()
{
    // Nothing happens unless the lookup window exists and was closed with OK.
    if (!fmQClients || ui::dialogs().showModal(*fmQClients) != ui::mrOk)
        return;
    // The chosen code is written to the row only after its account was found and shown.
    if (!showAccount(gLookupAccount))
        return;
    if (db::Table *t = header())
        put(*t, u"CUSTNO", gLookupAccount);
    // The edit is reset so it shows the field's new value.
    DBEdit2->reset();
}

void TfmEdDeposits::bbAddClick()
{
    ClearAccountFields(*txtName, txtLimit, txtBalance);
    if (db::Table *t = header())
        t->insert();
}

void TfmEdDeposits::bbSaveClick()
{
    // Stops when the focused control's text cannot be written into its field.
    if (!ui::updateFocusedControl())
        return;
    if (!header())
        return;
    db::Table &t = *header();
    // A row in Browse state has nothing pending to save.
    if (t.state() == db::DataSetState::Browse)
        return;
    if (text(t, u"CUSTNO").trimmed().isEmpty()) {
        ui::dialogs().showMessage(FieldBlankMessage(QStringLiteral("Account")));
        DBEdit2->setFocus();
        return;
    }
    // Whether this is a receipt is read from the row's TRANSTYPE, not from the launcher's
    // document.
    const bool receipt = text(t, u"TRANSTYPE") == TransType::Receipt;
    // A deposit is money in a bank: the station's default bank, which the bank table must hold.
    const QString bank = dmRivex->Station.bank.trimmed();
    // A receipt needs a non-blank station bank that taBanks holds under CODE; otherwise nothing is
    // written.
    if (receipt
        && (bank.isEmpty()
            || dmRivex->taBanks.lookup(QStringLiteral("CODE"), {bank}, QStringLiteral("CODE"))
                   .isNull())) {
        ui::dialogs().showMessage(
            QStringLiteral("The deposit was not saved: this station's Default Bank%1 is not "
                           "on file.\rChoose one in Local System Setup first.")
                .arg(bank.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(bank)));
        return;
    }
    const double amount = posting::number(t, u"TRANSNET");
    // The launcher's document is copied so the bank and totals set here do not change m_document.
    PostingDocument document = *m_document;
    if (receipt) {
        put(t, u"AMOUNTPAID", amount);
        document.bank = bank;
    }
    // A journal has no lines: it is worth the amount typed.
    document.totals = DocumentTotals {amount, 0, 0, 0, amount};
    // The station's shift, till and cashier are stamped on the row just before posting.
    put(t, u"SHIFTNO", dmRivex->Station.shiftNo);
    put(t, u"Tillno", dmRivex->Station.tillNo);
    put(t, u"CASHIER", dmRivex->Station.cashier);
    dmRivex->PostDocument(t, document);
}

void TfmEdDeposits::cancelPending()
{
    db::Table *t = header();
    // With no header table there is nothing to cancel.
    if (!t)
        return;
    CancelAccountEntry(*t);
}

void TfmEdDeposits::bbCancelClick()
{
    cancelPending();
    // After the cancel, the account fields are refreshed from whatever code the edit now shows.
    showAccount(DBEdit2->text().trimmed());
}

void TfmEdDeposits::FormCloseQuery()
{
    cancelPending();
    if (db::Table *t = header())
        t->setFiltered(false);
    // Detaching the source makes FormActivate return early until a launcher sets a table again.
    ActiveSource.setDataSet(nullptr);
}

void TfmEdDeposits::reject()
{
    // Pending work is dropped before the dialog closes, whether Close or Escape was used.
    ui::handled([this] { FormCloseQuery(); });
    QDialog::reject();
}
