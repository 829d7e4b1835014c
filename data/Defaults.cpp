// Record defaults and product price rules of the main data module: the values a new row of a
// master, settings or till table starts with; a product's markup and margin kept consistent with
// its price without VAT and its cost, that price with its VAT-inclusive price, and its cost
// defaults; the descriptions of VAT and discount codes; the product and budget display fields.
//
// Invariants: every rule is a table event, so it holds whichever window edits the table; no rule
// divides by a price, cost or rate of 0 (the value that would depend on it is left as it was);
// money is compared with a tolerance of half a cent, never for exact equality.
#include "data/Codes.h"
#include "data/Data.h"
#include "data/LineValues.h"
#include "data/VarGlobal.h"

#include <QLocale>
#include <cmath>

namespace {

bool isZeroMoney(double amount)
{
    return std::fabs(amount) < 0.005;
}

void put(db::DataSet &ds, QStringView field, const QVariant &value)
{
    ds.fieldByName(field)->setValue(value);
}

// prefix + first ... prefix + last, each found by name: "Budget_1" ... "Budget_12".
void putNumbered(
    db::DataSet &ds, const QString &prefix, int first, int last, const QVariant &value)
{
    for (int n = first; n <= last; ++n)
        put(ds, QString(prefix + QString::number(n)), value);
}

// "A - 16.00 %": the code, then the rate with two decimals (at most five significant digits, the
// workstation's decimal separator, no grouping), then the percent sign.
QString codeDescription(const QString &code, double rate)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const double significant = QString::number(rate, 'g', 5).toDouble();
    return code + QStringLiteral(" - ") + locale.toString(significant, 'f', 2)
        + QStringLiteral(" %");
}

} // namespace

void TdmRivex::bindDefaultEvents()
{
    using Handler = void (TdmRivex::*)(db::DataSet &);
    const std::pair<db::Table *, Handler> newRecord[] = {
        {&taAccCharts, &TdmRivex::taAccChartsNewRecord},
        {&taAssets, &TdmRivex::taAssetsNewRecord},
        {&taBanks, &TdmRivex::taBanksNewRecord},
        {&taBudgets, &TdmRivex::taBudgetsNewRecord},
        {&taClients, &TdmRivex::taClientsNewRecord},
        {&taDelitems, &TdmRivex::taDelitemsNewRecord},
        {&taDrops, &TdmRivex::taDropsNewRecord},
        {&taGeneral, &TdmRivex::taGeneralNewRecord},
        {&taLastno, &TdmRivex::taLastnoNewRecord},
        {&taPaytypes, &TdmRivex::taPaytypesNewRecord},
        {&taPayout, &TdmRivex::taPayoutNewRecord},
        {&taShifts, &TdmRivex::taShiftsNewRecord},
        {&taStocks, &TdmRivex::taStocksNewRecord},
        {&taStockTake, &TdmRivex::taStockTakeNewRecord},
        {&taSuppliers, &TdmRivex::taSuppliersNewRecord},
        {&taSuspend, &TdmRivex::taSuspendNewRecord},
        {&taSystemId, &TdmRivex::taSystemIdNewRecord},
        {&taUsers, &TdmRivex::taUsersNewRecord},
    };
    for (const auto &[table, handler] : newRecord)
        table->onNewRecord = [this, handler](db::DataSet &ds) { (this->*handler)(ds); };

    taStocks.fieldByName(u"UNIT_PRICE")->onChange
        = [this](db::Field &f) { taStocksUNIT_PRICEChange(f); };
    taStocks.fieldByName(u"CURR_COST")->onChange
        = [this](db::Field &f) { taStocksCURR_COSTChange(f); };
    taStocks.afterEdit = [this](db::DataSet &ds) { taStocksAfterEdit(ds); };
    taStocks.beforePost = [this](db::DataSet &ds) { taStocksBeforePost(ds); };
    taStocks.onCalcFields = [this](db::DataSet &ds) { taStocksCalcFields(ds); };
    taVatRates.beforePost = [this](db::DataSet &ds) { taVatRatesBeforePost(ds); };
    taDiscounts.beforePost = [this](db::DataSet &ds) { taDiscountsBeforePost(ds); };
    taBudgets.onCalcFields = [this](db::DataSet &ds) { taBudgetsCalcFields(ds); };
}

// ---- New-record defaults -----------------------------------------------------------------

void TdmRivex::taAccChartsNewRecord(db::DataSet &ds)
{
    for (const char16_t *f :
        {u"OP_BAL", u"MTD_DEBITS", u"YTD_DEBITS", u"MTD_CREDIT", u"YTD_CREDIT"})
        put(ds, f, 0.0);
    putNumbered(ds, QStringLiteral("Budget_"), 1, 12, 0.0);
    if (AccChartsNewRecordFocus)
        AccChartsNewRecordFocus();
}

void TdmRivex::taAssetsNewRecord(db::DataSet &ds)
{
    put(ds, u"Category", 1);
    put(ds, u"Department", QStringLiteral("0000"));
    put(ds, u"MethodofDep", 1);
    put(ds, u"HasSerial", false);
    put(ds, u"Retired", false);
}

void TdmRivex::taBanksNewRecord(db::DataSet &ds)
{
    put(ds, u"TCURRENCY", QString(LocalCurrency));
}

void TdmRivex::taBudgetsNewRecord(db::DataSet &ds)
{
    put(ds, u"OP_BAL", 0.0);
    putNumbered(ds, QStringLiteral("Budget_"), 1, 12, 0.0);
    putNumbered(ds, QStringLiteral("Actual_"), 1, 12, 0.0);
}

void TdmRivex::taClientsNewRecord(db::DataSet &ds)
{
    put(ds, u"LOCATION", QStringLiteral("0000"));
    put(ds, u"BSP", false);
    put(ds, u"TCURRENCY", QString(LocalCurrency));
    put(ds, u"SALESMAN", QStringLiteral("0000"));
    put(ds, u"SUSPENDED", false);
    put(ds, u"DISC_CODE", QStringLiteral("N"));
    put(ds, u"CREDIT_LMT", 0.0);
    put(ds, u"CREDITDAYS", 0);
    put(ds, u"NLACC", Accounts.debtors);
}

void TdmRivex::taSuppliersNewRecord(db::DataSet &ds)
{
    put(ds, u"LOCATION", QStringLiteral("0000"));
    put(ds, u"BSP", false);
    put(ds, u"TCURRENCY", QString(LocalCurrency));
    put(ds, u"SALESMAN", QStringLiteral("0000"));
}

void TdmRivex::taGeneralNewRecord(db::DataSet &ds)
{
    put(ds, u"DEPARTMENT", QStringLiteral("0000"));
    put(ds, u"TCURRENCY", QString(LocalCurrency));
}

void TdmRivex::taSystemIdNewRecord(db::DataSet &ds)
{
    put(ds, u"TERM", QStringLiteral("01"));
    put(ds, u"MARKUP", 0.0);
    for (const char16_t *f : {u"PREINV", u"PRESTATE", u"MULTI_INV", u"SCHANGE"})
        put(ds, f, false);
}

void TdmRivex::taUsersNewRecord(db::DataSet &ds)
{
    putNumbered(ds, QStringLiteral("Menu"), 1, 50, false);
}

void TdmRivex::taStocksNewRecord(db::DataSet &ds)
{
    put(ds, u"WHOUSE", Station.warehouse);
    put(ds, u"GROUPA", QStringLiteral("0000"));
    put(ds, u"GROUPB", QStringLiteral("0000"));
    for (const char16_t *f :
        {u"SERV", u"LEVY", u"PRODUCT", u"WEIGHTED", u"NONBARCODE", u"Serialised"})
        put(ds, f, false);
    put(ds, u"ASKQUANTITY", true);
    // In this order: UNIT_PRICE and CURR_COST at 0 leave MARKUP and MARGIN to their own zero.
    for (const char16_t *f :
        {u"ON_HAND", u"OP_STOCK", u"ON_ORDER", u"FORWARD", u"BACKORD", u"EOQTY", u"EXP_COST",
            u"REODER_LVL", u"ALLOCATED", u"AVG_COST", u"CURR_COST", u"LAST_COST", u"TOTAL_COST",
            u"UNIT_PRICE", u"UNIT_PRICEINCL", u"MARKUP", u"MARGIN", u"SALE_PRICE"})
        put(ds, f, 0.0);
    put(ds, u"VAT_CODE", QStringLiteral("E"));
    put(ds, u"VatRate", 0.0);
    // The company's sales account; none without a company row.
    put(ds, u"SL_NLCAT", Accounts.sales);
}

void TdmRivex::taStockTakeNewRecord(db::DataSet &ds)
{
    put(ds, u"WHOUSE", Station.warehouse);
}

void TdmRivex::taSuspendNewRecord(db::DataSet &ds)
{
    put(ds, u"Transtime", QTime::currentTime());
    put(ds, u"DateSuspended", QDate::currentDate());
    put(ds, u"Cashier", Station.cashier);
    put(ds, u"Tillno", Station.tillNo);
    put(ds, u"Shiftno", Station.shiftNo);
    put(ds, u"Suspend", true);
}

void TdmRivex::taLastnoNewRecord(db::DataSet &ds)
{
    put(ds, u"POS", true);
    put(ds, u"BOffice", false);
    put(ds, u"FCourt", false);
}

void TdmRivex::taShiftsNewRecord(db::DataSet &ds)
{
    for (int n = 1; n <= 10; ++n) {
        const QString slot = QString::number(n);
        for (const char *column : {"Cash", "Void", "Payout", "Drop", "Amount"})
            put(ds, QString(QLatin1String(column) + slot), 0);
    }
    put(ds, u"OpeningBalance", 0.0);
    put(ds, u"ClosingBalance", 0.0);
}

void TdmRivex::EnsureShiftRow(qint32 shiftNo, const QString &cashier, const QString &till)
{
    if (taShifts.locate(QStringLiteral("Shiftno;Cashier;Till"), {shiftNo, cashier, till}))
        return;
    taShifts.append(); // the new-record event puts 0 into every takings column
    put(taShifts, u"Shiftno", shiftNo);
    put(taShifts, u"Cashier", cashier);
    put(taShifts, u"Till", till);
    taShifts.post();
}

void TdmRivex::taPayoutNewRecord(db::DataSet &ds)
{
    put(ds, u"Date", QDate::currentDate());
    put(ds, u"Time", QTime::currentTime());
}

void TdmRivex::taDropsNewRecord(db::DataSet &ds)
{
    put(ds, u"Droptype", 1);
    put(ds, u"Date", QDate::currentDate());
    put(ds, u"Time", QTime::currentTime());
}

void TdmRivex::taPaytypesNewRecord(db::DataSet &ds)
{
    put(ds, u"DRCTBANK", false);
}

void TdmRivex::taDelitemsNewRecord(db::DataSet &ds)
{
    put(ds, u"TRANSTTIME", QTime::currentTime());
    put(ds, u"COST_PRICE", 0.0);
}

// ---- Product price rules -----------------------------------------------------------------

void TdmRivex::taStocksUNIT_PRICEChange(db::Field &)
{
    applyPriceRule();
}

void TdmRivex::taStocksCURR_COSTChange(db::Field &)
{
    applyPriceRule();
}

// MARKUP: the percent the price without VAT lies above the cost, to the nearest 0.05 whatever
// the station's rounding; MARGIN: price less cost. Both stay as they were while either is 0.
void TdmRivex::applyPriceRule()
{
    const double price = taStocks.fieldByName(u"UNIT_PRICE")->asFloat();
    const double cost = taStocks.fieldByName(u"CURR_COST")->asFloat();
    if (isZeroMoney(price) || isZeroMoney(cost))
        return;
    const long double markup = (static_cast<long double>(price) / cost - 1) * 100;
    put(taStocks, u"MARKUP", static_cast<double>(data::roundToCashStep(markup)));
    put(taStocks, u"MARGIN", price - cost);
}

// Editing a product starts from its VAT-inclusive price: the price without VAT follows it, and
// markup and margin follow that.
void TdmRivex::taStocksAfterEdit(db::DataSet &ds)
{
    put(ds, u"UNIT_PRICE",
        ds.fieldByName(u"UNIT_PRICEINCL")->asFloat() - ds.fieldByName(u"VatValue")->asFloat());
}

void TdmRivex::taStocksBeforePost(db::DataSet &ds)
{
    if (isZeroMoney(ds.fieldByName(u"LAST_COST")->asFloat()))
        put(ds, u"LAST_COST", ds.fieldByName(u"CURR_COST")->asFloat());
    if (isZeroMoney(ds.fieldByName(u"AVG_COST")->asFloat()))
        put(ds, u"AVG_COST", ds.fieldByName(u"LAST_COST")->asFloat());
}

void TdmRivex::taStocksCalcFields(db::DataSet &ds)
{
    if (!ds.active())
        return;
    const double priceIncl = ds.fieldByName(u"UNIT_PRICEINCL")->asFloat();
    const double rate = ds.fieldByName(u"VatRate")->asFloat();
    put(ds, u"VatValue", data::productVat(rate, priceIncl, Station.roundsCash));
    put(ds, u"PriceIncl", priceIncl);
    put(ds, u"FreeStock",
        ds.fieldByName(u"ON_HAND")->asFloat() - ds.fieldByName(u"ALLOCATED")->asFloat());
}

// ---- Code descriptions and budgets -------------------------------------------------------

void TdmRivex::taVatRatesBeforePost(db::DataSet &ds)
{
    put(ds, u"Description",
        codeDescription(ds.fieldByName(u"Code")->asString(), ds.fieldByName(u"Rate")->asFloat()));
}

// Discount code "N" (no discount) keeps the description typed for it.
void TdmRivex::taDiscountsBeforePost(db::DataSet &ds)
{
    const QString code = ds.fieldByName(u"Code")->asString();
    if (code == QLatin1String("N"))
        return;
    put(ds, u"Description", codeDescription(code, ds.fieldByName(u"Rate")->asFloat()));
}

// The opening balance and the twelve budgets; the actual figures are not part of it.
void TdmRivex::taBudgetsCalcFields(db::DataSet &ds)
{
    double total = ds.fieldByName(u"OP_BAL")->asFloat();
    for (int n = 1; n <= 12; ++n)
        total
            += ds.fieldByName(QString(QStringLiteral("BUDGET_") + QString::number(n)))->asFloat();
    put(ds, u"Total", total);
}
