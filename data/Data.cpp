// The main data module: the two connections, the table components in their fixed opening
// order, their master links, lookups and queries, and the events every table shares.
//
// Invariants: Openfiles opens the start list in its fixed order and stops at the first table
// that fails (the error goes to the caller); CloseFiles closes the same list and closing a
// closed table does nothing; a counter table is closed again after every number drawn; the
// document totals are the sums of the current document's line values, summed whenever they are
// asked for and kept nowhere.
//
// Numbering: every number (internal line number, visible document number, ledger reference) is
// drawn through the engine's counter primitive, atomically across workstations and inside the
// caller's transaction when one is open; a number is decimal text of a 32-bit counter value; a
// header that was posted before keeps its numbers. The ledger: every row is written complete
// in one insert, signed debit positive and credit negative, and a row that fails to post is
// never left pending.
#include "data/Data.h"

#include "data/Codes.h"
#include "data/LineValues.h"
#include "data/SavedLines.h"
#include "data/Schema.h"
#include "data/VarGlobal.h"
#include "platform/db/ClientConfig.h"
#include "platform/db/DataFolder.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/FieldRef.h"
#include "platform/ui/Application.h"

#include <QSet>

#include <memory>
#include <optional>

#include <limits>

TdmRivex *dmRivex = nullptr;

namespace {

enum OrderKind { Index, Fields };

struct LookupSpec
{
    const char *component;
    const char *name;
    db::FieldType type;
    int size;
    const char *keyFields;
    const char *lookupComponent;
    const char *lookupKeyFields;
    const char *resultField;
};

using T = db::FieldType;

// The lookup fields of the components: a value of another table found by key.
const LookupSpec lookups[] = {
    {"taSales", "CustName", T::String, 40, "CUSTNO", "taClients", "CUSTNO", "CUSTNAME"},
    {"taSales", "Add1", T::String, 40, "CUSTNO", "taClients", "CUSTNO", "ADD1"},
    {"taSales", "Add2", T::String, 40, "CUSTNO", "taClients", "CUSTNO", "ADD2"},
    {"taSales", "Town", T::String, 20, "CUSTNO", "taClients", "CUSTNO", "TOWN"},
    {"taSales", "Print_Flag", T::Boolean, 0, "TRANSNO", "taHeader", "INV_NO", "PRINT_FLAG"},
    {"taPurchases", "CustName", T::String, 40, "CUSTNO", "taSuppliers", "CUSTNO", "CUSTNAME"},
    {"taPurchases", "Add1", T::String, 40, "CUSTNO", "taSuppliers", "CUSTNO", "ADD1"},
    {"taPurchases", "Add2", T::String, 40, "CUSTNO", "taSuppliers", "CUSTNO", "ADD2"},
    {"taPurchases", "Town", T::String, 40, "CUSTNO", "taSuppliers", "CUSTNO", "TOWN"},
    {"taLocal", "Custname", T::String, 40, "CUSTNO", "taClients", "CUSTNO", "CUSTNAME"},
    {"taLocal", "Add1", T::String, 30, "CUSTNO", "taClients", "CUSTNO", "ADD1"},
    {"taLocal", "Add2", T::String, 30, "CUSTNO", "taClients", "CUSTNO", "ADD2"},
    {"taLocal", "Town", T::String, 30, "CUSTNO", "taClients", "CUSTNO", "TOWN"},
    {"taItems", "Description", T::String, 40, "PROD_CODE", "taStocks", "PROD_CODE", "PROD_NAME"},
    {"taItems", "ListPrice", T::Double, 0, "PROD_CODE", "taStocks", "PROD_CODE", "UNIT_PRICE"},
    // A line's account is its product's in the line's own warehouse: a product may be kept with
    // other accounts elsewhere.
    {"taItems", "AccountNo", T::String, 10, "WHOUSE;PROD_CODE", "taStocks", "WHOUSE;PROD_CODE",
        "SL_NLCAT"},
    {"taItems", "VatCode", T::String, 1, "PROD_CODE", "taStocks", "PROD_CODE", "VAT_CODE"},
    {"taItems", "Serialized", T::Boolean, 0, "PROD_CODE", "taStocks", "PROD_CODE", "Serialised"},
    {"taItems", "Warranty", T::String, 4, "PROD_CODE", "taStocks", "PROD_CODE", "WARRANTY"},
    {"taItems", "WarrantyPeriod", T::Integer, 0, "Warranty", "taWarranty", "CODE", "PERIOD"},
    {"taItems", "AskQty", T::Boolean, 0, "WHOUSE;PROD_CODE", "taStocks", "WHOUSE;PROD_CODE",
        "ASKQUANTITY"},
    {"taPurItems", "AskQty", T::Boolean, 0, "WHOUSE;PROD_CODE", "taStocks", "WHOUSE;PROD_CODE",
        "ASKQUANTITY"},
    {"taPurItems", "AccountNo", T::String, 10, "WHOUSE;PROD_CODE", "taStocks", "WHOUSE;PROD_CODE",
        "PL_NLCAT"},
    {"taPurItems", "Description", T::String, 40, "PROD_CODE", "taStocks", "PROD_CODE",
        "PROD_NAME"},
    {"taPurItems", "Serialized", T::Boolean, 0, "PROD_CODE", "taStocks", "PROD_CODE",
        "Serialised"},
    {"taGrlItems", "Description", T::String, 40, "PROD_CODE", "taAccCharts", "ACCOUNTNO",
        "ACCOUNT"},
    {"taTransItems", "Description", T::String, 40, "PROD_CODE", "taStocks", "PROD_CODE",
        "PROD_NAME"},
    {"taIssItems", "AskQty", T::Boolean, 0, "WHOUSE;PROD_CODE", "taStocks", "WHOUSE;PROD_CODE",
        "ASKQUANTITY"},
    {"taIssItems", "Description", T::String, 40, "PROD_CODE", "taStocks", "PROD_CODE",
        "PROD_NAME"},
    {"taReqItems", "AskQty", T::Boolean, 0, "WHOUSE;PROD_CODE", "taStocks", "WHOUSE;PROD_CODE",
        "ASKQUANTITY"},
    {"taReqItems", "Description", T::String, 40, "PROD_CODE", "taStocks", "PROD_CODE",
        "PROD_NAME"},
    {"taGrlLine", "Description", T::String, 40, "ACCOUNTNO", "taAccCharts", "ACCOUNTNO",
        "ACCOUNT"},
    {"taGjournal", "Description", T::String, 40, "ACCOUNTNO", "taAccCharts", "ACCOUNTNO",
        "ACCOUNT"},
    {"taOrders", "AskQty", T::Boolean, 0, "WHOUSE;PROD_CODE", "taStocks", "WHOUSE;PROD_CODE",
        "ASKQUANTITY"},
    {"taOrders", "Description", T::String, 40, "PROD_CODE", "taStocks", "PROD_CODE", "PROD_NAME"},
    {"taOrders", "ProdName", T::String, 40, "PROD_CODE", "taStocks", "PROD_CODE", "PROD_NAME"},
    {"taOrders", "SellingPrice", T::Double, 0, "PROD_CODE", "taStocks", "PROD_CODE", "UNIT_PRICE"},
    {"taStocks", "VatRate", T::Double, 0, "VAT_CODE", "taVatRates", "Code", "Rate"},
    {"taClients", "Disc_rate", T::Double, 0, "DISC_CODE", "taDiscounts", "Code", "Rate"},
    {"taBudgets", "Account", T::String, 40, "ACCOUNTNO", "taAccCharts", "ACCOUNTNO", "ACCOUNT"},
    {"taStockTake", "Warehouse", T::String, 40, "WHOUSE", "taWhouse", "CODE", "DESCRIPTION"},
    {"taStockTake", "Description", T::String, 40, "WHOUSE;PROD_CODE", "taStocks",
        "WHOUSE;PROD_CODE", "PROD_NAME"},
    {"taStockTake", "Serialised", T::Boolean, 0, "WHOUSE;PROD_CODE", "taStocks",
        "WHOUSE;PROD_CODE", "Serialised"},
};

struct CalcSpec
{
    const char *component;
    const char *name;
    db::FieldType type;
};

// The calculated fields of the line components. ACCOUNTNO of taGrlItems is not among them:
// nothing says how it is computed, and the account of those lines is their PROD_CODE.
const CalcSpec calculated[] = {
    {"taItems", "DiscValue", T::Double},
    {"taItems", "VatValue", T::Double},
    {"taItems", "LevyValue", T::Double},
    {"taItems", "GrossValue", T::Double},
    {"taItems", "ServiceValue", T::Double},
    {"taItems", "Total", T::Double},
    {"taPurItems", "DiscValue", T::Double},
    {"taPurItems", "VatValue", T::Double},
    {"taPurItems", "LevyValue", T::Double},
    {"taPurItems", "GrossValue", T::Double},
    {"taPurItems", "Total", T::Double},
    {"taGrlItems", "DiscValue", T::Double},
    {"taGrlItems", "VatValue", T::Double},
    {"taGrlItems", "LevyValue", T::Double},
    {"taGrlItems", "GrossValue", T::Double},
    {"taGrlItems", "ServiceValue", T::Double},
    {"taGrlItems", "Total", T::Double},
    {"taTransItems", "Total", T::Double},
    {"taIssItems", "GrossValue", T::Double},
    {"taIssItems", "DiscValue", T::Double},
    {"taIssItems", "VatValue", T::Double},
    {"taIssItems", "LevyValue", T::Double},
    {"taIssItems", "Total", T::Double},
    {"taIssItems", "OrderQuantity", T::Double},
    {"taIssItems", "PendingQuantity", T::Double},
    {"taReqItems", "GrossValue", T::Double},
    {"taReqItems", "DiscValue", T::Double},
    {"taReqItems", "VatValue", T::Double},
    {"taReqItems", "LevyValue", T::Double},
    {"taReqItems", "Total", T::Double},
    {"taOrders", "DiscValue", T::Double},
    {"taOrders", "VatValue", T::Double},
    {"taOrders", "LevyValue", T::Double},
    {"taOrders", "GrossValue", T::Double},
    {"taOrders", "Total", T::Double},
    {"taGLeafs", "Total", T::Double},
    // Products: the VAT inside the VAT-inclusive price, that price, and stock not allocated.
    {"taStocks", "VatValue", T::Double},
    {"taStocks", "PriceIncl", T::Double},
    {"taStocks", "FreeStock", T::Double},
    // Budgets: the opening balance and the twelve budgets.
    {"taBudgets", "Total", T::Double},
};

const QString MoneyFormat = QStringLiteral("###,###,##0.00");
const QString Money12Format = QStringLiteral("###,###,###,##0.00");
const QString PercentFormat = QStringLiteral("###0.00%");
const QString RateFormat = QStringLiteral("###0.00");
// Quantities show alike in every document and stock window: thousands separated, two decimals.
const QString QuantityFormat = QStringLiteral("###,###,##0.00");

// Stored fields shown other than as plain numbers. A name ending in "#" stands for that name
// followed by any number (BUDGET_1 to BUDGET_12).
struct StoredFormat
{
    const char *table;
    const QString &format;
    std::initializer_list<const char *> fields;
};

const StoredFormat storedFormats[] = {
    // Document headers and lines: twelve-digit money.
    {"RvSales", Money12Format,
        {"TRNSAMOUNT", "TRANSDISC", "TRANSVAT", "TRANSSERV", "TRANSLEVY", "TRANSNET", "TCURR_RATE",
            "AMOUNTPAID"}},
    {"RvSalesHist", Money12Format,
        {"TRNSAMOUNT", "TRANSDISC", "TRANSVAT", "TRANSSERV", "TRANSLEVY", "TRANSNET", "TCURR_RATE",
            "AMOUNTPAID"}},
    {"RvPurchases", Money12Format,
        {"TRNSAMOUNT", "TRANSDISC", "TRANSVAT", "TRANSSERV", "TRANSLEVY", "TRANSNET", "TCURR_RATE",
            "AMOUNTPAID"}},
    {"RvLocal", Money12Format,
        {"TRNSAMOUNT", "TRANSDISC", "TRANSVAT", "TRANSSERV", "TRANSLEVY", "TRANSNET",
            "TCURR_RATE"}},
    {"RvCashbook", Money12Format,
        {"TRNSAMOUNT", "TRANSDISC", "TRANSSERV", "TRANSLEVY", "TRANSVAT", "TRANSNET",
            "TCURR_RATE"}},
    {"RvGrlItems", Money12Format, {"TRANSAMOUNT"}},
    {"RvGeneral", Money12Format, {"TCURR_AMOUNT", "TRNSAMOUNT"}},
    {"RvJournals", Money12Format, {"TRNSAMOUNT"}},
    {"Rvitems", Money12Format,
        {"UNIT_PRICE", "COST_PRICE", "AMOUNTDISC", "AMOUNTVAT", "AMOUNTEXCL", "AMOUNTINCL",
            "TOTALCOST", "AMOUNTLEVY"}},
    {"Rvitems", QuantityFormat, {"QUANTITY"}},
    {"RvOrders", QuantityFormat, {"QUANTITY"}},
    {"RvOrders", Money12Format, {"UNIT_PRICE"}},
    {"RvOrders", RateFormat, {"DISC", "VAT"}},
    {"RvGreen", Money12Format, {"Kilos", "Price"}},
    {"RvGLeafs", Money12Format, {"Kgs", "Price"}},
    // Master and settings tables.
    {"RvSystemid", PercentFormat, {"VATA", "VATB", "VATC", "VATD", "VATE"}},
    {"RvStocks", MoneyFormat,
        {"OP_STOCK", "ON_HAND", "ON_ORDER", "FORWARD", "BACKORD", "EOQTY", "EXP_COST",
            "REODER_LVL", "ALLOCATED", "MTD_UNITS", "YTD_UNITS", "AVG_COST", "CURR_COST",
            "LAST_COST", "TOTAL_COST", "MTD_SALES", "MTD_COST", "YTD_COST", "YTD_SALES", "MTD_PTA",
            "YTD_PTA", "MTD_ADJ", "YTD_ADJ", "MTD_TRN", "YTD_TRN", "AVG_ISS1", "AVG_ISS2",
            "AVG_ISS3", "AVG_SALE", "TOT_SALE1", "TOT_SALE2", "TOT_SALE3", "MTD_ISS", "YTD_ISS",
            "TOTISS", "UNIT_PRICEINCL", "UNIT_PRICE", "PRICE_2", "PRICE_3", "MARGIN", "SALE_PRICE",
            "VatRate"}},
    {"RvStocks", PercentFormat, {"MARKUP"}},
    {"RvClients", MoneyFormat,
        {"CREDIT_LMT", "CURR_BAL", "MTD_COST", "YTD_COST", "MTD_SALES", "YTD_SALES"}},
    {"RvSuppliers", MoneyFormat,
        {"CREDIT_LMT", "CURR_BAL", "MTD_COST", "YTD_COST", "MTD_SALES", "YTD_SALES"}},
    {"RvAcCharts", MoneyFormat,
        {"OP_BAL", "MTD_DEBITS", "YTD_DEBITS", "MTD_CREDIT", "YTD_CREDIT", "BUDGET_#"}},
    {"RvBudgets", MoneyFormat, {"OP_BAL", "BUDGET_#", "ACTUAL_#"}},
    {"RvCurrency", MoneyFormat, {"CUR_RATE"}},
    {"RvStockTake", QuantityFormat, {"QUANTITY"}},
    // Till tables.
    {"RvShifts", MoneyFormat,
        {"Cash#", "Void#", "Payout#", "Drop#", "Amount#", "Balance1", "OpeningBalance",
            "ClosingBalance"}},
    {"RvPayout", MoneyFormat, {"Amount"}},
    {"RvDrops", MoneyFormat, {"Amount"}},
    {"RvDelitems", QuantityFormat, {"QUANTITY"}},
    {"RvDelitems", MoneyFormat, {"UNIT_PRICE", "VAT", "COST_PRICE"}},
};

bool fieldMatches(const QString &field, QLatin1StringView pattern)
{
    if (!pattern.endsWith(u'#'))
        return field.compare(pattern, Qt::CaseInsensitive) == 0;
    const QLatin1StringView prefix = pattern.chopped(1);
    if (field.size() <= prefix.size() || !field.startsWith(prefix, Qt::CaseInsensitive))
        return false;
    bool number = false;
    QStringView(field).mid(prefix.size()).toInt(&number);
    return number;
}

// How a stored field shows in controls and grids: money with two decimals and thousands
// separators, percentages with a sign; other fields as they are.
QString storedDisplayFormat(const QString &table, const QString &field)
{
    for (const StoredFormat &s : storedFormats) {
        if (table.compare(QLatin1StringView(s.table), Qt::CaseInsensitive) != 0)
            continue;
        for (const char *pattern : s.fields)
            if (fieldMatches(field, QLatin1StringView(pattern)))
                return s.format;
    }
    return {};
}

// The line values every line component may declare, in the order the rule fills them.
constexpr QStringView lineValueFields[]
    = {u"GrossValue", u"DiscValue", u"VatValue", u"LevyValue", u"Total"};

// Every line component: a new line of any of them starts without the snapshot of a line
// edited before.
const char *lineComponents[] = {"taItems", "taPurItems", "taGrlItems", "taGrlLine", "taOrders",
    "taTransItems", "taReqItems", "taIssItems", "taGjournal", "taGLeafs"};

// Plain tables re-read after each post, so that other workstations' rows show.
const char *refreshedAfterPost[] = {
    "taAccCharts",
    "taAssets",
    "taBanks",
    "taBudgets",
    "taCatAccounts",
    "taCatAssets",
    "taCategories",
    "taCCards",
    "taClients",
    "taCurrency",
    "taDelitems",
    "taDepMethods",
    "taDrops",
    "taEmployees",
    "taGeneral",
    "taGjournal",
    "taGroups",
    "taHeader",
    "taLastno",
    "taLineno",
    "taLocations",
    "taRvLogFile",
    "taPayDetails",
    "taPayout",
    "taPaytypes",
    "taShifts",
    "taStockTake",
    "taSuppliers",
    "taSuspend",
    "taSystemId",
    "taTempSales",
    "taUsers",
    "taVatRates",
    "taWhouse",
    "taBCategory",
};

} // namespace

void CalcLineFields(db::DataSet &line, LineRule rule)
{
    // Without the data module open there is no station, so nothing rounds.
    CalcLineFields(line, rule, dmRivex && dmRivex->Station.roundsCash);
}

namespace {

// The stored amounts of a posted line into its value fields; false when the row has none (an
// older line, or a query that does not read them).
template<typename Put> bool storedLineValues(const db::DataSet &line, const Put &put)
{
    const db::Field *excl = line.findField(u"AMOUNTEXCL");
    if (!excl || excl->isNull())
        return false;
    const auto amount = [&line](QStringView name) {
        const db::Field *f = line.findField(name);
        return f ? f->asFloat() : 0.0;
    };
    const double gross = excl->asFloat(), discount = amount(u"AMOUNTDISC"),
                 vat = amount(u"AMOUNTVAT"), levy = amount(u"AMOUNTLEVY");
    const db::Field *incl = line.findField(u"AMOUNTINCL");
    const double total = incl && !incl->isNull()
        ? incl->asFloat()
        : data::roundToCents((long double)gross - discount + vat + levy);
    const double values[] = {gross, discount, vat, levy, total};
    for (size_t i = 0; i < std::size(values); ++i)
        put(lineValueFields[i], values[i]);
    return true;
}

} // namespace

void CalcLineFields(db::DataSet &line, LineRule rule, bool round)
{
    if (!line.active())
        return;
    const double quantity = line.fieldByName(u"QUANTITY")->asFloat();
    const double price = line.fieldByName(u"UNIT_PRICE")->asFloat();
    auto put = [&line](QStringView name, double value) {
        if (db::Field *f = line.findField(name))
            f->setAsFloat(value);
    };
    switch (rule) {
    case LineRule::Stored:
        if (storedLineValues(line, put))
            return;
        break;
    case LineRule::Extension: {
        const double gross = data::extension(quantity, price, round);
        put(u"GrossValue", gross);
        put(u"Total", gross);
        return;
    }
    case LineRule::PlainTotal:
        put(u"Total", data::extension(quantity, price, false));
        return;
    case LineRule::PriceInclVat:
        if (quantity == 0)
            return;
        break;
    case LineRule::PriceInclVatEveryRow:
    case LineRule::PriceExclVat:
        break;
    }
    const data::LineInputs in {quantity, price, line.fieldByName(u"DISC")->asFloat(),
        line.fieldByName(u"VAT")->asFloat(), line.fieldByName(u"LEVY")->asFloat()};
    const data::LineValues v = rule == LineRule::PriceExclVat
        ? data::lineValuesExcludingVat(in, round)
        : data::lineValues(in, data::roundsToCashStep(gCurrencyCode, round));
    const double values[] = {v.gross, v.discount, v.vat, v.levy, v.total};
    for (size_t i = 0; i < std::size(values); ++i)
        put(lineValueFields[i], values[i]);
}

data::LineValues SalesLineAmounts(
    const data::LineInputs &in, const QString &currency, bool roundsCash)
{
    if (in.quantity == 0)
        return {};
    return data::lineValues(in, data::roundsToCashStep(currency, roundsCash));
}

void StoreLineAmounts(db::DataSet &line, const data::LineValues &v)
{
    line.fieldByName(u"AMOUNTEXCL")->setAsFloat(v.gross);
    line.fieldByName(u"AMOUNTDISC")->setAsFloat(v.discount);
    line.fieldByName(u"AMOUNTVAT")->setAsFloat(v.vat);
    line.fieldByName(u"AMOUNTLEVY")->setAsFloat(v.levy);
    line.fieldByName(u"AMOUNTINCL")->setAsFloat(v.total);
}

void StoreLineAmounts(db::DataSet &line, bool round)
{
    StoreLineAmounts(line,
        SalesLineAmounts(
            {line.fieldByName(u"QUANTITY")->asFloat(), line.fieldByName(u"UNIT_PRICE")->asFloat(),
                line.fieldByName(u"DISC")->asFloat(), line.fieldByName(u"VAT")->asFloat(),
                line.fieldByName(u"LEVY")->asFloat()},
            gCurrencyCode, round));
}

void WalkRows(db::DataSet &ds, const std::function<void()> &perRow)
{
    const db::Bookmark mark = ds.bookmark();
    ds.disableControls();
    try {
        for (ds.first(); !ds.eof(); ds.next())
            perRow();
        if (mark.isValid())
            ds.gotoBookmark(mark);
    } catch (...) {
        ds.enableControls();
        throw;
    }
    ds.enableControls();
}

TdmRivex::TdmRivex()
#define VENDRA_INIT(Name, File, Conn, ...) , ta##Name(&Conn, File), ds##Name(&ta##Name)
    : dbRivex()
    , AdsCon() VENDRA_RIVEX_TABLES(VENDRA_INIT)
#undef VENDRA_INIT
    , BatchQuery(&dbRivex)
    , SerialQuery(&dbRivex)
    , Query1(&dbRivex)
    , SalesCount(&dbRivex)
{
    dbRivex.name = QStringLiteral("dbRivex");
    dbRivex.setAliasName(QStringLiteral("Rivex"));
    AdsCon.name = QStringLiteral("AdsCon");
    AdsCon.setConnectPath(QStringLiteral("."));
    // The station's tables are written in the same transactions as the shared ones.
    AdsCon.setMainConnection(&dbRivex);

    struct Link
    {
        db::Table *detail;
        QString master;
        QString fields;
    };
    std::vector<Link> links;
    std::vector<std::pair<int, db::Table *>> starts;
#define VENDRA_REGISTER(Name, File, Conn, Kind, Order, Master, LinkFields, Start)                 \
    ta##Name.name = QStringLiteral("ta" #Name);                                                   \
    m_components.insert(QStringLiteral("ta" #Name).toLower(), &ta##Name);                         \
    m_sources.insert(QStringLiteral("ds" #Name).toLower(), &ds##Name);                            \
    if (Kind == Index && *Order)                                                                  \
        ta##Name.setIndexName(QStringLiteral(Order));                                             \
    else if (Kind == Fields)                                                                      \
        ta##Name.setIndexFieldNames(QStringLiteral(Order));                                       \
    if (*Master)                                                                                  \
        links.push_back({&ta##Name, QStringLiteral(Master), QStringLiteral(LinkFields)});         \
    if (Start > 0)                                                                                \
        starts.push_back({Start, &ta##Name});
    VENDRA_RIVEX_TABLES(VENDRA_REGISTER)
#undef VENDRA_REGISTER

    for (const Link &l : links) {
        db::DataSource *master = dataSource(l.master);
        Q_ASSERT(master);
        l.detail->setMasterSource(master, l.fields);
    }
    std::sort(starts.begin(), starts.end(),
        [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[start, table] : starts)
        m_openOrder.push_back(table);
    Q_ASSERT(m_openOrder.size() == 74);

    declareFields();
    declareLookups();
    declareCalcFields();
    declareQueries();
    bindEvents();
}

TdmRivex::~TdmRivex()
{
    for (DocumentEntry *entry : m_entries)
        entry->m_dm = nullptr;
    DataModuleDestroy();
}

db::Table *TdmRivex::component(const QString &name) const
{
    return m_components.value(name.toLower());
}

db::DataSource *TdmRivex::dataSource(const QString &name) const
{
    return m_sources.value(name.toLower());
}

// Every component carries the fields of its table as persistent fields, so a window's
// pointer to a field stays valid across closing and reopening (a re-index).
void TdmRivex::declareFields()
{
    for (db::Table *t : m_components) {
        const db::TableDef *def = data::findTable(t->tableName());
        Q_ASSERT_X(def, "TdmRivex", qPrintable(t->tableName()));
        for (const db::FieldDef &f : def->fields)
            t->addField(f.name)->displayFormat = storedDisplayFormat(def->name, f.name);
    }
}

void TdmRivex::declareLookups()
{
    for (const LookupSpec &l : lookups) {
        db::Table *t = component(QLatin1String(l.component));
        db::Table *target = component(QLatin1String(l.lookupComponent));
        Q_ASSERT(t && target);
        t->addLookupField(QLatin1String(l.name), l.type, l.size, QLatin1String(l.keyFields),
            target, QLatin1String(l.lookupKeyFields), QLatin1String(l.resultField));
    }
}

void TdmRivex::declareCalcFields()
{
    for (const CalcSpec &c : calculated) {
        db::Table *t = component(QLatin1String(c.component));
        Q_ASSERT(t);
        db::Field *f = t->addCalcField(QLatin1String(c.name), c.type);
        // Every calculated field is money but the issue lines' two quantities and free stock,
        // which show as the stored quantities do.
        const QByteArrayView n(c.name);
        const bool quantity = n.endsWith("Quantity") || n == "FreeStock";
        f->displayFormat = quantity ? QuantityFormat : MoneyFormat;
    }
}

void TdmRivex::declareQueries()
{
    BatchQuery.name = QStringLiteral("BatchQuery");
    BatchQuery.setSql(QStringLiteral("Select * from RvBatch \nwhere prod_code = :mprod\n"
                                     "And Whouse = :mwhouse\n"
                                     "And serialno between :mfrom and :mto\nOrder by Serialno"));
    SerialQuery.name = QStringLiteral("SerialQuery");
    SerialQuery.setSql(QStringLiteral("Select * From RvSerialno\nWhere prod_Code = :mprod\n"
                                      "And Whouse = :mwhouse\n"
                                      "And Serialno Between :mfrom and :mto\nOrder by Serialno"));
    Query1.name = QStringLiteral("Query1");
    Query1.setSql(QStringLiteral("Select * From RvItems\nWhere Inv_date = :mfrom\n"
                                 "Order by Transtype,lineno"));
    Query1.addLookupField(QStringLiteral("Transno"), T::String, 10,
        QStringLiteral("LINENO;TRANSTYPE"), &taSales, QStringLiteral("LINENO;TRANSTYPE"),
        QStringLiteral("TRANSNO"));
    Query1.addLookupField(QStringLiteral("Custname"), T::String, 20,
        QStringLiteral("INV_NO;TRANSTYPE"), &taSales, QStringLiteral("TRANSNO;TRANSTYPE"),
        QStringLiteral("CustName"));
    SalesCount.name = QStringLiteral("SalesCount");
    SalesCount.setSql(QStringLiteral("Select Count(*) from Rvsales\nWhere transtype = :mtype"));
}

void TdmRivex::bindEvents()
{
    for (const char *name : refreshedAfterPost)
        component(QLatin1String(name))->afterPost = [](db::DataSet &ds) { ds.refresh(); };
    taStocks.afterPost = [this](db::DataSet &ds) { taStocksAfterPost(ds); };
    taDepartments.afterPost = [this](db::DataSet &ds) { taDepartmentsAfterPost(ds); };

    taItems.onCalcFields = [this](db::DataSet &ds) { taItemsCalcFields(ds); };
    taPurItems.onCalcFields = [this](db::DataSet &ds) { taPurItemsCalcFields(ds); };
    taOrders.onCalcFields = [this](db::DataSet &ds) { taOrdersCalcFields(ds); };
    taGrlItems.onCalcFields = [this](db::DataSet &ds) { taGrlItemsCalcFields(ds); };
    taTransItems.onCalcFields = [this](db::DataSet &ds) { taTransItemsCalcFields(ds); };
    taIssItems.onCalcFields = [this](db::DataSet &ds) { taIssItemsCalcFields(ds); };
    taReqItems.onCalcFields = [this](db::DataSet &ds) { taReqItemsCalcFields(ds); };
    bindDefaultEvents();
    // A company setup saved names the accounts the postings book to from then on.
    taSystemId.afterPost = [this](db::DataSet &) {
        LoadLedgerAccounts();
        LoadStationSettings();
    };
    // A station row saved (setup, a sign-on, a shift closed) counts for the next posting.
    taLastno.afterPost = [this](db::DataSet &) { LoadStationSettings(); };
    bindSalesEvents();
    bindIssueEvents();
    bindPurchaseLineEvents();
    bindCashbookEvents();
    bindPurchaseEvents();
    bindJournalEvents();
    bindStockEvents();
    bindLocalEvents();
    bindGreenLeafEvents();
    // Every ledger row written, whichever component writes it, is summed before its commit.
    for (db::Table *ledger : {&taGeneral, &taGjournal}) {
        ledger->beforePost = [this, own = std::move(ledger->beforePost)](db::DataSet &ds) {
            if (own)
                own(ds);
            m_ledgerGuard.refuseUnchecked(ds);
        };
        ledger->beforeDelete = [this, own = std::move(ledger->beforeDelete)](db::DataSet &ds) {
            if (own)
                own(ds);
            m_ledgerGuard.refuseUnchecked(ds);
        };
        ledger->afterPost = [this, own = std::move(ledger->afterPost)](db::DataSet &ds) {
            m_ledgerGuard.noteRow(ds);
            if (own)
                own(ds);
        };
    }
    // A master's key names one row, whichever component posts it.
    for (db::Table *t : m_components)
        m_masterKeys.install(*t);
    // The sales line's edit takes the snapshot first, then runs whatever the sales events add.
    taItems.beforeEdit = [this, own = std::move(taItems.beforeEdit)](db::DataSet &ds) {
        LineSnapshot.fill(ds);
        if (own)
            own(ds);
    };
    for (const char *name : lineComponents) {
        db::Table *lines = component(QLatin1String(name));
        lines->onNewRecord = [this, own = std::move(lines->onNewRecord)](db::DataSet &ds) {
            LineSnapshot.clear();
            if (own)
                own(ds);
        };
    }
}

void TdmRivex::EditedLine::fill(const db::DataSet &line)
{
    warehouse = line.fieldByName(u"WHOUSE")->asString();
    prodCode = line.fieldByName(u"PROD_CODE")->asString();
    quantity = line.fieldByName(u"QUANTITY")->asFloat();
    unitPrice = line.fieldByName(u"UNIT_PRICE")->asFloat();
}

// The sales posting switches automatic calculation off while it walks or deletes lines; the
// lines then carry no values.
void TdmRivex::taItemsCalcFields(db::DataSet &ds)
{
    if (taItems.autoCalcFields)
        CalcLineFields(ds, LineRule::PriceInclVat, Station.roundsCash);
}

void TdmRivex::taPurItemsCalcFields(db::DataSet &ds)
{
    CalcLineFields(ds, LineRule::PriceInclVat, Station.roundsCash);
}

void TdmRivex::taOrdersCalcFields(db::DataSet &ds)
{
    CalcLineFields(ds, LineRule::PriceInclVat, Station.roundsCash);
}

void TdmRivex::taGrlItemsCalcFields(db::DataSet &ds)
{
    CalcLineFields(ds, LineRule::Extension, Station.roundsCash);
}

void TdmRivex::taTransItemsCalcFields(db::DataSet &ds)
{
    CalcLineFields(ds, LineRule::PlainTotal, Station.roundsCash);
}

void TdmRivex::taIssItemsCalcFields(db::DataSet &ds)
{
    ds.fieldByName(u"OrderQuantity")->setAsFloat(0);
    CalcLineFields(ds, LineRule::PriceExclVat, Station.roundsCash);
    ds.fieldByName(u"PendingQuantity")
        ->setAsFloat(
            ds.fieldByName(u"SERVICE")->asFloat() - ds.fieldByName(u"QUANTITY")->asFloat());
}

void TdmRivex::taReqItemsCalcFields(db::DataSet &ds)
{
    CalcLineFields(ds, LineRule::PriceExclVat, Station.roundsCash);
}

// The five line values of every line of the current document, summed.
DocumentTotals TdmRivex::sumLineValues(db::Table &lines)
{
    DocumentTotals totals;
    WalkRows(lines, [&lines, &totals] {
        totals.add(lines.fieldByName(u"GrossValue")->asFloat(),
            lines.fieldByName(u"DiscValue")->asFloat(), lines.fieldByName(u"VatValue")->asFloat(),
            lines.fieldByName(u"LevyValue")->asFloat());
    });
    return totals.rounded();
}

DocumentTotals TdmRivex::EnteredTotals()
{
    const QString type = Posting().transType;
    const bool inventory = Posting().module == ModuleCode::Inventory;
    const bool cashBook = Posting().module == ModuleCode::CashBook;
    const bool purchase = type == TransType::GoodsReceived || type == TransType::PurchaseReturn;

    // More than one walk may apply (an issue in module "IN" walks the sales lines, then the
    // order lines); the last one's totals stand.
    DocumentTotals totals;
    if (inventory && !purchase)
        totals = sumLineValues(taItems);
    if (type == TransType::Receipt || type == TransType::Payment
        || (type == TransType::Journal && cashBook)) {
        // A cash-book document has amounts only.
        totals = {};
        WalkRows(taGrlLine,
            [this, &totals] { totals.net += taGrlLine.fieldByName(u"TRANSAMOUNT")->asFloat(); });
        totals = totals.rounded();
    }
    if (purchase)
        totals = sumLineValues(taPurItems);
    if (type == TransType::PurchaseOrder || type == TransType::SalesOrder
        || type == TransType::DeliveryNote || type == TransType::Transfer
        || type == TransType::Issue || (type == TransType::GoodsReceivedAdvice && Posting().till))
        totals = sumLineValues(taOrders);
    if (type == TransType::Requisition)
        totals = sumLineValues(taReqItems);
    // A till journal's amount is its header's own net.
    if (type == TransType::Journal && Posting().till && !cashBook)
        totals.net = taSales.fieldByName(u"TRANSNET")->asFloat();
    return totals;
}

// Re-reads the products; a filtered table (the till's warehouse) is filtered anew and brought
// back to the posted product.
void TdmRivex::taStocksAfterPost(db::DataSet &ds)
{
    rereadAfterPost(ds);
}

void TdmRivex::rereadAfterPost(db::DataSet &ds)
{
    const db::Bookmark mark = ds.bookmark();
    ds.refresh();
    if (ds.filtered()) {
        ds.setFiltered(false);
        ds.setFiltered(true);
        if (mark.isValid()) {
            try {
                ds.gotoBookmark(mark);
            } catch (const db::StorageError &) {
                throw;
            } catch (const db::Error &) {
                // The posted row no longer passes the filter: stay where the filter put us.
            }
        }
    }
}

// Re-reads the departments, then gives the posted department a budget row for every ledger
// account it has none for, so posting it again adds rows only for accounts created since. The
// rows are added in one transaction, all or none; a failure reaches the caller, and posting the
// department again adds what is still missing. The walk leaves the accounts at their end.
void TdmRivex::taDepartmentsAfterPost(db::DataSet &ds)
{
    ds.refresh();
    if (!ds.hasRecord())
        return;
    Q_ASSERT(taBudgets.masterSource() == &dsDepartments);
    const QString code = ds.fieldByName(u"CODE")->asString();
    const bool ownTransaction = !dbRivex.inTransaction();
    if (ownTransaction)
        dbRivex.startTransaction();
    taAccCharts.disableControls();
    try {
        for (taAccCharts.first(); !taAccCharts.eof(); taAccCharts.next()) {
            const QString account = taAccCharts.fieldByName(u"ACCOUNTNO")->asString();
            if (taBudgets.locate(QStringLiteral("DEPARTMENT;ACCOUNTNO"), {code, account}))
                continue;
            taBudgets.append();
            try {
                taBudgets.fieldByName(u"DEPARTMENT")->setValue(code);
                taBudgets.fieldByName(u"ACCOUNTNO")->setValue(account);
                taBudgets.post();
            } catch (...) {
                if (taBudgets.state() == db::DataSetState::Insert)
                    taBudgets.cancel();
                throw;
            }
        }
        if (ownTransaction)
            dbRivex.commit();
    } catch (...) {
        taAccCharts.enableControls();
        if (ownTransaction)
            dbRivex.rollback();
        throw;
    }
    taAccCharts.enableControls();
}

// A new data directory or station gets its tables, and every counter table its one row.
void TdmRivex::ensureTables()
{
    dbRivex.createMissingTables(data::sharedTables());
    AdsCon.createMissingTables(data::stationTables());
    for (db::Table *t : m_components) {
        const QString n = t->tableName();
        if (!n.startsWith(QLatin1String("RvNext"), Qt::CaseInsensitive)
            && n.compare(QLatin1String("RvLineno"), Qt::CaseInsensitive) != 0)
            continue;
        db::Table counter(&dbRivex, n);
        counter.open();
        if (counter.isEmpty()) {
            counter.append();
            for (db::Field *f : counter.fields())
                f->setValue(1);
            counter.post();
        }
    }
}

void TdmRivex::DataModuleCreate()
{
    // A restore killed while it put its files in place is completed, or undone, first.
    const QString folder = db::ClientConfig::aliasPath(QStringLiteral("Rivex"));
    if (!folder.isEmpty() && !db::Database::isServerUri(folder))
        db::finishInterruptedRestore(folder);
    ensureTables();
    // Lines a program killed during entry left behind, before their header was saved.
    data::RemoveUnsavedLines(dbRivex);
    // A station runs in one process at a time: the journal lines it was typing when it ended
    // are no one's now (they never reached the ledger).
    RemoveLeftJournalLines();
    m_ledgerGuard.install();
    CloseFiles();
    Openfiles();
}

void TdmRivex::DataModuleDestroy()
{
    // It runs as the program ends: a storage failure is told once and the program still ends.
    try {
        CloseFiles();
        taNextIss.close();
        taLineno.close();
    } catch (const std::exception &e) {
        ui::dialogs().showMessage(QString::fromUtf8(e.what()));
    }
}

void TdmRivex::Openfiles()
{
    // Amounts are formatted without a currency symbol throughout; nothing to clear here.
    followJournalEntry(); // no journal is typed yet: its lines are the ledger's
    for (db::Table *t : m_openOrder)
        t->open();
    LoadLedgerAccounts();
    LoadStationSettings();
}

void TdmRivex::LoadLedgerAccounts()
{
    Accounts = LedgerAccounts::read(dbRivex);
}

void TdmRivex::LoadStationSettings()
{
    Station = StationSettings::read(AdsCon, dbRivex);
}

void TdmRivex::CloseFiles()
{
    // Every table is closed whatever one of them fails at; the first failure is the one told.
    std::exception_ptr failure;
    for (db::Table *t : m_openOrder)
        try {
            t->close();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    if (failure)
        std::rethrow_exception(failure);
}

qint64 TdmRivex::DrawCounter(db::Table &counter, const QString &field)
{
    // The counter is left closed, as an open, draw and close of it left it. Meanwhile its table
    // is in use as an open makes it (an exclusive open elsewhere refuses the draw), without
    // reading its row, which the draw does not need.
    counter.close();
    db::Connection &connection = counter.connection() ? *counter.connection() : dbRivex;
    if (!connection.connected())
        connection.open();
    db::Database &db = connection.database();
    if (&db == &dbRivex.database())
        return db.nextCounterInUse(counter.tableName(), field);
    const QString table = db.tableInfo(counter.tableName())->def.name;
    db.registerOpen(table, false);
    qint64 value = 0;
    try {
        value = dbRivex.nextCounter(counter.tableName(), field);
    } catch (...) {
        db.unregisterOpen(table, false);
        throw;
    }
    db.unregisterOpen(table, false);
    return value;
}

namespace {

// A counter value as the 32-bit number every document carries. The counter fields are 32-bit;
// a counter that has run past the range refuses rather than wrap to a number already used.
qint32 documentNumber(const db::Table &counter, qint64 value)
{
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        throw db::Error(counter.tableName(),
            QStringLiteral("The counter holds %1, which is not a valid document number.")
                .arg(value));
    return qint32(value);
}

// The comment of a numbered document: its title and number.
QString numberedComment(const QString &title, const QString &number)
{
    return QStringLiteral("%1 No : %2").arg(title, number);
}

} // namespace

namespace {

// The numbers the documents of the series carry.
std::unique_ptr<db::Query> seriesNumbers(db::Connection &rivex, const DocumentSeries &series)
{
    // The names are the program's own constants, left unquoted: a quoted name has the query
    // list every table to check it, a catalogue read per sale on a server.
    const QString &number = series.numberField;
    QStringList where;
    if (!series.typeField.isEmpty())
        where << series.typeField + QStringLiteral(" = :mtype");
    QString sql = QStringLiteral("Select %1 From %2").arg(number, series.table);
    if (!where.isEmpty())
        sql += QStringLiteral(" Where ") + where.join(QStringLiteral(" And "));
    auto held = std::make_unique<db::Query>(&rivex);
    held->setSql(sql);
    if (!series.typeField.isEmpty())
        held->setParam(QStringLiteral("mtype"), series.type);
    held->open();
    return held;
}

// Whether a document of the series carries the number. Asked of the engine straight: every
// document numbered asks it once.
bool seriesHolds(db::Connection &rivex, const DocumentSeries &series, qint64 number)
{
    QString sql = QStringLiteral("Select %1 From %2 Where %1 = :mno")
                      .arg(series.numberField, series.table);
    if (!series.typeField.isEmpty())
        sql += QStringLiteral(" And ") + series.typeField + QStringLiteral(" = :mtype");
    db::Database::Statement held = rivex.database().prepare(sql);
    held.bind(QStringLiteral("mno"), QString::number(number));
    if (!series.typeField.isEmpty())
        held.bind(QStringLiteral("mtype"), series.type);
    return held.step();
}

} // namespace

qint32 TdmRivex::DrawFreeNumber(db::Table &counter, const QString &field,
    const DocumentSeries &series, const std::function<qint64(qint64)> &resumeFrom)
{
    const qint64 drawn = DrawCounter(counter, field);
    if (!seriesHolds(dbRivex, series, drawn))
        return documentNumber(counter, drawn);
    // The counter was set back: the numbers held are stepped over, read once.
    QSet<qint64> held;
    const auto all = seriesNumbers(dbRivex, series);
    for (all->first(); !all->eof(); all->next()) {
        bool ok = false;
        const qint64 n = all->fields().front()->asString().trimmed().toLongLong(&ok);
        if (ok)
            held.insert(n);
    }
    qint64 number = resumeFrom ? resumeFrom(drawn + 1) : drawn + 1;
    while (held.contains(number))
        ++number;
    const qint32 given = documentNumber(counter, number);
    db::Query::execute(dbRivex,
        QStringLiteral("Update %1 Set %2 = :mnext")
            .arg(db::Database::quoted(db::Database::plainName(counter.tableName())),
                db::Database::quoted(field)),
        {qint64(given) + 1});
    return given;
}

qint32 TdmRivex::DrawCashSaleNumber(const QString &field)
{
    const DocumentSeries cashSales {QStringLiteral("RvSales"), QStringLiteral("TRANSNO"),
        QStringLiteral("TRANSTYPE"), QString(TransType::CashSale)};
    // Past the highest next number of every series: no cash sale holds a number above those
    // unless a counter was set back, and then the numbers held are stepped over.
    return DrawFreeNumber(taNextCsl, field, cashSales, [this](qint64 from) {
        qint64 number = from;
        db::Query counters(&dbRivex);
        counters.setSql(QStringLiteral("Select * From RvNextCsl"));
        counters.open();
        if (!counters.isEmpty())
            for (const db::Field *f : counters.fields())
                if (f->fieldName().startsWith(QLatin1String("NewKey"), Qt::CaseInsensitive))
                    number = std::max(number, f->asInteger());
        return number;
    });
}

qint32 TdmRivex::NewLineNo(const QString &transType)
{
    // A document entered without its type has no series to draw.
    if (transType.isEmpty())
        throw db::Error(QStringLiteral("No document is being entered: the new row was not made."));
    NewKeyFieldName = QStringLiteral("New") + transType;
    return documentNumber(taLineno, DrawCounter(taLineno, NewKeyFieldName));
}

void TdmRivex::AssignLineNo(DocumentTable table, db::DataSet &header)
{
    db::Field *lineNo = header.fieldByName(u"LINENO");
    if (lineNo->asInteger() != 0)
        return;
    // A journal and a green-leaf intake are of their table's type, whatever is entered.
    QString type;
    if (table == DocumentTable::Journals)
        type = TransType::Journal;
    else if (table == DocumentTable::Green)
        type = TransType::Transfer;
    else
        type = Posting().transType;
    lineNo->setValue(NewLineNo(type));
}

qint32 TdmRivex::DrawLedgerRef()
{
    gLedgerRefNo = documentNumber(taNextGrlNo, DrawCounter(taNextGrlNo, QStringLiteral("NewKey")));
    return gLedgerRefNo;
}

NumberSource TdmRivex::DocumentNumberSource(DocumentTable table, const QString &transType)
{
    using From = NumberSource::From;
    const auto counter = [](db::Table &t, const char *field) {
        return NumberSource {From::Counter, &t, QLatin1String(field)};
    };
    const auto is = [&transType](QLatin1String code) { return transType == code; };
    switch (table) {
    case DocumentTable::Sales:
        if (is(TransType::Invoice))
            return counter(taNextInv, "NewKey");
        if (is(TransType::CashSale)) {
            if (!Posting().till)
                return counter(taNextCsl, "NewKey");
            // The till's own series: the station's category. A station without one has category
            // 0, which has no counter field, so the post is refused.
            return {From::Counter, &taNextCsl,
                QStringLiteral("NewKey") + QString::number(Station.cashSaleCategory)};
        }
        if (is(TransType::CreditNote))
            return counter(taNextCrn, "NewKey");
        if (is(TransType::Journal))
            return counter(taNextJrn, "NewKey");
        if (is(TransType::Receipt))
            return counter(taNextRct, "NewKey");
        break;
    case DocumentTable::Purchases:
        if (is(TransType::CreditorJournal))
            return counter(taNextJrn, "NewKey");
        if (is(TransType::GoodsReceived) || is(TransType::PurchaseReturn)) {
            if (Posting().module == ModuleCode::Inventory && Posting().till)
                return {};
            return {From::InvoiceNo, nullptr, {}};
        }
        if (is(TransType::Payment))
            return {From::PaymentNo, nullptr, {}};
        break;
    case DocumentTable::Local:
        if (is(TransType::SalesOrder))
            return counter(taNextOrd, "NewKey");
        if (is(TransType::PurchaseOrder))
            return counter(taNextOrd, "NewKey1");
        if (is(TransType::DeliveryNote))
            return counter(taNextDel, "NewKey");
        if (is(TransType::Transfer))
            return counter(taNextIss, "NewKey1");
        if (is(TransType::Issue))
            return counter(taNextIss, "NewKey");
        if (is(TransType::GoodsReceivedAdvice))
            return counter(taNextIss, "NewKey2");
        break;
    case DocumentTable::Cashbook:
        if (is(TransType::Receipt))
            return counter(taNextRct, "NewKey");
        if (is(TransType::Payment))
            return {From::PaymentNo, nullptr, {}};
        if (is(TransType::Journal))
            return {From::OwnLineNo, nullptr, {}};
        break;
    case DocumentTable::Journals:
        return counter(taNextGJrn, "NewKey");
    case DocumentTable::Trans:
        if (is(TransType::GoodsReceivedAdvice))
            return counter(taNextGrn, "NewKey");
        if (is(TransType::Issue))
            return counter(taNextIss, "NewKey");
        if (is(TransType::Adjustment))
            return counter(taNextAdj, "NewKey");
        break;
    case DocumentTable::Issues:
        return counter(taNextIss, "NewKey");
    case DocumentTable::Requisitions:
        break;
    case DocumentTable::Green:
        return counter(taNextInv, "NewKey6");
    }
    return {};
}

namespace {

// The documents that share a header table's numbers: those of the type, where the table holds
// several; a general journal's and a green-leaf intake's table is one series.
DocumentSeries documentSeries(DocumentTable table, const QString &numberField, const QString &type)
{
    using T = DocumentTable;
    const auto typed = [&](const char *name, const char *typeField) {
        return DocumentSeries {QLatin1String(name), numberField, QLatin1String(typeField), type};
    };
    switch (table) {
    case T::Sales:
        return typed("RvSales", "TRANSTYPE");
    case T::Purchases:
        return typed("RvPurchases", "TRANSTYPE");
    case T::Local:
        return typed("RvLocal", "TRANSTYPE");
    case T::Cashbook:
        return typed("RvCashbook", "TRANSTYPE");
    case T::Trans:
        return typed("RvTrans", "TransType");
    case T::Issues:
        return typed("RvIssues", "Transtype");
    case T::Journals:
        return {QStringLiteral("RvJournals"), numberField, {}, {}};
    case T::Green:
        return {QStringLiteral("RvGreen"), numberField, {}, {}};
    case T::Requisitions:
        break;
    }
    return {QStringLiteral("RvRequests"), numberField, {}, {}};
}

} // namespace

bool TdmRivex::NumberDocument(DocumentTable table, db::DataSet &header)
{
    Q_ASSERT(
        header.state() == db::DataSetState::Insert || header.state() == db::DataSetState::Edit);
    using T = DocumentTable;
    if (table == T::Requisitions)
        return false;
    if (table == T::Cashbook && Posting().module != ModuleCode::CashBook)
        return false;
    const bool drawsLedgerRef = table == T::Sales || table == T::Purchases || table == T::Cashbook
        || table == T::Journals;
    const bool hasRef = drawsLedgerRef || table == T::Local;
    const QString refField
        = table == T::Journals ? QStringLiteral("REF") : QStringLiteral("REF_NO");
    db::Field *number = header.fieldByName(
        table == T::Issues ? QStringView(u"IssueNo") : QStringView(u"TRANSNO"));

    // Posted before (a header is stored only by its posting): the document keeps its numbers,
    // and the postings that follow see its own ledger reference. Its number says nothing.
    if (header.state() == db::DataSetState::Edit) {
        if (drawsLedgerRef)
            gLedgerRefNo = qint32(header.fieldByName(refField)->asString().toLongLong());
        return false;
    }

    // The visible number first: its counter field may not exist (a station category without a
    // counter), and then nothing has been drawn when the error reaches the post.
    const NumberSource source = DocumentNumberSource(table, Posting().transType);
    switch (source.from) {
    case NumberSource::From::Counter:
        if (!source.counter)
            throw db::Error(QStringLiteral("No Number was Entered."));
        number->setValue(QString::number(source.counter == &taNextCsl
                ? DrawCashSaleNumber(source.field)
                : DrawFreeNumber(*source.counter, source.field,
                    documentSeries(table, number->fieldName(), Posting().transType))));
        break;
    case NumberSource::From::InvoiceNo:
    case NumberSource::From::PaymentNo:
        number->setValue(Posting().number);
        break;
    case NumberSource::From::OwnLineNo:
        number->setValue(header.fieldByName(u"LINENO")->asString());
        break;
    case NumberSource::From::Caller:
        break;
    }
    // A document is never posted without its number; nothing has been drawn for it yet but a
    // visible number, which a counter never gives empty.
    if (number->asString().trimmed().isEmpty())
        throw db::Error(QStringLiteral("No Number was Entered."));
    if (drawsLedgerRef)
        DrawLedgerRef();

    const QString documentNo = number->asString();
    const bool replacesComment = table == T::Local
        || (table == T::Purchases
            && (Posting().transType == TransType::GoodsReceived
                || Posting().transType == TransType::PurchaseReturn));
    if (replacesComment) {
        header.fieldByName(u"COMMENTS")->setValue(numberedComment(Posting().title, documentNo));
    } else if (table != T::Issues && table != T::Green
        && !(table == T::Trans && source.from == NumberSource::From::Caller)) {
        // A stock document that keeps its caller's number ("TRN") gets no comment either.
        db::Field *comments = header.fieldByName(u"COMMENTS");
        // A sales header's comment loses its outer blanks before the number is added.
        const QString existing
            = table == T::Sales ? comments->asString().trimmed() : comments->asString();
        comments->setValue(existing + u' ' + numberedComment(Posting().title, documentNo));
    }
    // An order or local document draws no reference: it carries the last one drawn.
    if (hasRef)
        header.fieldByName(refField)->setValue(QString::number(gLedgerRefNo));
    return true;
}

namespace {

// Whether the chart of accounts holds the account, as stored. The open chart answers from what
// it read in this transaction; closed, the file is asked.
bool accountInChart(TdmRivex &dm, const QString &account)
{
    const QString key = QStringLiteral("ACCOUNTNO");
    if (dm.taAccCharts.active())
        return !dm.taAccCharts.lookup(key, {account}, key).isNull();
    db::Query chart(&dm.dbRivex);
    chart.setSql(QStringLiteral("Select ACCOUNTNO From RvAcCharts Where ACCOUNTNO = :macc"));
    chart.setParam(QStringLiteral("macc"), account);
    chart.open();
    return !chart.isEmpty();
}

} // namespace

// A row on a blank account, or on one the chart does not hold, is refused before it is written
// (LedgerOutOfBalance, naming the document and the account): its posting is rolled back whole.
void TdmRivex::PostLedgerLine(const LedgerLine &line)
{
    // Debit positive, credit negative: the rows of a balanced document sum to zero.
    if ((line.side == LedgerSide::Debit && line.amount <= -0.005)
        || (line.side == LedgerSide::Credit && line.amount >= 0.005))
        throw LedgerOutOfBalance(
            QStringLiteral("%1 was not posted: a %2 row of account %3 carries %4.")
                .arg(numberedComment(line.title, line.docNo), line.side, line.account,
                    QString::number(line.amount, 'f', 2))
                .toStdString());
    // A row on a blank account or one missing from the chart would leave the statements short.
    const QString account = line.account.trimmed();
    if (account.isEmpty())
        throw LedgerOutOfBalance(
            QStringLiteral("%1 was not posted: a %2 row of %3 has no ledger account.")
                .arg(numberedComment(line.title, line.docNo), line.side,
                    QString::number(qAbs(line.amount), 'f', 2))
                .toStdString());
    if (!accountInChart(*this, account))
        throw LedgerOutOfBalance(
            QStringLiteral("%1 was not posted: its ledger account %2 is not in the chart of "
                           "accounts.")
                .arg(numberedComment(line.title, line.docNo), account)
                .toStdString());
    // Every posting writes ledger rows: their fields are found once for the table's fields.
    static const db::FieldRef transNo(QStringLiteral("TRANSNO")),
        accountNo(QStringLiteral("ACCOUNTNO")), ref1(QStringLiteral("REF_1")),
        transDate(QStringLiteral("TRANSDATE")), amount(QStringLiteral("TRNSAMOUNT")),
        side(QStringLiteral("TRANSTYPE")), comments(QStringLiteral("COMMENTS")),
        currency(QStringLiteral("TCURRENCY")), currAmount(QStringLiteral("TCURR_AMOUNT"));
    taGeneral.append();
    try {
        transNo.in(taGeneral)->setValue(QString::number(line.refNo));
        accountNo.in(taGeneral)->setValue(line.account);
        ref1.in(taGeneral)->setValue(line.ref1);
        transDate.in(taGeneral)->setValue(line.date);
        amount.in(taGeneral)->setValue(line.amount);
        side.in(taGeneral)->setValue(line.side);
        comments.in(taGeneral)->setValue(numberedComment(line.title, line.docNo));
        currency.in(taGeneral)->setValue(line.currency);
        if (line.currAmount)
            currAmount.in(taGeneral)->setValue(*line.currAmount);
        taGeneral.post();
    } catch (...) {
        // Never leave a half-made row pending, to be posted by the next move of the table.
        if (taGeneral.state() == db::DataSetState::Insert)
            taGeneral.cancel();
        throw;
    }
}
