/*
 * A modal dialog for entering stock notes line by line: transfers, issues or advices, as
 * m_document's transType says. Lines go into taOrders as the detail of a header being inserted
 * into taLocal. Showing the window runs FormActivate: it saves the header view, unfilters the
 * headers and the stock, fills the source list and starts a header. Each Enter in the item box
 * finds a product in the source warehouse and writes a line. Save posts the note through
 * PostStockNote, may upload and print it, and starts a new header. Hiding the window drops a
 * pending header and its lines, filters the stock again and restores the header view.
 */
#include "backoffice/EdStockTransfer.h"

#include "backoffice/EdSalesman.h"
#include "backoffice/EntryWindow.h"
#include "backoffice/TransferExchange.h"
#include "data/Codes.h"
#include "data/Data.h"
#include "data/PostingHelpers.h"
#include "data/Routines.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "platform/db/Table.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TabOrder.h"
#include "platform/ui/UpperCaseValidator.h"
#include "pos/BrDateForm.h"
#include "pos/ItemEntry.h"
#include "pos/KeypadBase.h"
#include "pos/PrintDlg.h"
#include "pos/QItems.h"
#include "pos/QSerialno.h"
#include "reports/RptTransfers.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

TfmEdStockTransfer *fmEdStockTransfer = nullptr;

using posting::number;
using posting::put;
using posting::text;

namespace {

// The same message guards entering an item and saving; \r splits it into lines.
const QString BothWarehouses = QStringLiteral(
    "You must select both [From] and [To] Warehouse !!!\rTo continue with this Transfer !!!!");

db::Table &lines()
{
    // The working lines live in the data module's taOrders; every handler reaches them through
    // this method.
    return dmRivex->taOrders;
}

// Fills a warehouse box with every warehouse but those refused, the code as each item's data.
void fillWarehouses(
    QComboBox *box, const std::function<bool(const QString &, const QString &)> &offered = {})
{
    db::Table &whouse = dmRivex->taWhouse;
    // The guard keeps the controls bound to taWhouse from following this walk over every row.
    const db::ControlsOff quiet(whouse);
    QList<std::pair<QString, QString>> wanted;
    for (whouse.first(); !whouse.eof(); whouse.next()) {
        const QString code = text(whouse, u"CODE");
        const QString description = text(whouse, u"DESCRIPTION");
        // With no predicate every warehouse is offered; cbToEnter's predicate drops the source
        // warehouse and possibly the master one.
        if (!offered || offered(code, description))
            wanted.append({description, code});
    }
    // A list that offers the same is left alone, with the choice made in it.
    QList<std::pair<QString, QString>> offeredNow;
    for (int i = 0; i < box->count(); ++i)
        offeredNow.append({box->itemText(i), box->itemData(i).toString()});
    // Pairs are compared in order, description and code. For example, re-entering cbTo with the
    // same source finds an equal list and keeps the user's choice.
    if (offeredNow == wanted)
        return;
    box->clear();
    for (const auto &[description, code] : wanted)
        box->addItem(description, code);
}

} // namespace

TfmEdStockTransfer::TfmEdStockTransfer(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmEdStockTransfer"));
    setWindowTitle(QStringLiteral("Enter Stock Transfers"));
    resize(760, 560);

    dbItems = new ui::DbGrid(this);
    dbItems->setObjectName(QStringLiteral("dbItems"));
    dbItems->setDataSource(&dsItems);
    ui::DbGridColumn description = entry::column(QStringLiteral("Description"), {}, true);
    description.width = 207;
    ui::DbGridColumn quantity
        = entry::column(QStringLiteral("QUANTITY"), QStringLiteral("Quantity"), true);
    quantity.width = 55;
    ui::DbGridColumn total = entry::column(QStringLiteral("Total"), QStringLiteral("Price"), true);
    total.width = 77;
    dbItems->setColumns({description, quantity, total});
    // Lines cannot be edited in the grid; a double click opens ClearPanel instead.
    dbItems->setReadOnly(true);

    auto *entryPanel = new QFrame(this);
    txtItem = new QLineEdit(entryPanel);
    txtItem->setObjectName(QStringLiteral("txtItem"));
    // The validator turns typed codes to upper case.
    txtItem->setValidator(new UpperCaseValidator(txtItem));
    // The filter catches Enter and focus-in on the item box.
    txtItem->installEventFilter(this);
    auto *entryRow = new QFormLayout(entryPanel);
    entryRow->addRow(QStringLiteral("Stock Code/BarCode"), txtItem);
    ClearPanel = new QFrame(this);
    ClearPanel->setObjectName(QStringLiteral("ClearPanel"));
    sbDelete1 = ui::button(ClearPanel, "sbDelete1", QStringLiteral("Clear Item"));
    sbDeleteAll = ui::button(ClearPanel, "sbDeleteAll", QStringLiteral("Clear All"));
    sbContinue = ui::button(ClearPanel, "sbContinue", QStringLiteral("Continue"));
    auto *clearRow = new QHBoxLayout(ClearPanel);
    for (QPushButton *b : {sbDelete1, sbDeleteAll, sbContinue})
        clearRow->addWidget(b);
    // ClearPanel appears only after a double click on a grid that has lines.
    ClearPanel->hide();

    bb1 = ui::button(this, "bb1", QString());
    bb2 = ui::button(this, "bb2", QString());
    bb3 = ui::button(this, "bb3", QString());
    bb4 = ui::button(this, "bb4", QString());
    bbPrior = ui::button(this, "bbPrior", QStringLiteral("<<"));
    bbNext = ui::button(this, "bbNext", QStringLiteral(">>"));
    // QuickGroups drives the four group buttons and the prior and next paging over the codes held
    // in GroupCodes.
    m_groups = std::make_unique<pos::QuickGroups>(
        std::array<QString *, 4> {&GroupCodes[0], &GroupCodes[1], &GroupCodes[2], &GroupCodes[3]},
        std::array<QPushButton *, 4> {bb1, bb2, bb3, bb4}, bbPrior, bbNext);

    Label2 = new QLabel(QStringLiteral("From Warehouse"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    cbFrom = new QComboBox(this);
    cbFrom->setObjectName(QStringLiteral("cbFrom"));
    Label3 = new QLabel(QStringLiteral("To Warehouse"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    cbTo = new QComboBox(this);
    cbTo->setObjectName(QStringLiteral("cbTo"));
    // The filter lets cbTo rebuild its list when the focus comes in and store the choice when it
    // leaves.
    cbTo->installEventFilter(this);

    auto *numbers = new QFrame(this);
    numbers->setStyleSheet(QStringLiteral("background-color: teal; color: white;"));
    Last = new QLabel(QStringLiteral("Transfer No :"), numbers);
    Last->setObjectName(QStringLiteral("Last"));
    txtLast = new QLineEdit(QStringLiteral("0"), numbers);
    txtLast->setObjectName(QStringLiteral("txtLast"));
    // txtLast shows the number of the note just saved, and is reset to "0" when the next note
    // starts.
    txtLast->setReadOnly(true);
    txtSubTotal = new QLineEdit(QStringLiteral("0.00"), numbers);
    txtSubTotal->setObjectName(QStringLiteral("txtSubTotal"));
    txtSubTotal->setReadOnly(true);
    auto *numberForm = new QFormLayout(numbers);
    numberForm->addRow(Last, txtLast);
    numberForm->addRow(QStringLiteral("Total :"), txtSubTotal);

    bbSave = ui::button(this, "bbSave", QStringLiteral("&Save"));
    bbCancel = ui::button(this, "bbCancel", QStringLiteral("Cancel"));
    bbClose = ui::button(this, "bbClose", QStringLiteral("Close"));

    pbImport = new QProgressBar(this);
    pbImport->setObjectName(QStringLiteral("pbImport"));
    // The progress bar is shown only while an F9 import runs.
    pbImport->hide();

    auto *left = new QVBoxLayout;
    left->addWidget(entryPanel);
    left->addWidget(ClearPanel);
    left->addWidget(dbItems, 1);
    left->addWidget(pbImport);
    auto *right = new QVBoxLayout;
    right->addLayout(m_groups->layOut());
    right->addWidget(Label2);
    right->addWidget(cbFrom);
    right->addWidget(Label3);
    right->addWidget(cbTo);
    right->addWidget(numbers);
    right->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {bbSave, bbCancel, bbClose})
        buttons->addWidget(b);
    right->addLayout(buttons);
    auto *top = new QHBoxLayout(this);
    top->addLayout(left, 3);
    top->addLayout(right, 2);

    QPushButton *groupButtons[] = {bb1, bb2, bb3, bb4};
    // Button i passes group i + 1, because QuickGroupClick counts groups from 1.
    for (int i = 0; i < 4; ++i)
        ui::onClick(groupButtons[i], [this, i] { QuickGroupClick(i + 1); });
    ui::onClick(bbPrior, [this] { bbPriorClick(); });
    ui::onClick(bbNext, [this] { bbNextClick(); });
    ui::onClick(sbDelete1, [this] { sbDelete1Click(); });
    ui::onClick(sbDeleteAll, [this] { sbDeleteAllClick(); });
    ui::onClick(sbContinue, [this] { sbContinueClick(); });
    ui::onClick(bbSave, [this] { bbSaveClick(); });
    ui::onClick(bbCancel, [this] { bbCancelClick(); });
    // Close asks before it drops typed lines, as Escape does.
    connect(bbClose, &QPushButton::clicked, this, &TfmEdStockTransfer::reject);
    connect(dbItems, &QAbstractItemView::doubleClicked, this,
        [this] { ui::handled([this] { dbItemsDblClick(); }); });
    // A user's choice of the source warehouse offers the first group's products.
    connect(cbFrom, &QComboBox::activated, this, [this] {
        ui::handled([this] {
            cbFromExit();
            QuickGroupClick(1);
        });
    });
    connect(cbTo, &QComboBox::activated, this, [this] { ui::handled([this] { cbToExit(); }); });
    // The tab order follows the layout.
    ui::orderTabsByLayout(*this);
}

TfmEdStockTransfer::~TfmEdStockTransfer() = default;

// ---- launcher --------------------------------------------------------------------------------

void TfmEdStockTransfer::setNumberLabel(const QString &text)
{
    Last->setText(text);
}

void TfmEdStockTransfer::setWarehouseLabel(const QString &text)
{
    Label2->setText(text);
}

// Only visibility changes; cbTo's contents and ToWarehouse stay, and bbSaveClick passes a
// destination only for transfers.
void TfmEdStockTransfer::showDestination(bool shown)
{
    Label3->setVisible(shown);
    cbTo->setVisible(shown);
}

int TfmEdStockTransfer::show()
{
    // Runs the dialog modally and returns its result code.
    return ui::dialogs().showModal(*this);
}

bool TfmEdStockTransfer::transfer() const
{
    // m_document is dereferenced here, so it must be set before any handler runs.
    return m_document->transType == TransType::Transfer;
}

// ---- opening ---------------------------------------------------------------------------------

void TfmEdStockTransfer::showEvent(QShowEvent *event)
{
    m_document.shown(*event);
    QDialog::showEvent(event);
    // FormActivate runs after the base class has shown the window, inside ui::handled like every
    // handler here.
    ui::handled([this] { FormActivate(); });
}

void TfmEdStockTransfer::hideEvent(QHideEvent *event)
{
    // However the window goes, its pending header goes with it: left in insert, the next window
    // moving the headers would be asked to post it.
    if (!event->spontaneous() && dmRivex) {
        ui::handled([this] { leaveDocument(); });
        // The reset has its own ui::handled call, so the header view comes back even if
        // leaveDocument fails.
        ui::handled([this] { m_headerView.reset(); });
    }
    m_document.hidden(*event);
    QDialog::hideEvent(event);
}

void TfmEdStockTransfer::FormActivate()
{
    // The notes are read whole whatever filter another window left on the headers; that view
    // comes back when the window is hidden.
    if (!m_headerView) {
        m_headerView.emplace(dmRivex->taLocal);
        dmRivex->taLocal.setFiltered(false);
    }
    dsItems.setDataSet(&lines());
    // bbCancelClick runs sbDeleteAllClick: leftover typed lines go and a fresh header is inserted.
    bbCancelClick();
    // Only users above level 7 may change the source warehouse; everyone else keeps the station's.
    cbFrom->setEnabled(gUserLevel > 7);
    gSerialFrom = 0;
    gSerialTo = 0;
    // Products of every warehouse are entered here.
    dmRivex->taStocks.setFiltered(false);
    m_groups->fillFirst();
    fillWarehouses(cbFrom);
    // If the station's warehouse is not in the list, index is -1: FromWarehouse becomes empty,
    // SelectFromWarehouse(count) clears the selection, and items are then refused because the
    // source box is empty.
    const int index = cbFrom->findData(dmRivex->Station.warehouse);
    FromWarehouse = index >= 0 ? dmRivex->Station.warehouse : QString();
    SelectFromWarehouse(index >= 0 ? index : cbFrom->count());
    txtItem->setFocus();
    // This inserts the header if none is pending yet.
    txtItemEnter();
}

// A new header being inserted, with its working lines as its detail.
void TfmEdStockTransfer::StartLocalDocument()
{
    TdmRivex &rv = *dmRivex;
    // Any leftover insert is cancelled first, so at most one pending header exists.
    if (rv.taLocal.state() == db::DataSetState::Insert)
        rv.taLocal.cancel();
    rv.taLocal.insert();
    db::Table &items = lines();
    // The master link is set once, linking by LINENO and TRANSTYPE so that the lines follow the
    // new header.
    if (items.masterSource() != &rv.dsLocal)
        items.setMasterSource(&rv.dsLocal, QStringLiteral("LINENO;TRANSTYPE"));
    items.setIndexName(QStringLiteral("IDXLINENO_TRANSTYPE"));
    // The lines table is opened on first use.
    if (!items.active())
        items.open();
}

void TfmEdStockTransfer::txtItemEnter()
{
    // It starts a header only while browsing, since the focus returns to the item box many times
    // during one note.
    if (dmRivex->taLocal.state() == db::DataSetState::Browse)
        StartLocalDocument();
}

// ---- warehouses ------------------------------------------------------------------------------

int TfmEdStockTransfer::FindFromWarehouse(const QString &description) const
{
    const int index = cbFrom->findText(description);
    // count() stands for "not found", an index past the end that SelectFromWarehouse turns into -1
    // (no selection).
    return index >= 0 ? index : cbFrom->count();
}

void TfmEdStockTransfer::SelectFromWarehouse(int index)
{
    cbFrom->setCurrentIndex(index < cbFrom->count() ? index : -1);
}

void TfmEdStockTransfer::cbFromExit()
{
    // With nothing chosen (index -1), the previous code is kept.
    if (cbFrom->currentIndex() >= 0)
        FromWarehouse = cbFrom->currentData().toString();
}

// The destinations: every other warehouse; the master warehouse "0000" only at the head
// office's till or for users of level 7 and above.
void TfmEdStockTransfer::cbToEnter()
{
    const QString from = cbFrom->currentText();
    const bool master = dmRivex->Station.tillNo == QLatin1String("Z") || gUserLevel >= 7;
    const QString chosen = ToWarehouse;
    fillWarehouses(cbTo, [&](const QString &code, const QString &description) {
        // The source is excluded by description, not by code. The code is trimmed before the
        // comparison, so a padded "0000" also counts as the master warehouse.
        return description != from && (master || code.trimmed() != QLatin1String("0000"));
    });
    // The earlier choice is restored by its code. If that warehouse is now excluded, findData
    // gives -1 and the box shows nothing until cbToExit runs.
    cbTo->setCurrentIndex(cbTo->findData(chosen));
}

void TfmEdStockTransfer::cbToExit()
{
    // An empty result when nothing is selected is what bbSaveClick refuses for a transfer.
    ToWarehouse = cbTo->currentIndex() >= 0 ? cbTo->currentData().toString() : QString();
}

// ---- entering lines --------------------------------------------------------------------------

void TfmEdStockTransfer::showSubTotal()
{
    // The net entered total is shown with two decimals, for example 12.5 becomes "12.50".
    txtSubTotal->setText(QString::number(dmRivex->EnteredTotals().net, 'f', 2));
}

void TfmEdStockTransfer::txtItemKeyPress()
{
    gTenderEntry = false;
    // For a transfer both boxes must show a warehouse; other notes need only the source.
    if (transfer() && (cbFrom->currentText().isEmpty() || cbTo->currentText().isEmpty())) {
        ui::dialogs().showMessage(BothWarehouses);
        // SilentAbort ends the handler right after the message.
        throw SilentAbort();
    }
    const QString code = txtItem->text();
    // An empty code, an empty source or an unknown product returns without a message and leaves
    // the code in the box.
    if (code.isEmpty() || cbFrom->currentText().isEmpty()
        || !pos::locateProduct(code, FromWarehouse))
        return;
    // The header must exist before a line is written, since the lines are its detail.
    txtItemEnter();
    const db::Table &stock = dmRivex->taStocks;
    // These globals are left set for the serial and weighing routines that run later.
    gItemWeighted = stock.fieldByName(u"WEIGHTED")->asBoolean();
    gSerialised = stock.fieldByName(u"Serialised")->asBoolean();
    const bool quantityAsked = stock.fieldByName(u"ASKQUANTITY")->asBoolean();
    double quantity = 1;
    if (quantityAsked) {
        const auto typed = pos::askQuantity(text(stock, u"PROD_NAME"));
        // A cancelled quantity prompt adds no line.
        if (!typed)
            return;
        quantity = *typed;
    }
    db::Table &line = lines();
    // The stock row's cost, CURR_COST, becomes UNIT_PRICE, and WHOUSE is the stock row's own
    // warehouse.
    posting::writeRow(line, true, [&] {
        put(line, u"PROD_CODE", text(stock, u"PROD_CODE"));
        put(line, u"QUANTITY", quantity);
        put(line, u"UNIT_PRICE", number(stock, u"CURR_COST"));
        put(line, u"VAT", number(stock, u"VatRate"));
        put(line, u"WHOUSE", text(stock, u"WHOUSE"));
    });
    // The serial range is cleared before each capture.
    gSerialFrom = 0;
    gSerialTo = 0;
    if (gSerialised) {
        // If serial capture is not completed, sbDelete1Click removes the line just written along
        // with its serials.
        if (!pos::captureSerials(dsItems, quantityAsked)) {
            sbDelete1Click();
            return;
        }
    }
    txtItem->clear();
    showSubTotal();
    txtItem->setFocus();
}

void TfmEdStockTransfer::QuickGroupClick(int button)
{
    // pick gives no code when the user chose nothing, and the item box is then left unchanged.
    const auto chosen = m_groups->pick(button);
    if (chosen)
        txtItem->setText(*chosen);
    txtItem->setFocus();
    // A double click in the list enters the product at once, as Enter in the item box would.
    if (chosen && fmQItems->pickedByDoubleClick())
        txtItemKeyPress();
}

void TfmEdStockTransfer::bbPriorClick()
{
    m_groups->prior();
    txtItem->setFocus();
}

void TfmEdStockTransfer::bbNextClick()
{
    m_groups->next();
    txtItem->setFocus();
}

// ---- clearing lines --------------------------------------------------------------------------

void TfmEdStockTransfer::dbItemsDblClick()
{
    // On an empty grid a double click does nothing.
    if (!lines().isEmpty())
        ClearPanel->show();
}

// The current line and the serial numbers captured for it.
void TfmEdStockTransfer::removeLine()
{
    db::Table &line = lines();
    // Serials are released while the line is still the current row, before it is removed.
    pos::releaseSerials(line);
    line.remove();
}

void TfmEdStockTransfer::sbDelete1Click()
{
    // On an empty list nothing is removed, but the panel is still hidden.
    if (!lines().isEmpty())
        removeLine();
    ClearPanel->hide();
    showSubTotal();
    txtItem->setFocus();
}

void TfmEdStockTransfer::sbDeleteAllClick()
{
    db::Table &line = lines();
    // Only the document being entered loses its lines: the header may stand on a saved one.
    if (line.active() && dmRivex->taLocal.state() == db::DataSetState::Insert) {
        const db::ControlsOff quiet(line);
        // The loop goes back to the first row after each removal and ends when the table is empty.
        for (line.first(); !line.isEmpty(); line.first())
            removeLine();
    }
    txtLast->setText(QStringLiteral("0"));
    txtSubTotal->setText(QStringLiteral("0.00"));
    ClearPanel->hide();
    // A fresh header follows, so Clear All, Cancel and activation all leave the window ready for a
    // new note.
    StartLocalDocument();
    txtItem->setFocus();
}

void TfmEdStockTransfer::sbContinueClick()
{
    ClearPanel->hide();
    showSubTotal();
    txtItem->setFocus();
}

void TfmEdStockTransfer::bbCancelClick()
{
    sbDeleteAllClick();
}

// ---- saving ----------------------------------------------------------------------------------

void TfmEdStockTransfer::bbSaveClick()
{
    TdmRivex &rv = *dmRivex;
    // An empty note is never posted.
    if (lines().isEmpty()) {
        ui::dialogs().showMessage(QStringLiteral("There was nothing found to Save !!"));
        txtItem->setFocus();
        return;
    }
    // A transfer moves stock between two warehouses: without both it would lose its stock.
    if (transfer() && (FromWarehouse.isEmpty() || ToWarehouse.isEmpty())) {
        ui::dialogs().showMessage(BothWarehouses);
        return;
    }
    db::Table &header = rv.taLocal;
    // This customer number is kept unless a salesman is chosen.
    QString custNo = QStringLiteral("0000");
    m_employee.clear();
    // The salesman dialog is shown only for a transfer; cancelling it, or getting no employee row,
    // keeps the default number and no employee name.
    if (transfer() && fmEdSalesman && ui::dialogs().showModal(*fmEdSalesman) == ui::mrOk
        && posting::hasRow(rv.taEmployees)) {
        custNo = text(rv.taEmployees, u"CODE");
        m_employee = text(rv.taEmployees, u"EMPLOYEE");
    }
    // The destination is passed only for a transfer; other notes post with an empty one.
    rv.PostStockNote(*m_document, custNo, FromWarehouse, transfer() ? ToWarehouse : QString());
    // The header is read after posting, to get the number of the note just posted.
    const QString transNo = text(header, u"TRANSNO");
    txtLast->setText(transNo);
    const QString question = transfer()             ? QStringLiteral("Print Transfer ?")
        : m_document->transType == TransType::Issue ? QStringLiteral("Print Issue ?")
                                                    : QStringLiteral("Print Advice ?");
    if (transfer()
        && ui::dialogs().confirm(QStringLiteral("Save Transactions on disk for Uploading ???")))
        exchange::uploadTransfer(header, ToWarehouse);
    // Yes previews the note; any other answer shows nothing.
    if (fmPrintDlg && fmPrintDlg->Ask(question) == ui::mrYes)
        PrintStockNote(m_document->transType, transNo, cbFrom->currentText(),
            transfer() ? cbTo->currentText() : QString(), m_employee);
    // The totals are reset and a new header is started for the next note.
    txtLast->setText(QStringLiteral("0"));
    txtSubTotal->setText(QStringLiteral("0.00"));
    StartLocalDocument();
    txtItem->setFocus();
}

// ---- keys and closing ------------------------------------------------------------------------

void TfmEdStockTransfer::FormKeyDown(int key)
{
    switch (key) {
    case Qt::Key_F3:
        if (const auto chosen = pos::searchProduct(QString())) {
            txtItem->setText(*chosen);
            // The found code is selected, so typing replaces it.
            txtItem->selectAll();
        }
        txtItem->setFocus();
        break;
    case Qt::Key_F9: {
        // A file of many lines takes a while to write: how many are written shows.
        pbImport->show();
        pbImport->setValue(0);
        // The guard hides the bar even if the import throws.
        const auto hide = qScopeGuard([this] { pbImport->hide(); });
        // The import calls txtItemEnter so that a header exists before it writes lines, and
        // reports progress as lines done out of total.
        exchange::importTransfer(
            m_document->transType, FromWarehouse, lines(), [this] { txtItemEnter(); },
            [this](int done, int total) {
                pbImport->setMaximum(total);
                pbImport->setValue(done);
                pbImport->repaint();
            });
        break;
    }
    default:
        // Other keys, such as F6 and F7, open browse windows.
        entry::showBrowseWindow(key);
        break;
    }
}

void TfmEdStockTransfer::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Only these four keys are taken; all others, Escape included, go to QDialog, which leads
    // Escape to reject.
    if (key == Qt::Key_F3 || key == Qt::Key_F6 || key == Qt::Key_F7 || key == Qt::Key_F9) {
        ui::handled([this, key] { FormKeyDown(key); });
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfmEdStockTransfer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtItem && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ui::handled([this] { txtItemKeyPress(); });
            // Enter is consumed so that it does not also press the dialog's default button.
            return true;
        }
    }
    if (watched == txtItem && event->type() == QEvent::FocusIn)
        ui::handled([this] { txtItemEnter(); });
    // The box's own drop-down taking and giving back the focus neither leaves nor enters it.
    const bool popup = (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        && static_cast<QFocusEvent *>(event)->reason() == Qt::PopupFocusReason;
    // Focus moves caused by the list's own popup are ignored, so the list is not rebuilt each time
    // the popup closes.
    if (watched == cbTo && event->type() == QEvent::FocusIn && !popup)
        ui::handled([this] { cbToEnter(); });
    if (watched == cbTo && event->type() == QEvent::FocusOut && !popup)
        ui::handled([this] { cbToExit(); });
    return QDialog::eventFilter(watched, event);
}

// The pending header and its typed lines go; a saved document the headers stand on is kept.
void TfmEdStockTransfer::leaveDocument()
{
    // Only a pending header that has lines is cleared. sbDeleteAllClick inserts a new header,
    // which FormCloseQuery then cancels.
    if (dmRivex->taLocal.state() == db::DataSetState::Insert && !lines().isEmpty())
        sbDeleteAllClick();
    FormCloseQuery();
}

void TfmEdStockTransfer::bbCloseClick()
{
    leaveDocument();
    QDialog::reject();
}

void TfmEdStockTransfer::reject()
{
    // Escape (or the window's own close) drops typed lines only once the user agrees.
    ui::handled([this] {
        // With no lines the window closes without asking; if the user refuses, it stays open.
        if (!lines().isEmpty()
            && !ConfirmDestructive(
                QStringLiteral("Cancel Transaction being inserted and delete all line items?")))
            return;
        bbCloseClick();
    });
}

// The unsaved empty header goes; the till's line posting comes back.
void TfmEdStockTransfer::FormCloseQuery()
{
    TdmRivex &rv = *dmRivex;
    if (rv.taLocal.state() == db::DataSetState::Insert)
        rv.taLocal.cancel();
    // The stock filter switched off in FormActivate is switched back on.
    rv.taStocks.setFiltered(true);
    txtItem->clear();
    cbFrom->clear();
    cbTo->clear();
    FromWarehouse.clear();
    ToWarehouse.clear();
    if (fmPrintDlg)
        fmPrintDlg->Label1->setText(QStringLiteral("Print Receipt ?"));
}
