#include "backoffice/EdReceipts.h"

#include "backoffice/AccountFields.h"
#include "backoffice/DialogTarget.h"
#include "backoffice/QSales.h"
#include "backoffice/Rptrct.h"
#include "data/Codes.h"
#include "data/Data.h"
#include "data/PostingHelpers.h"
#include "data/VarGlobal.h"
#include "platform/db/Filter.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbText.h"
#include "platform/ui/GridWidth.h"
#include "platform/ui/TabOrder.h"
#include "pos/QClients.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

TfmEdReceipts *fmEdReceipts = nullptr;

using posting::isZeroMoney;
using posting::number;
using posting::put;
using posting::text;

namespace {

const QString NotFoundOnEnter = QStringLiteral("Invoice NOT Found !!!\r\rPlease Confirm Number.");
const QString NothingLeft = QStringLiteral(
    "Item NOT Found or No more Amount left to Allocate!!!\r\rPlease Confirm Entry.");
const QString GridFull
    = QStringLiteral("No more rows left for Allocation !!!\r\rPlease Save or Cancel this Entry.");
const QString PartAllocated
    = QStringLiteral("The Amount is NOT fully Allocated !!!\r\rNothing has been Saved.");
const QString PaymentPosted = QStringLiteral("Payment Already Posted !!");

// The bank a receipt or payment is proposed: the till's own ("Default Bank" of its setup) when
// it is on file, else the first bank by code; never the row the Banks window last stood on.
QString proposedBank()
{
    const QString own = dmRivex->Station.bank.trimmed();
    if (!own.isEmpty()
        && !dmRivex->taBanks.lookup(QStringLiteral("CODE"), {own}, QStringLiteral("CODE"))
                .isNull())
        return own;
    db::Query q(&dmRivex->dbRivex);
    q.setSql(QStringLiteral("Select CODE From RvBanks Order By CODE"));
    q.open();
    return q.isEmpty() ? QString() : text(q, u"CODE");
}

} // namespace

// The launchers' target: the caption, the number's label, the header table and the open items.
class TfmEdReceipts::Target : public EntryDialogTarget<ReceiptTarget, TfmEdReceipts>
{
public:
    using EntryDialogTarget::EntryDialogTarget;
    db::Query &openItems() override { return m_entry.Query1; }
};

LaunchTarget &TfmEdReceipts::target()
{
    return *m_target;
}

TfmEdReceipts::TfmEdReceipts(QWidget *parent)
    : QDialog(parent)
    , Query1(&dmRivex->dbRivex)
    , Table1(&dmRivex->dbRivex)
    , m_target(std::make_unique<Target>(*this))
{
    setObjectName(QStringLiteral("fmEdReceipts"));
    setWindowTitle(QStringLiteral("Debtors Receipt Entry"));
    Query1.name = QStringLiteral("Query1");
    Table1.name = QStringLiteral("Table1");
    auto *layout = new QVBoxLayout(this);

    auto *numberRow = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Receipt No."), this);
    DBText1 = new ui::DbText(this);
    DBText1->setDataSource(&ActiveSource);
    DBText1->setDataField(QStringLiteral("TRANSNO"));
    txtChequeno = new QLineEdit(this);
    txtChequeno->setMaxLength(10);
    txtChequeno->installEventFilter(this);
    numberRow->addWidget(Label1);
    numberRow->addWidget(DBText1);
    numberRow->addWidget(txtChequeno);
    numberRow->addStretch(1);
    DBEdit1 = new ui::DbEdit(this);
    DBEdit1->setDataSource(&ActiveSource);
    DBEdit1->setDataField(QStringLiteral("TRANSDATE"));
    numberRow->addWidget(new QLabel(QStringLiteral("Date"), this));
    numberRow->addWidget(DBEdit1);
    layout->addLayout(numberRow);

    Panel1 = new QWidget(this);
    auto *form = new QFormLayout(Panel1);
    const auto edit = [this](const char *field) {
        auto *e = new ui::DbEdit(Panel1);
        e->setDataSource(&ActiveSource);
        e->setDataField(QLatin1String(field));
        return e;
    };
    DBEdit2 = edit("CUSTNO");
    DBEdit2->setCharCase(ui::DbEdit::CharCase::Upper);
    DBEdit2->installEventFilter(this);
    SpeedButton1 = new QToolButton(Panel1);
    SpeedButton1->setText(QStringLiteral("..."));
    txtName = AccountField(Panel1);
    auto *customerRow = new QHBoxLayout;
    customerRow->addWidget(DBEdit2);
    customerRow->addWidget(SpeedButton1);
    customerRow->addWidget(txtName, 1);
    form->addRow(QStringLiteral("Account"), customerRow);
    DBEdit8 = edit("TRANSNET");
    DBEdit8->installEventFilter(this);
    form->addRow(QStringLiteral("Amount"), DBEdit8);
    dbMode = new QGroupBox(QStringLiteral("Mode of Payment"), Panel1);
    dbModeItems = new QButtonGroup(dbMode);
    auto *modes = new QHBoxLayout(dbMode);
    int id = PayType::Cash;
    for (const char *caption : {"Cash", "Cheque", "Card", "Voucher"}) {
        auto *r = new QRadioButton(QLatin1String(caption), dbMode);
        dbModeItems->addButton(r, id++);
        modes->addWidget(r);
    }
    form->addRow(dbMode);
    DBEdit9 = edit("COMMENTS");
    form->addRow(QStringLiteral("Comments"), DBEdit9);
    cbBank = new ui::DbLookupComboBox(Panel1);
    cbBank->setDataSource(&dmRivex->dsCashbook);
    cbBank->setDataField(QStringLiteral("BANK"));
    cbBank->setListSource(&dmRivex->dsBanks);
    cbBank->setKeyField(QStringLiteral("CODE"));
    cbBank->setListField(QStringLiteral("BANK"));
    form->addRow(QStringLiteral("Bank"), cbBank);
    txtLimit = AccountField(Panel1);
    txtLimit->setStyleSheet(QStringLiteral("color: red"));
    form->addRow(QStringLiteral("Control Balance"), txtLimit);
    txtBalance = new QLineEdit(Panel1);
    txtBalance->installEventFilter(this);
    SpeedButton2 = new QToolButton(Panel1);
    SpeedButton2->setText(QStringLiteral("..."));
    auto *itemRow = new QHBoxLayout;
    itemRow->addWidget(txtBalance, 1);
    itemRow->addWidget(SpeedButton2);
    form->addRow(QStringLiteral("Item No."), itemRow);
    QItems = new QTableWidget(ItemRows, 6, Panel1);
    QItems->setHorizontalHeaderLabels(
        {QStringLiteral("Date"), QStringLiteral("Type"), QStringLiteral("Number"),
            QStringLiteral("Amount"), QStringLiteral("Allocated"), QStringLiteral("Balance")});
    QItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Nothing is typed into the grid: Tab goes on to the buttons rather than from cell to cell.
    QItems->setTabKeyNavigation(false);
    ui::showAllColumns(*QItems);
    form->addRow(QItems);
    layout->addWidget(Panel1, 1);

    auto *buttons = new QHBoxLayout;
    sbPrint = new QToolButton(this);
    sbPrint->setText(QStringLiteral("Print"));
    buttons->addWidget(sbPrint);
    buttons->addStretch(1);
    bbAdd = new QPushButton(QStringLiteral("&Add"), this);
    bbSave = new QPushButton(QStringLiteral("&Save"), this);
    bbCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    bbClose = new QPushButton(QStringLiteral("C&lose"), this);
    for (QPushButton *b : {bbAdd, bbSave, bbCancel, bbClose}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    const auto on = [this](auto *sender, auto signal, void (TfmEdReceipts::*handler)()) {
        connect(
            sender, signal, this, [this, handler] { ui::handled([&] { (this->*handler)(); }); });
    };
    on(bbAdd, &QPushButton::clicked, &TfmEdReceipts::bbAddClick);
    on(bbSave, &QPushButton::clicked, &TfmEdReceipts::bbSaveClick);
    on(bbCancel, &QPushButton::clicked, &TfmEdReceipts::bbCancelClick);
    on(bbClose, &QPushButton::clicked, &TfmEdReceipts::reject);
    on(SpeedButton1, &QToolButton::clicked, &TfmEdReceipts::SpeedButton1Click);
    on(SpeedButton2, &QToolButton::clicked, &TfmEdReceipts::SpeedButton2Click);
    on(sbPrint, &QToolButton::clicked, &TfmEdReceipts::sbPrintClick);
    // A number typed again is a new entry, told about again should it be refused.
    connect(txtBalance, &QLineEdit::textEdited, this, [this] { m_refused.clear(); });
    connect(dbModeItems, &QButtonGroup::idClicked, this, [this](int payType) {
        ui::handled([&] {
            db::DataSet *t = ActiveSource.dataSet();
            if (t && t->state() != db::DataSetState::Browse)
                put(*t, u"PAYTYPE", payType);
        });
    });
    m_listener = ActiveSource.addListener([this](db::DataSource::Event e, db::Field *) {
        if (e == db::DataSource::Event::StateChanged || e == db::DataSource::Event::ActiveChanged)
            ActiveSourceStateChange();
        if (e != db::DataSource::Event::Destroyed)
            showMode();
    });

    clearGrid();
    ActiveSourceStateChange();
    ui::orderTabsByLayout(*this);
    // A click anywhere on the window takes the keyboard from the number being typed, the fields
    // still shut included: the mouse gets the number checked, and the fields opened, as Tab does.
    setFocusPolicy(Qt::ClickFocus);
}

TfmEdReceipts::~TfmEdReceipts()
{
    ActiveSource.removeListener(m_listener);
}

bool TfmEdReceipts::payment() const
{
    return ActiveSource.dataSet() == &dmRivex->taPurchases;
}

db::Table &TfmEdReceipts::header() const
{
    Q_ASSERT(ActiveSource.dataSet());
    return *static_cast<db::Table *>(ActiveSource.dataSet());
}

db::Table &TfmEdReceipts::accounts() const
{
    return payment() ? dmRivex->taSuppliers : dmRivex->taClients;
}

void TfmEdReceipts::showEvent(QShowEvent *event)
{
    m_document.shown(*event);
    QDialog::showEvent(event);
    ui::handled([this] { FormActivate(); });
}

void TfmEdReceipts::hideEvent(QHideEvent *event)
{
    m_document.hidden(*event);
    QDialog::hideEvent(event);
}

bool TfmEdReceipts::eventFilter(QObject *watched, QEvent *event)
{
    const bool in = event->type() == QEvent::FocusIn;
    const bool out = event->type() == QEvent::FocusOut;
    if (watched == txtBalance && IsEnterPress(event)) {
        ui::handled([this] { txtBalanceKeyPress(); });
        return true;
    }
    if (watched == txtChequeno && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab
        && static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
        // The number is checked as the box is left, which opens the fields; only then does
        // the date, the next field, take the keyboard rather than whatever was open before.
        txtChequeno->clearFocus();
        if (DBEdit1->isEnabled())
            DBEdit1->setFocus(Qt::TabFocusReason);
        else
            txtChequeno->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (watched == txtBalance && out)
        ui::handled([this] { txtBalanceExit(); });
    else if (watched == DBEdit8 && in)
        ui::handled([this] { DBEdit8Enter(); });
    else if (watched == DBEdit8 && out)
        ui::handled([this] { DBEdit8Exit(); });
    else if (watched == DBEdit2 && out)
        ui::handled([this] { DBEdit2Exit(); });
    else if (watched == txtChequeno && out && txtChequeno->text().trimmed() != m_refusedNumber)
        ui::handled([this] { txtChequenoExit(); });
    return QDialog::eventFilter(watched, event);
}

void TfmEdReceipts::FormActivate()
{
    // Each opening starts from the window's own defaults: nothing another document typed here
    // (a payment's number, a name, an item) is kept for the next.
    txtLimit->setText(AmountText(0));
    txtChequeno->clear();
    m_refusedNumber.clear();
    txtName->clear();
    txtBalance->clear();
    m_left = 0;
    clearGrid();
    m_itemsOf.clear();
    Table1.close();
    Table1.setTableName(payment() ? QStringLiteral("RvPurchases") : QStringLiteral("RvSales"));
    Table1.open();
    txtChequeno->setVisible(payment());
    DBText1->setVisible(!payment());
    ActiveSourceStateChange(); // Each opening starts at the window's first field, not at the
                               // control last used.
    focusFirstField();
}

void TfmEdReceipts::ActiveSourceStateChange()
{
    const db::DataSet *t = ActiveSource.dataSet();
    const bool editing = t && t->active() && t->state() != db::DataSetState::Browse;
    const bool receipt = t && !payment();
    bbSave->setEnabled(editing);
    bbCancel->setEnabled(editing);
    Panel1->setEnabled(editing);
    DBEdit1->setEnabled(editing);
    bbClose->setEnabled(!editing);
    bbAdd->setVisible(receipt && !editing);
    dbMode->setVisible(receipt);
    sbPrint->setVisible(receipt);
}

void TfmEdReceipts::showMode()
{
    const db::DataSet *t = ActiveSource.dataSet();
    if (!t || !t->active() || (!t->hasRecord() && t->state() == db::DataSetState::Browse))
        return;
    if (QAbstractButton *b = dbModeItems->button(int(t->fieldByName(u"PAYTYPE")->asInteger())))
        b->setChecked(true);
}

void TfmEdReceipts::clearGrid()
{
    m_rows.clear();
    m_allocatedOf = 0;
    QItems->clearContents();
    QItems->scrollToTop();
}

void TfmEdReceipts::refuse(const QString &item, const QString &message)
{
    // Noted before the message shows: the message box taking the keyboard leaves the field,
    // and that must not refuse the same entry a second time.
    m_refused = item;
    ui::dialogs().showMessage(message);
    // The number refused is selected: the next one typed replaces it.
    txtBalance->selectAll();
}

void TfmEdReceipts::focusFirstField()
{
    // A payment starts at its number; a receipt at Add, its fields being shut until then.
    QWidget *first = payment() ? static_cast<QWidget *>(txtChequeno) : bbAdd;
    if (first->isVisible() && first->isEnabled())
        first->setFocus();
}

void TfmEdReceipts::showLeft()
{
    txtLimit->setText(AmountText(m_left));
}

void TfmEdReceipts::bbAddClick()
{
    txtLimit->setText(AmountText(0));
    txtName->clear();
    txtBalance->clear();
    clearGrid();
    m_itemsOf.clear();
    SetDefaultBank();
    // The Add button hides now: the keyboard goes to the first field, not out of reach.
    DBEdit1->setFocus();
}

void TfmEdReceipts::SetDefaultBank()
{
    db::Table &t = header();
    if (t.state() == db::DataSetState::Browse)
        t.insert();
    // A payment is proposed the bank a till receipt is; only a till receipt keeps it unless
    // the user is above level 7.
    const bool tillReceipt = !payment() && m_document->till;
    if (tillReceipt || payment()) {
        db::Table &cashbook = dmRivex->taCashbook;
        if (cashbook.state() != db::DataSetState::Browse
            && text(cashbook, u"BANK").trimmed().isEmpty()) {
            const QString bank = proposedBank();
            if (!bank.isEmpty())
                put(cashbook, u"BANK", bank);
        }
    }
    cbBank->setEnabled(!tillReceipt || gUserLevel > 7);
}

void TfmEdReceipts::txtChequenoExit()
{
    const QString number = txtChequeno->text().trimmed();
    if (number.isEmpty()) {
        Panel1->setEnabled(false);
        return;
    }
    PostingDocument typed = *m_document;
    typed.number = number;
    m_document.set(typed);
    const QString holder = paymentHolding(number);
    m_refusedNumber = holder.isNull() ? QString() : number;
    if (!holder.isNull()) {
        Panel1->setEnabled(false);
        ui::dialogs().showMessage(
            holder.isEmpty() ? PaymentPosted : PaymentPosted + QLatin1Char('\r') + holder);
        return;
    }
    SetDefaultBank();
    Panel1->setEnabled(true);
}

// A payment number is one payment's, a creditor's or the cash book's: null when it is free,
// empty for a creditor payment, else the cash-book document that holds it.
QString TfmEdReceipts::paymentHolding(const QString &number) const
{
    const auto count = [&number](const char *table) {
        db::Query q(&dmRivex->dbRivex);
        q.setSql(QStringLiteral("Select Count(*) As N From %1\n"
                                "Where TRANSTYPE = :mtype And TRANSNO = :mtransno")
                     .arg(QLatin1String(table)));
        q.setParam(QStringLiteral("mtype"), QString(TransType::Payment));
        q.setParam(QStringLiteral("mtransno"), number);
        q.open();
        return q.fieldByName(u"N")->asInteger();
    };
    if (count("RvPurchases") > 0)
        return QLatin1String("");
    if (count("RvCashbook") > 0)
        return QStringLiteral("CashBook Payment No : ") + number;
    return {};
}

void TfmEdReceipts::customerChosen(const QString &code)
{
    // The account whose items are on offer, left again or chosen again, keeps its allocation.
    if (code.isEmpty() || (code == m_itemsOf && Query1.active()))
        return;
    db::Table &a = accounts();
    if (!a.locate(QStringLiteral("CUSTNO"), {code}))
        return;
    m_itemsOf = code;
    txtName->setText(text(a, u"CUSTNAME"));
    Query1.close();
    Query1.setParam(QStringLiteral("mcustno"), code);
    Query1.open();
    m_left = 0;
    txtLimit->setText(AmountText(0));
    txtBalance->clear();
    clearGrid();
    DBEdit8->setFocus();
    // The amount typed replaces the one shown, as when Tab reaches it.
    DBEdit8->selectAll();
}

void TfmEdReceipts::DBEdit2Exit()
{
    if (DBEdit2->updateRecord())
        customerChosen(DBEdit2->text().trimmed());
}

void TfmEdReceipts::SpeedButton1Click()
{
    if (!fmQClients || ui::dialogs().showModal(*fmQClients) != ui::mrOk)
        return;
    const QString code = accounts().fieldByName(u"CUSTNO")->asString();
    db::Table &t = header();
    if (t.state() == db::DataSetState::Browse)
        return;
    put(t, u"CUSTNO", code);
    DBEdit2->reset();
    customerChosen(code);
}

void TfmEdReceipts::DBEdit8Enter()
{
    txtBalance->clear();
}

// A new amount starts the allocation again; the amount the grid allocates, left unchanged,
// keeps it.
void TfmEdReceipts::DBEdit8Exit()
{
    if (!DBEdit8->updateRecord() || !ActiveSource.dataSet())
        return;
    const db::Table &t = header();
    const double amount = t.active() && (t.hasRecord() || t.state() != db::DataSetState::Browse)
        ? number(t, u"TRANSNET")
        : 0;
    if (!m_rows.empty() && isZeroMoney(amount - m_allocatedOf))
        return;
    clearGrid();
    m_left = amount;
    showLeft();
}

void TfmEdReceipts::txtBalanceKeyPress()
{
    allocate(true);
}

void TfmEdReceipts::txtBalanceExit()
{
    allocate(false);
}

void TfmEdReceipts::allocate(bool enter)
{
    const QString item = txtBalance->text().trimmed();
    if (item.isEmpty() || (!enter && item == m_refused))
        return;
    if (m_left < 0.005) {
        txtBalance->clear();
        return;
    }
    if (int(m_rows.size()) >= ItemRows) {
        refuse(item, GridFull);
        return;
    }
    if (!Query1.active() || !Query1.locate(QStringLiteral("TRANSNO"), {item})) {
        refuse(item, enter ? NotFoundOnEnter : NothingLeft);
        return;
    }
    // The first item of the number with something left: the till's and the office's series
    // may give two items one number. What the rows above took of an item is no longer open.
    const QString matched = text(Query1, u"TRANSNO");
    Allocation a;
    for (; !Query1.eof(); Query1.next()) {
        if (text(Query1, u"TRANSNO") != matched)
            continue;
        a.type = text(Query1, u"TRANSTYPE");
        a.number = text(Query1, u"TRANSNO");
        a.lineNo = Query1.fieldByName(u"LINENO")->value();
        a.amount = number(Query1, u"TRANSNET") - number(Query1, u"AMOUNTPAID");
        for (const Allocation &above : m_rows)
            if (above.type == a.type && above.lineNo == a.lineNo)
                a.amount -= above.allocated;
        if (a.amount >= 0.005)
            break;
    }
    if (a.amount < 0.005) {
        refuse(item, NothingLeft);
        return;
    }
    if (a.amount > m_left - 0.005) {
        a.allocated = m_left;
        a.balance = a.amount - m_left;
        m_left = 0;
    } else {
        a.allocated = a.amount;
        m_left -= a.amount;
    }
    if (m_rows.empty())
        m_allocatedOf = number(header(), u"TRANSNET");
    const int row = int(m_rows.size());
    const QString cells[]
        = {ui::Application::dateToStr(Query1.fieldByName(u"TRANSDATE")->asDate()), a.type,
            a.number, AmountText(a.amount), AmountText(a.allocated), AmountText(a.balance)};
    for (int c = 0; c < 6; ++c)
        QItems->setItem(row, c, new QTableWidgetItem(cells[c]));
    QItems->scrollToItem(QItems->item(row, 0));
    m_rows.push_back(a);
    showLeft();
    txtBalance->clear();
}

void TfmEdReceipts::SpeedButton2Click()
{
    const QString customer = DBEdit2->text().trimmed();
    if (customer.isEmpty() || !fmQSales)
        return;
    db::Query &list = fmQSales->Query1;
    list.close();
    list.setParam(QStringLiteral("mCustno"), customer);
    list.open();
    ui::dialogs().showModal(*fmQSales);
    if (list.active() && list.hasRecord())
        txtBalance->setText(text(list, u"TRANSNO"));
    txtBalance->setFocus();
    txtBalance->selectAll();
}

void TfmEdReceipts::bbSaveClick()
{
    if (!ui::updateFocusedControl())
        return;
    db::Table &t = header();
    if (t.state() == db::DataSetState::Browse)
        return;
    // The bank chosen in cbBank, on the document's pending cash-book row.
    db::Table &cashbook = dmRivex->taCashbook;
    const QString bank = cashbook.state() != db::DataSetState::Browse
        ? text(cashbook, u"BANK").trimmed()
        : QString();
    const bool numbered = payment() ? !txtChequeno->text().trimmed().isEmpty()
                                    : txtChequeno->text().trimmed().isEmpty();
    // The first field left blank is named and given the keyboard; everything typed stays.
    const struct
    {
        bool blank;
        QString name;
        QWidget *control;
    } required[] = {
        {text(t, u"CUSTNO").trimmed().isEmpty(), QStringLiteral("Account"), DBEdit2},
        {bank.isEmpty(), QStringLiteral("Bank"), cbBank},
        {!numbered, Label1->text(), txtChequeno},
    };
    for (const auto &r : required) {
        if (!r.blank)
            continue;
        ui::dialogs().showMessage(FieldBlankMessage(r.name));
        r.control->setFocus();
        return;
    }
    const double amount = number(t, u"TRANSNET");
    double allocated = 0;
    for (const Allocation &a : m_rows)
        allocated += a.allocated;
    // The grid was emptied whenever the amount was entered, so what it does not allocate of
    // the amount is what is left.
    const double left = amount - allocated;
    const bool inFull = isZeroMoney(left);
    if (!inFull && !isZeroMoney(allocated)) {
        ui::dialogs().showMessage(PartAllocated);
        return;
    }
    // The posting books the receipt or payment to the bank chosen, which the bank table has.
    if (dmRivex->taBanks.lookup(QStringLiteral("CODE"), {bank}, QStringLiteral("CODE")).isNull()) {
        ui::dialogs().showMessage(FieldBlankMessage(QStringLiteral("Bank")));
        cbBank->setFocus();
        return;
    }
    PostingDocument document = *m_document;
    document.bank = bank;
    if (payment())
        document.number = txtChequeno->text().trimmed();
    put(t, u"AMOUNTPAID", inFull ? amount : 0.0);
    put(t, u"SHIFTNO", dmRivex->Station.shiftNo);
    put(t, u"Tillno", dmRivex->Station.tillNo);
    put(t, u"CASHIER", dmRivex->Station.cashier);
    // A payment's allocation settles it as a receipt's does.
    if (!inFull)
        put(t, u"TRANSST", QString(PayStatus::NotPaid));
    else
        put(t, u"TRANSST",
            QString(isZeroMoney(amount - allocated) ? PayStatus::Paid : PayStatus::PartPaid));
    const std::vector<Allocation> rows = inFull ? m_rows : std::vector<Allocation> {};
    const int payType = int(number(t, u"PAYTYPE"));
    // A posting that fails gives the entry back as typed, the bank of its new cash-book row
    // too.
    const auto keepBank = qScopeGuard([&] {
        if (cashbook.state() != db::DataSetState::Browse && text(cashbook, u"BANK").isEmpty())
            put(cashbook, u"BANK", bank);
    });
    dmRivex->PostDocument(t, document, [&] {
        if (!payment()) {
            db::Table &shifts = dmRivex->taShifts;
            if (payType >= PayType::Cash && payType <= PayType::Voucher
                && shifts.locate(QStringLiteral("Shiftno;Cashier;Till"),
                    {dmRivex->Station.shiftNo, dmRivex->Station.cashier,
                        dmRivex->Station.tillNo})) {
                const QString column = QStringLiteral("Cash") + QString::number(payType);
                posting::writeRow(
                    shifts, false, [&] { put(shifts, column, number(shifts, column) + amount); });
            }
        }
        for (const Allocation &a : rows) {
            if (!Table1.locate(QStringLiteral("LINENO;TRANSTYPE"), {a.lineNo, a.type}))
                continue;
            posting::writeRow(Table1, false, [&] {
                const double paid = number(Table1, u"AMOUNTPAID") + a.allocated;
                put(Table1, u"AMOUNTPAID", paid);
                put(Table1, u"TRANSST",
                    QString(isZeroMoney(number(Table1, u"TRANSNET") - paid)
                            ? PayStatus::Paid
                            : PayStatus::PartPaid));
            });
        }
    });
    clearGrid();
    m_itemsOf.clear();
    m_left = 0;
    showLeft();
    txtBalance->clear();
    // The number is used up: the next payment is given its own, and leaving the box must not
    // find this one posted.
    if (payment())
        txtChequeno->clear();
    focusFirstField();
}

void TfmEdReceipts::bbCancelClick()
{
    CancelAccountEntry(header());
    if (payment()) {
        db::Table &s = dmRivex->taSuppliers;
        txtName->setText(posting::hasRow(s) ? text(s, u"CUSTNAME") : QString());
    } else {
        const db::Table &t = header();
        txtName->setText(posting::hasRow(t) ? text(t, u"CustName") : QString());
    }
    m_left = 0;
    txtLimit->setText(AmountText(0));
    txtBalance->clear();
    clearGrid();
    m_itemsOf.clear();
    // The payment given up gives up its number: leaving the box must not start it again.
    if (payment())
        txtChequeno->clear();
    focusFirstField();
}

void TfmEdReceipts::FormCloseQuery()
{
    if (ActiveSource.dataSet()) {
        CancelAccountEntry(header());
        header().setFiltered(false);
    }
    Table1.close();
    clearGrid();
    m_itemsOf.clear();
    m_left = 0;
}

void TfmEdReceipts::sbPrintClick()
{
    const db::Table &t = header();
    if (!fmReceipt || !posting::hasRow(t))
        return;
    db::Query &q = fmReceipt->Query1;
    q.close();
    q.setParam(QStringLiteral("mtransno"), text(t, u"TRANSNO"));
    q.open();
    struct Close
    {
        db::Query &q;
        int uncaught = std::uncaught_exceptions();
        ~Close()
        {
            db::cleanUp([this] { q.close(); }, uncaught);
        }
    } close {q};
    fmReceipt->Report.preview();
}

void TfmEdReceipts::reject()
{
    ui::handled([this] { FormCloseQuery(); });
    QDialog::reject();
}
