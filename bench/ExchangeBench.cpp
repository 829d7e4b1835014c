// Branch update benchmark: the head office's Download of one branch shift.
//
// Data (made once in <temp>/vendra-exchange-bench, or under $VENDRA_BENCH_DIR, and reused while
// its marker file is there; delete the folder to make it again): the real schema with
//   RvStocks     10,000 products of warehouse 0002 (BenchData's codes)
//   RvWarehouse  the branch warehouse 0002
//   RvClients    the customer CASH01 the branch sold to
// and the shift exchange pair 0002Sales12 / 0002Items12 of 2,000 documents (cash sales,
// invoices and every tenth a credit note) of 5 lines each, filled through the raw Database API.
//
// Measures, with the goal it checks:
//   downloadShift   the whole import: the pair attached and read, every row checked, 2,000
//                   documents posted with their 10,000 lines booked, in one transaction
//                   under 60 s
// Each repetition dates the pair's documents anew, so none of them was imported before.
//
// Run: build/bench/exchange_bench
#include "backoffice/ShiftExchange.h"
#include "bench/BenchData.h"
#include "bench/BenchWorld.h"
#include "data/Schema.h"
#include "data/VarGlobal.h"
#include "platform/db/Connection.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"

#include <benchmark/benchmark.h>

namespace {

const char *const Marker = "complete-v2";
const char *const Key = "bench-exchange-key";
constexpr int Documents = 2000;
constexpr int LinesPerDocument = 5;
const exchange::ShiftKey Shift {QStringLiteral("0002"), 12};

QString dataDir;

void fillOffice(db::Database &db)
{
    db.startTransaction();
    bench::insertRow(db, bench::insertSql("RvWarehouse", {"CODE", "DESCRIPTION"}),
        {Shift.warehouse, QStringLiteral("Town Branch")});
    // The branch's documents are sold to this customer; a document of an unknown one is refused.
    bench::insertRow(db, bench::insertSql("RvClients", {"CUSTNO", "CUSTNAME"}),
        {QStringLiteral("CASH01"), QStringLiteral("Cash Customer")});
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

// Dates the pair's documents anew: not one of them was imported before.
void redate(int run)
{
    db::Connection sales;
    sales.setConnectPath(dataDir);
    sales.setFileName(Shift.salesFile());
    sales.setEncrypted(false);
    sales.open();
    sales.database().exec(QStringLiteral("Update Tr_Sales Set TRANSDATE = '%1'")
                              .arg(QDate(2026, 1, 1).addDays(run).toString(Qt::ISODate)));
}

void downloadShift(benchmark::State &state)
{
    static int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        redate(++run);
        state.ResumeTiming();
        const exchange::ImportResult r = exchange::importPair(
            dataDir + '/' + Shift.salesFile(), dataDir + '/' + Shift.itemsFile(), Shift);
        if (r.imported != Documents || r.lines != Documents * LinesPerDocument)
            state.SkipWithError("not every document was imported");
    }
    state.counters["documents"] = Documents;
}
BENCHMARK(downloadShift)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();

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
