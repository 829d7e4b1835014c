// Report engine benchmark: a grouped sales listing of a hundred A4 pages (5,300 sales
// of 100 customers, a header, a footer with its sum and count per customer, page header and
// footer with "Page n of m"), over a query of the table engine.
//
// Measures, with the goal each one checks:
//   LayoutAll         lay every page out, no drawing                 well under 1 s
//   PdfExport         lay out and write the whole PDF                under 2 s for 100 pages
//   FirstPreviewPage  open the preview window: page 1 laid out and
//                     drawn at screen resolution, the rest not yet    under 100 ms
//                     (cold_ms: the process's first one, which also loads the fonts)
// The page count is shown as a counter.
//
// Run: build-bench/bench/report_bench --benchmark_repetitions=5
//      --benchmark_report_aggregates_only=true
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/report/Layout.h"
#include "platform/report/Preview.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace report;

constexpr int Customers = 100;
constexpr int SalesPerCustomer = 53;

struct Env
{
    QTemporaryDir dir;
    db::Connection conn;
    db::Query sales;
    Report report;
    double coldPreviewMs = 0; // the process's first preview, fonts loaded on the way
};

void fill(db::Connection &conn)
{
    using namespace db;
    conn.createMissingTables({TableDef {"RvSales",
        {str("TRANSTYPE", 3), str("TRANSNO", 10), date("TRANSDATE"), str("CUSTNO", 6),
            dbl("TRANSNET")},
        {}}});
    conn.startTransaction();
    Table t(&conn, "RvSales");
    t.open();
    for (int c = 0; c < Customers; ++c)
        for (int s = 0; s < SalesPerCustomer; ++s)
            t.appendRecord({"CSL", QString::number(c * SalesPerCustomer + s + 1),
                QDate(2026, 3, 1).addDays(s % 28), QStringLiteral("C%1").arg(c, 4, 10, QChar('0')),
                10.0 + (c * 7 + s * 13) % 500 / 4.0});
    conn.commit();
}

void build(Report &r, db::Query &sales)
{
    r.title = "Sales by customer";
    r.dataSet = &sales;
    const QString money = "###,###,##0.00";
    Band &head = r.band(BandType::PageHeader);
    head.height = 24;
    QFont bold("Arial", 12, QFont::Bold);
    head.addLabel({0, 0, 300, 18}, "Sales by customer").font = bold;
    head.addSystemData({380, 0, 150, 14}, SystemData::PageOfPages).alignment = Qt::AlignRight;
    head.addShape({0, 20, 530, 2}, Shape::HorizontalLine);
    Band &cols = r.band(BandType::ColumnHeader);
    cols.height = 14;
    cols.addLabel({0, 0, 80, 14}, "No");
    cols.addLabel({80, 0, 100, 14}, "Date");
    cols.addLabel({400, 0, 100, 14}, "Net").alignment = Qt::AlignRight;

    Band &detail = r.band(BandType::Detail);
    detail.height = 13;
    detail.addField({0, 0, 80, 13}, sales, "TRANSNO");
    detail.addField({80, 0, 100, 13}, sales, "TRANSDATE");
    detail.addField({400, 0, 100, 13}, sales, "TRANSNET", money).alignment = Qt::AlignRight;

    auto net = [&sales] { return sales.fieldByName(u"TRANSNET")->value(); };
    Group &customer = r.addGroup([&sales] { return sales.fieldByName(u"CUSTNO")->value(); });
    customer.header.height = 16;
    customer.header.addLabel({0, 0, 80, 16}, "Customer");
    customer.header.addField({80, 0, 100, 16}, sales, "CUSTNO");
    Aggregate &sum = r.addAggregate(Aggregate::Sum, net, detail, &customer.header);
    Aggregate &count = r.addAggregate(Aggregate::Count, {}, detail, &customer.header);
    customer.footer.height = 18;
    customer.footer.addShape({300, 0, 200, 2}, Shape::HorizontalLine);
    customer.footer.addExpression({80, 3, 100, 13}, [&count] { return count.result(); });
    customer.footer
        .addExpression(
            {400, 3, 100, 13}, [&sum] { return sum.result(); }, money)
        .alignment
        = Qt::AlignRight;
    Aggregate &total = r.addAggregate(Aggregate::Sum, net, detail);
    Band &summary = r.band(BandType::Summary);
    summary.height = 16;
    summary.addLabel({0, 0, 100, 16}, "Total");
    summary
        .addExpression(
            {400, 0, 100, 16}, [&total] { return total.result(); }, money)
        .alignment
        = Qt::AlignRight;
    Band &foot = r.band(BandType::PageFooter);
    foot.height = 14;
    foot.addSystemData({0, 0, 200, 14}, SystemData::DateTime, "Printed ");
    foot.addSystemData({380, 0, 150, 14}, SystemData::PageNumber, "Page # ").alignment
        = Qt::AlignRight;
}

// Made on first use; dropped before the application object goes, with its folder.
std::unique_ptr<Env> g_env;

Env &env()
{
    if (!g_env) {
        g_env = std::make_unique<Env>();
        Env *e = g_env.get();
        e->conn.name = QStringLiteral("dbBench");
        e->conn.setConnectPath(e->dir.path());
        e->conn.setFileName(QStringLiteral("rivex.db"));
        e->conn.setKey(QStringLiteral("bench-report-key"));
        e->conn.open();
        fill(e->conn);
        e->sales.setConnection(&e->conn);
        e->sales.setSql(QStringLiteral("Select * from RvSales order by CUSTNO, TRANSNO"));
        e->sales.open();
        build(e->report, e->sales);
        QElapsedTimer t;
        t.start();
        {
            auto layout = e->report.layout();
            PreviewWindow window(*layout);
        }
        e->coldPreviewMs = double(t.nsecsElapsed()) / 1e6;
    }
    return *g_env;
}

void layoutAll(benchmark::State &state)
{
    Env &e = env();
    int pages = 0;
    for (auto _ : state) {
        auto layout = e.report.layout();
        layout->finish();
        pages = layout->pagesReady();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(layoutAll)->Unit(benchmark::kMillisecond);

void pdfExport(benchmark::State &state)
{
    Env &e = env();
    const QString path = e.dir.path() + QStringLiteral("/sales.pdf");
    int pages = 0;
    for (auto _ : state) {
        auto layout = e.report.layout();
        exportPages(*layout, path, ExportFormat::Pdf);
        pages = layout->pagesReady();
    }
    state.counters["pages"] = pages;
    state.counters["pdf_kB"] = double(QFileInfo(path).size()) / 1024;
}
BENCHMARK(pdfExport)->Unit(benchmark::kMillisecond);

void firstPreviewPage(benchmark::State &state)
{
    Env &e = env();
    int ready = 0;
    for (auto _ : state) {
        auto layout = e.report.layout();
        PreviewWindow window(*layout);
        ready = window.pagesReady();
        benchmark::DoNotOptimize(window.pageImage().constBits());
    }
    state.counters["pages_ready"] = ready;
    state.counters["cold_ms"] = e.coldPreviewMs;
}
BENCHMARK(firstPreviewPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_env.reset();
    return 0;
}
