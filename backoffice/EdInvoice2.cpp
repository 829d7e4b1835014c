#include "backoffice/EdInvoice2.h"

#include "backoffice/EntryWindow.h"
#include "backoffice/PopMemo.h"
#include "data/Codes.h"
#include "data/DNote.h"
#include "data/Data.h"
#include "data/Invoice2.h"
#include "data/LineValues.h"
#include "data/PosDevices.h"
#include "data/Querys.h"
#include "data/Routines.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "platform/db/Filter.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbNavigator.h"
#include "platform/ui/DbText.h"
#include "platform/ui/TabOrder.h"
#include "pos/BrDateForm.h"
#include "pos/ItemEntry.h"
#include "pos/KeypadBase.h"
#include "pos/PostSale.h"
#include "pos/PrintDlg.h"
#include "pos/QClients.h"
#include "pos/QSerialno.h"
#include "pos/Qproducts.h"
#include "reports/RptPurchases.h"

#include <QAction>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

TfmEdInvoice2 *fmEdInvoice2 = nullptr;

namespace {

ui::DbEdit *edit(QWidget *parent, db::DataSource *source, const char *name, const char *field)
{
    auto *e = new ui::DbEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setDataSource(source);
    e->setDataField(QLatin1String(field));
    return e;
}

double number(const db::DataSet &ds, const char16_t *field)
{
    return ds.fieldByName(field)->asFloat();
}

bool flag(const db::DataSet &ds, const char16_t *field)
{
    return ds.fieldByName(field)->asBoolean();
}

} // namespace

TfmEdInvoice2::TfmEdInvoice2(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmEdInvoice2"));
    resize(760, 560);

    Label2 = new QLabel(QStringLiteral("Invoice No : "), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    DBText1 = new ui::DbText(this);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    DBText1->setDataSource(&ActiveSource);
    DBText1->setDataField(QStringLiteral("TRANSNO"));
    txtInvoiceNo = new QLineEdit(this);
    txtInvoiceNo->setObjectName(QStringLiteral("txtInvoiceNo"));
    txtInvoiceNo->hide();

    pnHeader = new QFrame(this);
    DBEdit5 = edit(pnHeader, &ActiveSource, "DBEdit5", "TRANSDATE");
    dbCustLook = new ui::DbLookupComboBox(pnHeader);
    dbCustLook->setObjectName(QStringLiteral("dbCustLook"));
    dbCustLook->setDataSource(&ActiveSource);
    dbCustLook->setDataField(QStringLiteral("CUSTNO"));
    dbCustLook->setKeyField(QStringLiteral("CUSTNO"));
    dbCustLook->setListField(QStringLiteral("CUSTNAME"));
    sbSearch = new QToolButton(pnHeader);
    sbSearch->setObjectName(QStringLiteral("sbSearch"));
    sbSearch->setText(QStringLiteral("..."));
    auto *party = new QHBoxLayout;
    party->addWidget(dbCustLook, 1);
    party->addWidget(sbSearch);
    gbDelivery = new QGroupBox(QStringLiteral("Delivery Details"), pnHeader);
    gbDelivery->setObjectName(QStringLiteral("gbDelivery"));
    DBSrn = edit(gbDelivery, &ActiveSource, "DBSrn", "DNOTENO");
    auto *delivery = new QFormLayout(gbDelivery);
    delivery->addRow(QStringLiteral("D/Note No."), DBSrn);
    DBEdit1 = edit(pnHeader, &ActiveSource, "DBEdit1", "TRNSAMOUNT");
    DBEdit2 = edit(pnHeader, &ActiveSource, "DBEdit2", "TRANSDISC");
    DBEdit3 = edit(pnHeader, &ActiveSource, "DBEdit3", "TRANSVAT");
    DBEdit4 = edit(pnHeader, &ActiveSource, "DBEdit4", "TRANSNET");
    auto *headerForm = new QFormLayout;
    headerForm->addRow(QStringLiteral("Date"), DBEdit5);
    headerForm->addRow(QStringLiteral("Account"), party);
    auto *totals = new QFormLayout;
    totals->addRow(QStringLiteral("Sub-Total : "), DBEdit1);
    totals->addRow(QStringLiteral("Discount : "), DBEdit2);
    totals->addRow(QStringLiteral("VAT : "), DBEdit3);
    totals->addRow(QStringLiteral("Total :"), DBEdit4);
    // The totals are only shown: Tab passes them by.
    for (ui::DbEdit *e : {DBEdit1, DBEdit2, DBEdit3, DBEdit4}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    auto *headerRow = new QHBoxLayout(pnHeader);
    headerRow->addLayout(headerForm, 2);
    headerRow->addWidget(gbDelivery, 1);
    headerRow->addLayout(totals, 1);

    m_items
        = std::make_unique<entry::ItemPanel>(*this, &DataSource, GroupCodes, QString(), QString());
    m_items->bindTo(*this);
    Discount1 = new QAction(QStringLiteral("Discount"), dbItems);
    Price1 = new QAction(QStringLiteral("Price"), dbItems);
    dbItems->addAction(Discount1);
    dbItems->addAction(Price1);
    dbItems->setContextMenuPolicy(Qt::ActionsContextMenu);

    nbNavigate = new ui::DbNavigator(this);
    nbNavigate->setObjectName(QStringLiteral("nbNavigate"));
    nbNavigate->setDataSource(&ActiveSource);
    nbNavigate->setVisibleButtons({ui::DbNavigator::First, ui::DbNavigator::Prior,
        ui::DbNavigator::Next, ui::DbNavigator::Last});
    bbAdd = ui::button(this, "bbAdd", QStringLiteral("&Add"));
    bbSave = ui::button(this, "bbSave", QStringLiteral("&Save"));
    bbCancel = ui::button(this, "bbCancel", QStringLiteral("&Cancel"));
    bbClose = ui::button(this, "bbClose", QStringLiteral("Close"));
    sbPrint = ui::button(this, "sbPrint", QStringLiteral("Print"));
    HideHeader1 = new QAction(QStringLiteral("Hide Header"), sbPrint);
    UnhideHeader1 = new QAction(QStringLiteral("Unhide Header"), sbPrint);
    sbPrint->addAction(HideHeader1);
    sbPrint->addAction(UnhideHeader1);
    sbPrint->setContextMenuPolicy(Qt::ActionsContextMenu);
    entry::layOutLineWindow(*this, {Label2, DBText1, txtInvoiceNo}, sbPrint, pnHeader, pnItems,
        nullptr, nbNavigate, {bbAdd, bbSave, bbCancel, bbClose});

    m_items->connectTo(*this);
    ui::onClick(bbAdd, [this] { bbAddClick(); });
    ui::onClick(bbSave, [this] { bbSaveClick(); });
    ui::onClick(bbCancel, [this] { bbCancelClick(); });
    ui::onClick(bbClose, [this] { bbCloseClick(); });
    ui::onClick(sbPrint, [this] { sbPrintClick(); });
    connect(sbSearch, &QToolButton::clicked, this,
        [this] { ui::handled([this] { sbSearchClick(); }); });
    connect(Discount1, &QAction::triggered, this,
        [this] { ui::handled([this] { Discount1Click(); }); });
    connect(Price1, &QAction::triggered, this, [this] { ui::handled([this] { Price1Click(); }); });
    connect(HideHeader1, &QAction::triggered, this, [this] { HideHeader1Click(); });
    connect(UnhideHeader1, &QAction::triggered, this, [this] { UnhideHeader1Click(); });
    connect(dbItems, &QAbstractItemView::doubleClicked, this,
        [this] { ui::handled([this] { dbItemsDblClick(); }); });
    // The number is checked each time the box is left, as on Return: Qt 6 reports
    // editingFinished only after a change, so an empty box left again would pass unwarned.
    txtInvoiceNo->installEventFilter(this);
    connect(txtInvoiceNo, &QLineEdit::returnPressed, this, [this] { invoiceNoLeft(); });
    m_listener = ActiveSource.addListener([this](db::DataSource::Event e, db::Field *) {
        if (e == db::DataSource::Event::StateChanged || e == db::DataSource::Event::ActiveChanged)
            ActiveSourceStateChange();
    });
    ActiveSourceStateChange();
    ui::orderTabsByLayout(*this);
}

TfmEdInvoice2::~TfmEdInvoice2()
{
    ActiveSource.removeListener(m_listener);
}

// ---- launcher --------------------------------------------------------------------------------

void TfmEdInvoice2::setNumberLabel(const QString &text)
{
    Label2->setText(text);
}

void TfmEdInvoice2::setActiveSource(db::DataSource *source)
{
    ActiveSource.setDataSet(source ? source->dataSet() : nullptr);
    ActiveSourceStateChange();
}

void TfmEdInvoice2::setLineSource(db::DataSource *source)
{
    DataSource.setDataSet(source ? source->dataSet() : nullptr);
}

void TfmEdInvoice2::setCustomerList(db::DataSource *source)
{
    dbCustLook->setListSource(source);
}

void TfmEdInvoice2::showTypedNumber(bool shown)
{
    txtInvoiceNo->setHidden(!shown);
    ActiveSourceStateChange();
}

void TfmEdInvoice2::setTypedNumber(const QString &text)
{
    txtInvoiceNo->setText(text);
}

void TfmEdInvoice2::focusTypedNumber()
{
    txtInvoiceNo->setFocus();
}

int TfmEdInvoice2::show()
{
    return ui::dialogs().showModal(*this);
}

// ---- the tables ------------------------------------------------------------------------------

db::Table *TfmEdInvoice2::header() const
{
    return static_cast<db::Table *>(ActiveSource.dataSet());
}

db::Table &TfmEdInvoice2::lines() const
{
    Q_ASSERT(DataSource.dataSet());
    return *static_cast<db::Table *>(DataSource.dataSet());
}

bool TfmEdInvoice2::editing() const
{
    return entry::isEditing(header());
}

bool TfmEdInvoice2::purchase() const
{
    return is(TransType::GoodsReceived) || is(TransType::PurchaseReturn);
}

void TfmEdInvoice2::focusItem()
{
    txtItem->setFocus();
}

// The header shows the document's totals, summed from its lines.
void TfmEdInvoice2::refreshHeaderTotals()
{
    db::Table *h = header();
    if (!editing())
        return;
    const DocumentTotals totals = dmRivex->EnteredTotals();
    h->fieldByName(u"TRNSAMOUNT")->setValue(totals.gross);
    h->fieldByName(u"TRANSDISC")->setValue(totals.discount);
    h->fieldByName(u"TRANSVAT")->setValue(totals.vat);
    h->fieldByName(u"TRANSLEVY")->setValue(totals.levy);
    h->fieldByName(u"TRANSNET")->setValue(totals.net);
}

// ---- opening and state -----------------------------------------------------------------------

void TfmEdInvoice2::showEvent(QShowEvent *event)
{
    m_document.shown(*event);
    QDialog::showEvent(event);
    ui::handled([this] { FormActivate(); });
}

void TfmEdInvoice2::hideEvent(QHideEvent *event)
{
    m_document.hidden(*event);
    QDialog::hideEvent(event);
}

void TfmEdInvoice2::FormActivate()
{
    db::Table &stocks = dmRivex->taStocks;
    stocks.setFilter(db::Filter::eq(QStringLiteral("Whouse"), dmRivex->Station.warehouse));
    stocks.setFiltered(true);
    gHidePurchaseHeader = false;
    gSerialFrom = 0;
    gSerialTo = 0;
    m_items->groups->fillFirst();
    if (fmQClients && dbCustLook->listSource())
        fmQClients->QSource.setDataSet(dbCustLook->listSource()->dataSet());
}

void TfmEdInvoice2::ActiveSourceStateChange()
{
    const bool entering = editing();
    if (!entering)
        m_lineDiscountPct = 0; // the document it was given for is saved or dropped
    bbSave->setEnabled(entering);
    bbCancel->setEnabled(entering);
    bbClose->setEnabled(!entering);
    nbNavigate->setEnabled(!entering);
    sbPrint->setEnabled(!entering);
    // A purchase document starts from the invoice-number box while it is shown.
    bbAdd->setVisible(!entering && !(purchase() && !txtInvoiceNo->isHidden()));
    pnItems->setEnabled(entering);
    gbDelivery->setEnabled(entering);
    sbSearch->setEnabled(entering);
    dbCustLook->setReadOnly(!entering);
    DBEdit5->setReadOnly(!entering);
    gbDelivery->setVisible(
        is(TransType::CashSale) || is(TransType::Invoice) || is(TransType::CreditNote));
}

// ---- item entry ------------------------------------------------------------------------------

void TfmEdInvoice2::sbHidenClick()
{
    enterItem(txtItem->text());
}

// The selling price of the product, or the price asked for it.
double TfmEdInvoice2::sellingRulePrice() const
{
    const db::Table &stock = dmRivex->taStocks;
    gLinePrice = pos::sellingPrice(stock, QDate::currentDate());
    if (dmRivex->Station.askPrice || flag(stock, u"SERV"))
        pos::askUnitPrice();
    return gLinePrice;
}

// Starts a new line. The grid shows it after the lines entered, where it stays once posted: a
// memo line is seen before its product's line, also while a price is asked for that line.
void TfmEdInvoice2::appendLine()
{
    // The grid has shown why it could not; the item is not entered.
    if (!dbItems->appendRow())
        throw SilentAbort();
}

// Writes the price, cost, VAT and warehouse of the product into the line being entered and
// posts it; an order line has no cost and stores none.
void TfmEdInvoice2::writeLine(bool)
{
    const db::Table &stock = dmRivex->taStocks;
    db::Table &line = lines();
    line.fieldByName(u"UNIT_PRICE")->setValue(gLinePrice);
    if (db::Field *cost = line.findField(u"COST_PRICE"))
        cost->setValue(number(stock, u"CURR_COST"));
    line.fieldByName(u"VAT")->setValue(number(stock, u"VatRate"));
    line.fieldByName(u"WHOUSE")->setValue(stock.fieldByName(u"WHOUSE")->asString());
    line.post();
}

// The line total asked after a line whose price may be overridden; a line of no quantity keeps
// its price.
void TfmEdInvoice2::askLineTotal()
{
    db::Table &line = lines();
    const double quantity = number(line, u"QUANTITY");
    const double cost = line.findField(u"COST_PRICE") ? number(line, u"COST_PRICE")
                                                      : number(dmRivex->taStocks, u"CURR_COST");
    gPriceKind = 1;
    gPriceEntry = true;
    gMinPrice = cost * quantity;
    gLinePrice = number(line, u"Total");
    struct PriceEntryOff
    {
        ~PriceEntryOff() { gPriceEntry = false; }
    } off;
    const auto typed
        = pos::askValue(QStringLiteral("Input Value"), QString::number(gLinePrice, 'g', 15));
    if (!typed || quantity == 0)
        return;
    line.edit();
    line.fieldByName(u"UNIT_PRICE")->setValue(*typed / quantity);
    line.post();
}

void TfmEdInvoice2::enterItem(const QString &code)
{
    // The document keeps its own title; only a cash sale entered here is the office's.
    if (is(TransType::CashSale) && m_document->title != QLatin1String("Cash Sale (BOF)")) {
        PostingDocument document = *m_document;
        document.title = QStringLiteral("Cash Sale (BOF)");
        m_document.set(document);
    }
    if (fmPrintDlg)
        fmPrintDlg->Label1->setText(QStringLiteral("Print ?"));
    gTenderEntry = false;
    gSerialFrom = 0;
    gSerialTo = 0;
    gPriceKind = 0;
    if (code.isEmpty())
        return;
    if (!pos::locateProduct(code)) {
        if (const auto chosen = pos::searchProduct(code)) {
            txtItem->setText(*chosen);
            txtItem->selectAll();
            enterItem(*chosen);
        } else {
            txtItem->selectAll();
        }
        return;
    }
    const db::Table &stock = dmRivex->taStocks;
    gDisplayMode = 1;
    ShowPoleDisplayLine();
    gItemWeighted = flag(stock, u"WEIGHTED");
    gPriceEntry = false;
    db::Table &line = lines();
    if (flag(stock, u"PRODUCT") && PopMemo) {
        if (const auto memo = PopMemo->Ask(&DataSource)) {
            appendLine();
            line.fieldByName(u"ITEM_MEMO")->setValue(memo->trimmed());
        }
    }
    const QString productCode = stock.fieldByName(u"PROD_CODE")->asString();
    const bool quantityAsked = flag(stock, u"ASKQUANTITY");
    if (quantityAsked) {
        const auto quantity = pos::askQuantity(stock.fieldByName(u"PROD_NAME")->asString());
        if (!quantity) {
            // Nothing is entered: a memo line opened for the item goes with it.
            if (line.state() == db::DataSetState::Insert)
                line.cancel();
            return;
        }
        gSerialised = flag(stock, u"Serialised");
        if (line.state() != db::DataSetState::Insert)
            appendLine();
        line.fieldByName(u"PROD_CODE")->setValue(productCode);
        line.fieldByName(u"QUANTITY")->setValue(*quantity);
        line.fieldByName(u"DISC")->setValue(m_lineDiscountPct);
        if (is(TransType::CashSale) || is(TransType::Invoice)) {
            sellingRulePrice();
        } else {
            // Credit notes propose the selling price; purchases and deliveries the cost.
            const double proposal = is(TransType::CreditNote)
                ? number(stock, u"UNIT_PRICEINCL")
                : data::costInclVat(number(stock, u"CURR_COST"), number(stock, u"VatRate"));
            gPriceEntry = true;
            const auto typed
                = pos::askValue(QStringLiteral("Input Value"), QString::number(proposal, 'g', 15));
            gPriceEntry = false;
            gLinePrice = typed ? *typed : proposal;
        }
        writeLine(true);
        if (dmRivex->Station.priceOverride && (dmRivex->Station.askPrice || flag(stock, u"SERV")))
            askLineTotal();
    } else {
        gSerialised = flag(stock, u"Serialised");
        // A memo line still open is a line of its own, before the product's.
        if (line.state() == db::DataSetState::Insert)
            line.post();
        appendLine();
        line.fieldByName(u"PROD_CODE")->setValue(productCode);
        line.fieldByName(u"QUANTITY")->setValue(1.0);
        line.fieldByName(u"DISC")->setValue(m_lineDiscountPct);
        sellingRulePrice();
        writeLine(false);
    }
    gSerialFrom = 0;
    gSerialTo = 0;
    if (gSerialised && !pos::captureSerials(DataSource, quantityAsked)) {
        sbDelete1Click();
        return;
    }
    gDisplayMode = 2;
    ShowPoleDisplayLine(line);
    txtItem->clear();
    refreshHeaderTotals();
    focusItem();
}

// ---- quick groups and keys -------------------------------------------------------------------

void TfmEdInvoice2::QuickGroupClick(int button)
{
    if (m_items->pickGroup(button))
        sbHidenClick();
}

void TfmEdInvoice2::bbPriorClick()
{
    m_items->pagePrior();
}

void TfmEdInvoice2::bbNextClick()
{
    m_items->pageNext();
}

void TfmEdInvoice2::FormKeyDown(int key)
{
    switch (key) {
    case Qt::Key_F3:
        m_items->searchProduct();
        break;
    default:
        entry::showBrowseWindow(key);
        break;
    }
}

void TfmEdInvoice2::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_F3 || key == Qt::Key_F6 || key == Qt::Key_F7) {
        ui::handled([this, key] { FormKeyDown(key); });
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfmEdInvoice2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtInvoiceNo && event->type() == QEvent::FocusOut) {
        // Not when a message box or a popup takes the focus for a moment.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            invoiceNoLeft();
        return false;
    }
    if (m_items->enterPressed(watched, event)) {
        ui::handled([this] { sbHidenClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- clearing lines --------------------------------------------------------------------------

void TfmEdInvoice2::dbItemsDblClick()
{
    if (!lines().isEmpty())
        ClearPanel->show();
    focusItem();
}

void TfmEdInvoice2::sbDelete1Click()
{
    db::Table &line = lines();
    if (line.isEmpty())
        return;
    // A failed log row is reported once the line is gone; the rest is then skipped.
    pos::clearLine(line);
    ClearPanel->hide();
    refreshHeaderTotals();
    focusItem();
}

void TfmEdInvoice2::sbDeleteAllClick()
{
    db::Table &line = lines();
    {
        const db::ControlsOff quiet(line);
        line.autoCalcFields = false;
        struct CalcOn
        {
            db::Table &t;
            ~CalcOn() { t.autoCalcFields = true; }
        } calcOn {line};
        for (line.first(); !line.eof(); line.first())
            pos::clearLine(line);
    }
    ClearPanel->hide();
    refreshHeaderTotals();
    focusItem();
    m_lineDiscountPct = 0;
}

void TfmEdInvoice2::sbContinueClick()
{
    ClearPanel->hide();
    lines().enableControls();
    refreshHeaderTotals();
    focusItem();
}

// ---- discount and price of a line ------------------------------------------------------------

void TfmEdInvoice2::Discount1Click()
{
    if (!pos::askLineDiscount(m_lineDiscountPct))
        return;
    db::Table *h = header();
    db::Table &line = lines();
    if (!h || h->state() != db::DataSetState::Insert || line.isEmpty())
        return; // the percent applies to the lines entered next
    try {
        const db::ControlsOff quiet(line);
        line.edit();
        line.fieldByName(u"DISC")->setValue(m_lineDiscountPct);
        line.post();
    } catch (...) {
        m_lineDiscountPct = 0;
        throw;
    }
    refreshHeaderTotals();
    m_lineDiscountPct = 0;
}

void TfmEdInvoice2::Price1Click()
{
    db::Table &line = lines();
    const double current = line.isEmpty() ? 0 : number(line, u"Total");
    const auto total = pos::askLineTotal(current);
    db::Table *h = header();
    if (!total || !h || h->state() != db::DataSetState::Insert || line.isEmpty())
        return;
    const double quantity = number(line, u"QUANTITY");
    if (quantity == 0)
        return; // a line of no quantity keeps its price
    {
        const db::ControlsOff quiet(line);
        line.edit();
        line.fieldByName(u"UNIT_PRICE")->setValue(*total / quantity);
        line.post();
    }
    refreshHeaderTotals();
}

// ---- header ----------------------------------------------------------------------------------

void TfmEdInvoice2::sbSearchClick()
{
    if (!fmQClients || ui::dialogs().showModal(*fmQClients) != ui::mrOk)
        return;
    header()->fieldByName(u"CUSTNO")->setValue(gLookupAccount);
}

void TfmEdInvoice2::bbAddClick()
{
    if (is(TransType::PurchaseReturn)) {
        txtInvoiceNo->show();
        txtInvoiceNo->clear();
        txtInvoiceNo->setFocus();
        ActiveSourceStateChange();
        return;
    }
    db::Table *h = header();
    h->insert();
    if (is(TransType::CashSale))
        h->fieldByName(u"CUSTNO")->setValue(QStringLiteral("CASH01"));
    DBEdit5->setFocus();
}

// ---- save and print -------------------------------------------------------------------------

// The document is saved whole in one transaction: the till takings of a document saved with
// the till's way, the header's post (numbering, lines stamped and booked, delivery header,
// ledger) and the automatic receipt of a cash sale. A failure keeps nothing of it and leaves
// the document open as typed. The print follows the commit.
void TfmEdInvoice2::bbSaveClick()
{
    setNumber(txtInvoiceNo->text());
    db::Table *h = header();
    if (!h || !editing())
        return;
    // A purchase document is saved under the supplier's number, never without one.
    if (purchase() && m_document->number.trimmed().isEmpty()) {
        ui::dialogs().showMessage(QStringLiteral("No Number was Entered."));
        txtInvoiceNo->setFocus();
        return;
    }
    if (lines().isEmpty()) {
        ui::dialogs().showMessage(QString(NothingToPost));
        focusItem();
        return;
    }
    if (h->fieldByName(u"CUSTNO")->asString().trimmed().isEmpty()
        || !h->fieldByName(u"TRANSNO")->asString().trimmed().isEmpty()) {
        ui::dialogs().showMessage(QStringLiteral(
            "A required field has been left blank !!!.\rPlease check and rectify."));
        dbCustLook->setFocus();
        return;
    }
    if (!ConfirmYesNo(QStringLiteral("You have selected to SAVE !!! Do you wish to Continue")))
        return;
    refreshHeaderTotals();
    const QString type = m_document->transType;
    const bool cashSale = type == TransType::CashSale;
    const bool tillDocument = m_document->till && (cashSale || type == TransType::Invoice);
    const qint64 payType = tillDocument ? h->fieldByName(u"PAYTYPE")->asInteger() : 0;
    // A sales invoice is on account, whatever menu opened it; so is a till cash sale that was
    // not paid in cash or by cheque.
    if (type == TransType::Invoice
        || (tillDocument && !(payType == PayType::Cash || payType == PayType::Cheque))) {
        h->fieldByName(u"PAYTYPE")->setValue(PayType::OnAccount);
        h->fieldByName(u"AMOUNTPAID")->setValue(0.0);
        if (type == TransType::Invoice)
            h->fieldByName(u"TRANSST")->setValue(QString(PayStatus::NotPaid));
    } else if (tillDocument || cashSale) {
        // A cash sale is paid in full by its automatic receipt, whichever window saves it.
        h->fieldByName(u"AMOUNTPAID")->setValue(number(*h, u"TRANSNET"));
    }
    if (cashSale)
        h->fieldByName(u"TRANSST")->setValue(QString(PayStatus::Paid));
    if (tillDocument) {
        h->fieldByName(u"SHIFTNO")->setValue(dmRivex->Station.shiftNo);
        h->fieldByName(u"Tillno")->setValue(dmRivex->Station.tillNo);
        h->fieldByName(u"CASHIER")->setValue(dmRivex->Station.cashier);
    }

    TdmRivex &rv = *dmRivex;
    // The window's own document: a till document only as this window enters it, whatever the
    // till or another window did meanwhile.
    PostingDocument document = *m_document;
    document.till = tillDocument;
    // The receipt is a sales header of its own: the sale is found again by its keys.
    QVariant lineNo;
    QString transNo;
    const auto restore = [&] {
        if (!transNo.isEmpty())
            rv.taSales.locate(QStringLiteral("LINENO;TRANSTYPE;TRANSNO"), {lineNo, type, transNo});
    };
    try {
        rv.PostDocument(*h, document, [&] {
            lineNo = h->fieldByName(u"LINENO")->value();
            const QString posted = h->fieldByName(u"TRANSNO")->asString();
            if (tillDocument) {
                takeShiftTakings(*h);
                // The header's own post books the lines of an office document only: a till
                // document's take the number and are posted again, which books each once.
                rv.StampSalesLines(*h);
            }
            if (cashSale)
                postAutoReceipt(*h);
            transNo = posted;
        });
    } catch (...) {
        transNo.clear();
        restore();
        throw;
    }
    restore();
    sbPrintClick();
}

// The cashier's shift row takes the document's net: a cash or cheque sale as paid, everything
// else on account. A shift row not on file is left alone.
void TfmEdInvoice2::takeShiftTakings(db::Table &h)
{
    const qint64 payType = h.fieldByName(u"PAYTYPE")->asInteger();
    const bool paid
        = is(TransType::CashSale) && (payType == PayType::Cash || payType == PayType::Cheque);
    dmRivex->AddShiftTakings(paid ? int(payType) : 5, number(h, u"TRANSNET"));
}

// The cash sale is received at once into the station's bank (GST of RvLastno); a bank not on
// file gives the receipt none.
void TfmEdInvoice2::postAutoReceipt(db::Table &h)
{
    const double net = std::fabs(number(h, u"TRANSNET"));
    PostTillReceipt(QStringLiteral("POS Auto Receipt "),
        {{u"CUSTNO", h.fieldByName(u"CUSTNO")->asString()}, {u"TRNSAMOUNT", net},
            {u"TRANSNET", net}, {u"AMOUNTPAID", net},
            {u"DNOTENO", h.fieldByName(u"TRANSNO")->asString()},
            {u"TRANSST", QString(PayStatus::Paid)}});
}

// The printed form of the document the header stands on, after the printer question: the
// purchase advice for goods received and returns, the delivery note, or the invoice form.
void TfmEdInvoice2::sbPrintClick()
{
    if (!ConfirmYesNo(QStringLiteral("Please Make sure the printer is online and has paper")))
        return;
    if (purchase()) {
        fmRptPurchases->Prepare(
            m_document->transType, *header(), TfmRptPurchases::Caller::DocumentEntry);
        fmRptPurchases->Report.preview();
        return;
    }
    PrepareDocumentReport(m_document->transType);
    report::Report &form
        = is(TransType::DeliveryNote) ? fmDNote->QuickRep1 : fmInvoice2->QuickRep1;
    form.preview();
}

void TfmEdInvoice2::bbCloseClick()
{
    gCurrencyCode = QStringLiteral("LOC");
    close();
}

// The document being entered is dropped; the header's own events ask first and take its lines.
void TfmEdInvoice2::bbCancelClick()
{
    if (db::Table *h = header(); h && editing())
        h->cancel();
    refreshHeaderTotals();
}

// The exit moves the focus itself: that move does not check the box a second time.
void TfmEdInvoice2::invoiceNoLeft()
{
    if (m_leavingInvoiceNo || !txtInvoiceNo->isVisible())
        return;
    const QScopedValueRollback<bool> leaving(m_leavingInvoiceNo, true);
    ui::handled([this] { txtInvoiceNoExit(); });
}

void TfmEdInvoice2::txtInvoiceNoExit()
{
    const QString number = txtInvoiceNo->text().trimmed();
    if (number.isEmpty()) {
        ui::dialogs().showMessage(QStringLiteral("No Number was Entered."));
        bbClose->setFocus();
        return;
    }
    db::Table *h = header();
    if (!h->lookup(QStringLiteral("TRANSTYPE;TRANSNO"), {m_document->transType, number},
              QStringLiteral("TRANSNO"))
             .isNull()) {
        ui::dialogs().showMessage(m_document->title + QStringLiteral(" already posted."));
        txtInvoiceNo->clear();
        txtInvoiceNo->setFocus();
        return;
    }
    setNumber(number);
    if (!editing())
        h->insert();
}

// The supplier's number typed for the document is the number it is entered and posted under.
void TfmEdInvoice2::setNumber(const QString &number)
{
    PostingDocument document = *m_document;
    document.number = number;
    m_document.set(document);
}

void TfmEdInvoice2::HideHeader1Click()
{
    gHidePurchaseHeader = true;
}

void TfmEdInvoice2::UnhideHeader1Click()
{
    gHidePurchaseHeader = false;
}

// ---- closing ---------------------------------------------------------------------------------

bool TfmEdInvoice2::FormCloseQuery()
{
    // The launcher filtered the headers for this window only: the next window reads them whole.
    if (db::Table *h = header(); h && h->active() && !editing())
        h->setFiltered(false);
    ActiveSource.setDataSet(nullptr);
    DataSource.setDataSet(nullptr);
    return true;
}

void TfmEdInvoice2::reject()
{
    // Escape gives up the document being entered, through Cancel and its question; the
    // window closes by it only when nothing is entered.
    if (editing())
        ui::handled([this] { bbCancelClick(); });
    else
        QDialog::reject();
}

void TfmEdInvoice2::done(int result)
{
    FormCloseQuery();
    QDialog::done(result);
}
