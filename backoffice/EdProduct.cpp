/*
 * A product entry window over dsStocks. The Details page binds the product's fields, and the Sales
 * and Movement pages list its RvItems lines through Query1 for the current product and warehouse.
 * Query1 is reopened on navigation, when the row leaves edit and on each page change, and
 * QueryCalcFields fills each line's totals and its quantity in, out and balance. Price boxes apply
 * price rules as they are left: the markup sets the price from the cost, and the inclusive price
 * sets the markup and the price without VAT. Hidden F2–F6 buttons, reached by function keys, run
 * batch jobs behind a processing notice, only while no row is being edited.
 */
#include "backoffice/EdProduct.h"

#include "backoffice/AccountFields.h"
#include "backoffice/EntryWindow.h"
#include "backoffice/Processing.h"
#include "backoffice/ProductBatch.h"
#include "data/Data.h"
#include "data/Routines.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "platform/db/Table.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/DbCheckBox.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbLink.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbNavigator.h"
#include "platform/ui/Dialogs.h"
#include "reports/RptSerialno.h"
#include "reports/RptStockHist.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

#include <cmath>

// Starts null; nothing in this file assigns it.
TfmEdProduct *fmEdProduct = nullptr;

namespace {

// Only sales-type lines (CSL, INV, CRN) of one product in one warehouse. The text ends in a
// newline so callers can append their own Order by clause.
const char *const linesSql = "Select * from RvItems\n"
                             "Where prod_code = :mprodcode\n"
                             "And Whouse = :mwhouse\n"
                             "And ((Transtype = 'CSL') OR\n"
                             "(Transtype = 'INV') OR\n"
                             "(Transtype = 'CRN'))\n";

db::Table &stocks()
{
    return dmRivex->taStocks;
}

double number(QStringView field)
{
    return stocks().fieldByName(field)->asFloat();
}

// Writes straight into the current stock row; it neither checks nor changes the row's state, so
// callers that need edit mode test Editing() first.
void put(QStringView field, const QVariant &value)
{
    stocks().fieldByName(field)->setValue(value);
}

// The command buttons stay out of sight but keep an object name and a click path; the function
// keys reach them through FormKeyDown.
QPushButton *hiddenButton(QWidget *parent, const char *name, const QString &caption)
{
    QPushButton *b = ui::button(parent, name, caption);
    b->hide();
    return b;
}

} // namespace

TfmEdProduct::TfmEdProduct(QWidget *parent)
    : TEntryForm(parent)
    , Query1(&dmRivex->dbRivex)
    , QuerySource(&Query1)
{
    setObjectName(QStringLiteral("fmEdProduct"));
    setWindowTitle(QStringLiteral("Add/Edit Stock Products"));
    Query1.name = QStringLiteral("Query1");
    // Calculated fields that exist only in the query. They are shown with two decimals and
    // recomputed per row by QueryCalcFields through onCalcFields below.
    for (const char *f : {"GrossValue", "DiscValue", "VatValue", "LevyValue", "Total", "QtyIn",
             "QtyOut", "Balance"})
        Query1.addCalcField(QLatin1String(f), db::FieldType::Double)->displayFormat
            = QStringLiteral("###,###,##0.00");
    Query1.onCalcFields = [this](db::DataSet &ds) { QueryCalcFields(ds); };

    auto *layout = new QVBoxLayout(Body);
    layout->setContentsMargins(0, 0, 0, 0);
    mpages = new QTabWidget(Body);
    mpages->setObjectName(QStringLiteral("mpages"));
    layout->addWidget(mpages);
    Details = new QWidget;
    Details->setObjectName(QStringLiteral("Details"));
    mpages->addTab(Details, QStringLiteral("Details"));
    buildDetails();

    // Both grids share QuerySource, so each shows whatever SQL Query1 was last opened with; the
    // page change handler reopens it with the page's own query.
    const auto grid = [this](const char *name, QList<ui::DbGridColumn> columns) {
        auto *g = new ui::DbGrid;
        g->setObjectName(QLatin1String(name));
        g->setDataSource(&QuerySource);
        g->setColumns(columns);
        return g;
    };
    Sales = new QWidget;
    Sales->setObjectName(QStringLiteral("Sales"));
    SalesGrid = grid("SalesGrid",
        {entry::column(QStringLiteral("TRANSTYPE"), QStringLiteral("Type"), true),
            entry::column(QStringLiteral("INV_NO"), QStringLiteral("Number"), true),
            entry::column(QStringLiteral("INV_DATE"), QStringLiteral("Date"), true),
            entry::column(QStringLiteral("QUANTITY"), QStringLiteral("Quantity"), true),
            entry::column(QStringLiteral("UNIT_PRICE"), QStringLiteral("Unit Price"), true),
            entry::column(QStringLiteral("DiscValue"), QStringLiteral("Discount"), true),
            entry::column(QStringLiteral("VatValue"), QStringLiteral("Vat Value"), true),
            entry::column(QStringLiteral("Total"), QStringLiteral("Total"), true)});
    (new QVBoxLayout(Sales))->addWidget(SalesGrid);
    mpages->addTab(Sales, QStringLiteral("Sales"));
    Movement = new QWidget;
    Movement->setObjectName(QStringLiteral("Movement"));
    MovementGrid = grid("MovementGrid",
        {entry::column(QStringLiteral("TRANSTYPE"), QStringLiteral("Type"), true),
            entry::column(QStringLiteral("INV_NO"), QStringLiteral("Number"), true),
            entry::column(QStringLiteral("INV_DATE"), QStringLiteral("Date"), true),
            entry::column(QStringLiteral("QtyIn"), QStringLiteral("Quantity In"), true),
            entry::column(QStringLiteral("QtyOut"), QStringLiteral("Quantity Out"), true),
            entry::column(QStringLiteral("Balance"), QStringLiteral("Balance"), true),
            entry::column(QStringLiteral("CUSTNO"), QStringLiteral("Customer/Supplier"), true)});
    (new QVBoxLayout(Movement))->addWidget(MovementGrid);
    mpages->addTab(Movement, QStringLiteral("Movement"));
    Discounts = new QWidget;
    Discounts->setObjectName(QStringLiteral("Discounts"));
    mpages->addTab(Discounts, QStringLiteral("Discounts"));
    // FormCreate: the details first; movement and discounts are hidden.
    mpages->setTabVisible(mpages->indexOf(Movement), false);
    mpages->setTabVisible(mpages->indexOf(Discounts), false);
    mpages->setCurrentWidget(Details);
    // Sales reloads the sales lines ordered by date, type and number, and Movement reloads lines
    // of every type. Any other page reruns the current SQL for the current row.
    connect(mpages, &QTabWidget::currentChanged, this, [this] {
        ui::handled([this] {
            if (mpages->currentWidget() == Sales)
                SalesEnter();
            else if (mpages->currentWidget() == Movement)
                MovementEnter();
            else
                RequeryLines();
        });
    });

    // The reports take the current product and warehouse, which are empty strings when no row is
    // current.
    bbPreview = ui::button(this, "bbPreview", QStringLiteral("&Movement"));
    bbSerial = ui::button(this, "bbSerial", QStringLiteral("&Serial No's"));
    ui::onClick(
        bbPreview, [this] { ProductMovementReport(CurrentProduct(), CurrentWarehouse()); });
    ui::onClick(bbSerial, [this] { ProductSerialReport(CurrentProduct(), CurrentWarehouse()); });
    // Visible only to user level 8 and above on till "Z"; FormActivate sets this each time.
    sbUpdate = ui::button(this, "sbUpdate", QStringLiteral("A"));
    sbup = hiddenButton(this, "sbup", QStringLiteral("UP"));
    QPushButton *speedButton1 = hiddenButton(this, "SpeedButton1", QString());
    // Products are not added through the base form's New button here; FormActivate still sets its
    // enabled state.
    bbAdd->hide();
    for (QPushButton *b : {bbPreview, bbSerial, sbUpdate, sbup, speedButton1})
        Buttons->addWidget(b);
    ui::onClick(sbUpdate, [this] { sbUpdateClick(); });
    ui::onClick(sbup, [this] { sbupClick(); });
    ui::onClick(speedButton1, [this] { SpeedButton1Click(); });
    // Any navigator button reloads the lines for the row it lands on.
    Navigator->onClick = [this](ui::DbNavigator::Button) { RequeryLines(); };

    setCodeControl(DBEdit1);
    // The price boxes and their labels report focus, key and mouse events to eventFilter, which
    // applies the price rules and the price prompts.
    for (QWidget *w : {static_cast<QWidget *>(DBEdit17), static_cast<QWidget *>(DBEdit18),
             static_cast<QWidget *>(DBEdit20), static_cast<QWidget *>(Label17),
             static_cast<QWidget *>(Label18), static_cast<QWidget *>(lbCost)})
        w->installEventFilter(this);
    // Choosing a VAT code recomputes the price without VAT from the inclusive price and the row's
    // VAT value.
    connect(DBLookupComboBox2, &QComboBox::activated, this,
        [this] { ui::handled([this] { DBLookupComboBox2CloseUp(); }); });
    resize(860, 620);
}

TfmEdProduct::~TfmEdProduct()
{
    // Removes the listener FormActivate added, if the data module still exists.
    if (m_dataListener && dmRivex)
        dmRivex->dsStocks.removeListener(m_dataListener);
    // Detaches the form from dsStocks before the members go.
    setActiveSource(nullptr);
}

void TfmEdProduct::buildDetails()
{
    db::DataSource *s = &dmRivex->dsStocks;
    TdmRivex &dm = *dmRivex;
    auto *grid = new QGridLayout(Details);
    auto *left = new QFormLayout;
    auto *middle = new QFormLayout;
    auto *right = new QFormLayout;
    grid->addLayout(left, 0, 0);
    grid->addLayout(middle, 0, 1);
    grid->addLayout(right, 0, 2);
    // Binds an edit to a field and can make it upper case or read-only, so values the system
    // maintains are shown but not typed.
    const auto edit = [](QFormLayout *form, const char *label, db::DataSource *src,
                          const char *field, bool upper = false, bool readOnly = false) {
        ui::DbEdit *e
            = entry::addEdit(form, QLatin1String(label), src, QLatin1String(field), upper);
        e->setReadOnly(readOnly);
        return e;
    };
    DBEdit1 = edit(left, "Product Code", s, "PROD_CODE", true);
    entry::addLookup(left, QStringLiteral("Warehouse"), s, QStringLiteral("WHOUSE"), &dm.dsWhouse,
        QStringLiteral("CODE"), QStringLiteral("DESCRIPTION"));
    edit(left, "Description", s, "PROD_NAME");
    edit(left, "Bin Location", s, "BINNO", true);
    edit(left, "Unit of Sale", s, "UNIT", true);
    edit(left, "Part No.", s, "ALT_ID", true);
    edit(left, "Re-order Level", s, "REODER_LVL");
    edit(left, "On Order", s, "ON_ORDER", false, true);
    edit(left, "Weight", s, "WEIGHT");
    edit(left, "Lead Time", s, "LEAD_TIME");
    edit(left, "E.O.Q", s, "EOQTY");
    edit(left, "Due Date", s, "DATEDUE", false, true);
    entry::addLookup(left, QStringLiteral("Category"), s, QStringLiteral("GROUPA"), &dm.dsGroups,
        QStringLiteral("CODE"), QStringLiteral("DESCRIPTION"));
    entry::addLookup(left, QString(), s, QStringLiteral("GROUPB"), &dm.dsSubGroups,
        QStringLiteral("CODE"), QStringLiteral("DESCRIPTION"));
    entry::addLookup(left, QStringLiteral("G/L Code"), s, QStringLiteral("SL_NLCAT"),
        &dm.dsAccCharts, QStringLiteral("ACCOUNTNO"), QStringLiteral("ACCOUNT"));

    Label17 = new QLabel(QStringLiteral("Sales Price"));
    Label17->setObjectName(QStringLiteral("Label17"));
    // Built by hand so the form keeps pointers to the sales price box and its label for the focus
    // and click rules.
    DBEdit18 = new ui::DbEdit;
    DBEdit18->setObjectName(QStringLiteral("dbUNIT_PRICE"));
    DBEdit18->setDataSource(s);
    DBEdit18->setDataField(QStringLiteral("UNIT_PRICE"));
    middle->addRow(Label17, DBEdit18);
    edit(middle, "In Stock", s, "ON_HAND", false, true);
    edit(middle, "Allocated", s, "ALLOCATED", false, true);
    edit(middle, "Free Stock", s, "FreeStock", false, true);
    Label18 = new QLabel(QStringLiteral("Cost Price"));
    Label18->setObjectName(QStringLiteral("Label18"));
    auto *cost = new ui::DbEdit;
    cost->setObjectName(QStringLiteral("dbCURR_COST"));
    cost->setDataSource(s);
    cost->setDataField(QStringLiteral("CURR_COST"));
    middle->addRow(Label18, cost);
    DBLookupComboBox2
        = entry::addLookup(middle, QStringLiteral("VAT Code"), s, QStringLiteral("VAT_CODE"),
            &dm.dsVatRates, QStringLiteral("Code"), QStringLiteral("Description"));
    // The markup and inclusive price boxes are kept so eventFilter can recognise them on focus
    // loss.
    DBEdit17 = edit(middle, "Markup %", s, "MARKUP");
    edit(middle, "Margin", s, "MARGIN");
    DBEdit20 = edit(middle, "Sales Price Inclusive", s, "UNIT_PRICEINCL");
    edit(middle, "Vat Value", s, "Vatvalue", false, true);
    edit(middle, "Pack Size", s, "PACKSIZE");
    entry::addCheck(middle, QStringLiteral("Ignore Stock Levels"), s, QStringLiteral("PRODUCT"));
    entry::addCheck(middle, QStringLiteral("Standards Levy"), s, QStringLiteral("LEVY"));
    cbSerialised = entry::addCheck(
        middle, QStringLiteral("Has Serial No's"), s, QStringLiteral("Serialised"));

    auto *pos = new QGroupBox(QStringLiteral("Point-of-sale Settings"));
    auto *posForm = new QFormLayout(pos);
    edit(posForm, "BarCode :", s, "BARCODE");
    entry::addCheck(posForm, QStringLiteral("Weighted"), s, QStringLiteral("WEIGHTED"));
    entry::addCheck(
        posForm, QStringLiteral("Request Quantity On Sale"), s, QStringLiteral("ASKQUANTITY"));
    entry::addCheck(posForm, QStringLiteral("Not Barcoded"), s, QStringLiteral("NONBARCODE"));
    cbPrice = entry::addCheck(posForm, QStringLiteral("Ask Price ?"), s, QStringLiteral("SERV"));
    cbPrice->setObjectName(QStringLiteral("cbPrice"));
    // Hidden here; FormActivate shows it only for users above level 7.
    cbPrice->hide();
    right->addRow(pos);
    auto *offer = new QGroupBox(QStringLiteral("Special Offer"));
    auto *offerForm = new QFormLayout(offer);
    edit(offerForm, "From", s, "SALEFROM");
    edit(offerForm, "To", s, "SALETO");
    edit(offerForm, "Price", s, "SALE_PRICE");
    entry::addLookup(offerForm, QStringLiteral("Warranty"), s, QStringLiteral("WARRANTY"),
        &dm.dsWarranty, QStringLiteral("CODE"), QStringLiteral("PERIOD"));
    right->addRow(offer);
    buildPrices(Details);
    // The pricing tabs span all three columns under the detail forms.
    grid->addWidget(pcPrices, 1, 0, 1, 3);
}

void TfmEdProduct::buildPrices(QWidget *parent)
{
    db::DataSource *s = &dmRivex->dsStocks;
    pcPrices = new QTabWidget(parent);
    pcPrices->setObjectName(QStringLiteral("pcPrices"));
    auto *pricing = new QWidget;
    auto *pricingGrid = new QGridLayout(pricing);
    lbCost = new QLabel(QStringLiteral("Cost"));
    lbCost->setObjectName(QStringLiteral("lbCost"));
    const std::pair<const char *, const char *> prices[]
        = {{"Retail", "UNIT_PRICEINCL"}, {"Wholesale", "PRICE_2"}, {"Distributor", "PRICE_3"}};
    const auto boundEdit = [s](const char *field) {
        auto *e = new ui::DbEdit;
        e->setObjectName(QStringLiteral("pc") + QLatin1String(field));
        e->setDataSource(s);
        e->setDataField(QLatin1String(field));
        return e;
    };
    pricingGrid->addWidget(lbCost, 0, 0);
    pricingGrid->addWidget(boundEdit("CURR_COST"), 0, 1);
    int row = 1;
    for (const auto &[label, field] : prices) {
        pricingGrid->addWidget(new QLabel(QLatin1String(label)), row, 0);
        pricingGrid->addWidget(boundEdit(field), row, 1);
        pricingGrid->addWidget(new QLabel(QLatin1String(label) + QStringLiteral(" %")), row, 2);
        // The percentage next to each price is a fixed "0" label, not bound to any field.
        pricingGrid->addWidget(new QLabel(QStringLiteral("0")), row, 3);
        ++row;
    }
    F2 = hiddenButton(pricing, "F2", QStringLiteral("F2"));
    F3 = hiddenButton(pricing, "F3", QStringLiteral("F3"));
    F4 = hiddenButton(pricing, "F4", QStringLiteral("F4"));
    F5 = hiddenButton(pricing, "F5", QStringLiteral("F5"));
    F6 = hiddenButton(pricing, "F6", QStringLiteral("F6"));
    ui::onClick(F2, [this] { F2Click(); });
    ui::onClick(F3, [this] { F3Click(); });
    ui::onClick(F4, [this] { F4Click(); });
    ui::onClick(F5, [this] { F5Click(); });
    ui::onClick(F6, [this] { F6Click(); });
    pcPrices->addTab(pricing, QStringLiteral("Pricing"));

    auto *settings = new QWidget;
    auto *settingsForm = new QFormLayout(settings);
    // These tick boxes are bound to the same fields as those on the Details page, so both sets
    // show the same values.
    const std::pair<const char *, const char *> checks[] = {{"Request Quantity", "ASKQUANTITY"},
        {"Ask Price", "SERV"}, {"Weighted", "WEIGHTED"}, {"Standards Levy", "LEVY"},
        {"Ignore Stock Levels", "PRODUCT"}, {"Has Serial No's", "Serialised"}};
    for (const auto &[caption, field] : checks)
        entry::addCheck(settingsForm, QLatin1String(caption), s, QLatin1String(field));
    pcPrices->addTab(settings, QStringLiteral("POS Settings"));

    auto *barcodes = new QWidget;
    auto *barcodesLayout = new QVBoxLayout(barcodes);
    auto *list = new ui::DbGrid;
    list->setObjectName(QStringLiteral("dgBarcodes"));
    list->setDataSource(&dmRivex->dsBarcodes);
    list->setColumns({entry::column(QStringLiteral("BarCode"), QStringLiteral("Barcode"), true),
        entry::column(QStringLiteral("Prod_name"), QStringLiteral("Description"), true)});
    barcodesLayout->addWidget(list);
    auto *barcodeForm = new QFormLayout;
    entry::addCheck(barcodeForm, QStringLiteral("Not Barcoded"), s, QStringLiteral("NONBARCODE"));
    auto *code = boundEdit("BARCODE");
    barcodeForm->addRow(QStringLiteral("Barcode"), code);
    auto *price = boundEdit("UNIT_PRICEINCL");
    price->setReadOnly(true);
    barcodeForm->addRow(QStringLiteral("Price"), price);
    barcodesLayout->addLayout(barcodeForm);
    barcodesLayout->addWidget(ui::button(barcodes, "bbAddBarcode", QStringLiteral("&Add")));
    pcPrices->addTab(barcodes, QStringLiteral("Barcodes"));
    // Kept hidden until FormActivate reads the station's priceModeWindow setting.
    pcPrices->hide();
}

QString TfmEdProduct::CurrentProduct() const
{
    const db::Table &t = stocks();
    // Empty while the table is closed or has no row; openLines then leaves Query1 closed.
    return t.active() && t.hasRecord() ? t.fieldByName(u"PROD_CODE")->asString() : QString();
}

QString TfmEdProduct::CurrentWarehouse() const
{
    const db::Table &t = stocks();
    return t.active() && t.hasRecord() ? t.fieldByName(u"WHOUSE")->asString() : QString();
}

void TfmEdProduct::showEvent(QShowEvent *event)
{
    TEntryForm::showEvent(event);
    ui::handled([this] { FormActivate(); });
}

void TfmEdProduct::FormActivate()
{
    // Reattached each time the window is shown, because closing detaches it.
    setActiveSource(&dmRivex->dsStocks);
    // The listener is added once and kept across shows; the destructor removes it.
    if (!m_dataListener)
        m_dataListener = dmRivex->dsStocks.addListener([this](
                                                           db::DataSource::Event e, db::Field *) {
            if (e == db::DataSource::Event::Scrolled || e == db::DataSource::Event::FieldChanged)
                ActiveSourceDataChange();
        });
    pcPrices->setVisible(dmRivex->Station.priceModeWindow);
    // Manager means level 8 and above: lower levels can browse but cannot change details or add
    // products.
    const bool manager = gUserLevel > 7;
    cbPrice->setVisible(manager);
    Details->setEnabled(manager);
    bbAdd->setEnabled(manager);
    // The on-hand rebuild is offered only on the station whose till number is "Z".
    sbUpdate->setVisible(gUserLevel >= 8 && dmRivex->Station.tillNo == QLatin1String("Z"));
    ActiveSourceDataChange();
    RequeryLines();
}

void TfmEdProduct::ActiveSourceStateChange()
{
    // After the base form's button handling, a row that has left edit gets its lines reloaded, so
    // saved changes of code or warehouse show the right lines.
    TEntryForm::ActiveSourceStateChange();
    // Close stays for a browsing row; Cancel follows Save.
    if (activeSet() && activeSet()->active() && !Editing())
        ui::handled([this] { RequeryLines(); });
}

void TfmEdProduct::ActiveSourceDataChange()
{
    // The box is tested as well as the field, so a tick not yet posted already shows the serial
    // number report.
    bbSerial->setVisible(cbSerialised->isChecked()
        || (stocks().active() && stocks().hasRecord()
            && stocks().fieldByName(u"Serialised")->asBoolean()));
}

void TfmEdProduct::openLines(const QString &sql)
{
    // Closed before the parameters change so the reopen uses them.
    Query1.close();
    // An empty text keeps the current SQL, which is how RequeryLines reruns the query of the page
    // on show.
    if (!sql.isEmpty())
        Query1.setSql(sql);
    const QString code = CurrentProduct();
    Query1.setParam(QStringLiteral("mprodcode"), code);
    Query1.setParam(QStringLiteral("mwhouse"), CurrentWarehouse());
    // With no product the query stays closed and the grids are empty.
    if (!code.isEmpty())
        Query1.open();
}

void TfmEdProduct::RequeryLines()
{
    // The first call sets the default sales query ordered by date; later calls rerun whatever SQL
    // the last page set.
    if (Query1.sql().isEmpty())
        Query1.setSql(QLatin1String(linesSql) + QStringLiteral("Order by Inv_date"));
    openLines({});
}

void TfmEdProduct::SalesEnter()
{
    openLines(QLatin1String(linesSql) + QStringLiteral("Order By Inv_Date, TransType, Inv_No"));
}

void TfmEdProduct::MovementEnter()
{
    // Unlike the sales query, this one takes every transaction type, so the running quantities
    // cover all stock movement.
    openLines(QStringLiteral("Select * from RvItems\n"
                             "Where prod_code = :mprodcode\n"
                             "And Whouse = :mwhouse\n"
                             "Order By Inv_Date, TransType, Inv_No"));
}

void TfmEdProduct::QueryCalcFields(db::DataSet &ds)
{
    // The money fields come from the shared line rule; movementOf then splits the line's quantity
    // into in, out and balance by its transaction type.
    CalcLineFields(ds, LineRule::PriceInclVatEveryRow);
    const product::Movement m = product::movementOf(
        ds.fieldByName(u"TRANSTYPE")->asString(), ds.fieldByName(u"QUANTITY")->asFloat());
    ds.fieldByName(u"QtyIn")->setAsFloat(m.in);
    ds.fieldByName(u"QtyOut")->setAsFloat(m.out);
    ds.fieldByName(u"Balance")->setAsFloat(m.balance);
}

void TfmEdProduct::bbCloseClick()
{
    // The base close runs first; then the stock source is detached and Query1 closed.
    TEntryForm::bbCloseClick();
    FormCloseQuery();
}

void TfmEdProduct::FormCloseQuery()
{
    setActiveSource(nullptr);
    Query1.close();
}

double TfmEdProduct::vatRate() const
{
    // The product's VAT rate, used by every rule that removes VAT from an inclusive price.
    return stocks().fieldByName(u"VatRate")->asFloat();
}

// ---- price rules ------------------------------------------------------------------------------

void TfmEdProduct::DBEdit17Exit()
{
    // Outside edit nothing is recomputed.
    if (!Editing())
        return;
    const double cost = number(u"CURR_COST");
    // Cost 80 with markup 25 gives 25 / 100 × 80 + 80 = 100.
    put(u"UNIT_PRICE", number(u"MARKUP") / 100 * cost + cost);
}

void TfmEdProduct::DBEdit18Exit()
{
    if (!Editing())
        return;
    // Costs under half a cent count as no cost.
    const double cost = number(u"CURR_COST");
    // A product without a cost keeps its markup: there is nothing to mark up.
    if (std::abs(cost) >= 0.005)
        put(u"MARKUP", (number(u"PriceIncl") / cost - 1) * 100);
    // The price without VAT is the inclusive price less the row's VAT value.
    put(u"UNIT_PRICE", number(u"UNIT_PRICEINCL") - number(u"VatValue"));
}

// A new product's price follows its inclusive price as an edited one's does.
void TfmEdProduct::DBEdit20KeyPress()
{
    if (!Editing())
        return;
    // Works from the box's typed text, so it runs before the value is written to its field.
    put(u"UNIT_PRICE", product::WithoutVat(product::TypedNumber(DBEdit20->text()), vatRate()));
}

void TfmEdProduct::PriceLeft(QObject *box)
{
    // The inclusive price box always applies its rule, whether or not its value changed.
    if (box == DBEdit20) {
        DBEdit20KeyPress();
        return;
    }
    // The typed value reaches the field before the rule reads it.
    if ((box != DBEdit17 && box != DBEdit18) || !static_cast<ui::DbEdit *>(box)->updateRecord())
        return;
    // A markup passed through unchanged would put the price at the cost marked up by the
    // rounded markup (or at the cost itself while the markup is still 0): the price stays.
    if (box == DBEdit17 && std::abs(number(u"MARKUP") - m_markupOnEntry) < 1e-9)
        return;
    // Outside edit m_markupOnEntry is NaN, the comparison above fails and the rule is reached, but
    // DBEdit17Exit's own guard then returns.
    box == DBEdit17 ? DBEdit17Exit() : DBEdit18Exit();
}

void TfmEdProduct::bbSaveClick()
{
    // What is being typed reaches its field first, then its box counts as left.
    if (!ui::updateFocusedControl())
        return;
    // The focused box counts as left, so its rule runs even though pressing Save moved no focus.
    PriceLeft(focusWidget());
    // Saved, the price without VAT is the inclusive price's, however the window was used.
    if (Editing() && std::abs(number(u"UNIT_PRICEINCL")) >= 0.005)
        put(u"UNIT_PRICE", product::WithoutVat(number(u"UNIT_PRICEINCL"), vatRate()));
    // The base form posts after the price fields are final.
    TEntryForm::bbSaveClick();
}

void TfmEdProduct::DBLookupComboBox2CloseUp()
{
    if (!stocks().active() || !stocks().hasRecord())
        return;
    // No edit check: the price is written into the row whatever its state.
    put(u"UNIT_PRICE", number(u"UNIT_PRICEINCL") - number(u"VatValue"));
}

void TfmEdProduct::Label17Click()
{
    if (!Editing())
        return;
    const auto answer = ui::dialogs().inputBox(QStringLiteral("Selling Price Inclusive of VAT"),
        QStringLiteral("Enter Selling Price per Item Inclusive of Vat"),
        stocks().fieldByName(u"UNIT_PRICEINCL")->asString());
    // A cancelled prompt leaves the current inclusive price, so the same value is written back.
    gInputText = answer.value_or(stocks().fieldByName(u"UNIT_PRICEINCL")->asString());
    const double v = product::TypedNumber(gInputText);
    // A zero entry changes nothing.
    if (v == 0)
        return;
    // The price without VAT is written before the inclusive one, both from the same entered value.
    put(u"UNIT_PRICE", product::WithoutVat(v, vatRate()));
    put(u"UNIT_PRICEINCL", v);
}

void TfmEdProduct::Label18DblClick()
{
    if (!Editing())
        return;
    const auto answer = ui::dialogs().inputBox(QStringLiteral("Cost Price Inclusive of VAT"),
        QStringLiteral("Enter Cost Price per Item Inclusive of Vat"),
        stocks().fieldByName(u"CURR_COST")->asString());
    // Cancelling leaves the cost alone.
    if (!answer)
        return;
    const double v = product::TypedNumber(*answer);
    // The entered cost includes VAT; the stored cost is without it, and zero is ignored.
    if (v != 0)
        put(u"CURR_COST", product::WithoutVat(v, vatRate()));
}

// ---- commands ---------------------------------------------------------------------------------

bool TfmEdProduct::MayDelete()
{
    // A separate table over every line of every type, independent of Query1.
    db::Table lines(&dmRivex->dbRivex, QStringLiteral("Rvitems"));
    lines.open();
    const bool hasLines
        = lines.locate(QStringLiteral("WHOUSE;PROD_CODE"), {CurrentWarehouse(), CurrentProduct()});
    // One message covers both refusals: existing lines, or a user below level 8.
    if (hasLines || gUserLevel < 8) {
        ui::dialogs().showMessage(
            QStringLiteral("You do not have enough rights to Delete !!! or \rCannot delete an "
                           "Item with active transactions !!"));
        return false;
    }
    return true;
}

void TfmEdProduct::F2Click()
{
    const auto answer = ui::dialogs().inputBox(
        QStringLiteral("Search for product"), QStringLiteral("Enter Item Code : "), QString());
    // Codes are upper-cased; a cancelled or empty prompt falls into "Product not Found !!!".
    const QString code = answer.value_or(QString()).toUpper();
    if (code.isEmpty() || !stocks().findKey({code})) {
        ui::dialogs().showMessage(QStringLiteral("Product not Found !!!"));
        return;
    }
    // Reloads the lines for whatever row is current after the search.
    RequeryLines();
}

// Every batch command checks this first.
bool TfmEdProduct::mayRunBatch() const
{
    // A batch command never posts or drops what is being typed into the row.
    return stocks().active() && !Editing();
}

// Shows the processing notice for the work; the Close guard below closes it when the work returns
// or throws.
void TfmEdProduct::runBatch(const std::function<void()> &work)
{
    if (!mayRunBatch())
        return;
    TfmProcessing *notice = fmProcessing();
    notice->ShowNotice();
    struct Close
    {
        TfmProcessing *n;
        ~Close() { n->CloseNotice(); }
    } close {notice};
    work();
}

void TfmEdProduct::F3Click()
{
    // Refused silently when the table is closed or a row is being edited.
    runBatch([] { product::RecalculatePrices(); });
}

void TfmEdProduct::F4Click()
{
    if (!mayRunBatch())
        return;
    const auto answer = ui::dialogs().inputBox(
        QStringLiteral("Copy Stocks to Warehouse"), QStringLiteral("Warehouse"), QString());
    // Cancelled, nothing is copied and nothing said.
    if (!answer)
        return;
    // Spaces are trimmed and the code upper-cased, so " w2 " and "W2" name the same warehouse.
    const QString target = answer->trimmed().toUpper();
    const QString from = dmRivex->Station.warehouse;
    // On a station in warehouse W1, typing "w1" gives "Warehouse [W1] is this station's own:
    // nothing was copied."; a code not on file gets "is not on file".
    if (target.isEmpty() || target == from || !product::IsWarehouse(target)) {
        ui::dialogs().showMessage((target == from && !target.isEmpty()
                                          ? QStringLiteral("Warehouse [%1] is this station's own")
                                          : QStringLiteral("Warehouse [%1] is not on file"))
                                      .arg(target)
            + QStringLiteral(": nothing was copied."));
        return;
    }
    int copied = 0;
    // runBatch checks mayRunBatch again; the count stays 0 only when nothing needed copying.
    runBatch([&] { copied = product::CopyToWarehouse(from, target); });
    ui::dialogs().showMessage(QStringLiteral("End of Copy to Warehouse : [%1]\r").arg(target)
        + (copied == 0 ? QStringLiteral("Nothing was copied: the warehouse holds every product.")
                       : QStringLiteral("%1 product(s) copied.").arg(copied)));
}

void TfmEdProduct::F5Click()
{
    // Checked here too, so a refused command shows no end message.
    if (!mayRunBatch())
        return;
    runBatch([] { product::CopyMasterToAllWarehouses(); });
    ui::dialogs().showMessage(QStringLiteral("End of Copy to All Warehouses"));
}

void TfmEdProduct::F6Click()
{
    // Level 8 and above only.
    if (gUserLevel <= 7 || !mayRunBatch())
        return;
    // The master warehouse writes the price list; any other warehouse reads it.
    if (dmRivex->Station.warehouse == QLatin1String(product::MasterWarehouse)) {
        runBatch([] { product::WritePriceList(); });
        ui::dialogs().showMessage(
            QStringLiteral("End of Price Copy\rPlease Copy the file(s) Named 'Tr_Stocks*.*' to "
                           "Disk and transfer to Branch !!!"));
    } else {
        // The branch's master rows go on to its other warehouses in the same transaction.
        runBatch([] { product::ReadPriceList(); });
        ui::dialogs().showMessage(QStringLiteral("End of Copy to All Warehouses"));
    }
    // Returns to the first product, and "End of Price Update" follows either branch.
    stocks().first();
    ui::dialogs().showMessage(QStringLiteral("End of Price Update"));
}

void TfmEdProduct::sbUpdateClick()
{
    // The same conditions that make the button visible, checked again on the click.
    if (gUserLevel < 8 || dmRivex->Station.tillNo != QLatin1String("Z") || !mayRunBatch())
        return;
    runBatch([] { product::RebuildOnHand(); });
    ui::dialogs().showMessage(QStringLiteral("Update Completed Successfully !!!"));
}

void TfmEdProduct::sbupClick()
{
    // Only the batch guard applies; the button itself is hidden.
    runBatch([] { product::ImportOldProducts(); });
}

void TfmEdProduct::SpeedButton1Click()
{
    // Shows a converted code and writes nothing: "ABCDEF" gets a zero at 5 ("ABCDE0F") and then at
    // 4, giving "ABCD0E0F". Codes shorter than 4 stay as they are.
    const QString code = CurrentProduct();
    ui::dialogs().showMessage(QStringLiteral("Old Code : ") + code);
    QString changed = code;
    if (changed.size() >= 5)
        changed.insert(5, QLatin1Char('0'));
    if (code.size() >= 4)
        changed.insert(4, QLatin1Char('0'));
    ui::dialogs().showMessage(QStringLiteral("New Code : ") + changed);
}

// ---- keys and mouse ---------------------------------------------------------------------------

void TfmEdProduct::FormKeyDown(int key, bool inCodeBox)
{
    // The commands run whatever page holds their hidden buttons.
    const std::function<void()> commands[] = {[this] { F2Click(); }, [this] { F3Click(); },
        [this] { F4Click(); }, [this] { F5Click(); }, [this] { F6Click(); }};
    // F2 to F6 are consecutive key codes, so F2 gives index 0 and F6 index 4; any other key is
    // ignored.
    const int n = key - Qt::Key_F2;
    if (n < 0 || n > 4)
        return;
    // F6 pressed outside the code box needs level 8 or above; from the code box it goes on to
    // F6Click, whose own level check applies.
    if (!inCodeBox && key == Qt::Key_F6 && gUserLevel <= 7)
        return;
    ui::handled(commands[n]);
}

void TfmEdProduct::keyPressEvent(QKeyEvent *event)
{
    if (event->key() >= Qt::Key_F2 && event->key() <= Qt::Key_F6) {
        // Tells FormKeyDown whether the product code box had focus.
        FormKeyDown(event->key(), focusWidget() == DBEdit1);
        return;
    }
    TEntryForm::keyPressEvent(event);
}

bool TfmEdProduct::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    // F3 to F6 pressed in the code box are consumed here so the edit never handles them; F2 is not
    // caught here.
    if (watched == DBEdit1 && type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key >= Qt::Key_F3 && key <= Qt::Key_F6) {
            FormKeyDown(key, true);
            return true;
        }
    }
    // The markup is remembered on entry so that leaving the box unchanged keeps the price; outside
    // edit it is NaN.
    if (watched == DBEdit17 && type == QEvent::FocusIn)
        m_markupOnEntry = Editing() ? number(u"MARKUP") : std::nan("");
    // Leaving any of the three price boxes applies its rule.
    if (type == QEvent::FocusOut
        && (watched == DBEdit17 || watched == DBEdit18 || watched == DBEdit20)) {
        ui::handled([&] { PriceLeft(watched); });
    } else if (watched == DBEdit20 && IsEnterPress(event)) {
        // Enter in the inclusive price box applies its rule without leaving the box.
        ui::handled([this] { DBEdit20KeyPress(); });
    } else if (watched == Label17 && type == QEvent::MouseButtonPress) {
        ui::handled([this] { Label17Click(); });
    } else if ((watched == Label18 || watched == lbCost) && type == QEvent::MouseButtonDblClick) {
        ui::handled([this] { Label18DblClick(); });
    }
    // Every event, handled or not, still goes on to the base form.
    return TEntryForm::eventFilter(watched, event);
}
