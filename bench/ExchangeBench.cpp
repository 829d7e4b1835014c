// Branch update benchmark: the head office's Download of one branch shift.
//
// Data (made once in <temp>/vendra-exchange-bench, or under $VENDRA_BENCH_DIR, and reused while
// its marker file is there; delete the folder to make it again): the real schema with the rows a
// new installation starts with (its chart, control accounts and the cash customer CASH01 the
// branch sold to), and
//   RvStocks     10,000 products of warehouse 0002 (BenchData's codes)
//   RvWarehouse  the branch warehouse 0002
// and the shift exchange pair 0002Sales12 / 0002Items12 of 2,000 documents (cash sales,
// invoices and every tenth a credit note) of 5 lines each, filled through the raw Database API.
//
// Measures, with the goal it checks:
//   downloadShift       the whole import: the pair attached and read (twice: every row checked
//                       first, then each document's rows read again by row id as it is posted,
//                       the rows' links counted once more at the end), 2,000 documents posted
//                       with their 10,000 lines booked, in one transaction; goal within 1.5
//                       times downloadShiftSameWorkFloor of the same run (and under 60 s)
//   downloadShiftSameWorkFloor
//                       the download's own work by hand through the raw engine: both files read
//                       twice with every column and every value checked by the download's rule,
//                       the links, customer, currency and product checked, per document the same
//                       look for an earlier import, its numbers drawn (the document's number
//                       looked for among its type's documents), its customer's credit days read
//                       for the due date, the line amounts by data::lineValues, header (with the
//                       file's rate), lines, stock rows (on hand valued at the last cost, sales
//                       value and quantity), ledger rows on their accounts carrying the rate (the
//                       chart and the warehouse's product accounts read once, each line booked to
//                       its product's account, the document's where it names none) and delivery
//                       header written, the reference's balance asked before the commit, the
//                       links counted once more; in one transaction, what it wrote deleted again
//                       untimed. The rate a new header takes from the currency file is not read:
//                       the file's own rate replaces it
//   downloadShiftFloor  bare, for information: the shift's lines with their documents' fields
//                       read by one query in posting order, and per document its three numbers
//                       drawn, the look for an earlier import, then the header, its lines, their
//                       stock rows, the ledger rows (no accounts) and the delivery header written
//                       through prepared statements; nothing checked
// Each gives peak_rss_kB, the resident high-water mark during the run, rss_growth_kB, how far it
// rose above the resident size at the start, and statements, the statements the engine ran per
// document (VENDRA_BENCH_TRACE=1 prints them).
// Each repetition dates the pair's documents the day after the last sale, so none of them was
// imported before.
//
// Run: build-bench/bench/exchange_bench
#include "backoffice/ExchangeRows.h"
#include "backoffice/ShiftExchange.h"
#include "bench/BenchData.h"
#include "bench/BenchWorld.h"
#include "data/LineValues.h"
#include "data/Schema.h"
#include "data/StartingRows.h"
#include "data/VarGlobal.h"
#include "platform/db/Connection.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// A counter drawn and a table's last number read, as the floors do them by hand.
qint64 drawByHand(db::Database &db, const QString &table, const QString &field)
{
    db.prepare(QStringLiteral("Update %1 Set %2 = %2 + 1").arg(table, field)).step();
    db::Database::Statement s = db.prepare(QStringLiteral("Select %2 From %1").arg(table, field));
    s.step();
    return s.column(0).toLongLong();
}

qint64 lastByHand(db::Database &db, const char *table, const char *field)
{
    db::Database::Statement s
        = db.prepare(QStringLiteral("Select Coalesce(Max(%2), 0) From %1").arg(table, field));
    s.step();
    return s.column(0).toLongLong();
}

const char *const Marker = "complete-v3";
const char *const Key = "bench-exchange-key";
// VENDRA_BENCH_DOCUMENTS=n runs another number of documents (to see the time grow with them).
const int Documents = qEnvironmentVariableIntValue("VENDRA_BENCH_DOCUMENTS") > 0
    ? qEnvironmentVariableIntValue("VENDRA_BENCH_DOCUMENTS")
    : 2000;
constexpr int LinesPerDocument = 5;
const exchange::ShiftKey Shift {QStringLiteral("0002"), 12};

QString dataDir;

// Counts the statements the engine runs on the data directory's handle (the pair's files are
// attached to it) while a benchmark's work runs; VENDRA_BENCH_TRACE=1 prints each.
class StatementCount
{
public:
    void start()
    {
        m_count = 0;
        m_trace = qEnvironmentVariableIntValue("VENDRA_BENCH_TRACE") == 1;
        m_handle = sqlite3_db_handle(
            dmRivex->dbRivex.database().prepare(QStringLiteral("Select 1")).raw());
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT, &StatementCount::onTrace, this);
    }
    // The statements run since start, per document.
    double stop()
    {
        sqlite3_trace_v2(m_handle, 0, nullptr, nullptr);
        return double(m_count) / Documents;
    }

private:
    static int onTrace(unsigned, void *context, void *, void *sql)
    {
        // Statements of triggers come as comments; only statements the engine ran count.
        if (std::strncmp(static_cast<const char *>(sql), "--", 2) != 0) {
            auto *self = static_cast<StatementCount *>(context);
            ++self->m_count;
            if (self->m_trace)
                std::fprintf(stderr, "%s\n", static_cast<const char *>(sql));
        }
        return 0;
    }

    sqlite3 *m_handle = nullptr;
    qint64 m_count = 0;
    bool m_trace = false;
};
StatementCount statements;

void fillOffice(db::Database &db)
{
    // The postings book to the control accounts these rows set; a ledger row without an account
    // is refused.
    data::WriteStartingRows(*dmRivex, QStringLiteral("Bench Shop"), QStringLiteral("BENCH"));
    db.startTransaction();
    bench::insertRow(db, bench::insertSql("RvWarehouse", {"CODE", "DESCRIPTION"}),
        {Shift.warehouse, QStringLiteral("Town Branch")});
    const QString stockSql
        = bench::insertSql("RvStocks", {"PROD_CODE", "WHOUSE", "PROD_NAME", "ON_HAND"});
    for (int c = 0; c < bench::Codes; ++c)
        bench::insertRow(db, stockSql,
            {bench::productCode(c), Shift.warehouse, QStringLiteral("Product %1").arg(c), 1e6});
    db.commit();
}

void fillPair(const QString &folder)
{
    db::Connection sales, items;
    for (auto [con, file, def] : {std::tuple {&sales, Shift.salesFile(), &data::exchangeSales()},
             {&items, Shift.itemsFile(), &data::exchangeItems()}}) {
        QFile::remove(folder + '/' + file);
        con->setConnectPath(folder);
        con->setFileName(file);
        con->setEncrypted(false);
        con->createMissingTables({*def});
    }
    const QString headerSql = bench::insertSql("Tr_Sales",
        {"TRANSTYPE", "TRANSNO", "LINENO", "VSP", "TRANSDATE", "CUSTNO", "TRANSNET", "SHIFTNO",
            "Tillno", "CASHIER", "TCURRENCY", "PAYTYPE"});
    const QString lineSql = bench::insertSql("Tr_Items",
        {"TRANSTYPE", "INV_NO", "LINENO", "RECNO", "VSP", "INV_DATE", "WHOUSE", "PROD_CODE",
            "CUSTNO", "QUANTITY", "UNIT_PRICE", "DISC", "VAT", "LEVY", "COST_PRICE"});
    sales.startTransaction();
    items.startTransaction();
    int recNo = 0;
    for (int d = 1; d <= Documents; ++d) {
        const QString type = d % 10 == 0 ? QStringLiteral("CRN")
            : d % 3 == 0                 ? QStringLiteral("INV")
                                         : QStringLiteral("CSL");
        const QString no = QString::number(d);
        bench::insertRow(sales.database(), headerSql,
            {type, no, d, QStringLiteral("A"), QStringLiteral("2026-01-01"),
                QStringLiteral("CASH01"), 0.0, Shift.shift, QStringLiteral("02"),
                QStringLiteral("JO"), QStringLiteral("LOC"), 1});
        for (int l = 0; l < LinesPerDocument; ++l)
            bench::insertRow(items.database(), lineSql,
                {type, no, d, ++recNo, QStringLiteral("A"), QStringLiteral("2026-01-01"),
                    Shift.warehouse, bench::productCode((d * 7 + l * 13) % bench::Codes),
                    QStringLiteral("CASH01"), 1.0 + l, 11.6, 0.0, 16.0, 0.0, 7.0});
    }
    items.commit();
    sales.commit();
}

// Dates the pair's documents the day after the last sale of the data directory: not one of them
// was imported before, in this run or an earlier one.
void redate()
{
    db::Database::Statement last = dmRivex->dbRivex.database().prepare(
        QStringLiteral("Select Max(TRANSDATE) From RvSales"));
    last.step();
    const QDate latest = QDate::fromString(last.column(0).toString(), Qt::ISODate);
    const QDate day = latest.isValid() ? latest.addDays(1) : QDate(2026, 1, 1);
    db::Connection sales;
    sales.setConnectPath(dataDir);
    sales.setFileName(Shift.salesFile());
    sales.setEncrypted(false);
    sales.open();
    sales.database().exec(
        QStringLiteral("Update Tr_Sales Set TRANSDATE = '%1'").arg(day.toString(Qt::ISODate)));
}

void downloadShift(benchmark::State &state)
{
    long before = 0, peak = 0;
    double perDocument = 0;
    for (auto _ : state) {
        state.PauseTiming();
        redate();
        bench::resetPeakKb();
        before = bench::residentKb();
        statements.start();
        state.ResumeTiming();
        const exchange::ImportResult r = exchange::importPair(
            dataDir + '/' + Shift.salesFile(), dataDir + '/' + Shift.itemsFile(), Shift);
        state.PauseTiming();
        perDocument = statements.stop();
        peak = bench::statusKb("VmHWM:");
        if (r.imported != Documents || r.lines != Documents * LinesPerDocument)
            state.SkipWithError("not every document was imported");
        state.ResumeTiming();
    }
    state.counters["documents"] = Documents;
    state.counters["peak_rss_kB"] = double(peak);
    state.counters["rss_growth_kB"] = double(peak - before);
    state.counters["statements"] = perDocument;
}
BENCHMARK(downloadShift)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();

// The last row id of each table the download writes: what a floor wrote after it goes again.
std::vector<std::pair<QString, qint64>> lastRows()
{
    std::vector<std::pair<QString, qint64>> last;
    db::Database &db = dmRivex->dbRivex.database();
    for (const char *table : {"RvSales", "Rvitems", "RvGeneral", "RvHeader"}) {
        db::Database::Statement s
            = db.prepare(QStringLiteral("Select Coalesce(Max(rowid), 0) From %1").arg(table));
        s.step();
        last.emplace_back(QString::fromLatin1(table), s.column(0).toLongLong());
    }
    return last;
}

void dropRowsAfter(const std::vector<std::pair<QString, qint64>> &last)
{
    db::Database &db = dmRivex->dbRivex.database();
    for (const auto &[table, rowId] : last)
        db.exec(QStringLiteral("Delete From %1 Where rowid > %2").arg(table).arg(rowId));
    db.noteForeignWrite();
}

QString transTitleOf(const QString &type)
{
    return type == QLatin1String("CSL") ? QStringLiteral("Sales Cash Sale")
        : type == QLatin1String("CRN")  ? QStringLiteral("Sales Credit Note")
                                        : QStringLiteral("Debtors Invoice");
}

double cents(double value)
{
    return std::round(value * 100) / 100;
}

// The download's rows written by hand: the pair attached to the data directory's handle, the
// shift's lines with their documents' fields read by one query in posting order, and per
// document its three numbers drawn, the look for an earlier import, the header, lines, stock
// rows, ledger rows and delivery header written through prepared statements, in one
// transaction. Gives the documents written.
int downloadFloor()
{
    db::Database &db = dmRivex->dbRivex.database();
    db::Connection sales, items;
    for (auto [con, file] : {std::pair {&sales, Shift.salesFile()}, {&items, Shift.itemsFile()}}) {
        con->setConnectPath(dataDir);
        con->setFileName(file);
        con->setEncrypted(false);
        con->setMainConnection(&dmRivex->dbRivex);
        con->open();
    }
    const auto draw = [&db](const QString &table, const QString &field) {
        return drawByHand(db, table, field);
    };
    const auto lastOf
        = [&db](const char *table, const char *field) { return lastByHand(db, table, field); };
    const QString headerSql = bench::insertSql("RvSales",
        {"TRANSTYPE", "TRANSNO", "LINENO", "VSP", "TRANSDATE", "DNOTENO", "DUEDATE", "CUSTNO",
            "TRNSAMOUNT", "TRANSVAT", "TRANSNET", "TCURRENCY", "REF_NO", "COMMENTS", "SHIFTNO",
            "Tillno", "CASHIER", "PAYTYPE", "PRINTED"});
    const QString lineSql = bench::insertSql("Rvitems",
        {"TRANSTYPE", "INV_NO", "LINENO", "RECNO", "VSP", "INV_DATE", "WHOUSE", "PROD_CODE",
            "CUSTNO", "QUANTITY", "UNIT_PRICE", "DISC", "VAT", "LEVY", "COST_PRICE", "COMMENTS",
            "UPDATED"});
    const QString ledgerSql = bench::insertSql("RvGeneral",
        {"TRANSNO", "ACCOUNTNO", "TRANSREC", "DEPARTMENT", "TRANSDATE", "TCURRENCY", "TRNSAMOUNT",
            "COMMENTS", "TRANSTYPE"});
    const QString deliverySql = bench::insertSql(
        "RvHeader", {"TRANSTYPE", "INV_NO", "LINENO", "VSP", "INV_DATE", "DEL_DATE", "CUST_NO"});
    const QString stockSql = QStringLiteral(
        "Update RvStocks Set ON_HAND = Coalesce(ON_HAND, 0) + ?, TOT_SALE1 = "
        "Coalesce(TOT_SALE1, 0) + ?, MTD_SALES = Coalesce(MTD_SALES, 0) + ? * "
        "Coalesce(AVG_COST, 0), YTD_SALES = Coalesce(YTD_SALES, 0) + ? * Coalesce(AVG_COST, 0) "
        "Where PROD_CODE = ? And WHOUSE = ?");
    const QString before = QStringLiteral(
        "Select Count(*) From RvSales Where DNOTENO = ? And TRANSTYPE = ? And TRANSDATE = ?");

    db.startTransaction();
    qint64 recNo = lastOf("Rvitems", "RECNO"), transRec = lastOf("RvGeneral", "TRANSREC");
    db::Database::Statement rows
        = db.prepare(QStringLiteral(
            "Select a.TRANSTYPE, a.TRANSNO, a.VSP, a.TRANSDATE, a.CUSTNO, a.SHIFTNO, a.Tillno, "
            "a.CASHIER, a.TCURRENCY, a.PAYTYPE, c.INV_DATE, c.WHOUSE, c.PROD_CODE, c.QUANTITY, "
            "c.UNIT_PRICE, c.DISC, c.VAT, c.LEVY, c.COST_PRICE\n"
            "From %1 a Join %2 c On c.TRANSTYPE = a.TRANSTYPE And c.INV_NO = a.TRANSNO And "
            "c.LINENO = a.LINENO\n"
            "Where a.SHIFTNO = ? Order by a.TRANSTYPE, a.TRANSNO, c.PROD_CODE")
                         .arg(sales.database().qualified(QStringLiteral("Tr_Sales")),
                             items.database().qualified(QStringLiteral("Tr_Items"))));
    rows.bind(1, Shift.shift);
    std::vector<QVariantList> document;
    int written = 0;
    const auto post = [&] {
        const QVariantList &h = document.front();
        const QString type = h[0].toString();
        const bool credit = type == QLatin1String("CRN");
        db::Database::Statement earlier = db.prepare(before);
        earlier.bind(1, h[1]);
        earlier.bind(2, h[0]);
        earlier.bind(3, h[3]);
        earlier.step();
        if (earlier.column(0).toLongLong() > 0)
            return;
        const QString counter = type == QLatin1String("INV") ? QStringLiteral("RvNextInv")
            : credit                                         ? QStringLiteral("RvNextCrn")
                                                             : QStringLiteral("RvNextCsl");
        const QString number = QString::number(draw(counter, QStringLiteral("NewKey")));
        const qint64 lineNo = draw(QStringLiteral("RvLineno"),
            QStringLiteral("New") + type.left(1) + type.mid(1).toLower());
        const QString reference = QString::number(draw(QStringLiteral("RvNextGrlNo"), "NewKey"));
        const QString comment = transTitleOf(type) + QStringLiteral(" No : ") + number;
        const double sign = credit ? 1 : -1;
        double net = 0, vat = 0;
        for (const QVariantList &l : document) {
            const double quantity = l[13].toDouble(), price = l[14].toDouble();
            const double amount = cents(quantity * price);
            const double lineNet = cents(amount / (1 + l[16].toDouble() / 100));
            net += lineNet;
            vat += amount - lineNet;
            bench::insertRow(db, lineSql,
                {type, number, lineNo, ++recNo, h[2], l[10], l[11], l[12], h[4], quantity, price,
                    l[15], l[16], l[17], l[18], comment, true});
            db::Database::Statement stock = db.prepare(stockSql);
            const double sold = credit ? -quantity : quantity;
            const QVariantList values {
                credit ? quantity : -quantity, cents(sold * price), sold, sold, l[12], l[11]};
            for (int i = 0; i < values.size(); ++i)
                stock.bind(i + 1, values[i]);
            stock.step();
            bench::insertRow(db, ledgerSql,
                {reference, QString(), ++transRec, QStringLiteral("0000"), l[10], h[8],
                    sign * lineNet, comment, QStringLiteral("CR")});
        }
        bench::insertRow(db, ledgerSql,
            {reference, QString(), ++transRec, QStringLiteral("0000"), h[3], h[8],
                -sign * (net + vat), comment, QStringLiteral("DR")});
        bench::insertRow(db, ledgerSql,
            {reference, QString(), ++transRec, QStringLiteral("0000"), h[3], h[8], sign * vat,
                comment, QStringLiteral("CR")});
        bench::insertRow(db, headerSql,
            {type, number, lineNo, h[2], h[3], h[1], h[3], h[4], net, vat, net + vat, h[8],
                reference, comment, h[5], h[6], h[7], h[9], false});
        bench::insertRow(db, deliverySql, {type, number, lineNo, h[2], h[3], h[3], h[4]});
        ++written;
    };
    while (rows.step()) {
        QVariantList row;
        for (int i = 0; i < 19; ++i)
            row << rows.column(i);
        if (!document.empty()
            && (row[0] != document.front()[0] || row[1] != document.front()[1])) {
            post();
            document.clear();
        }
        document.push_back(std::move(row));
    }
    if (!document.empty())
        post();
    db.commit();
    db.noteForeignWrite();
    return written;
}

// Runs a floor: what it wrote is deleted again untimed.
void runFloor(benchmark::State &state, int (*floor)())
{
    long before = 0, peak = 0;
    double perDocument = 0;
    for (auto _ : state) {
        state.PauseTiming();
        redate();
        const auto last = lastRows();
        bench::resetPeakKb();
        before = bench::residentKb();
        statements.start();
        state.ResumeTiming();
        const int written = floor();
        state.PauseTiming();
        perDocument = statements.stop();
        peak = bench::statusKb("VmHWM:");
        dropRowsAfter(last);
        if (written != Documents)
            state.SkipWithError("not every document was written");
        state.ResumeTiming();
    }
    state.counters["documents"] = Documents;
    state.counters["peak_rss_kB"] = double(peak);
    state.counters["rss_growth_kB"] = double(peak - before);
    state.counters["statements"] = perDocument;
}

void downloadShiftFloor(benchmark::State &state)
{
    runFloor(state, downloadFloor);
}
BENCHMARK(downloadShiftFloor)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The pair's rows as the same-work floor reads them: every column of a row as the file holds
// it, each value checked by the download's rule for its field.
class RawRows
{
public:
    RawRows(db::Database &db, const db::TableDef &table, const QString &qualified)
        : m_table(table)
        , m_all(db.prepare(QStringLiteral("Select rowid, * From %1").arg(qualified)))
        , m_one(db.prepare(
              QStringLiteral("Select rowid, * From %1 Where rowid = ?1").arg(qualified)))
        , m_values(table.fields.size())
    { }

    int place(const char *name) const
    {
        for (size_t i = 0; i < m_table.fields.size(); ++i)
            if (m_table.fields[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }

    // The next row, or the row of the row id; false when there is none. Any value its field
    // cannot hold fails the floor.
    bool next() { return read(m_all); }
    bool at(qint64 rowId)
    {
        m_one.reset();
        m_one.bind(1, rowId);
        const bool found = read(m_one);
        m_one.reset();
        return found;
    }

    qint64 rowId() const { return m_rowId; }
    const QVariant &operator[](int place) const { return m_values[size_t(place)]; }
    QString text(int place) const { return m_values[size_t(place)].toString().trimmed(); }
    double number(int place) const
    {
        double value = 0;
        exchange::readNumber(m_values[size_t(place)], value);
        return value;
    }
    bool faulty = false;

private:
    bool read(db::Database::Statement &s)
    {
        if (!s.step())
            return false;
        m_rowId = s.column(0).toLongLong();
        for (size_t i = 0; i < m_values.size(); ++i) {
            m_values[i] = s.column(int(i) + 1);
            faulty
                = faulty || !exchange::storedValueFault(m_table.fields[i], m_values[i]).isEmpty();
        }
        return true;
    }

    const db::TableDef &m_table;
    db::Database::Statement m_all, m_one;
    std::vector<QVariant> m_values;
    qint64 m_rowId = 0;
};

// The checks of a line's numbers the download makes (present, within range, percentages from
// 0 to 100, quantity and price not negative) and of its product; false on a fault.
bool lineHolds(const RawRows &line, const QHash<QString, QString> &products, int quantity,
    int price, const std::array<int, 3> &percentages, int product, int warehouse)
{
    if (line[quantity].isNull() || line[price].isNull())
        return false;
    const double q = line.number(quantity), p = line.number(price);
    if (q < 0 || p < 0 || q > exchange::MaxQuantity || p > exchange::MaxAmount)
        return false;
    for (const int place : percentages)
        if (const double v = line.number(place); v < 0 || v > 100)
            return false;
    return line.text(warehouse) == Shift.warehouse && products.contains(line.text(product));
}

// The download's work done by hand through the raw engine: both files read twice with every
// column (all rows first, then each document's by row id as it is posted) and every value
// checked by the download's rule, the links, customer, currency and product checked, the rows
// linked counted once more; per document the same look for an earlier import, its three numbers
// drawn (the document's looked for among those of its type), its customer's credit days read,
// the line amounts by data::lineValues, the header, lines, stock rows, ledger rows on their
// accounts (the chart and the warehouse's product accounts read once, a line booked to its
// product's account) and the delivery header written, and the reference's balance asked, all
// in one transaction. Gives the documents written.
int sameWorkFloor()
{
    db::Database &db = dmRivex->dbRivex.database();
    db::Connection salesFile, itemsFile;
    for (auto [con, file] :
        {std::pair {&salesFile, Shift.salesFile()}, {&itemsFile, Shift.itemsFile()}}) {
        con->setConnectPath(dataDir);
        con->setFileName(file);
        con->setEncrypted(false);
        con->setMainConnection(&dmRivex->dbRivex);
        con->open();
    }
    const QString salesTable = salesFile.database().qualified(QStringLiteral("Tr_Sales"));
    const QString itemsTable = itemsFile.database().qualified(QStringLiteral("Tr_Items"));
    const auto codes = [&db](const QString &sql) {
        QSet<QString> found;
        db::Database::Statement s = db.prepare(sql);
        while (s.step())
            found.insert(s.column(0).toString().trimmed());
        return found;
    };
    // The warehouse's products with their sales accounts: a line is booked to its product's
    // account, the document's own where the product names none.
    QHash<QString, QString> products;
    {
        db::Database::Statement s = db.prepare(
            QStringLiteral("Select PROD_CODE, SL_NLCAT From RvStocks Where WHOUSE = ?"));
        s.bind(1, Shift.warehouse);
        while (s.step())
            products.insert(s.column(0).toString().trimmed(), s.column(1).toString().trimmed());
    }
    const QSet<QString> customers = codes(QStringLiteral("Select CUSTNO From RvClients"));
    const QSet<QString> currencies = codes(QStringLiteral("Select CODE From RvCurrency"));
    const QSet<QString> chart = codes(QStringLiteral("Select ACCOUNTNO From RvAcCharts"));
    QString debtors, vatAccount, salesAccount, cashSalesAccount;
    {
        db::Database::Statement s
            = db.prepare(QStringLiteral("Select DEBTORS, VAT, SALES, CASHSALES From RvSystemid"));
        s.step();
        debtors = s.column(0).toString().trimmed();
        vatAccount = s.column(1).toString().trimmed();
        salesAccount = s.column(2).toString().trimmed();
        cashSalesAccount = s.column(3).toString().trimmed();
    }
    const auto draw = [&db](const QString &table, const QString &field) {
        return drawByHand(db, table, field);
    };
    const auto lastOf
        = [&db](const char *table, const char *field) { return lastByHand(db, table, field); };
    const QString headerSql = bench::insertSql("RvSales",
        {"TRANSTYPE", "TRANSNO", "LINENO", "VSP", "TRANSDATE", "DNOTENO", "DUEDATE", "CUSTNO",
            "TRNSAMOUNT", "TRANSDISC", "TRANSVAT", "TRANSLEVY", "TRANSNET", "TCURRENCY",
            "TCURR_RATE", "REF_NO", "COMMENTS", "SHIFTNO", "Tillno", "CASHIER", "PAYTYPE",
            "PRINTED", "SALESPERSON"});
    const QString lineSql = bench::insertSql("Rvitems",
        {"TRANSTYPE", "INV_NO", "LINENO", "RECNO", "VSP", "INV_DATE", "WHOUSE", "PROD_CODE",
            "CUSTNO", "QUANTITY", "UNIT_PRICE", "DISC", "VAT", "LEVY", "COST_PRICE", "COMMENTS",
            "UPDATED", "AMOUNTEXCL", "AMOUNTDISC", "AMOUNTVAT", "AMOUNTLEVY", "AMOUNTINCL"});
    const QString ledgerSql = bench::insertSql("RvGeneral",
        {"TRANSNO", "ACCOUNTNO", "TRANSREC", "DEPARTMENT", "TRANSDATE", "TCURRENCY", "TRNSAMOUNT",
            "TCURR_AMOUNT", "REF_1", "COMMENTS", "TRANSTYPE"});
    const QString deliverySql = bench::insertSql("RvHeader",
        {"TRANSTYPE", "INV_NO", "LINENO", "VSP", "INV_DATE", "DEL_DATE", "CUST_NO", "DELIVERTO",
            "DELIVERADD1", "DELIVERADD2", "DELIVERCITY", "PRINT_FLAG", "LPO_NO"});
    // The quantity on hand moved and valued at the last cost, the sales value and quantity.
    const QString stockSql = QStringLiteral(
        "Update RvStocks Set ON_HAND = Coalesce(ON_HAND, 0) + ?1, TOTAL_COST = "
        "Coalesce(LAST_COST, 0) * (Coalesce(ON_HAND, 0) + ?1), TOT_SALE1 = Coalesce(TOT_SALE1, "
        "0) + ?2, MTD_SALES = Coalesce(MTD_SALES, 0) + ?3 * Coalesce(AVG_COST, 0), YTD_SALES = "
        "Coalesce(YTD_SALES, 0) + ?3 * Coalesce(AVG_COST, 0) Where PROD_CODE = ?4 And WHOUSE = "
        "?5");
    const QString before = QStringLiteral(
        "Select Count(*) From RvSales a Where a.DNOTENO = ? And a.TRANSTYPE = ? And a.TRANSDATE "
        "= ? And Exists (Select 1 From Rvitems c Where c.LINENO = a.LINENO And c.TRANSTYPE = "
        "a.TRANSTYPE And c.WHOUSE = ?)");
    const QString balance
        = QStringLiteral("Select Coalesce(Sum(TRNSAMOUNT), 0) From RvGeneral Where TRANSNO = ?");
    // A number drawn is looked for among the documents of its type: a counter set back must
    // never give a number held already.
    const QString held
        = QStringLiteral("Select TRANSNO From RvSales Where TRANSTYPE = ? And TRANSNO = ?");
    // The due date is the document's date and its customer's credit days.
    const QString creditDays = QStringLiteral("Select CREDITDAYS From RvClients Where CUSTNO = ?");

    db.startTransaction();
    RawRows sales(db, data::exchangeSales(), salesTable);
    RawRows items(db, data::exchangeItems(), itemsTable);
    const int hType = sales.place("TRANSTYPE"), hNo = sales.place("TRANSNO"),
              hLine = sales.place("LINENO"), hVsp = sales.place("VSP"),
              hDate = sales.place("TRANSDATE"), hCust = sales.place("CUSTNO"),
              hShift = sales.place("SHIFTNO"), hTill = sales.place("Tillno"),
              hCashier = sales.place("CASHIER"), hCurrency = sales.place("TCURRENCY"),
              hPay = sales.place("PAYTYPE"), hRate = sales.place("TCURR_RATE");
    const int lType = items.place("TRANSTYPE"), lNo = items.place("INV_NO"),
              lLine = items.place("LINENO"), lDate = items.place("INV_DATE"),
              lHouse = items.place("WHOUSE"), lProd = items.place("PROD_CODE"),
              lQty = items.place("QUANTITY"), lPrice = items.place("UNIT_PRICE"),
              lDisc = items.place("DISC"), lVat = items.place("VAT"), lLevy = items.place("LEVY"),
              lCost = items.place("COST_PRICE");
    const std::array<int, 3> percentages {lDisc, lVat, lLevy};
    const auto linkOf = [](const RawRows &row, int type, int number, int lineNo) {
        return row[type].toString() + u'\x1f' + row[number].toString().trimmed() + u'\x1f'
            + QString::number(row[lineNo].toLongLong());
    };
    const auto headerHolds = [&](const RawRows &h) {
        const QString currency = h.text(hCurrency);
        return customers.contains(h.text(hCust))
            && (currency.isEmpty() || currency == QLatin1String("LOC")
                || currencies.contains(currency))
            && h.number(hRate) >= 0;
    };
    struct Document
    {
        QString type, number;
        qint64 rowId = 0;
        std::vector<qint64> lines;
    };
    std::vector<Document> documents;
    QHash<QString, int> links;
    bool faulty = false;
    // The first pass: every row of both files.
    while (sales.next()) {
        faulty = faulty || !headerHolds(sales) || sales.number(hShift) != Shift.shift;
        links.insert(linkOf(sales, hType, hNo, hLine), int(documents.size()));
        documents.push_back({sales.text(hType), sales.text(hNo), sales.rowId(), {}});
    }
    while (items.next()) {
        const auto doc = links.constFind(linkOf(items, lType, lNo, lLine));
        faulty = faulty || doc == links.constEnd()
            || !lineHolds(items, products, lQty, lPrice, percentages, lProd, lHouse);
        if (doc != links.constEnd())
            documents[size_t(*doc)].lines.push_back(items.rowId());
    }
    std::vector<const Document *> order;
    for (const Document &doc : documents)
        order.push_back(&doc);
    std::sort(order.begin(), order.end(), [](const Document *a, const Document *b) {
        return std::pair(a->type, a->number) < std::pair(b->type, b->number);
    });
    qint64 recNo = lastOf("Rvitems", "RECNO"), transRec = lastOf("RvGeneral", "TRANSREC");
    struct Line
    {
        QString product, warehouse, date;
        double quantity, price, disc, vat, levy, cost;
    };
    std::vector<Line> lines;
    int written = 0;
    // Each row names its document's control account: the cash sales account for a cash sale,
    // the debtors' for an invoice or credit note.
    const auto ledger = [&](const QString &reference, const QString &account, const QVariant &date,
                            const QVariant &currency, double rate, double amount,
                            const QString &control, const QString &comment, const char *side) {
        faulty = faulty || !chart.contains(account);
        bench::insertRow(db, ledgerSql,
            {reference, account, ++transRec, QStringLiteral("0000"), date, currency, amount, rate,
                control, comment, QLatin1String(side)});
    };
    // The second pass: each document's rows read again by row id, checked, and posted.
    for (const Document *next : order) {
        const Document &doc = *next;
        faulty = faulty || !sales.at(doc.rowId) || !headerHolds(sales);
        lines.clear();
        for (const qint64 rowId : doc.lines) {
            faulty = faulty || !items.at(rowId)
                || !lineHolds(items, products, lQty, lPrice, percentages, lProd, lHouse);
            lines.push_back({items.text(lProd), items.text(lHouse), items[lDate].toString(),
                items.number(lQty), items.number(lPrice), items.number(lDisc), items.number(lVat),
                items.number(lLevy), items.number(lCost)});
        }
        std::stable_sort(lines.begin(), lines.end(),
            [](const Line &a, const Line &b) { return a.product < b.product; });
        const QString type = doc.type;
        db::Database::Statement earlier = db.prepare(before);
        earlier.bind(1, doc.number);
        earlier.bind(2, type);
        earlier.bind(3, sales[hDate]);
        earlier.bind(4, Shift.warehouse);
        earlier.step();
        if (earlier.column(0).toLongLong() > 0)
            continue;
        const bool credit = type == QLatin1String("CRN");
        const QString counter = type == QLatin1String("INV") ? QStringLiteral("RvNextInv")
            : credit                                         ? QStringLiteral("RvNextCrn")
                                                             : QStringLiteral("RvNextCsl");
        const QString number = QString::number(draw(counter, QStringLiteral("NewKey")));
        {
            db::Database::Statement taken = db.prepare(held);
            taken.bind(1, type);
            taken.bind(2, number);
            faulty = faulty || taken.step();
        }
        const qint64 lineNo = draw(QStringLiteral("RvLineno"),
            QStringLiteral("New") + type.left(1) + type.mid(1).toLower());
        const QString reference = QString::number(draw(QStringLiteral("RvNextGrlNo"), "NewKey"));
        const QString comment = transTitleOf(type) + QStringLiteral(" No : ") + number;
        const QString income = type == QLatin1String("CSL") ? cashSalesAccount : salesAccount;
        const QString control = type == QLatin1String("CSL") ? cashSalesAccount : debtors;
        const QVariant currency = sales[hCurrency], date = sales[hDate];
        const double rate = sales.number(hRate);
        QDate due = QDate::fromString(date.toString(), Qt::ISODate);
        {
            db::Database::Statement days = db.prepare(creditDays);
            days.bind(1, sales[hCust]);
            if (days.step())
                due = due.addDays(days.column(0).toLongLong());
        }
        const double sign = credit ? 1 : -1;
        double net = 0, vat = 0;
        for (const Line &l : lines) {
            const data::LineValues amount
                = data::lineValues({l.quantity, l.price, l.disc, l.vat, l.levy}, false);
            const double lineNet = amount.total - amount.vat - amount.levy;
            net += lineNet;
            vat += amount.vat;
            bench::insertRow(db, lineSql,
                {type, number, lineNo, ++recNo, sales[hVsp], l.date, l.warehouse, l.product,
                    sales[hCust], l.quantity, l.price, l.disc, l.vat, l.levy, l.cost, comment,
                    false, amount.gross, amount.discount, amount.vat, amount.levy, amount.total});
            db::Database::Statement stock = db.prepare(stockSql);
            const double sold = credit ? -l.quantity : l.quantity;
            const QVariantList values {credit ? l.quantity : -l.quantity,
                data::roundToCents((long double)sold * l.price), sold, l.product, l.warehouse};
            for (int i = 0; i < values.size(); ++i)
                stock.bind(i + 1, values[i]);
            stock.step();
            const QString account = products.value(l.product);
            ledger(reference, account.isEmpty() ? income : account, date, currency, rate,
                sign * lineNet, control, comment, "CR");
        }
        ledger(
            reference, debtors, date, currency, rate, -sign * (net + vat), control, comment, "DR");
        ledger(reference, vatAccount, date, currency, rate, sign * vat, control, comment, "CR");
        bench::insertRow(db, headerSql,
            {type, number, lineNo, sales[hVsp], date, doc.number, due.toString(Qt::ISODate),
                sales[hCust], net, 0.0, vat, 0.0, net + vat, currency, sales[hRate], reference,
                comment, sales[hShift], sales[hTill], sales[hCashier], sales[hPay], false,
                QStringLiteral("0000")});
        // No delivery address or order number travels with a branch document.
        const QString none = QStringLiteral("");
        bench::insertRow(db, deliverySql,
            {type, number, lineNo, sales[hVsp], date, date, sales[hCust], none, none, none, none,
                false, none});
        db::Database::Statement sum = db.prepare(balance);
        sum.bind(1, reference);
        sum.step();
        faulty = faulty || std::fabs(sum.column(0).toDouble()) >= 0.005;
        ++written;
    }
    // The rows linked counted once more, from only the fields that link them.
    std::vector<size_t> counted(documents.size());
    for (const auto &[table, number, isLine] :
        {std::tuple {salesTable, "TRANSNO", false}, {itemsTable, "INV_NO", true}}) {
        db::Database::Statement s = db.prepare(
            QStringLiteral("Select TRANSTYPE, %1, LINENO From %2").arg(number, table));
        while (s.step()) {
            const auto doc = links.constFind(s.column(0).toString() + u'\x1f'
                + s.column(1).toString().trimmed() + u'\x1f'
                + QString::number(s.column(2).toLongLong()));
            faulty = faulty || doc == links.constEnd();
            if (isLine && doc != links.constEnd())
                ++counted[size_t(*doc)];
        }
    }
    for (size_t i = 0; i < documents.size(); ++i)
        faulty = faulty || counted[i] != documents[i].lines.size();
    if (faulty) {
        db.rollback();
        return -1;
    }
    db.commit();
    db.noteForeignWrite();
    return written;
}

void downloadShiftSameWorkFloor(benchmark::State &state)
{
    runFloor(state, sameWorkFloor);
}
BENCHMARK(downloadShiftSameWorkFloor)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    app.setDialogs(std::make_unique<ui::ScriptedDialogs>());
    benchmark::Initialize(&argc, argv);
    gCurrencyCode = QStringLiteral("LOC");
    dataDir = bench::openDataModule(QStringLiteral("exchange-bench"), Key, Marker, fillOffice);
    bench::setStation({{"TILLNO", QStringLiteral("Z")}});
    fillPair(dataDir);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::closeDataModule();
    return 0;
}
