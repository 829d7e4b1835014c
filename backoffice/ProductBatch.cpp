#include "backoffice/ProductBatch.h"

#include "backoffice/EntryForm.h"
#include "data/Data.h"
#include "data/LineValues.h"
#include "data/Routines.h"
#include "data/SavedLines.h"
#include "data/Schema.h"
#include "data/VarGlobal.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace product {

namespace {

// The product columns the copy commands carry, in the order they are written (the markup and
// margin come after the cost and prices that would recompute them).
const char *const productColumns[]
    = {"PROD_CODE", "WHOUSE", "PROD_NAME", "UNIT", "WEIGHT", "LEAD_TIME", "ALT_ID", "BINNO",
        "EOQTY", "EXP_COST", "REODER_LVL", "AVG_COST", "CURR_COST", "LAST_COST", "UNIT_PRICEINCL",
        "UNIT_PRICE", "PRICE_2", "PRICE_3", "GROUPA", "GROUPB", "GROUPC", "ABC_RATE", "VAT_CODE",
        "DISC_CODE", "SERV", "LEVY", "PRODUCT", "SUPER", "SUPERDATE", "ALT1", "ALT2", "ALT3",
        "SL_NLCAT", "PL_NLCAT", "BARCODE", "WEIGHTED", "NONBARCODE", "ASKQUANTITY", "MARKUP",
        "MARGIN", "SALEFROM", "SALETO", "SALE_PRICE", "SERIALISED", "WARRANTY"};

// What the master warehouse passes on to a row a warehouse already has, in this order.
const char *const masterColumns[]
    = {"Prod_Name", "GroupA", "GroupB", "Vat_Code", "Unit", "Product", "Serialised", "Barcode",
        "Serv", "AskQuantity", "Curr_cost", "Unit_PriceIncl", "Unit_Price"};

const QString PriceListTable = QStringLiteral("Tr_Stocks");

db::Table &stocks()
{
    return dmRivex->taStocks;
}

void put(db::DataSet &ds, const QString &field, const QVariant &value)
{
    ds.fieldByName(field)->setValue(value);
}

QString text(const db::DataSet &ds, const char *field)
{
    return ds.fieldByName(QString::fromLatin1(field))->asString();
}

// The named columns that both data sets have, found once for a command that copies row after
// row between them.
class ColumnCopy
{
public:
    template<typename Names>
    ColumnCopy(const db::DataSet &from, db::DataSet &to, const Names &names)
    {
        for (const char *name : names) {
            const QString n = QLatin1String(name);
            const db::Field *source = from.findField(n);
            db::Field *target = to.findField(n);
            if (source && target)
                m_pairs.emplace_back(source, target);
        }
    }
    // Copies the current row's columns.
    void operator()() const
    {
        for (const auto &[source, target] : m_pairs)
            target->setValue(source->value());
    }

private:
    std::vector<std::pair<const db::Field *, db::Field *>> m_pairs;
};

// Copies the named columns that both rows have.
template<typename Names>
void copyColumns(const db::DataSet &from, db::DataSet &to, const Names &names)
{
    ColumnCopy(from, to, names)();
}

enum class View { WholeTable, Station };

// Runs one batch command in one transaction over the whole stock table (its filter switched off
// meanwhile and put back afterwards) or over the station's view of it. A failure undoes every
// write, leaves the table browsing and passes the error on.
template<typename Result>
Result batch(const std::function<Result()> &work, View view = View::WholeTable)
{
    db::Table &t = stocks();
    const bool wasFiltered = t.filtered();
    struct Refilter
    {
        db::Table &t;
        bool on;
        ~Refilter()
        {
            try {
                if (t.filtered() != on)
                    t.setFiltered(on);
            } catch (...) { // the command's own error is the one to tell
            }
        }
    } refilter {t, wasFiltered};
    if (wasFiltered && view == View::WholeTable)
        t.setFiltered(false);
    Result result {};
    t.disableControls();
    struct Enable
    {
        db::Table &t;
        ~Enable() { t.enableControls(); }
    } enable {t};
    SaveTogether(
        dmRivex->dbRivex, [&] { result = work(); },
        [&] {
            if (t.state() != db::DataSetState::Browse)
                t.cancel();
            t.refresh();
        });
    return result;
}

enum class Reading { Whole, Streamed };

// Query3: the products of one warehouse in code order. Streamed, the rows are read one by one
// as the walk goes, so memory stays flat however many products there are; the walk may write
// other warehouses' rows meanwhile.
std::unique_ptr<db::Query> productsOf(const QString &warehouse, Reading reading = Reading::Whole)
{
    auto q = std::make_unique<db::Query>(&dmRivex->dbRivex);
    q->name = QStringLiteral("Query3");
    q->setSql(QStringLiteral("Select * from RvStocks\n"
                             "Where whouse = :mwhouse\n"
                             "Order by Prod_code"));
    q->setParam(QStringLiteral("mwhouse"), warehouse);
    q->setForwardOnly(reading == Reading::Streamed);
    q->open();
    return q;
}

bool locateStock(const QString &warehouse, const QString &code)
{
    return stocks().locate(QStringLiteral("WHOUSE;PROD_CODE"), {warehouse, code});
}

// A new stock row in `warehouse` with every product column of `from` and nothing on hand.
void insertCopy(const db::DataSet &from, const QString &warehouse)
{
    db::Table &t = stocks();
    t.insert();
    copyColumns(from, t, productColumns);
    put(t, QStringLiteral("WHOUSE"), warehouse);
    put(t, QStringLiteral("ON_HAND"), 0.0);
    t.post();
}

// A key value a locate on the field can find: a text longer than the field finds nothing.
bool fitsKey(const db::Field &f, const QString &value)
{
    return f.dataType() != db::FieldType::String || f.size() <= 0 || value.size() <= f.size();
}

// The warehouses the master is copied into, in the warehouse table's order.
struct Warehouses
{
    QStringList codes;
    QHash<QString, int> place; // a code a stock row can hold: its first place in codes
    std::vector<int> times; // by first place: how often the code is listed
};

// The master's current row copied into every other warehouse. The stock table's order
// (product, warehouse) keeps a product's rows together, so they are walked once per master row
// instead of looked for once per warehouse: the first row of a warehouse in that order is the
// one a look-up finds. A warehouse listed twice gets the copy twice, as it did one warehouse
// after the other. Returns the rows created. `atProduct`: the table stands on the first row
// after the previous product's rows, reached by walking; left saying the same for this one.
int copyMasterRow(
    const db::DataSet &master, const ColumnCopy &copy, const Warehouses &to, bool &atProduct)
{
    db::Table &t = stocks();
    const db::Field *code = t.fieldByName(u"PROD_CODE");
    const db::Field *warehouse = t.fieldByName(u"WHOUSE");
    const QString product = master.fieldByName(u"PROD_CODE")->asString();
    const auto copyInto = [&](int times) {
        for (int i = 0; i < times; ++i) {
            t.edit();
            copy();
            t.post();
        }
    };
    std::vector<char> done(size_t(to.codes.size()), 0);
    // Standing on a row of the product after walking past the one before, the table stands on
    // its first row.
    const bool found = fitsKey(*code, product)
        && ((atProduct && !t.eof() && code->asString() == product)
            || t.locate(QStringLiteral("PROD_CODE"), {product}));
    for (; found && !t.eof() && code->asString() == product; t.next()) {
        const auto w = to.place.constFind(warehouse->asString());
        if (w == to.place.constEnd() || done[size_t(w.value())])
            continue;
        done[size_t(w.value())] = 1;
        copyInto(to.times[size_t(w.value())]);
    }
    atProduct = found;
    int created = 0;
    for (const QString &listed : to.codes) {
        const auto w = to.place.constFind(listed);
        if (w != to.place.constEnd() && done[size_t(w.value())])
            continue;
        insertCopy(master, listed);
        ++created;
        atProduct = false;
        // A code no row can hold makes a row each time it is listed; another is found again.
        if (w != to.place.constEnd()) {
            done[size_t(w.value())] = 1;
            copyInto(to.times[size_t(w.value())] - 1);
        }
    }
    return created;
}

// The same, a look-up per warehouse, for a stock table in another order.
int copyMasterRowByLookup(const db::DataSet &master, const ColumnCopy &copy, const Warehouses &to)
{
    db::Table &t = stocks();
    const QString product = master.fieldByName(u"PROD_CODE")->asString();
    int created = 0;
    for (const QString &warehouse : to.codes) {
        if (locateStock(warehouse, product)) {
            t.edit();
            copy();
            t.post();
        } else {
            insertCopy(master, warehouse);
            ++created;
        }
    }
    return created;
}

// The stock table walks in product, then warehouse order.
bool byProductAndWarehouse(const db::Table &t)
{
    const QStringList keys = t.indexFields();
    return keys.size() >= 2 && keys[0].compare(u"PROD_CODE", Qt::CaseInsensitive) == 0
        && keys[1].compare(u"WHOUSE", Qt::CaseInsensitive) == 0;
}

int copyMaster()
{
    db::Table &t = stocks();
    const auto master = productsOf(QLatin1String(MasterWarehouse), Reading::Streamed);
    Warehouses to;
    db::Table w(&dmRivex->dbRivex, QStringLiteral("RvWarehouse"));
    w.setIndexName(QStringLiteral("PRIMARY"));
    w.open();
    for (w.first(); !w.eof(); w.next())
        if (text(w, "CODE") != QLatin1String(MasterWarehouse))
            to.codes << text(w, "CODE");
    to.times.assign(size_t(to.codes.size()), 0);
    const db::Field *whouse = t.fieldByName(u"WHOUSE");
    for (int i = 0; i < to.codes.size(); ++i) {
        if (!fitsKey(*whouse, to.codes[i]))
            continue;
        const int first = to.place.value(to.codes[i], i);
        to.place.insert(to.codes[i], first);
        ++to.times[size_t(first)];
    }
    // Of a row's calculated fields the copy reads only the VAT its edit starts from: they are
    // computed when read, once a row, not at each move, edit, value set and post.
    const db::CalcFieldsWhenRead calcWhenRead(t);
    int created = 0;
    const ColumnCopy copy(*master, t, masterColumns);
    const bool walk = byProductAndWarehouse(t);
    bool atProduct = false;
    for (master->first(); !master->eof(); master->next())
        created += walk ? copyMasterRow(*master, copy, to, atProduct)
                        : copyMasterRowByLookup(*master, copy, to);
    return created;
}

// The price-list file of the data directory, opened within the data directory's
// transactions, without the table password.
std::unique_ptr<db::Connection> priceListConnection()
{
    auto c = std::make_unique<db::Connection>();
    c->name = PriceListTable;
    c->setConnectPath(dmRivex->dbRivex.directory());
    c->setFileName(PriceListTable + QStringLiteral(".db"));
    c->setEncrypted(false);
    c->setMainConnection(&dmRivex->dbRivex);
    return c;
}

QString priceListFile()
{
    return dmRivex->dbRivex.directory() + '/' + PriceListTable + QStringLiteral(".db");
}

// The raw rows of the price list, each column by name.
using RawRow = QHash<QString, QVariant>;

std::vector<RawRow> readRawRows(db::Connection &c)
{
    db::Database &d = c.database();
    db::Database::Statement s
        = d.prepare(QStringLiteral("Select * From %1").arg(d.qualified(PriceListTable)));
    std::vector<RawRow> rows;
    while (s.step()) {
        RawRow row;
        for (int i = 0; i < s.columnCount(); ++i)
            row.insert(s.columnName(i).toUpper(), s.column(i));
        rows.push_back(std::move(row));
    }
    return rows;
}

// A value another branch wrote: empty, or a number where the stock table keeps one.
bool isNumberOrEmpty(const QVariant &raw)
{
    if (raw.isNull() || !raw.isValid())
        return true;
    if (raw.typeId() != QMetaType::QString)
        return raw.typeId() == QMetaType::LongLong || raw.typeId() == QMetaType::Double;
    const QString s = raw.toString().trimmed();
    bool ok = s.isEmpty();
    if (!ok)
        s.toDouble(&ok);
    return ok;
}

// Checks every price-list row before anything is written: a product code that fits the stock
// table, and numbers where the stock table keeps numbers.
void checkPriceList(const std::vector<RawRow> &rows)
{
    const db::TableDef *def = data::findTable(QStringLiteral("RvStocks"));
    Q_ASSERT(def);
    for (size_t i = 0; i < rows.size(); ++i) {
        const RawRow &row = rows[i];
        const QString code = row.value(QStringLiteral("PROD_CODE")).toString().trimmed();
        const auto refuse = [&](const QString &why) {
            throw db::Error(PriceListTable,
                QStringLiteral("The price list Tr_Stocks cannot be used: row %1 %2. Nothing was "
                               "updated.")
                    .arg(i + 1)
                    .arg(why));
        };
        if (code.isEmpty())
            refuse(QStringLiteral("has no product code"));
        for (const db::FieldDef &f : def->fields) {
            const QString name = f.name.toUpper();
            if (!row.contains(name))
                continue;
            const QVariant &v = row.value(name);
            if (name == QLatin1String("PROD_CODE") && code.size() > f.size)
                refuse(QStringLiteral("has a product code longer than %1 characters").arg(f.size));
            const bool numeric = f.type == db::FieldType::Double
                || f.type == db::FieldType::Integer || f.type == db::FieldType::SmallInt;
            if (numeric && !isNumberOrEmpty(v))
                refuse(QStringLiteral("(product %1) has %2 \"%3\", which is not a number")
                           .arg(code, f.name, v.toString()));
        }
    }
}

int applyPriceList(const std::vector<RawRow> &rows)
{
    db::Table &t = stocks();
    const QString master = QLatin1String(MasterWarehouse);
    for (const RawRow &row : rows) {
        const QString code = row.value(QStringLiteral("PROD_CODE")).toString().trimmed();
        if (locateStock(master, code)) {
            t.edit();
        } else {
            t.insert();
            put(t, QStringLiteral("PROD_CODE"), code);
        }
        for (const char *name : productColumns) {
            const QString n = QString::fromLatin1(name).toUpper();
            if (n == QLatin1String("PROD_CODE") || !row.contains(n))
                continue;
            put(t, n, row.value(n));
        }
        // The list's rows belong to the master warehouse, whatever column the file has.
        put(t, QStringLiteral("WHOUSE"), master);
        put(t, QStringLiteral("ON_HAND"), 0.0);
        t.post();
    }
    return int(rows.size());
}

// The highest card number in use; cards are numbered from 1.
qint64 lastCard()
{
    db::Table cards(&dmRivex->dbRivex, QStringLiteral("RvStockTake"));
    cards.open();
    qint64 last = 0;
    for (cards.first(); !cards.eof(); cards.next()) {
        bool ok = false;
        const qint64 n = text(cards, "CARD").trimmed().toLongLong(&ok);
        if (ok && n > last)
            last = n;
    }
    return last;
}

} // namespace

Movement movementOf(const QString &transType, double quantity)
{
    const QString t = transType.trimmed().toUpper();
    Movement m;
    const bool outgoing = t == QLatin1String("INV") || t == QLatin1String("ISS")
        || t == QLatin1String("SRN") || t == QLatin1String("CSL");
    const bool signedType = t == QLatin1String("ADJ") || t == QLatin1String("TRN");
    if (outgoing || (signedType && quantity < 0)) {
        m.out = std::abs(quantity);
        m.balance = -m.out;
    } else {
        m.in = quantity;
        m.balance = quantity;
    }
    return m;
}

double WithoutVat(double amountIncl, double rate)
{
    const double factor = (100 + rate) / 100;
    if (factor == 0)
        return amountIncl;
    const double v = amountIncl / factor;
    return dmRivex->Station.roundsCash ? double(data::roundToCashStep(v)) : v;
}

double TypedNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        throw db::Error(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

QString CardNumber(qint64 number)
{
    return QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

void RecalculatePrices()
{
    batch<int>(
        [] {
            db::Table &t = stocks();
            for (t.first(); !t.eof(); t.next()) {
                t.edit();
                put(t, QStringLiteral("PROD_CODE"), text(t, "PROD_CODE").toUpper());
                put(t, QStringLiteral("PROD_NAME"), ProperCase(text(t, "PROD_NAME")));
                put(t, QStringLiteral("UNIT_PRICE"),
                    t.fieldByName(u"UNIT_PRICEINCL")->asFloat()
                        - t.fieldByName(u"VatValue")->asFloat());
                t.post();
            }
            return 0;
        },
        View::Station);
}

bool IsWarehouse(const QString &code)
{
    db::Table w(&dmRivex->dbRivex, QStringLiteral("RvWarehouse"));
    w.open();
    return w.locate(QStringLiteral("CODE"), {code});
}

int CopyToWarehouse(const QString &from, const QString &to)
{
    if (to.isEmpty() || to == from || !IsWarehouse(to))
        return 0;
    return batch<int>([&] {
        const auto products = productsOf(from);
        int created = 0;
        for (products->first(); !products->eof(); products->next()) {
            if (locateStock(to, text(*products, "PROD_CODE")))
                continue;
            insertCopy(*products, to);
            ++created;
        }
        return created;
    });
}

int CopyMasterToAllWarehouses()
{
    return batch<int>(copyMaster);
}

int WritePriceList()
{
    const auto c = priceListConnection();
    if (!QFileInfo::exists(priceListFile())) {
        db::TableDef def = *data::findTable(QStringLiteral("RvStocks"));
        def.name = PriceListTable;
        c->createMissingTables({def});
    }
    c->open();
    db::Table list(c.get(), PriceListTable);
    list.setExclusive(true);
    list.open();
    const int written = batch<int>([&] {
        list.emptyTable();
        const auto master = productsOf(QLatin1String(MasterWarehouse));
        int n = 0;
        for (master->first(); !master->eof(); master->next()) {
            list.append();
            copyColumns(*master, list, productColumns);
            put(list, QStringLiteral("ON_HAND"), 0.0);
            list.post();
            ++n;
        }
        return n;
    });
    list.close();
    return written;
}

int ReadPriceList()
{
    if (!QFileInfo::exists(priceListFile()))
        throw db::Error(PriceListTable,
            QStringLiteral("The price list Tr_Stocks is not in the data directory %1.")
                .arg(dmRivex->dbRivex.directory()));
    const auto c = priceListConnection();
    c->open();
    db::Table list(c.get(), PriceListTable);
    list.setExclusive(true); // held while it is read, as the head office may be writing it
    list.open();
    const std::vector<RawRow> rows = readRawRows(*c);
    list.close();
    checkPriceList(rows);
    return batch<int>([&] {
        const int applied = applyPriceList(rows);
        copyMaster();
        return applied;
    });
}

void RebuildOnHand()
{
    // Query4: every line of a saved document of a product the warehouse table and the stock
    // table know, added up by the engine per warehouse, product, type and sign: a type's
    // movement follows the sign of its quantity, so each sum moves the stock as its lines do,
    // and millions of lines never pass through here one by one.
    db::Query lines(&dmRivex->dbRivex);
    lines.name = QStringLiteral("Query4");
    lines.setForwardOnly(true);
    lines.setSql(QStringLiteral("Select a.Whouse, a.Prod_code, a.TransType,"
                                " Sum(a.Quantity) As Quantity\n"
                                "From RvItems a, RvStocks b, RvWarehouse c\n"
                                "Where a.Prod_Code = b.Prod_code\n"
                                "And a.Whouse = b.Whouse\n"
                                "And b.Whouse = c.Code\n"
                                "And Coalesce(b.Product, 0) = 0\n"
                                "And ")
        + data::savedLineCondition(QStringLiteral("a"))
        + QStringLiteral("\nGroup By a.Whouse, a.Prod_code, a.TransType, a.Quantity < 0"));
    QHash<QPair<QString, QString>, double> balances;
    lines.open();
    db::Field *whouse = lines.fieldByName(u"Whouse");
    db::Field *code = lines.fieldByName(u"Prod_code");
    db::Field *quantity = lines.fieldByName(u"Quantity");
    db::Field *type = lines.fieldByName(u"TransType");
    for (lines.first(); !lines.eof(); lines.next())
        balances[{whouse->asString(), code->asString()}]
            += movementOf(type->asString(), quantity->asFloat()).balance;
    lines.close();
    batch<int>([&] {
        db::Table &t = stocks();
        for (t.first(); !t.eof(); t.next()) {
            t.edit();
            put(t, QStringLiteral("ON_HAND"),
                balances.value({text(t, "WHOUSE"), text(t, "PROD_CODE")}, 0.0));
            t.post();
        }
        return 0;
    });
    stocks().first();
}

int ImportOldProducts()
{
    db::Query old(&dmRivex->dbRivex);
    old.name = QStringLiteral("Query2");
    old.setSql(QStringLiteral("Select * from Stocks\nOrder by Prod_code"));
    old.open();
    const int imported = batch<int>([&] {
        db::Table &t = stocks();
        db::Table cards(&dmRivex->dbRivex, QStringLiteral("RvStockTake"));
        cards.open();
        qint64 card = lastCard();
        int n = 0;
        for (old.first(); !old.eof(); old.next()) {
            const QString code = text(old, "PROD_CODE");
            if (locateStock(dmRivex->Station.warehouse, code))
                continue;
            t.insert();
            put(t, QStringLiteral("PROD_CODE"), code);
            put(t, QStringLiteral("UNIT"), QStringLiteral("EACH"));
            const QString group = text(old, "GroupA");
            put(t, QStringLiteral("GROUPA"), group.isEmpty() ? QStringLiteral("0000") : group);
            put(t, QStringLiteral("BARCODE"), text(old, "Barcode"));
            put(t, QStringLiteral("PROD_NAME"), ProperCase(text(old, "PROD_NAME")));
            const QString vat = text(old, "Vat_code");
            put(t, QStringLiteral("VAT_CODE"), vat.isEmpty() ? QStringLiteral("A") : vat);
            const double rate = t.fieldByName(u"VatRate")->asFloat();
            const double price = old.fieldByName(u"UNIT_PRICE")->asFloat();
            if (price != 0)
                put(t, QStringLiteral("UNIT_PRICE"), WithoutVat(price, rate));
            put(t, QStringLiteral("UNIT_PRICEINCL"), price);
            const double cost = old.fieldByName(u"COST")->asFloat();
            if (cost != 0) {
                put(t, QStringLiteral("CURR_COST"), WithoutVat(cost, rate));
                put(t, QStringLiteral("AVG_COST"), t.fieldByName(u"CURR_COST")->asFloat());
                put(t, QStringLiteral("ALT_ID"), text(old, "PARTNO"));
            }
            t.post();
            ++n;
            const double qty = old.fieldByName(u"QTY")->asFloat();
            if (qty > 0) {
                cards.append();
                put(cards, QStringLiteral("CARD"), CardNumber(++card));
                put(cards, QStringLiteral("WHOUSE"), dmRivex->Station.warehouse);
                put(cards, QStringLiteral("PROD_CODE"), code);
                put(cards, QStringLiteral("QUANTITY"), qty);
                cards.post();
            }
        }
        return n;
    });
    old.close();
    return imported;
}

} // namespace product
