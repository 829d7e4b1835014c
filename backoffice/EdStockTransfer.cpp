#include "backoffice/EdStockTransfer.h"

#include "backoffice/EdSalesman.h"
#include "backoffice/EntryWindow.h"
#include "backoffice/ExchangeRows.h"
#include "backoffice/ShiftExchange.h"
#include "backoffice/TransferFile.h"
#include "data/Codes.h"
#include "data/Data.h"
#include "data/PostingHelpers.h"
#include "data/VarGlobal.h"
#include "platform/db/ClientConfig.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/UpperCaseValidator.h"
#include "pos/BrDateForm.h"
#include "pos/ItemEntry.h"
#include "pos/PrintDlg.h"
#include "pos/QSerialno.h"
#include "reports/RptTransfers.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <cmath>

TfmEdStockTransfer *fmEdStockTransfer = nullptr;

using posting::number;
using posting::put;
using posting::run;
using posting::text;

namespace {

const QString BothWarehouses = QStringLiteral(
    "You must select both [From] and [To] Warehouse !!!\rTo continue with this Transfer !!!!");

db::Table &lines()
{
    return dmRivex->taOrders;
}

qint64 serialOf(double value)
{
    return std::llround(value);
}

// Fills a warehouse box with every warehouse but those refused, the code as each item's data.
void fillWarehouses(
    QComboBox *box, const std::function<bool(const QString &, const QString &)> &offered = {})
{
    db::Table &whouse = dmRivex->taWhouse;
    const db::ControlsOff quiet(whouse);
    QList<std::pair<QString, QString>> wanted;
    for (whouse.first(); !whouse.eof(); whouse.next()) {
        const QString code = text(whouse, u"CODE");
        const QString description = text(whouse, u"DESCRIPTION");
        if (!offered || offered(code, description))
            wanted.append({description, code});
    }
    // A list that offers the same is left alone, with the choice made in it.
    QList<std::pair<QString, QString>> offeredNow;
    for (int i = 0; i < box->count(); ++i)
        offeredNow.append({box->itemText(i), box->itemData(i).toString()});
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
    dbItems->setReadOnly(true);

    auto *entryPanel = new QFrame(this);
    txtItem = new QLineEdit(entryPanel);
    txtItem->setObjectName(QStringLiteral("txtItem"));
    txtItem->setValidator(new UpperCaseValidator(txtItem));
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
    ClearPanel->hide();

    bb1 = ui::button(this, "bb1", QString());
    bb2 = ui::button(this, "bb2", QString());
    bb3 = ui::button(this, "bb3", QString());
    bb4 = ui::button(this, "bb4", QString());
    bbPrior = ui::button(this, "bbPrior", QStringLiteral("<<"));
    bbNext = ui::button(this, "bbNext", QStringLiteral(">>"));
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
    cbTo->installEventFilter(this);

    auto *numbers = new QFrame(this);
    numbers->setStyleSheet(QStringLiteral("background-color: teal; color: white;"));
    Last = new QLabel(QStringLiteral("Transfer No :"), numbers);
    Last->setObjectName(QStringLiteral("Last"));
    txtLast = new QLineEdit(QStringLiteral("0"), numbers);
    txtLast->setObjectName(QStringLiteral("txtLast"));
    txtLast->setReadOnly(true);
    txtSubTotal = new QLineEdit(QStringLiteral("0.00"), numbers);
    txtSubTotal->setObjectName(QStringLiteral("txtSubTotal"));
    txtSubTotal->setReadOnly(true);
    auto *numberForm = new QFormLayout(numbers);
    numberForm->addRow(Last, txtLast);
    numberForm->addRow(QStringLiteral("Total :"), txtSubTotal);

    bbSave = ui::button(this, "bbSave", QStringLiteral("Save"));
    bbCancel = ui::button(this, "bbCancel", QStringLiteral("Cancel"));
    bbClose = ui::button(this, "bbClose", QStringLiteral("Close"));

    auto *left = new QVBoxLayout;
    left->addWidget(entryPanel);
    left->addWidget(ClearPanel);
    left->addWidget(dbItems, 1);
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
    for (int i = 0; i < 4; ++i)
        ui::onClick(groupButtons[i], [this, i] { QuickGroupClick(i + 1); });
    ui::onClick(bbPrior, [this] { bbPriorClick(); });
    ui::onClick(bbNext, [this] { bbNextClick(); });
    ui::onClick(sbDelete1, [this] { sbDelete1Click(); });
    ui::onClick(sbDeleteAll, [this] { sbDeleteAllClick(); });
    ui::onClick(sbContinue, [this] { sbContinueClick(); });
    ui::onClick(bbSave, [this] { bbSaveClick(); });
    ui::onClick(bbCancel, [this] { bbCancelClick(); });
    ui::onClick(bbClose, [this] { bbCloseClick(); });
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

void TfmEdStockTransfer::showDestination(bool shown)
{
    Label3->setVisible(shown);
    cbTo->setVisible(shown);
}

int TfmEdStockTransfer::show()
{
    return ui::dialogs().showModal(*this);
}

bool TfmEdStockTransfer::transfer() const
{
    return gTransType == TransType::Transfer;
}

// ---- opening ---------------------------------------------------------------------------------

void TfmEdStockTransfer::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::handled([this] { FormActivate(); });
}

void TfmEdStockTransfer::FormActivate()
{
    dsItems.setDataSet(&lines());
    bbCancelClick();
    cbFrom->setEnabled(gUserLevel > 7);
    gSerialFrom = 0;
    gSerialTo = 0;
    // Products of every warehouse are entered here.
    dmRivex->taStocks.setFiltered(false);
    m_groups->fillFirst();
    fillWarehouses(cbFrom);
    const int index = cbFrom->findData(gWarehouse);
    FromWarehouse = index >= 0 ? gWarehouse : QString();
    SelectFromWarehouse(index >= 0 ? index : cbFrom->count());
    txtItem->setFocus();
    txtItemEnter();
}

// A new header being inserted, with its working lines as its detail.
void TfmEdStockTransfer::StartLocalDocument()
{
    TdmRivex &rv = *dmRivex;
    gPosDocument = true;
    if (rv.taLocal.state() == db::DataSetState::Insert)
        rv.taLocal.cancel();
    rv.taLocal.insert();
    db::Table &items = lines();
    if (items.masterSource() != &rv.dsLocal)
        items.setMasterSource(&rv.dsLocal, QStringLiteral("LINENO;TRANSTYPE"));
    items.setIndexName(QStringLiteral("IDXLINENO_TRANSTYPE"));
    if (!items.active())
        items.open();
}

void TfmEdStockTransfer::txtItemEnter()
{
    if (dmRivex->taLocal.state() == db::DataSetState::Browse)
        StartLocalDocument();
}

// ---- warehouses ------------------------------------------------------------------------------

int TfmEdStockTransfer::FindFromWarehouse(const QString &description) const
{
    const int index = cbFrom->findText(description);
    return index >= 0 ? index : cbFrom->count();
}

void TfmEdStockTransfer::SelectFromWarehouse(int index)
{
    cbFrom->setCurrentIndex(index < cbFrom->count() ? index : -1);
}

void TfmEdStockTransfer::cbFromExit()
{
    if (cbFrom->currentIndex() >= 0)
        FromWarehouse = cbFrom->currentData().toString();
}

// The destinations: every other warehouse; the master warehouse "0000" only at the head
// office's till or for users of level 7 and above.
void TfmEdStockTransfer::cbToEnter()
{
    const QString from = cbFrom->currentText();
    const bool master = gTillNo == QLatin1String("Z") || gUserLevel >= 7;
    const QString chosen = ToWarehouse;
    fillWarehouses(cbTo, [&](const QString &code, const QString &description) {
        return description != from && (master || code.trimmed() != QLatin1String("0000"));
    });
    cbTo->setCurrentIndex(cbTo->findData(chosen));
}

void TfmEdStockTransfer::cbToExit()
{
    ToWarehouse = cbTo->currentIndex() >= 0 ? cbTo->currentData().toString() : QString();
}

// ---- entering lines --------------------------------------------------------------------------

void TfmEdStockTransfer::showSubTotal()
{
    dmRivex->UpdateTotals();
    txtSubTotal->setText(QString::number(gDocNet, 'f', 2));
}

void TfmEdStockTransfer::txtItemKeyPress()
{
    gTenderEntry = false;
    if (transfer() && (cbFrom->currentText().isEmpty() || cbTo->currentText().isEmpty())) {
        ui::dialogs().showMessage(BothWarehouses);
        throw SilentAbort();
    }
    const QString code = txtItem->text();
    if (code.isEmpty() || cbFrom->currentText().isEmpty()
        || !pos::locateProduct(code, FromWarehouse))
        return;
    txtItemEnter();
    const db::Table &stock = dmRivex->taStocks;
    gItemWeighted = stock.fieldByName(u"WEIGHTED")->asBoolean();
    gSerialised = stock.fieldByName(u"Serialised")->asBoolean();
    const bool quantityAsked = stock.fieldByName(u"ASKQUANTITY")->asBoolean();
    double quantity = 1;
    if (quantityAsked) {
        const auto typed = pos::askQuantity(text(stock, u"PROD_NAME"));
        if (!typed)
            return;
        quantity = *typed;
    }
    db::Table &line = lines();
    posting::writeRow(line, true, [&] {
        put(line, u"PROD_CODE", text(stock, u"PROD_CODE"));
        put(line, u"QUANTITY", quantity);
        put(line, u"UNIT_PRICE", number(stock, u"CURR_COST"));
        put(line, u"VAT", number(stock, u"VatRate"));
        put(line, u"WHOUSE", text(stock, u"WHOUSE"));
    });
    gSerialFrom = 0;
    gSerialTo = 0;
    if (gSerialised) {
        gSkipLinePosting = true;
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
    if (const auto chosen = m_groups->pick(button))
        txtItem->setText(*chosen);
    txtItem->setFocus();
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
    if (!lines().isEmpty())
        ClearPanel->show();
}

// The current line and the serial numbers captured for it.
void TfmEdStockTransfer::removeLine()
{
    db::Table &line = lines();
    pos::releaseSerials(line);
    line.remove();
}

void TfmEdStockTransfer::sbDelete1Click()
{
    if (!lines().isEmpty())
        removeLine();
    ClearPanel->hide();
    showSubTotal();
    txtItem->setFocus();
}

void TfmEdStockTransfer::sbDeleteAllClick()
{
    db::Table &line = lines();
    if (line.active()) {
        const db::ControlsOff quiet(line);
        for (line.first(); !line.isEmpty(); line.first())
            removeLine();
    }
    txtLast->setText(QStringLiteral("0"));
    txtSubTotal->setText(QStringLiteral("0.00"));
    ClearPanel->hide();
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

// One posted line of the working line under the cursor, with its stock and serial bookkeeping.
void TfmEdStockTransfer::writePostedLine(
    const QString &warehouse, double quantity, const QString &destination, double rate)
{
    const db::Table &work = lines();
    db::Table &items = dmRivex->taItems;
    posting::writeRow(items, true, [&] {
        put(items, u"INV_NO", text(work, u"INV_NO"));
        put(items, u"PROD_CODE", text(work, u"PROD_CODE"));
        put(items, u"QUANTITY", quantity);
        put(items, u"ITEM_MEMO", work.fieldByName(u"ITEM_MEMO")->value());
        put(items, u"SERIALNO", number(work, u"FRSERIALNO"));
        put(items, u"TOSERIALNO", number(work, u"TOSERIALNO"));
        put(items, u"COMMENTS", text(work, u"COMMENTS"));
        put(items, u"UNIT_PRICE", number(work, u"UNIT_PRICE"));
        put(items, u"COST_PRICE", number(work, u"UNIT_PRICE"));
        for (const char16_t *f : {u"VAT", u"DISC", u"AMOUNTDISC", u"AMOUNTVAT", u"AMOUNTEXCL",
                 u"AMOUNTINCL", u"AMOUNTLEVY", u"TOTALCOST"})
            put(items, f, number(work, f));
        put(items, u"WHOUSE", warehouse);
        put(items, u"WHOUSE2", destination);
        PostStockMovement(
            warehouse, text(work, u"PROD_CODE"), quantity, number(work, u"UNIT_PRICE") * rate);
    });
}

void TfmEdStockTransfer::postLines(double rate)
{
    TdmRivex &rv = *dmRivex;
    db::Table &work = lines();
    const db::ControlsOff quiet(work);
    // The posted lines belong to the stock document, not to whatever sale the line table
    // follows: it follows the document while they are written, so each stays in its view.
    db::Table &items = rv.taItems;
    db::DataSource *master = items.masterSource();
    const QString masterFields = items.masterFields();
    items.setMasterSource(&rv.dsLocal, QStringLiteral("LINENO;TRANSTYPE"));
    const auto back = qScopeGuard([&] { items.setMasterSource(master, masterFields); });
    const bool outgoing = gTransType != TransType::GoodsReceivedAdvice;
    for (work.first(); !work.eof(); work.next()) {
        const double quantity = number(work, u"QUANTITY");
        writePostedLine(FromWarehouse, outgoing ? -quantity : quantity,
            transfer() ? ToWarehouse : QString(), rate);
        if (transfer())
            writePostedLine(ToWarehouse, quantity, QString(), rate);
    }
}

void TfmEdStockTransfer::bbSaveClick()
{
    TdmRivex &rv = *dmRivex;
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
    QString custNo = QStringLiteral("0000");
    m_employee.clear();
    if (transfer() && fmEdSalesman && ui::dialogs().showModal(*fmEdSalesman) == ui::mrOk
        && posting::hasRow(rv.taEmployees)) {
        custNo = text(rv.taEmployees, u"CODE");
        m_employee = text(rv.taEmployees, u"EMPLOYEE");
    }
    if (header.state() == db::DataSetState::Browse)
        header.edit();
    put(header, u"CUSTNO", custNo);
    gSkipLinePosting = true;
    const double rate
        = text(header, u"TCURRENCY") != LocalCurrency ? number(header, u"TCURR_RATE") : 1.0;
    rv.PostDocument(header, [&] { postLines(rate); });
    gSkipLinePosting = true;
    const QString transNo = text(header, u"TRANSNO");
    txtLast->setText(transNo);
    const QString question = transfer()  ? QStringLiteral("Print Transfer ?")
        : gTransType == TransType::Issue ? QStringLiteral("Print Issue ?")
                                         : QStringLiteral("Print Advice ?");
    if (transfer()
        && ui::dialogs().confirm(QStringLiteral("Save Transactions on disk for Uploading ???")))
        ExportTransferFile();
    // Yes previews the note; any other answer shows nothing.
    if (fmPrintDlg && fmPrintDlg->Ask(question) == ui::mrYes)
        PrintStockNote(gTransType, transNo, cbFrom->currentText(),
            transfer() ? cbTo->currentText() : QString(), m_employee);
    txtLast->setText(QStringLiteral("0"));
    txtSubTotal->setText(QStringLiteral("0.00"));
    StartLocalDocument();
    txtItem->setFocus();
}

// ---- stock and serial bookkeeping ------------------------------------------------------------

void TfmEdStockTransfer::PostStockMovement(
    const QString &warehouse, const QString &prodCode, double quantity, double)
{
    TdmRivex &rv = *dmRivex;
    if (!warehouse.isEmpty() && !prodCode.isEmpty() && quantity != 0) {
        const bool lowers = (transfer() && quantity < 0) || gTransType == TransType::Issue;
        const double change = lowers ? -std::fabs(quantity) : quantity;
        try {
            // One statement changes the row as it stands, so no other workstation's update in
            // between is lost.
            const int updated = run(rv.dbRivex,
                QStringLiteral("Update RvStocks Set ON_HAND = IfNull(ON_HAND, 0) + :mchange,\n"
                               "TOTAL_COST = IfNull(LAST_COST, 0) * (IfNull(ON_HAND, 0) + "
                               ":mchange)\nWhere WHOUSE = :mwhouse And PROD_CODE = :mprod"),
                {change, warehouse, prodCode});
            if (updated == 0) {
                const db::Table &work = lines();
                db::Table &stocks = rv.taStocks;
                const double cost = number(work, u"UNIT_PRICE");
                posting::writeRow(stocks, true, [&] {
                    put(stocks, u"PROD_CODE", prodCode);
                    put(stocks, u"WHOUSE", warehouse);
                    put(stocks, u"PROD_NAME", text(work, u"ProdName"));
                    for (const char16_t *f :
                        {u"CURR_COST", u"EXP_COST", u"AVG_COST", u"LAST_COST"})
                        put(stocks, f, cost);
                    put(stocks, u"UNIT_PRICE", number(work, u"SellingPrice"));
                    put(stocks, u"ON_HAND", change);
                    put(stocks, u"TOTAL_COST", cost * change);
                });
            } else {
                posting::refreshIfBrowsing(rv.taStocks);
            }
        } catch (const db::StorageError &) {
            throw; // the storage failed: the save ends
        } catch (const db::Error &) {
            rv.ReportPostingMessage(
                QStringLiteral("Error updating Product Code: %1").arg(prodCode));
        }
    }
    // Serialised in any warehouse: the flag belongs to the product.
    db::Query serialised(&rv.dbRivex);
    serialised.setSql(QStringLiteral("Select Serialised From RvStocks Where PROD_CODE = :mprod"));
    serialised.setParam(QStringLiteral("mprod"), prodCode);
    serialised.open();
    bool tracked = false;
    for (serialised.first(); !serialised.eof() && !tracked; serialised.next())
        tracked = serialised.fields().front()->asBoolean();
    if (!tracked)
        return;
    const db::Table &line = rv.taItems;
    gSerialFrom = serialOf(number(line, u"SERIALNO"));
    gSerialTo = serialOf(number(line, u"TOSERIALNO"));
    if (gSerialFrom == 0 && gSerialTo == 0)
        return;
    const double from = double(gSerialFrom), to = double(gSerialTo);
    // Each statement names the product: another product's units may carry the same numbers.
    run(rv.dbRivex,
        QStringLiteral("Delete From RvSerialno Where Prod_Code = :mprod\n"
                       "And Serialno Between :mfrom And :mto"),
        {prodCode, from, to});
    const QVariant date = db::toStorage(line.fieldByName(u"INV_DATE")->value());
    if (gTransType != TransType::GoodsReceivedAdvice && gTransType != TransType::GoodsReceived) {
        run(rv.dbRivex,
            QStringLiteral("Update RvBatch Set Transtype = :mtype, Status = :mstatus,\n"
                           "WHOUSE = :mwhouse, Date_Sold = :mdate\n"
                           "Where Prod_Code = :mprod And Serialno Between :mfrom And :mto"),
            {gTransType, transfer() ? QStringLiteral("A") : QStringLiteral("S"),
                text(line, u"WHOUSE"), date, prodCode, from, to});
    } else {
        for (qint64 n = gSerialFrom; n <= gSerialTo; ++n) {
            const QVariantList values {
                gTransType, QStringLiteral("A"), warehouse, date, prodCode, double(n)};
            if (run(rv.dbRivex,
                    QStringLiteral("Update RvBatch Set Transtype = :mtype, Status = :mstatus,\n"
                                   "WHOUSE = :mwhouse, Date_Purchased = :mdate\n"
                                   "Where Prod_Code = :mprod And Serialno = :mserial"),
                    values)
                == 0)
                run(rv.dbRivex,
                    QStringLiteral("Insert Into RvBatch (Transtype, Status, WHOUSE,\n"
                                   "Date_Purchased, Prod_Code, Serialno) Values (:mtype,\n"
                                   ":mstatus, :mwhouse, :mdate, :mprod, :mserial)"),
                    values);
        }
    }
    posting::refreshIfBrowsing(rv.taSerialno);
    posting::refreshIfBrowsing(rv.taBatch);
}

// ---- the exchange file -----------------------------------------------------------------------

bool TfmEdStockTransfer::ExportTransferFile()
{
    TdmRivex &rv = *dmRivex;
    db::Table &header = rv.taLocal;
    // The saved transfer's outgoing lines, in the order they were written.
    db::Query outgoing(&rv.dbRivex);
    outgoing.setSql(
        QStringLiteral("Select * From Rvitems Where LINENO = :mlineno And TRANSTYPE = :mtype\n"
                       "And WHOUSE2 = :mto Order by RECNO"));
    outgoing.setParam(QStringLiteral("mlineno"), header.fieldByName(u"LINENO")->value());
    outgoing.setParam(QStringLiteral("mtype"), text(header, u"TRANSTYPE"));
    outgoing.setParam(QStringLiteral("mto"), ToWarehouse);
    outgoing.open();
    const QString base = exchange::transferBaseName(
        ToWarehouse, text(header, u"TRANSTYPE"), text(header, u"TRANSNO"));
    QString path;
    try {
        path = exchange::writeTransferFile(rv.dbRivex.directory(), ToWarehouse, base, outgoing);
    } catch (const db::Error &e) {
        ui::dialogs().showMessage(e.message());
        return false;
    }
    if (ui::dialogs().confirm(QStringLiteral("Have you Inserted a Formated Disk in Drive A ??"))
        && !exchange::copyToRemovable({{path, QFileInfo(path).fileName()}}))
        return false;
    ui::dialogs().showMessage(QStringLiteral("Upload of data to Disk Completed !!!"));
    return true;
}

void TfmEdStockTransfer::ImportTransferFile()
{
    const auto typed = ui::dialogs().inputBox(
        QStringLiteral("File Selection "), QStringLiteral("Enter File to Read "));
    if (!typed)
        return;
    const QString name = typed->trimmed() + exchange::TransferExtension;
    if (!exchange::plainBaseName(*typed)) {
        ui::dialogs().showMessage(
            QStringLiteral("File [%1] is not a file name of ShiftFiles !!!").arg(name));
        return;
    }
    TdmRivex &rv = *dmRivex;
    const QString path
        = QDir(rv.dbRivex.directory()).filePath(exchange::ShiftFolder + u'/' + name);
    if (!QFileInfo(path).isFile()) {
        ui::dialogs().showMessage(QStringLiteral("File [%1] does not exist !!!").arg(name));
        return;
    }
    const std::vector<QVariantMap> rows = exchange::readTransferFile(path);
    txtItemEnter();
    db::Table &line = lines();
    const auto numberOf = [](const QVariantMap &row, const char *field) {
        double value = 0;
        exchange::readNumber(row.value(QLatin1String(field)), value);
        return value;
    };
    const auto textOf = [](const QVariantMap &row, const char *field) {
        return row.value(QLatin1String(field)).toString().trimmed();
    };
    rv.dbRivex.database().atomically([&] {
        for (const QVariantMap &row : rows) {
            const double from = numberOf(row, "SERIALNO"), to = numberOf(row, "TOSERIALNO");
            posting::writeRow(line, true, [&] {
                put(line, u"TRANSTYPE", gTransType);
                put(line, u"ORDER_NO", textOf(row, "INV_NO"));
                put(line, u"VSP", row.value(QStringLiteral("VSP")));
                put(line, u"INV_DATE", row.value(QStringLiteral("INV_DATE")));
                put(line, u"WHOUSE", textOf(row, "WHOUSE"));
                put(line, u"PROD_CODE", textOf(row, "PROD_CODE"));
                put(line, u"ITEM_MEMO", row.value(QStringLiteral("ITEM_MEMO")));
                put(line, u"FRSERIALNO", from);
                put(line, u"TOSERIALNO", to);
                put(line, u"CUSTNO", textOf(row, "CUSTNO"));
                put(line, u"QUANTITY", std::fabs(numberOf(row, "QUANTITY")));
                for (const char *f : {"UNIT_PRICE", "DISC", "VAT", "SERVICE"})
                    put(line, QString::fromLatin1(f), numberOf(row, f));
            });
            gSerialTo = 0;
            if (from > 0 && to > 0)
                for (qint64 n = serialOf(from); n <= serialOf(to); ++n)
                    run(rv.dbRivex,
                        QStringLiteral("Insert Into RvSerialno (Transtype, Prod_Code, Serialno,\n"
                                       "WHOUSE, TILLNO) Values (:mtype, :mprod, :mserial,\n"
                                       ":mwhouse, :mtill)"),
                        {gTransType, textOf(row, "PROD_CODE"), double(n), textOf(row, "WHOUSE"),
                            gTillNo});
        }
    });
    posting::refreshIfBrowsing(rv.taSerialno);
}

// ---- keys and closing ------------------------------------------------------------------------

void TfmEdStockTransfer::FormKeyDown(int key)
{
    switch (key) {
    case Qt::Key_F3:
        if (const auto chosen = pos::searchProduct(QString())) {
            txtItem->setText(*chosen);
            txtItem->selectAll();
        }
        txtItem->setFocus();
        break;
    case Qt::Key_F9:
        ImportTransferFile();
        break;
    default:
        entry::showBrowseWindow(key);
        break;
    }
}

void TfmEdStockTransfer::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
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
            return true;
        }
    }
    if (watched == txtItem && event->type() == QEvent::FocusIn)
        ui::handled([this] { txtItemEnter(); });
    // The box's own drop-down taking and giving back the focus neither leaves nor enters it.
    const bool popup = (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        && static_cast<QFocusEvent *>(event)->reason() == Qt::PopupFocusReason;
    if (watched == cbTo && event->type() == QEvent::FocusIn && !popup)
        ui::handled([this] { cbToEnter(); });
    if (watched == cbTo && event->type() == QEvent::FocusOut && !popup)
        ui::handled([this] { cbToExit(); });
    return QDialog::eventFilter(watched, event);
}

void TfmEdStockTransfer::bbCloseClick()
{
    if (!lines().isEmpty())
        sbDeleteAllClick();
    FormCloseQuery();
    QDialog::reject();
}

void TfmEdStockTransfer::reject()
{
    ui::handled([this] { bbCloseClick(); });
}

// The unsaved empty header goes; the till's defaults come back.
void TfmEdStockTransfer::FormCloseQuery()
{
    TdmRivex &rv = *dmRivex;
    if (rv.taLocal.state() == db::DataSetState::Insert)
        rv.taLocal.cancel();
    rv.taStocks.setFiltered(true);
    gModule = ModuleCode::Inventory;
    txtItem->clear();
    cbFrom->clear();
    cbTo->clear();
    FromWarehouse.clear();
    ToWarehouse.clear();
    gSkipLinePosting = true;
    gTransType = TransType::CashSale;
    gTransTitle = QStringLiteral("Cash Sale (POS)");
    if (fmPrintDlg)
        fmPrintDlg->Label1->setText(QStringLiteral("Print Receipt ?"));
}
