#pragma once

// The shop-size data directory the benchmarks share, made once and reused:
//   Rvitems   1,000,000 lines, 20 per header, index IDXITEMS_LINENO_TRANSTYPE (LINENO;TRANSTYPE)
//   RvSales      50,000 headers, index IDXLINENO_TYPE_TRANSNO (LINENO;TRANSTYPE;TRANSNO)
//   RvStocks     50,000 products (10,000 codes in 5 warehouses), PRIMARY (PROD_CODE;WHOUSE)
// in <temp>/vendra-table-bench, or $VENDRA_BENCH_DIR, filled through the raw Database API in one
// transaction and kept while its marker file is there (delete the folder to make it again).
// Its "rivex.db" is encrypted with the key BenchKey.
#include "platform/db/Connection.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <random>

namespace bench {

inline constexpr int Headers = 50000;
inline constexpr int LinesPerHeader = 20;
inline constexpr int Lines = Headers * LinesPerHeader;
inline constexpr int Codes = 10000;
inline constexpr int Warehouses = 5;
inline constexpr int Products = Codes * Warehouses;
// Lines appended by the benchmark carry line numbers from here on; they are removed after it.
inline constexpr int AppendedLineNo = 100000000;
// Bump when the tables or their contents change, so an old data directory is made again.
inline const char *const Marker = "complete-v1";
inline const char *const BenchKey = "bench-table-key";

inline QString productCode(int n)
{
    return QStringLiteral("P%1").arg(n, 6, 10, QLatin1Char('0'));
}

inline QString warehouse(int n)
{
    return QStringLiteral("%1").arg(n + 1, 4, 10, QLatin1Char('0'));
}

inline QString transType(int lineNo)
{
    return lineNo % 5 == 0 ? QStringLiteral("INV") : QStringLiteral("CS");
}

inline std::vector<db::TableDef> benchTables()
{
    using namespace db;
    return {
        TableDef {"Rvitems",
            {str("TRANSTYPE", 3), str("INV_NO", 10), i32("LINENO"), autoInc("RECNO"),
                str("VSP", 1), date("INV_DATE"), str("WHOUSE", 4), str("PROD_CODE", 15),
                str("CUSTNO", 6), dbl("QTY"), dbl("PRICE"), dbl("DISC"), dbl("VAT"),
                dbl("COST_PRICE"), str("COMMENTS", 50), boolean("UPDATED"), dbl("AMOUNTEXCL"),
                dbl("AMOUNTINCL"), dbl("TOTALCOST"), str("SALESPERSON", 10)},
            {{"IDXITEMS_LINENO_TRANSTYPE", {"LINENO", "TRANSTYPE"}}}},
        TableDef {"RvSales",
            {str("TRANSTYPE", 3), str("TRANSNO", 10), i32("LINENO"), str("VSP", 1),
                date("TRANSDATE"), time("TRANSTIME"), str("CUSTNO", 6), dbl("TRNSAMOUNT"),
                dbl("TRANSDISC"), dbl("TRANSVAT"), dbl("TRANSNET"), i32("SHIFTNO"),
                boolean("VOID"), str("TILLNO", 2), str("CASHIER", 5), i16("PAYTYPE"),
                str("COMMENTS", 100)},
            {{"IDXLINENO_TYPE_TRANSNO", {"LINENO", "TRANSTYPE", "TRANSNO"}}}},
        TableDef {"RvStocks",
            {str("PROD_CODE", 15), str("WHOUSE", 4), str("PROD_NAME", 40), str("BARCODE", 20),
                str("UNIT", 10), i32("PACKSIZE"), date("LAST_ACT"), dbl("ON_HAND"),
                dbl("ON_ORDER"), dbl("AVG_COST"), dbl("LAST_COST"), dbl("SPRICE"), dbl("VAT_RATE"),
                dbl("MTD_UNITS"), dbl("YTD_UNITS"), dbl("MTD_SALES"), dbl("YTD_SALES")},
            {{"PRIMARY", {"PROD_CODE", "WHOUSE"}}}},
    };
}

inline QString insertSql(const QString &table, const QStringList &columns)
{
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(", "), marks.join(", "));
}

inline void insertRow(db::Database &db, const QString &sql, const QVariantList &values)
{
    db::Database::Statement s = db.prepare(sql); // cached: the same statement every row
    for (int i = 0; i < values.size(); ++i)
        s.bind(i + 1, values[i]);
    s.step();
}

// Inserts rows through one statement (prepared once: the engine caches it by its text).
class Inserter
{
public:
    Inserter(db::Database &db, const QString &table, const QStringList &columns)
        : m_db(db)
        , m_sql(insertSql(table, columns))
    { }
    void row(const QVariantList &values) { insertRow(m_db, m_sql, values); }

private:
    db::Database &m_db;
    QString m_sql;
};

// A line of /proc/self/status in kB ("VmRSS:" the resident size, "VmHWM:" its peak), or -1.
inline long statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // A file of /proc tells no size: read it whole rather than line by line up to its "end".
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    return -1;
}
inline long residentKb()
{
    return statusKb("VmRSS:");
}
// Starts the peak resident size (VmHWM) again from the current size.
inline void resetPeakKb()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

inline void fill(db::Connection &conn)
{
    db::Database &db = conn.database();
    if (!db.onServer())
        db.exec(QStringLiteral("PRAGMA cache_size = -262144")); // this connection only
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> anyProduct(0, Products - 1);
    std::uniform_int_distribution<int> qty(1, 12);
    const QDate day0(2023, 1, 1);

    db.startTransaction();
    const QString stockSql = insertSql("RvStocks",
        {"PROD_CODE", "WHOUSE", "PROD_NAME", "BARCODE", "UNIT", "PACKSIZE", "LAST_ACT", "ON_HAND",
            "ON_ORDER", "AVG_COST", "LAST_COST", "SPRICE", "VAT_RATE", "MTD_UNITS", "YTD_UNITS",
            "MTD_SALES", "YTD_SALES"});
    for (int w = 0; w < Warehouses; ++w)
        for (int c = 0; c < Codes; ++c) {
            const double price = 1.0 + (c % 500) * 0.25;
            insertRow(db, stockSql,
                {productCode(c), warehouse(w), QStringLiteral("Product number %1").arg(c),
                    QStringLiteral("50%1").arg(c, 11, 10, QLatin1Char('0')),
                    QStringLiteral("EACH"), 1, db::isoDate(day0.addDays(c % 365)),
                    double(100 + c % 50), 0.0, price * 0.7, price * 0.72, price, 16.0, 0.0, 0.0,
                    0.0, 0.0});
        }

    const QString headerSql = insertSql("RvSales",
        {"TRANSTYPE", "TRANSNO", "LINENO", "VSP", "TRANSDATE", "TRANSTIME", "CUSTNO", "TRNSAMOUNT",
            "TRANSDISC", "TRANSVAT", "TRANSNET", "SHIFTNO", "VOID", "TILLNO", "CASHIER", "PAYTYPE",
            "COMMENTS"});
    const QString lineSql = insertSql("Rvitems",
        {"TRANSTYPE", "INV_NO", "LINENO", "RECNO", "VSP", "INV_DATE", "WHOUSE", "PROD_CODE",
            "CUSTNO", "QTY", "PRICE", "DISC", "VAT", "COST_PRICE", "COMMENTS", "UPDATED",
            "AMOUNTEXCL", "AMOUNTINCL", "TOTALCOST", "SALESPERSON"});
    qint64 recNo = 0;
    for (int h = 1; h <= Headers; ++h) {
        const QString type = transType(h);
        const QString transNo = QString::number(h);
        const QString day = db::isoDate(day0.addDays(h / 200));
        const QString cust = QStringLiteral("C%1").arg(h % 900, 5, 10, QLatin1Char('0'));
        double net = 0;
        for (int l = 0; l < LinesPerHeader; ++l) {
            const int p = anyProduct(rng);
            const double q = qty(rng);
            const double price = 1.0 + (p % Codes % 500) * 0.25;
            const double excl = q * price;
            net += excl * 1.16;
            insertRow(db, lineSql,
                {type, transNo, h, ++recNo, QStringLiteral("S"), day, warehouse(p / Codes),
                    productCode(p % Codes), cust, q, price, 0.0, excl * 0.16, price * 0.7,
                    QString(), true, excl, excl * 1.16, q * price * 0.7, QStringLiteral("SP01")});
        }
        insertRow(db, headerSql,
            {type, transNo, h, QStringLiteral("S"), day, QStringLiteral("12:00:00"), cust,
                net / 1.16, 0.0, net - net / 1.16, net, h / 400 + 1, false, QStringLiteral("01"),
                QStringLiteral("CSH01"), 1, QString()});
    }
    db.commit();
}

inline void configure(db::Connection &c, const QString &dir)
{
    c.name = QStringLiteral("dbBench");
    c.setConnectPath(dir);
    c.setFileName(QStringLiteral("rivex.db"));
    c.setKey(QString::fromLatin1(BenchKey));
}

// Settings to try against the figures: $VENDRA_BENCH_PRAGMAS, e.g. "synchronous = NORMAL;

// The data directory, made on first use; its path.
inline QString shopDataDir()
{
    const QByteArray override = qgetenv("VENDRA_BENCH_DIR");
    const QString dir = override.isEmpty()
        ? QDir::tempPath() + QStringLiteral("/vendra-table-bench")
        : QString::fromLocal8Bit(override);
    const QString marker = dir + '/' + QLatin1String(Marker);
    if (!QFile::exists(marker)) {
        QDir().mkpath(dir);
        for (const char *file : {"rivex.db", "rivex.db-journal", "rivex.db-locks"})
            QFile::remove(dir + '/' + QLatin1String(file));
        std::fprintf(stderr, "Making the data directory %s ...\n", qPrintable(dir));
        QElapsedTimer t;
        t.start();
        {
            db::Connection c;
            configure(c, dir);
            c.createMissingTables(benchTables());
            fill(c);
        }
        QFile f(marker);
        if (f.open(QIODevice::WriteOnly))
            f.write("made\n");
        std::fprintf(stderr, "... made in %.1f s\n", t.elapsed() / 1000.0);
    }
    return dir;
}

} // namespace bench
