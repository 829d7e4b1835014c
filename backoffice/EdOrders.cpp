/*
 * Enters POS sales orders. The header source is pointed at the data module's taLocal, filtered to
 * the sales-order type while the window is shown, and the line source at taOrders. An ItemPanel
 * supplies the item field, quick groups, lines grid and clear panel. A code typed or picked while
 * an order is being entered adds a posted line. Save sets a fixed customer and posts the header
 * through PostDocument with the window's document. Cancel drops the inserted order. A listener on
 * the header source drives the buttons and the number and total labels. FormActivate must run
 * before any entry, and every close path clears the sources and the filter.
 */
#include "backoffice/EdOrders.h"

#include "backoffice/EntryWindow.h"
#include "data/Codes.h"
#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/db/Filter.h"
#include "platform/db/Table.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbNavigator.h"
#include "platform/ui/TabOrder.h"
#include "pos/BrDateForm.h"
#include "pos/ItemEntry.h"
#include "pos/KeypadBase.h"
#include "pos/PrintDlg.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmEdOrders *fmEdOrders = nullptr;

namespace {

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

TfmEdOrders::TfmEdOrders(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmEdOrders"));
    setWindowTitle(QStringLiteral("Enter Orders/Prescriptions"));
    // The document handed to PostDocument on Save is a till sales order.
    PostingDocument order;
    order.transType = TransType::SalesOrder;
    order.title = QStringLiteral("Sales Order (POS)");
    order.till = true;
    m_document.set(order);
    resize(640, 480);

    auto *numberCaption = new QLabel(QStringLiteral("Order No : "), this);
    txtLast = label(this, "txtLast", QStringLiteral("0"));
    auto *totalCaption = new QLabel(QStringLiteral("Total :"), this);
    txtSubTotal = label(this, "txtSubTotal", QStringLiteral("0.00"));

    // The panel works on the line source, with "Quantity" and "Price" as its captions.
    m_items = std::make_unique<entry::ItemPanel>(
        *this, &DataSource, GroupCodes, QStringLiteral("Quantity"), QStringLiteral("Price"));
    m_items->bindTo(*this);
    txtItem->setPlaceholderText(QStringLiteral("Stock Code/BarCode"));

    nbNavigate = new ui::DbNavigator(this);
    nbNavigate->setObjectName(QStringLiteral("nbNavigate"));
    nbNavigate->setDataSource(&ActiveSource);
    nbNavigate->setVisibleButtons({ui::DbNavigator::First, ui::DbNavigator::Prior,
        ui::DbNavigator::Next, ui::DbNavigator::Last});
    bbAdd = ui::button(this, "bbAdd", QStringLiteral("New"));
    bbSave = ui::button(this, "bbSave", QStringLiteral("&Save"));
    bbCancel = ui::button(this, "bbCancel", QStringLiteral("Cancel"));
    bbClose = ui::button(this, "bbClose", QStringLiteral("Close"));
    auto *top = new QHBoxLayout;
    for (QWidget *w : {numberCaption, txtLast})
        top->addWidget(w);
    top->addStretch(1);
    top->addWidget(totalCaption);
    top->addWidget(txtSubTotal);
    auto *buttonLine = new QHBoxLayout;
    buttonLine->addWidget(nbNavigate);
    buttonLine->addStretch(1);
    for (QPushButton *b : {bbAdd, bbSave, bbCancel, bbClose})
        buttonLine->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pnItems, 1);
    layout->addLayout(buttonLine);

    m_items->connectTo(*this);
    ui::onClick(bbAdd, [this] { bbAddClick(); });
    ui::onClick(bbSave, [this] { bbSaveClick(); });
    ui::onClick(bbCancel, [this] { bbCancelClick(); });
    ui::onClick(bbClose, [this] { bbCloseClick(); });
    connect(dbItems, &QAbstractItemView::doubleClicked, this,
        [this] { ui::handled([this] { dbItemsDblClick(); }); });
    // State and active changes refresh both the buttons and the labels. Scrolling and field edits
    // refresh the labels only. The destructor removes this listener.
    m_listener = ActiveSource.addListener([this](db::DataSource::Event e, db::Field *) {
        using Event = db::DataSource::Event;
        if (e == Event::StateChanged || e == Event::ActiveChanged)
            ActiveSourceStateChange();
        else if (e == Event::Scrolled || e == Event::FieldChanged)
            ActiveSourceDataChange();
    });
    // Runs once with no header bound, so Add is disabled and the labels read "0".
    ActiveSourceStateChange();
    ui::orderTabsByLayout(*this);
}

TfmEdOrders::~TfmEdOrders()
{
    ActiveSource.removeListener(m_listener);
}

// ---- the tables ------------------------------------------------------------------------------

db::Table *TfmEdOrders::header() const
{
    // Returns null before FormActivate and after FormCloseQuery, so callers test the result.
    return static_cast<db::Table *>(ActiveSource.dataSet());
}

db::Table &TfmEdOrders::lines() const
{
    // Line work is valid only between FormActivate and FormCloseQuery.
    Q_ASSERT(DataSource.dataSet());
    return *static_cast<db::Table *>(DataSource.dataSet());
}

bool TfmEdOrders::editing() const
{
    return entry::isEditing(header());
}

void TfmEdOrders::resetLabels()
{
    txtLast->setText(QStringLiteral("0"));
    txtSubTotal->setText(entry::controlText(0));
}

void TfmEdOrders::showSubTotal()
{
    txtSubTotal->setText(entry::controlText(dmRivex->EnteredTotals().net));
}

void TfmEdOrders::focusItem()
{
    txtItem->setFocus();
}

// ---- opening, closing and state -------------------------------------------------------------

void TfmEdOrders::showEvent(QShowEvent *event)
{
    m_document.shown(*event);
    QDialog::showEvent(event);
    // FormActivate runs on every show, rebinding the sources and filter that FormCloseQuery
    // cleared.
    ui::handled([this] { FormActivate(); });
}

void TfmEdOrders::hideEvent(QHideEvent *event)
{
    m_document.hidden(*event);
    QDialog::hideEvent(event);
}

// The window works on the data module's order tables, showing sales orders only.
void TfmEdOrders::FormActivate()
{
    TdmRivex &rv = *dmRivex;
    // Only rows whose Transtype equals the sales-order code are visible while the window is open.
    rv.taLocal.setFilter(
        db::Filter::eq(QStringLiteral("Transtype"), QString(TransType::SalesOrder)));
    rv.taLocal.setFiltered(true);
    ActiveSource.setDataSet(&rv.taLocal);
    DataSource.setDataSet(&rv.taOrders);
    m_items->groups->fillFirst();
    ActiveSourceStateChange();
}

bool TfmEdOrders::FormCloseQuery()
{
    // Restores the caption that txtItemKeyPress switched to "Print Order ?".
    if (fmPrintDlg)
        fmPrintDlg->Label1->setText(QStringLiteral("Print Receipt ?"));
    ActiveSource.setDataSet(nullptr);
    DataSource.setDataSet(nullptr);
    // Lifting the filter lets other users of taLocal see every transaction type again.
    if (dmRivex) {
        dmRivex->taLocal.setFiltered(false);
        dmRivex->taLocal.setFilter({});
    }
    return true;
}

void TfmEdOrders::ActiveSourceStateChange()
{
    // While an order is being entered, Save and Cancel are enabled, Close and the navigator are
    // disabled, and Add is hidden. Outside entry it is the reverse.
    const bool entering = editing();
    bbSave->setEnabled(entering);
    bbCancel->setEnabled(entering);
    bbClose->setEnabled(!entering);
    nbNavigate->setEnabled(!entering);
    bbAdd->setVisible(!entering);
    // Without its headers (their set-up refused) the window enters nothing.
    bbAdd->setEnabled(header() != nullptr);
    pnItems->setEnabled(entering);
    ActiveSourceDataChange();
}

// The labels follow the order the header stands on; one not yet numbered shows "0".
void TfmEdOrders::ActiveSourceDataChange()
{
    const db::Table *h = header();
    // With no header, a closed table or an empty one, both labels fall back to zero.
    if (!h || !h->active() || !h->hasRecord()) {
        resetLabels();
        return;
    }
    const QString number = h->fieldByName(u"TRANSNO")->asString().trimmed();
    txtLast->setText(number.isEmpty() ? QStringLiteral("0") : number);
    txtSubTotal->setText(entry::controlText(h->fieldByName(u"TRANSNET")->asFloat()));
}

void TfmEdOrders::reject()
{
    // Escape is ignored while an order is being entered. Otherwise the window closes through done.
    if (!editing())
        QDialog::reject();
}

void TfmEdOrders::done(int result)
{
    // Every close path, whether Close or Escape, goes through here, so the sources and filter are
    // always cleared.
    FormCloseQuery();
    QDialog::done(result);
}

// ---- item entry ------------------------------------------------------------------------------

// A product found by code or barcode in dmRivex->Station.warehouse joins the order at its current
// cost; a code found neither way is passed over without a word.
void TfmEdOrders::txtItemKeyPress()
{
    // Codes typed outside entry are ignored.
    if (!editing())
        return;
    if (fmPrintDlg)
        fmPrintDlg->Label1->setText(QStringLiteral("Print Order ?"));
    gTenderEntry = false;
    const QString code = txtItem->text();
    // locateProduct leaves taStocks on the product that is read below.
    if (code.isEmpty() || !pos::locateProduct(code))
        return;
    const db::Table &stock = dmRivex->taStocks;
    gItemWeighted = stock.fieldByName(u"WEIGHTED")->asBoolean();
    const bool quantityAsked = stock.fieldByName(u"ASKQUANTITY")->asBoolean();
    // The quantity defaults to 1. When ASKQUANTITY is set, typing 3 gives a line with QUANTITY 3,
    // and cancelling the question adds nothing.
    double quantity = 1;
    if (quantityAsked) {
        const auto typed = pos::askQuantity(stock.fieldByName(u"PROD_NAME")->asString());
        if (!typed)
            return;
        quantity = *typed;
    }
    gSerialised = stock.fieldByName(u"Serialised")->asBoolean();
    db::Table &line = lines();
    line.insert();
    line.fieldByName(u"PROD_CODE")->setValue(stock.fieldByName(u"PROD_CODE")->asString());
    line.fieldByName(u"QUANTITY")->setValue(quantity);
    line.fieldByName(u"UNIT_PRICE")->setValue(stock.fieldByName(u"CURR_COST")->asFloat());
    line.fieldByName(u"VAT")->setValue(stock.fieldByName(u"VatRate")->asFloat());
    line.fieldByName(u"WHOUSE")->setValue(stock.fieldByName(u"WHOUSE")->asString());
    // Each line is posted at once, before its serials are asked for.
    line.post();
    // When serial capture fails, the line just posted is removed again and the item field keeps
    // the code.
    if (gSerialised && !pos::captureSerials(DataSource, quantityAsked)) {
        sbDelete1Click();
        return;
    }
    txtItem->clear();
    showSubTotal();
    focusItem();
}

// ---- quick groups and keys -------------------------------------------------------------------

void TfmEdOrders::QuickGroupClick(int button)
{
    // When a group button yields a product, it is added through the same path as a typed code.
    if (m_items->pickGroup(button))
        txtItemKeyPress();
}

void TfmEdOrders::bbPriorClick()
{
    m_items->pagePrior();
}

void TfmEdOrders::bbNextClick()
{
    m_items->pageNext();
}

void TfmEdOrders::FormKeyDown(int key)
{
    if (key == Qt::Key_F3)
        m_items->searchProduct();
    else if (key == Qt::Key_F7 && BrDateForm) {
        ui::dialogs().showModal(*BrDateForm);
    }
}

void TfmEdOrders::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Only F3 and F7 are taken here. Other keys reach QDialog, so Escape still goes to reject.
    if (key == Qt::Key_F3 || key == Qt::Key_F7) {
        ui::handled([this, key] { FormKeyDown(key); });
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfmEdOrders::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the item field is consumed, so it adds an item instead of pressing the default
    // button.
    if (m_items->enterPressed(watched, event)) {
        ui::handled([this] { txtItemKeyPress(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- clearing lines --------------------------------------------------------------------------

void TfmEdOrders::dbItemsDblClick()
{
    // The clear panel is offered only when there are lines to clear.
    if (!lines().isEmpty())
        ClearPanel->show();
    focusItem();
}

// The line goes with the serial numbers this till captured for it; an order keeps no log of
// lines taken out.
void TfmEdOrders::sbDelete1Click()
{
    db::Table &line = lines();
    if (!line.isEmpty()) {
        // The serials are released while the line is still current, before it is removed.
        pos::releaseSerials(line);
        line.remove();
    }
    ClearPanel->hide();
    showSubTotal();
    focusItem();
}

void TfmEdOrders::sbDeleteAllClick()
{
    // Clearing all lines cancels the whole order.
    cancelOrder();
    ClearPanel->hide();
}

void TfmEdOrders::sbContinueClick()
{
    ClearPanel->hide();
    lines().enableControls();
    showSubTotal();
    focusItem();
}

// ---- the order -------------------------------------------------------------------------------

void TfmEdOrders::bbAddClick()
{
    db::Table *h = header();
    if (!h)
        return;
    // The new header shows "0" until its post assigns a number.
    h->insert();
    resetLabels();
    focusItem();
}

// An order of no value is not saved, without a word. The header's post numbers the order and
// stamps its lines, in one transaction.
void TfmEdOrders::bbSaveClick()
{
    db::Table *h = header();
    if (!h || !editing())
        return;
    // A net below 0.005 counts as nothing: 0.004 is not saved, 0.01 is. A negative net is refused
    // too.
    if (dmRivex->EnteredTotals().net < 0.005) {
        focusItem();
        return;
    }
    // Every order is saved under this one fixed customer code.
    h->fieldByName(u"CUSTNO")->setValue(QStringLiteral("CASH01"));
    try {
        dmRivex->PostDocument(*h, *m_document);
    } catch (...) {
        showSubTotal();
        throw;
    }
    // Shows the number the post gave the order.
    txtLast->setText(h->fieldByName(u"TRANSNO")->asString());
    focusItem();
}

// The order being inserted goes with its lines once the data layer's question is answered Yes;
// No keeps everything as it is.
void TfmEdOrders::cancelOrder()
{
    // The header is cancelled only while an order is being entered. The labels and focus reset
    // either way.
    if (db::Table *h = header(); h && editing())
        h->cancel();
    resetLabels();
    focusItem();
}

void TfmEdOrders::bbCancelClick()
{
    cancelOrder();
}

void TfmEdOrders::bbCloseClick()
{
    // Closing goes through done, which clears the sources and filter.
    done(ui::mrCancel);
}
