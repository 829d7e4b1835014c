/*
 * Holds the till's item-entry helpers, nearly all working on the shared dmRivex and dmQuery tables
 * and the global dialogs, so each acts on whatever row those tables stand on. Values cross the
 * dialogs through globals: askUnitPrice through gLinePrice, captureSerials through gSerialFrom and
 * gSerialTo. Removing a line runs through clearLine in a fixed order: log the line, release its
 * serial numbers, then delete it. QuickGroups pages through the groups table four at a time and
 * relocates by its first button's code, because the cursor may move between pages.
 */
#include "pos/ItemEntry.h"

#include "data/Data.h"
#include "data/LineValues.h"
#include "data/Querys.h"
#include "data/VarGlobal.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Filter.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbFormat.h"
#include "pos/EdCalc.h"
#include "pos/EdPricing.h"
#include "pos/EdSerialno.h"
#include "pos/QItems.h"
#include "pos/Qproducts.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>

namespace pos {

namespace {

double value(const db::DataSet &ds, const char *field)
{
    return ds.fieldByName(QString::fromLatin1(field))->asFloat();
}

QString text(const db::DataSet &ds, const char *field)
{
    return ds.fieldByName(QString::fromLatin1(field))->asString();
}

// An order line keeps its first serial number in FRSERIALNO; other lines in Serialno.
double firstSerial(const db::DataSet &line)
{
    if (const db::Field *f = line.findField(u"FRSERIALNO"))
        return f->asFloat();
    return value(line, "Serialno");
}

// The cost a removed line is logged with: its own, or its product's when it carries none.
double loggedCost(const db::DataSet &line)
{
    // Falls back to the product's current cost in the line's warehouse, or 0 when that warehouse
    // has no such product.
    if (const db::Field *f = line.findField(u"Cost_Price"))
        return f->asFloat();
    db::Query q(&dmRivex->dbRivex);
    q.setSql(QStringLiteral(
        "Select CURR_COST From RvStocks Where WHOUSE = :mwhouse And PROD_CODE = :mprod"));
    q.setParam(QStringLiteral("mwhouse"), text(line, "Whouse"));
    q.setParam(QStringLiteral("mprod"), text(line, "Prod_code"));
    q.open();
    return q.isEmpty() ? 0 : q.fields().front()->asFloat();
}

} // namespace

void putAmounts(db::DataSet &line, bool round)
{
    // Levy is optional: a line table without it is calculated with a levy of 0.
    const db::Field *levy = line.findField(u"Levy");
    const data::LineValues v = data::lineValues(
        {value(line, "Quantity"), value(line, "Unit_price"), value(line, "Disc"),
            value(line, "Vat"), levy ? levy->asFloat() : 0},
        round);
    line.fieldByName(u"AmountExcl")->setValue(v.gross);
    line.fieldByName(u"AmountDisc")->setValue(v.discount);
    line.fieldByName(u"AmountVAT")->setValue(v.vat);
    line.fieldByName(u"AmountLevy")->setValue(v.levy);
    line.fieldByName(u"AmountIncl")->setValue(v.total);
}

// Both ends of the sale range count: with SALEFROM day 1 and SALETO day 10, day 10 still sells at
// SALE_PRICE and day 11 at UNIT_PRICEINCL.
double sellingPrice(const db::DataSet &product, const QDate &today)
{
    const QDate from = product.fieldByName(u"SALEFROM")->asDate();
    const QDate to = product.fieldByName(u"SALETO")->asDate();
    // An empty date is day 0, so an empty range never applies.
    if (from.isValid() && to.isValid() && from <= today && today <= to)
        return value(product, "SALE_PRICE");
    return value(product, "UNIT_PRICEINCL");
}

double quantityInSale(db::DataSet &openSale, const QString &productCode, const QString &warehouse)
{
    // Walks the whole sale with controls disabled, so bound widgets do not follow the cursor, then
    // returns to the remembered row; an invalid bookmark skips the return. Lines of the product in
    // that warehouse with quantities 2 and 1.5 give 3.5.
    const db::Bookmark here = openSale.bookmark();
    double total = 0;
    openSale.disableControls();
    for (openSale.first(); !openSale.eof(); openSale.next())
        if (text(openSale, "Prod_code") == productCode && text(openSale, "Whouse") == warehouse)
            total += value(openSale, "Quantity");
    if (here.isValid())
        openSale.gotoBookmark(here);
    openSale.enableControls();
    return total;
}

void logClearedLine(const db::DataSet &line)
{
    const QString type = dmRivex->Posting().transType;
    db::Table &log = dmRivex->taDelitems;
    // One taDelitems row per removed line, stamped with the station's cashier, shift and till and
    // the time of removal.
    log.append();
    log.fieldByName(u"TRANSTYPE")->setValue(type);
    log.fieldByName(u"TRANSTTIME")->setValue(QTime::currentTime());
    log.fieldByName(u"CASHIER")->setValue(dmRivex->Station.cashier);
    log.fieldByName(u"SHIFTNO")->setValue(dmRivex->Station.shiftNo);
    log.fieldByName(u"TILLNO")->setValue(dmRivex->Station.tillNo);
    log.fieldByName(u"INV_DATE")->setValue(line.fieldByName(u"Inv_date")->value());
    log.fieldByName(u"WHOUSE")->setValue(text(line, "Whouse"));
    log.fieldByName(u"PROD_CODE")->setValue(text(line, "Prod_code"));
    log.fieldByName(u"QUANTITY")->setValue(value(line, "Quantity"));
    log.fieldByName(u"UNIT_PRICE")->setValue(value(line, "Unit_price"));
    log.fieldByName(u"VAT")->setValue(value(line, "Vat"));
    log.fieldByName(u"COST_PRICE")->setValue(loggedCost(line));
    try {
        log.post();
    } catch (...) {
        // Cancelling the failed append keeps the log table out of insert state before the error
        // goes on.
        log.cancel();
        throw;
    }
}

void releaseSerials(const db::DataSet &line)
{
    const double from = firstSerial(line);
    const double to = value(line, "Toserialno");
    // Both zero means no serials were captured. With a first number and a Toserialno of 0, the
    // range end is max(from, to), so first 500 and end 0 release just 500.
    if (from == 0 && to == 0)
        return; // a line without serial numbers captured none
    // Only this till's rows for this product and warehouse in the line's range.
    db::Table serials(&dmRivex->dbRivex, QStringLiteral("RvSerialno"));
    serials.setIndexName(QStringLiteral("Serialno"));
    serials.setFilter(db::Filter::eq(QStringLiteral("Prod_Code"), text(line, "Prod_code"))
        && db::Filter::eq(QStringLiteral("WHOUSE"), text(line, "Whouse"))
        && db::Filter::eq(QStringLiteral("TILLNO"), dmRivex->Station.tillNo));
    serials.setFiltered(true);
    serials.open();
    serials.setRange({from}, {std::max(from, to)});
    dmRivex->dbRivex.database().atomically([&] {
        // Removes from the front of the range while any matching row remains.
        while (!serials.isEmpty())
            serials.remove();
    });
    // The shared serial table is refreshed so that it no longer shows the released rows.
    dmRivex->taSerialno.refresh();
}

void clearLine(db::Table &lines)
{
    // A logging failure is held back so the serials are still released and the line still removed;
    // it is rethrown afterwards. A failure in releaseSerials or remove propagates at once.
    std::exception_ptr logError;
    try {
        logClearedLine(lines);
    } catch (...) {
        logError = std::current_exception();
    }
    releaseSerials(lines);
    lines.remove();
    if (logError)
        std::rethrow_exception(logError);
}

// ---- finding the product -------------------------------------------------------------------

bool locateProduct(const QString &code, const QString &warehouse)
{
    db::Table &stocks = dmRivex->taStocks;
    // An empty warehouse means the station's; the code is tried first as a product code, then as a
    // barcode. A match leaves taStocks on that row.
    const QString whouse = warehouse.isEmpty() ? dmRivex->Station.warehouse : warehouse;
    return stocks.locate(QStringLiteral("WHOUSE;PROD_CODE"), {whouse, code})
        || stocks.locate(QStringLiteral("WHOUSE;BARCODE"), {whouse, code});
}

std::optional<QString> searchProduct(const QString &code)
{
    db::Query &products = dmQuery->QProducts;
    products.close();
    products.setParam(QStringLiteral("mwhouse"), dmRivex->Station.warehouse);
    gProductSearchText = code;
    products.setFilter(TfmQproducts::SearchFilter(TfmQproducts::skDescription, code.trimmed()));
    // A blank code leaves the query unfiltered, listing the whole warehouse.
    products.setFiltered(!code.trimmed().isEmpty());
    products.open();
    fmQproducts->txtProduct->setText(code);
    // Cancel or an empty list gives nothing; otherwise the query's current row, the one picked,
    // supplies the code.
    if (ui::dialogs().showModal(*fmQproducts) != ui::mrOk || products.isEmpty())
        return std::nullopt;
    return products.fieldByName(u"PROD_CODE")->asString();
}

std::optional<QString> browseProducts()
{
    return browseProducts(dmRivex->Station.warehouse);
}

std::optional<QString> browseProducts(const QString &warehouse)
{
    db::Query &products = dmQuery->QProducts;
    products.close();
    products.setParam(QStringLiteral("mwhouse"), warehouse);
    products.open();
    if (ui::dialogs().showModal(*fmQproducts) != ui::mrOk || products.isEmpty())
        return std::nullopt;
    return products.fieldByName(u"PROD_CODE")->asString();
}

// ---- prompts -------------------------------------------------------------------------------

std::optional<double> askValue(const QString &caption, const QString &proposed)
{
    // A null proposal keeps the keypad's current text; an empty non-null one clears it.
    if (!proposed.isNull())
        fmEdCalc->txtQuantity->setText(proposed);
    // The keypad's own caption comes back for its next caller (the amount tendered).
    struct OwnCaption
    {
        QString own = fmEdCalc->windowTitle();
        ~OwnCaption() { fmEdCalc->setWindowTitle(own); }
    } ownCaption;
    fmEdCalc->setWindowTitle(caption);
    if (ui::dialogs().showModal(*fmEdCalc) != ui::mrOk)
        return std::nullopt;
    return ui::strToFloat(fmEdCalc->txtQuantity->text());
}

std::optional<double> askQuantity(const QString &productName)
{
    // Captioned only for this prompt; afterwards it is always false, whatever it was before.
    fmEdCalc->setCaptioned(true);
    struct Frameless
    {
        ~Frameless() { fmEdCalc->setCaptioned(false); }
    } frameless;
    return askValue(productName);
}

double askUnitPrice()
{
    // The list price comes from the row taStocks stands on, so locate the product first.
    const double listPrice = dmRivex->taStocks.fieldByName(u"UNIT_PRICEINCL")->asFloat();
    gPriceEntry = true;
    struct PriceEntryOff
    {
        // gPriceEntry is true only while the prompt is open and is reset on every exit.
        ~PriceEntryOff() { gPriceEntry = false; }
    } off;
    gLinePrice = listPrice;
    const std::optional<double> typed = dmRivex->Station.priceModeWindow
        ? TfmEdPricing::Ask()
        : askValue(QStringLiteral("Input Value"), QString::number(listPrice, 'g', 15));
    // Cancel falls back to the list price, so a price is always returned: a list price of 9.99 and
    // Cancel give 9.99.
    gLinePrice = typed ? *typed : listPrice;
    return gLinePrice;
}

bool askLineDiscount(double &pct)
{
    const auto answer = ui::dialogs().inputBox(QStringLiteral("Discount Entry "),
        QStringLiteral("Enter discount % "), QStringLiteral("0"));
    if (!answer)
        return false;
    gInputText = *answer;
    const double typed = ui::strToFloat(gInputText);
    // Zero returns false, like Cancel, but sets pct to 0; Cancel leaves pct untouched.
    if (typed == 0) {
        pct = 0;
        return false;
    }
    pct = typed;
    // A discount beyond the allowed maximum, or below nothing, is taken back to none. The
    // company's maximum as it stands: one just saved in Company Setup counts at once.
    const double allowed = dmRivex->taSystemId.fieldByName(u"SERVICE")->asFloat();
    // With SERVICE at 10, typing 15 or -5 shows the message and returns true with pct 0.
    if (pct > allowed || pct < 0) {
        ui::dialogs().showMessage(QStringLiteral("Selected discount value id greater than the "
                                                 "allowed !!!\r\nResetting the discount value to "
                                                 "Zero"));
        pct = 0;
    }
    return true;
}

std::optional<double> askLineTotal(double currentTotal)
{
    const auto answer = ui::dialogs().inputBox(QStringLiteral("Extended Price Change Entry "),
        QStringLiteral("Enter Total Price "), QString::number(currentTotal, 'g', 15));
    if (!answer)
        return std::nullopt;
    gInputText = *answer;
    const double total = ui::strToFloat(gInputText);
    // A zero total is treated like Cancel.
    if (total == 0)
        return std::nullopt;
    return total;
}

// ---- serial numbers ------------------------------------------------------------------------

QString serialMemoText(qint64 first, double quantity, bool quantityAsked)
{
    QString range = QString::number(first);
    // First 1000, quantity 3, asked gives "1000 To : 1002\r"; a quantity that was not asked, or of
    // 1, gives "1000\r". Quantity is truncated, so 2.5 ends at 1001.
    if (quantityAsked && quantity > 1)
        range += QStringLiteral(" To : ") + QString::number(first + qint64(quantity) - 1);
    return range + QLatin1Char('\r');
}

bool captureSerials(db::DataSource &lineSource, bool quantityAsked)
{
    // Zeroed before showing; the dialog sets them on Insert.
    gSerialFrom = 0;
    gSerialTo = 0;
    fmEdSerialno->setActiveSource(&lineSource);
    if (ui::dialogs().showModal(*fmEdSerialno) != ui::mrOk)
        return false;
    db::DataSet &line = *lineSource.dataSet();
    line.edit();
    // Serialno takes the first number as text, FRSERIALNO and Toserialno as numbers; FRSERIALNO is
    // set only on tables that have it.
    line.fieldByName(u"Serialno")->setValue(QString::number(gSerialFrom));
    if (db::Field *first = line.findField(u"FRSERIALNO"))
        first->setValue(double(gSerialFrom));
    line.fieldByName(u"Toserialno")->setValue(double(gSerialTo));
    const double quantity = value(line, "Quantity");
    // The range is appended to the memo, not written in place of it.
    line.fieldByName(u"Item_memo")
        ->setValue(text(line, "Item_memo") + serialMemoText(gSerialFrom, quantity, quantityAsked));
    line.post();
    return true;
}

// ---- quick groups --------------------------------------------------------------------------

QuickGroups::QuickGroups(std::array<QString *, 4> codes, std::array<QPushButton *, 4> buttons,
    QPushButton *prior, QPushButton *next)
    : m_codes(codes)
    , m_buttons(buttons)
    , m_prior(prior)
    , m_next(next)
{ }

QGridLayout *QuickGroups::layOut() const
{
    auto *grid = new QGridLayout;
    // Two rows of two group buttons, with prior and next underneath.
    for (int i = 0; i < 4; ++i)
        grid->addWidget(m_buttons[i], i / 2, i % 2);
    grid->addWidget(m_prior, 2, 0);
    grid->addWidget(m_next, 2, 1);
    return grid;
}

void QuickGroups::fillFirst()
{
    db::Table &groups = dmRivex->taGroups;
    groups.first();
    // Clearing first leaves a button with no group empty, and such buttons are disabled at the
    // end.
    for (QString *c : m_codes)
        c->clear();
    m_prior->setEnabled(false);
    m_next->setEnabled(false);
    for (int i = 0; i < 4 && !groups.eof(); ++i) {
        m_buttons[i]->setText(groups.fieldByName(u"DESCRIPTION")->asString());
        *m_codes[i] = groups.fieldByName(u"CODE")->asString().left(4);
        groups.next();
        // More groups than buttons: the next four are a page away.
        if (i == 3)
            m_next->setEnabled(!groups.eof());
    }
    for (int i = 0; i < 4; ++i)
        m_buttons[i]->setEnabled(!m_codes[i]->isEmpty());
}

// Fills the four buttons from the groups table's current row on.
void QuickGroups::fillFromCurrent()
{
    db::Table &groups = dmRivex->taGroups;
    // Leaves the cursor on the fourth group shown, then one step past it, so next is enabled only
    // when a fifth group follows.
    for (int i = 0; i < 4 && !groups.eof(); ++i) {
        m_buttons[i]->setText(groups.fieldByName(u"DESCRIPTION")->asString());
        *m_codes[i] = groups.fieldByName(u"CODE")->asString().left(4);
        if (i < 3)
            groups.next();
    }
    if (!groups.eof())
        groups.next();
    m_next->setEnabled(!groups.eof());
    for (int i = 0; i < 4; ++i)
        m_buttons[i]->setEnabled(!m_codes[i]->isEmpty());
}

void QuickGroups::next()
{
    db::Table &groups = dmRivex->taGroups;
    // The cursor may have moved since the page was filled, so it is found again by the first
    // button's code and then moved four on.
    groups.locate(QStringLiteral("CODE"), {*m_codes[0]});
    groups.moveBy(4);
    m_prior->setEnabled(true);
    for (QString *c : m_codes)
        c->clear();
    for (QPushButton *b : m_buttons)
        b->setText(QString());
    fillFromCurrent();
}

void QuickGroups::prior()
{
    db::Table &groups = dmRivex->taGroups;
    groups.locate(QStringLiteral("CODE"), {*m_codes[0]});
    groups.moveBy(-4);
    // A bof after moving back means fewer than four groups came before, so the page restarts at
    // the first group and prior is disabled.
    m_prior->setEnabled(!groups.bof());
    if (groups.bof())
        groups.first();
    fillFromCurrent();
    m_next->setEnabled(true);
}

QString QuickGroups::code(int button) const
{
    // Buttons are numbered 1 to 4.
    return m_codes[button - 1]->trimmed();
}

std::optional<QString> QuickGroups::pick(int button) const
{
    db::Query &products = dmQuery->QProducts;
    products.close();
    products.setParam(QStringLiteral("mwhouse"), dmRivex->Station.warehouse);
    // Lists the station warehouse's products in the button's group in fmQItems; Cancel or an empty
    // list gives nothing.
    products.setFilter(db::Filter::eq(QStringLiteral("GROUPA"), code(button)));
    products.setFiltered(true);
    products.open();
    if (ui::dialogs().showModal(*fmQItems) != ui::mrOk || products.isEmpty())
        return std::nullopt;
    return products.fieldByName(u"PROD_CODE")->asString();
}

} // namespace pos
