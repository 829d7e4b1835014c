/*
 * Enters goods-received notes: a header row of the purchases table, filtered to the goods-received
 * type, and its lines in the purchase items table. Each line comes from a product found by code or
 * barcode in the chosen warehouse. The typed GRN number is checked against posted notes before the
 * header is inserted. Leaving the code box caches the product (m_code, m_vatRate, m_askQuantity,
 * gSerialised), leaving the value box splits out the VAT, and Add posts a line from that cache.
 * Save posts the whole note through the data module and offers the advice; the stock table's
 * filter is off while the window is in use and is restored in done.
 */
#include "backoffice/EdPurchases.h"

#include "backoffice/EntryWindow.h"
#include "data/Codes.h"
#include "data/Data.h"
#include "data/LineValues.h"
#include "data/Querys.h"
#include "data/VarGlobal.h"
#include "platform/db/Filter.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbFormat.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbNavigator.h"
#include "platform/ui/DbText.h"
#include "platform/ui/TabOrder.h"
#include "platform/ui/UpperCaseValidator.h"
#include "pos/EdSerialno.h"
#include "pos/ItemEntry.h"
#include "pos/PrintDlg.h"
#include "pos/QClients.h"
#include "pos/Qproducts.h"
#include "reports/RptPurchases.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <utility>

TfmEdPurchases *fmEdPurchases = nullptr;

namespace {

// Thousands separators and two decimals, so 1234.5 shows as 1,234.50; used for on-hand, tax, value
// and the total.
QString twoDecimals(double value)
{
    return ui::formatFloat(value, QStringLiteral("###,###,##0.00"));
}

// The read-only boxes only display what the product lookup or the VAT split wrote; the user types
// into the others.
QLineEdit *box(QWidget *parent, const char *name, bool readOnly = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    return e;
}

} // namespace

// Builds the header, item panel, line grid, total and navigator, wires every handler, and sets the
// enables once for the starting state.
TfmEdPurchases::TfmEdPurchases(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmEdPurchases"));
    setWindowTitle(QStringLiteral("Stock Purchases"));
    // The transaction type set here filters the header table in FormActivate and goes into the
    // document posted by bbSaveClick.
    PostingDocument goods;
    goods.transType = TransType::GoodsReceived;
    goods.title = QStringLiteral("Stock Purchases GRN");
    m_document.set(goods);
    resize(760, 600);

    auto *grnLabel = new QLabel(QStringLiteral("GRN No."), this);
    txtInvno = box(this, "txtInvno");
    // Shows TRANSNO of the note the header stands on; txtInvno is where the number of a new note
    // is typed.
    DBEdit1 = new ui::DbText(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setDataSource(&ActiveSource);
    DBEdit1->setDataField(QStringLiteral("TRANSNO"));
    sbPrint = ui::button(this, "sbPrint", QStringLiteral("Print"));

    auto *pnHeader = new QFrame(this);
    dbDate = new ui::DbEdit(pnHeader);
    dbDate->setObjectName(QStringLiteral("dbDate"));
    dbDate->setDataSource(&ActiveSource);
    dbDate->setDataField(QStringLiteral("TRANSDATE"));
    luSupplier = new ui::DbLookupComboBox(pnHeader);
    luSupplier->setObjectName(QStringLiteral("luSupplier"));
    luSupplier->setDataSource(&ActiveSource);
    luSupplier->setDataField(QStringLiteral("CUSTNO"));
    luSupplier->setKeyField(QStringLiteral("CUSTNO"));
    luSupplier->setListField(QStringLiteral("CUSTNAME"));
    sbSupplier = new QToolButton(pnHeader);
    sbSupplier->setObjectName(QStringLiteral("sbSupplier"));
    sbSupplier->setText(QStringLiteral("..."));
    auto *supplierRow = new QHBoxLayout;
    supplierRow->addWidget(luSupplier, 1);
    supplierRow->addWidget(sbSupplier);

    pnItem = new QFrame(pnHeader);
    pnItem->setObjectName(QStringLiteral("pnItem"));
    dbWhouse = new QComboBox(pnItem);
    dbWhouse->setObjectName(QStringLiteral("dbWhouse"));
    txtCode = box(pnItem, "txtCode");
    // Typed codes come out upper case before txtCodeExit looks them up.
    txtCode->setValidator(new UpperCaseValidator(txtCode));
    SpeedButton2 = new QToolButton(pnItem);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("..."));
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(txtCode, 1);
    codeRow->addWidget(SpeedButton2);
    txtDescription = box(pnItem, "txtDescription", true);
    txtBarcode = box(pnItem, "txtBarcode", true);
    txtSize = box(pnItem, "txtSize", true);
    txtCategory = box(pnItem, "txtCategory", true);
    txtMeasure = box(pnItem, "txtMeasure", true);
    txtOnHand = box(pnItem, "txtOnHand", true);
    txtQuantity = box(pnItem, "txtQuantity");
    txtValueInc = box(pnItem, "txtValueInc");
    txtTaxValue = box(pnItem, "txtTaxValue", true);
    txtValueExcl = box(pnItem, "txtValueExcl", true);
    bbInsert = ui::button(pnItem, "bbInsert", QStringLiteral("Add"));

    auto *headerForm = new QFormLayout;
    headerForm->addRow(QStringLiteral("Date"), dbDate);
    headerForm->addRow(QStringLiteral("Supplier"), supplierRow);
    auto *itemLeft = new QFormLayout;
    itemLeft->addRow(QStringLiteral("Warehouse"), dbWhouse);
    itemLeft->addRow(QStringLiteral("Stock Code/Barcode"), codeRow);
    itemLeft->addRow(QStringLiteral("Description"), txtDescription);
    itemLeft->addRow(QStringLiteral("Barcode"), txtBarcode);
    itemLeft->addRow(QStringLiteral("Item Size"), txtSize);
    itemLeft->addRow(QStringLiteral("Stock Group"), txtCategory);
    auto *itemRight = new QFormLayout;
    itemRight->addRow(QStringLiteral("Unit of Measure"), txtMeasure);
    itemRight->addRow(QStringLiteral("On Hand"), txtOnHand);
    itemRight->addRow(QStringLiteral("Purchase Qty"), txtQuantity);
    itemRight->addRow(QStringLiteral("Purchase Value Incl."), txtValueInc);
    itemRight->addRow(QStringLiteral("Total Tax Value"), txtTaxValue);
    itemRight->addRow(QStringLiteral("Item Value Excl."), txtValueExcl);
    itemRight->addRow(QString(), bbInsert);
    auto *itemRow = new QHBoxLayout(pnItem);
    itemRow->addLayout(itemLeft, 1);
    itemRow->addLayout(itemRight, 1);
    auto *headerColumn = new QVBoxLayout(pnHeader);
    headerColumn->addLayout(headerForm);
    headerColumn->addWidget(pnItem);

    auto *lines = new QFrame(this);
    DBGrid1 = new ui::DbGrid(lines);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(&dsPurItems);
    ui::DbGridColumn description = entry::column(QStringLiteral("Description"), {}, true);
    description.width = 168;
    ui::DbGridColumn quantity
        = entry::column(QStringLiteral("QUANTITY"), QStringLiteral("Qty"), true);
    quantity.width = 62;
    DBGrid1->setColumns({description, quantity,
        entry::column(QStringLiteral("UNIT_PRICE"), QStringLiteral("Cost"), true),
        entry::column(QStringLiteral("Total"), {}, true)});
    // Lines are never edited in the grid; a double-click opens ClearPanel to remove them instead.
    DBGrid1->setReadOnly(true);
    ClearPanel = new QFrame(lines);
    ClearPanel->setObjectName(QStringLiteral("ClearPanel"));
    sbDelete1 = ui::button(ClearPanel, "sbDelete1", QStringLiteral("Clear Item"));
    sbDeleteAll = ui::button(ClearPanel, "sbDeleteAll", QStringLiteral("Clear All"));
    sbContinue = ui::button(ClearPanel, "sbContinue", QStringLiteral("Continue"));
    auto *clearRow = new QHBoxLayout(ClearPanel);
    clearRow->setContentsMargins(0, 0, 0, 0);
    for (QPushButton *b : {sbDelete1, sbDeleteAll, sbContinue})
        clearRow->addWidget(b);
    // Stays hidden until DBGrid1DblClick shows it, and each of its buttons hides it again.
    ClearPanel->hide();
    auto *linesColumn = new QVBoxLayout(lines);
    linesColumn->setContentsMargins(0, 0, 0, 0);
    linesColumn->addWidget(ClearPanel);
    linesColumn->addWidget(DBGrid1, 1);

    auto *control = new QFrame(this);
    txtTotal = new QLabel(QStringLiteral("0.00"), control);
    txtTotal->setObjectName(QStringLiteral("txtTotal"));
    auto *controlRow = new QHBoxLayout(control);
    controlRow->setContentsMargins(0, 0, 0, 0);
    controlRow->addStretch(1);
    controlRow->addWidget(new QLabel(QStringLiteral("Total : "), control));
    controlRow->addWidget(txtTotal);

    nbNavigate = new ui::DbNavigator(this);
    nbNavigate->setObjectName(QStringLiteral("nbNavigate"));
    nbNavigate->setDataSource(&ActiveSource);
    nbNavigate->setVisibleButtons({ui::DbNavigator::First, ui::DbNavigator::Prior,
        ui::DbNavigator::Next, ui::DbNavigator::Last});
    bbSave = ui::button(this, "bbSave", QStringLiteral("&Save"));
    bbCancel = ui::button(this, "bbCancel", QStringLiteral("Cancel"));
    bbClose = ui::button(this, "bbClose", QStringLiteral("Close"));
    entry::layOutLineWindow(*this, {grnLabel, txtInvno, DBEdit1}, sbPrint, pnHeader, lines,
        control, nbNavigate, {bbSave, bbCancel, bbClose}, QString()); // captioned "Total : "

    ui::onClick(bbInsert, [this] { bbInsertClick(); });
    ui::onClick(sbDelete1, [this] { sbDelete1Click(); });
    ui::onClick(sbDeleteAll, [this] { sbDeleteAllClick(); });
    ui::onClick(sbContinue, [this] { sbContinueClick(); });
    ui::onClick(bbSave, [this] { bbSaveClick(); });
    ui::onClick(bbCancel, [this] { bbCancelClick(); });
    ui::onClick(sbPrint, [this] { sbPrintClick(); });
    ui::onClick(bbClose, [this] { bbCloseClick(); });
    connect(sbSupplier, &QToolButton::clicked, this,
        [this] { ui::handled([this] { sbSupplierClick(); }); });
    connect(SpeedButton2, &QToolButton::clicked, this,
        [this] { ui::handled([this] { SpeedButton2Click(); }); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
        [this] { ui::handled([this] { DBGrid1DblClick(); }); });
    connect(dbWhouse, &QComboBox::activated, this,
        [this] { ui::handled([this] { dbWhouseExit(); }); });
    // editingFinished also fires when focus leaves a box that has been disabled or hidden; the
    // guard keeps a lookup or VAT split from running then, for example when pnItem is disabled as
    // entry ends.
    const auto onExit = [this](QLineEdit *e, void (TfmEdPurchases::*handler)()) {
        connect(e, &QLineEdit::editingFinished, this, [this, e, handler] {
            if (e->isVisible() && e->isEnabled())
                ui::handled([this, handler] { (this->*handler)(); });
        });
    };
    onExit(txtInvno, &TfmEdPurchases::txtInvnoExit);
    onExit(txtCode, &TfmEdPurchases::txtCodeExit);
    onExit(txtValueInc, &TfmEdPurchases::txtValueIncExit);
    nbNavigate->onClick = [this](ui::DbNavigator::Button) { nbNavigateClick(); };
    // eventFilter handles Enter in these three boxes.
    for (QLineEdit *e : {txtCode, txtQuantity, txtValueInc})
        e->installEventFilter(this);
    // The state enables follow the header through every insert, cancel and post, whoever started
    // it.
    m_listener = ActiveSource.addListener([this](db::DataSource::Event e, db::Field *) {
        if (e == db::DataSource::Event::StateChanged || e == db::DataSource::Event::ActiveChanged)
            ActiveSourceStateChange();
    });
    ActiveSourceStateChange();
    ui::orderTabsByLayout(*this);
    // A click anywhere on the window takes the keyboard from the number being typed, the fields
    // still shut included: the mouse gets the number checked, and the fields opened, as Tab does.
    setFocusPolicy(Qt::ClickFocus);
}

// Removed here so the data source never calls the lambda of a destroyed window.
TfmEdPurchases::~TfmEdPurchases()
{
    ActiveSource.removeListener(m_listener);
}

// Both tables belong to the shared data module, so filters other windows set on them are reset in
// FormActivate.
db::Table &TfmEdPurchases::header() const
{
    return dmRivex->taPurchases;
}

db::Table &TfmEdPurchases::lines() const
{
    return dmRivex->taPurItems;
}

// Every enable and command keys off this: whether the header's data set is in an entering state,
// as entry::isEditing judges it.
bool TfmEdPurchases::editing() const
{
    return entry::isEditing(ActiveSource.dataSet());
}

// ---- opening and state -----------------------------------------------------------------------

void TfmEdPurchases::showEvent(QShowEvent *event)
{
    m_document.shown(*event);
    QDialog::showEvent(event);
    // FormActivate runs after the base show, on every show.
    ui::handled([this] { FormActivate(); });
}

void TfmEdPurchases::hideEvent(QHideEvent *event)
{
    m_document.hidden(*event);
    QDialog::hideEvent(event);
}

// The window enters goods received in the stock module; it browses the goods-received notes and
// finds products in the warehouse chosen here, whatever filter another window left.
void TfmEdPurchases::FormActivate()
{
    db::Table &h = header();
    h.setFilter(db::Filter::eq(QStringLiteral("TransType"), m_document->transType));
    h.setFiltered(true);
    // The till's own warehouse filter comes back when the window closes.
    db::Table &stocks = dmRivex->taStocks;
    // The optional holds the stock filter only while the window is open; checking it means a
    // second activation does not overwrite the saved state with the already-cleared false.
    if (!m_stocksFilterKept) {
        m_stocksFilterKept = stocks.filtered();
        stocks.setFiltered(false);
    }
    ActiveSource.setDataSet(&h);
    dsPurItems.setDataSet(&lines());
    luSupplier->setListSource(dmRivex->dataSource(QStringLiteral("dsSuppliers")));
    // The serial-number window, when it exists, works on the lines of this note.
    if (fmEdSerialno)
        fmEdSerialno->setActiveSource(&dsPurItems);
    // The combo holds warehouse descriptions, not codes; warehouseCode maps the chosen one back to
    // its CODE.
    dbWhouse->clear();
    db::Table &whouse = dmRivex->taWhouse;
    for (whouse.first(); !whouse.eof(); whouse.next())
        dbWhouse->addItem(whouse.fieldByName(u"DESCRIPTION")->asString());
    // No product cached from an earlier visit can be added to a new note.
    forgetProduct();
    ActiveSourceStateChange();
    txtInvno->setFocus();
}

void TfmEdPurchases::ActiveSourceStateChange()
{
    const bool entering = editing();
    bbSave->setEnabled(entering);
    bbCancel->setEnabled(entering);
    bbClose->setEnabled(!entering);
    // Moving off a note being entered would offer to post it half-made.
    nbNavigate->setEnabled(!entering);
    // Header fields and the whole item panel open only while a note is entered; outside entry the
    // window only browses.
    for (QWidget *w : {static_cast<QWidget *>(pnItem), static_cast<QWidget *>(luSupplier),
             static_cast<QWidget *>(sbSupplier), static_cast<QWidget *>(dbDate)})
        w->setEnabled(entering);
}

// ---- the header ------------------------------------------------------------------------------

// A new document starts from a GRN number no goods-received note has yet.
void TfmEdPurchases::txtInvnoExit()
{
    const QString number = txtInvno->text().trimmed();
    // An empty number inserts nothing and moves on to Close.
    if (number.isEmpty()) {
        bbClose->setFocus();
        return;
    }
    // Read on its own, so no filter of the header table hides a posted note.
    db::Query used(&dmRivex->dbRivex);
    used.setSql(QStringLiteral(
        "Select TRANSNO From RvPurchases Where TRANSTYPE = :type And TRANSNO = :number"));
    used.setParam(QStringLiteral("type"), QString(TransType::GoodsReceived));
    used.setParam(QStringLiteral("number"), number);
    used.open();
    // A note of the same type and number already exists: the number is refused and no header row
    // is started.
    if (!used.isEmpty()) {
        ui::dialogs().showMessage(
            QStringLiteral("Invoice Already Posted !!! Please recheck........."));
        txtInvno->setFocus();
        return;
    }
    db::Table &h = header();
    // Retyping the number while a note is entered only replaces TRANSNO on the same header row.
    if (!editing())
        h.insert();
    h.fieldByName(u"TRANSNO")->setValue(number);
    dbDate->setFocus();
}

void TfmEdPurchases::sbSupplierClick()
{
    // Works only while entering and when the clients window exists; it is pointed at the suppliers
    // table, and OK copies that table's current CUSTNO into the header.
    if (!editing() || !fmQClients)
        return;
    fmQClients->QSource.setDataSet(&dmRivex->taSuppliers);
    if (ui::dialogs().showModal(*fmQClients) != ui::mrOk)
        return;
    header().fieldByName(u"CUSTNO")->setValue(
        dmRivex->taSuppliers.fieldByName(u"CUSTNO")->asString());
}

QString TfmEdPurchases::warehouseCode() const
{
    const QString name = dbWhouse->currentText();
    // No warehouse chosen gives an empty code, which txtCodeExit and bbInsertClick both refuse.
    if (name.isEmpty())
        return {};
    return dmRivex->taWhouse.lookup(QStringLiteral("DESCRIPTION"), {name}, QStringLiteral("CODE"))
        .toString();
}

void TfmEdPurchases::dbWhouseExit()
{
    txtCode->setFocus();
}

// ---- the product -----------------------------------------------------------------------------

void TfmEdPurchases::SpeedButton2Click()
{
    if (!editing() || !fmQproducts)
        return;
    // Every product of the warehouse, whatever search narrowed the list before.
    dmQuery->QProducts.setFiltered(false);
    // Only the box is filled here; the product is looked up when focus leaves the box, in
    // txtCodeExit.
    if (const auto chosen = pos::browseProducts(warehouseCode()))
        txtCode->setText(*chosen);
    txtCode->setFocus();
    txtCode->selectAll();
}

void TfmEdPurchases::forgetProduct()
{
    // With m_code empty, bbInsertClick refuses to add a line until a product is found again.
    m_code.clear();
    m_vatRate = m_tax = m_valueExcl = 0;
    m_askQuantity = false;
    gSerialised = false;
}

// The product of the code or barcode in the chosen warehouse; one not found there forgets the
// product entered before, so that no line is added for it.
void TfmEdPurchases::txtCodeExit()
{
    const QString code = txtCode->text().trimmed();
    // An empty code moves focus to Cancel without touching the cached product.
    if (code.isEmpty()) {
        bbCancel->setFocus();
        return;
    }
    // Forgotten first, so any failed lookup below leaves no product to add.
    forgetProduct();
    const QString whouse = warehouseCode();
    db::Table &stock = dmRivex->taStocks;
    // The code is tried as a product code and then as a barcode, both within the chosen warehouse;
    // a match on neither leaves m_code empty.
    if (whouse.isEmpty()
        || !(stock.locate(QStringLiteral("WHOUSE;PROD_CODE"), {whouse, code})
            || stock.locate(QStringLiteral("WHOUSE;BARCODE"), {whouse, code})))
        return;
    const auto text
        = [&stock](const char16_t *field) { return stock.fieldByName(field)->asString(); };
    m_code = text(u"PROD_CODE");
    m_vatRate = stock.fieldByName(u"VatRate")->asFloat();
    m_askQuantity = stock.fieldByName(u"ASKQUANTITY")->asBoolean();
    gSerialised = stock.fieldByName(u"Serialised")->asBoolean();
    txtDescription->setText(text(u"PROD_NAME"));
    // The value box starts at the stock's current cost passed through data::costInclVat at the
    // product's rate, with two decimals.
    txtValueInc->setText(QString::number(
        data::costInclVat(stock.fieldByName(u"CURR_COST")->asFloat(), m_vatRate), 'f', 2));
    txtBarcode->setText(text(u"BARCODE"));
    txtSize->setText(text(u"UNIT"));
    txtOnHand->setText(twoDecimals(stock.fieldByName(u"ON_HAND")->asFloat()));
    txtCategory->setText(
        dmRivex->taGroups
            .lookup(QStringLiteral("CODE"), {text(u"GROUPA")}, QStringLiteral("DESCRIPTION"))
            .toString());
    txtMeasure->setText(text(u"WEIGHT"));
    // Re-enabled first, because the product before may have disabled it.
    txtQuantity->setEnabled(true);
    // A product that asks for quantity takes it typed; any other is fixed at one and goes straight
    // to the value.
    if (m_askQuantity) {
        txtQuantity->setFocus();
    } else {
        txtQuantity->setText(QStringLiteral("1"));
        txtQuantity->setEnabled(false);
        txtValueInc->setFocus();
    }
}

// The typed value including VAT split into its VAT and the value without it, the value without
// VAT on the 0.05 grid when the station rounds.
void TfmEdPurchases::txtValueIncExit()
{
    if (txtValueInc->text().trimmed().isEmpty())
        return;
    const double value = ui::strToFloat(txtValueInc->text());
    // A zero rate puts the whole value in the value without VAT.
    if (m_vatRate == 0) {
        m_tax = 0;
    } else {
        // The value without VAT is value / (1 + rate / 100): 115 at 15% gives 100. The tax is
        // taken as the remainder, so any cash rounding lands in the tax and tax plus value without
        // VAT always equals the typed value.
        const long double excl = value / ((m_vatRate + 100) / 100.0L);
        m_tax = double(value - (dmRivex->Station.roundsCash ? data::roundToCashStep(excl) : excl));
    }
    m_valueExcl = value - m_tax;
    txtTaxValue->setText(twoDecimals(m_tax));
    txtValueExcl->setText(twoDecimals(m_valueExcl));
    bbInsert->setFocus();
}

// ---- lines -----------------------------------------------------------------------------------

void TfmEdPurchases::bbInsertClick()
{
    // Any empty entry box, or no note being entered, adds nothing.
    if (txtCode->text().trimmed().isEmpty() || txtQuantity->text().trimmed().isEmpty()
        || txtValueInc->text().trimmed().isEmpty() || !editing())
        return;
    // Only a product found for the code, in a warehouse that exists.
    const QString whouse = warehouseCode();
    // Focus goes to the warehouse if none is chosen, otherwise to the code whose product was not
    // found.
    if (m_code.isEmpty() || whouse.isEmpty()) {
        (whouse.isEmpty() ? static_cast<QWidget *>(dbWhouse) : txtCode)->setFocus();
        return;
    }
    const double quantity = ui::strToFloat(txtQuantity->text());
    // Repeated so that the tax and value without VAT match the value box as it now reads, even if
    // it was changed without being left.
    txtValueIncExit();
    db::Table &line = lines();
    line.insert();
    try {
        line.fieldByName(u"PROD_CODE")->setValue(m_code);
        line.fieldByName(u"QUANTITY")->setValue(quantity);
        // The line's unit price is the typed value including VAT, the sum of its two parts.
        line.fieldByName(u"UNIT_PRICE")->setValue(m_valueExcl + m_tax);
        line.fieldByName(u"VAT")->setValue(m_vatRate);
        line.fieldByName(u"WHOUSE")->setValue(whouse);
        line.post();
    } catch (...) {
        if (line.state() == db::DataSetState::Insert)
            line.cancel();
        throw;
    }
    if (gSerialised) {
        const bool captured = pos::captureSerials(dsPurItems, true);
        // When the serial numbers are refused, the line just posted is removed again.
        if (!captured) {
            sbDelete1Click();
            return;
        }
    }
    // The GRN number and the note stay; only the item boxes clear, and the total is re-read from
    // the entered lines.
    clearEntry(false);
    showTotal(dmRivex->EnteredTotals().net);
    txtCode->setFocus();
}

// Browsing the notes shows the net of the one shown.
void TfmEdPurchases::nbNavigateClick()
{
    if (header().active())
        showTotal(header().fieldByName(u"TRANSNET")->asFloat());
}

void TfmEdPurchases::DBGrid1DblClick()
{
    // Lines can be cleared only from a note being entered that has some.
    if (!lines().isEmpty() && editing())
        ClearPanel->show();
}

// The current line goes with the serial numbers captured for it; no removal is logged.
void TfmEdPurchases::sbDelete1Click()
{
    db::Table &line = lines();
    if (!line.isEmpty()) {
        pos::releaseSerials(line);
        line.remove();
    }
    ClearPanel->hide();
    clearEntry(false);
    showTotal(dmRivex->EnteredTotals().net);
    txtCode->setFocus();
}

// Clearing all is cancelling the note, which can be declined; either way the panel closes and the
// lines table's controls are enabled again.
void TfmEdPurchases::sbDeleteAllClick()
{
    bbCancelClick();
    ClearPanel->hide();
    lines().enableControls();
}

void TfmEdPurchases::sbContinueClick()
{
    ClearPanel->hide();
    lines().enableControls();
}

// With all false the GRN number and total stay for the next line; true clears them too, once a
// note ends.
void TfmEdPurchases::clearEntry(bool all)
{
    for (QLineEdit *e : {txtCode, txtDescription, txtBarcode, txtSize, txtCategory, txtMeasure,
             txtOnHand, txtQuantity, txtValueInc, txtTaxValue, txtValueExcl})
        e->clear();
    forgetProduct();
    if (all) {
        txtInvno->clear();
        txtTotal->clear();
    }
}

void TfmEdPurchases::showTotal(double value)
{
    txtTotal->setText(twoDecimals(value));
}

// ---- closing commands ------------------------------------------------------------------------

// The header's cancel event asks before it takes the lines entered; No keeps everything.
void TfmEdPurchases::bbCancelClick()
{
    if (editing())
        header().cancel();
    // Still entering after the cancel means the user declined, so the note and its entry boxes are
    // kept.
    if (editing())
        return;
    clearEntry(true);
    txtInvno->setFocus();
}

// The document is posted whole in one transaction under the typed GRN number; then the advice
// is offered.
void TfmEdPurchases::bbSaveClick()
{
    if (!editing())
        return;
    // An empty note is not posted and stays open for entry.
    if (lines().isEmpty()) {
        ui::dialogs().showMessage(QString(NothingToPost));
        return;
    }
    db::Table &h = header();
    // The posting document is copied so the number typed for this note does not stay on the
    // window's document.
    PostingDocument document = *m_document;
    document.number = h.fieldByName(u"TRANSNO")->asString();
    dmRivex->PostDocument(h, document);
    clearEntry(true);
    // The posted header's TRANSNET is shown as the total before the advice is offered.
    showTotal(h.fieldByName(u"TRANSNET")->asFloat());
    sbPrintClick();
    txtInvno->setFocus();
}

void TfmEdPurchases::sbPrintClick()
{
    // Nothing is printed unless the print dialog exists and the user answers Yes.
    if (!fmPrintDlg || fmPrintDlg->Ask(QStringLiteral("Print Advice ?")) != ui::mrYes)
        return;
    fmRptPurchases->Prepare(
        TransType::GoodsReceived, header(), TfmRptPurchases::Caller::StockPurchases);
    fmRptPurchases->Report.preview();
}

void TfmEdPurchases::bbCloseClick()
{
    // The entry boxes are cleared; done then restores the stock filter.
    clearEntry(true);
    close();
}

// Esc cancels the document being entered, which keeps the window open.
void TfmEdPurchases::reject()
{
    if (editing())
        ui::handled([this] { bbCancelClick(); });
    else
        QDialog::reject();
}

void TfmEdPurchases::done(int result)
{
    // The exchange empties the optional, so the filter is restored once and the next activation
    // saves it again.
    if (m_stocksFilterKept)
        dmRivex->taStocks.setFiltered(*std::exchange(m_stocksFilterKept, std::nullopt));
    QDialog::done(result);
}

// Enter moves on from the code, quantity and value boxes; in the value box of a product whose
// quantity is not asked it also adds the line.
bool TfmEdPurchases::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    auto *e = static_cast<QLineEdit *>(watched);
    // Enter in an empty box is swallowed and focus stays.
    if (e->text().trimmed().isEmpty())
        return true;
    if (e == txtCode) {
        // Leaving the box looks the product up.
        txtQuantity->setEnabled(true);
        txtQuantity->setFocus();
    } else if (e == txtQuantity) {
        txtValueInc->setFocus();
    } else if (e == txtValueInc) {
        // With no quantity to ask, Enter in the value both splits it and adds the line; otherwise
        // focus goes to Add.
        ui::handled([this] {
            txtValueIncExit();
            if (!m_askQuantity)
                bbInsertClick();
        });
    }
    // Enter is consumed here so the dialog's default button does not act on it as well.
    return true;
}
