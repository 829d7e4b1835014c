/*
 * Builds the serial number report window: a query over Rvbatch, with stock rows joined outer and
 * warehouses joined inner, grouped by warehouse and then product, with a count for each product
 * and one for the whole report. The detail handler feeds both counters, and ReportBeforePrint
 * resets only the report-wide one. The per-product count is a RunningTotals tied to the product
 * group. ProductSerialReport swaps the window's query for the one-product form, opens it and runs
 * the report.
 */
#include "reports/RptSerialno.h"

#include "data/VarGlobal.h"
#include "reports/ReportCommand.h"

using namespace report;

TfmSerialnorpt *fmSerialnorpt = nullptr;

namespace {

// A serial number whose product row is gone is still counted.
const QString From
    = QStringLiteral("Select * from Rvbatch a\n"
                     "Left Join RvStocks b On a.prod_code = b.Prod_code And a.Whouse = b.Whouse\n"
                     "Join Rvwarehouse c On a.Whouse = c.code");
// Head adds the status filter to From. EveryStatusLines builds on From alone, so it has no :mtype
// parameter to set.
const QString Head = From + QStringLiteral("\nWhere status = :mtype");
const QString Warehouse = QStringLiteral("And a.whouse = :mwhouse");
const QString Order = QStringLiteral("Order by a.whouse, a.prod_code, a.Serialno");

// The page is split into six columns with a spacing of 4. Report.columnWidth() derives the width
// each field uses from these two values.
constexpr int Columns = 6;
constexpr double Spacing = 4;

} // namespace

const std::vector<ReportWindow::Line> &TfmSerialnorpt::QueryLines()
{
    static const std::vector<Line> lines = {{Head}, {Warehouse, Line::Warehouse}, {Order}};
    return lines;
}

const std::vector<ReportWindow::Line> &TfmSerialnorpt::EveryStatusLines()
{
    static const std::vector<Line> lines
        = {{From}, {QStringLiteral("Where a.whouse = :mwhouse"), Line::Warehouse}, {Order}};
    return lines;
}

QString TfmSerialnorpt::ProductSql()
{
    // The one-product SQL always carries the warehouse and :mprod filters between the status
    // filter and the ordering, so a caller must set mtype, mwhouse and mprod before opening it.
    return QStringList {Head, Warehouse, QStringLiteral("And a.prod_code = :mprod"), Order}.join(
        u'\n');
}

TfmSerialnorpt::TfmSerialnorpt()
    : StockReport(QString(), QPageLayout::Portrait)
{
    Report.printIfEmpty = true; // a page of headings also without rows
    // The parameters get values here so the query can open before any caller overrides them.
    Query1.setSql(LinesText(QueryLines()));
    Query1.setParam(QStringLiteral("mtype"), QStringLiteral("A"));
    Query1.setParam(QStringLiteral("mwhouse"), QStringLiteral("SHP"));
    Report.columns = Columns;
    Report.columnSpacing = Spacing;
    // cw is read only after columns and spacing are set, because it depends on both. Every field
    // below uses it, so each band fits in one column.
    const double cw = Report.columnWidth();

    Band &head = addStockPageHeader(
        QStringLiteral("Serial Number Analysis"), false, QStringLiteral("Page : "));
    // This heading keeps its own capitals.
    static_cast<Label *>(head.item(u"lblHeading"))->caption
        = QStringLiteral("Serial Number Analysis");
    addCaptions(head, head.height + 2, {{0, cw, "Serial Number"}});
    head.height += 18;

    Group &byWarehouse
        = addWarehouseGroup(QStringLiteral("Warehouse : "), QStringLiteral("WHOUSE"));
    // The warehouse header's items are narrowed to one column, so they stay inside their column.
    for (const auto &item : byWarehouse.header.items())
        item->geometry.setWidth(cw);
    Group &byProduct
        = Report.addGroup([this] { return Query1.fieldByName(u"Prod_Code")->asString(); });
    // Slot 0 of this single-slot total, held for the product group, counts the current product's
    // serial numbers.
    m_count = &totals(1, &byProduct);
    Band &product = byProduct.header;
    product.height = 24;
    Styled(product.addField({0, 0, cw, 12}, Query1, QStringLiteral("Prod_Code")), Qt::AlignLeft,
        true);
    Styled(product.addField({0, 12, cw, 12}, Query1, QStringLiteral("PROD_NAME")));

    Band &detail = Report.band(BandType::Detail);
    detail.height = 12;
    Styled(
        detail.addField({0, 0, cw, 12}, Query1, QStringLiteral("Serialno"), QStringLiteral("0")),
        Qt::AlignRight);
    // The handler runs for every detail row, even when gDetailedReport hides it. The product count
    // and m_items therefore hold whether or not the numbers themselves print.
    onBand(detail, [this](bool &print) {
        (*m_count)[0] += 1;
        ++m_items;
        print = gDetailedReport;
    });

    Band &foot = byProduct.footer;
    foot.height = 14;
    // The count is kept as a double, so qRound64 turns it into a whole number for display, for
    // example 3.0 shows as "Total : 3".
    Styled(foot.addExpression({0, 1, cw, 12},
               [this] { return QStringLiteral("Total : %1").arg(qRound64((*m_count)[0])); }),
        Qt::AlignRight, true);

    Band &summary = Report.band(BandType::Summary);
    summary.height = 16;
    Styled(summary.addExpression(
               {0, 3, cw, 12}, [this] { return QStringLiteral("Total Items : %1").arg(m_items); }),
        Qt::AlignLeft, true);

    Band &page = Report.band(BandType::PageFooter);
    page.height = 14;
    addPrintedOn(page, {0, 2, pageWidth() / 2, 12});
}

void TfmSerialnorpt::ReportBeforePrint()
{
    // Only the report-wide count is reset here.
    m_items = 0;
}

void ProductSerialReport(const QString &prodCode, const QString &whouse)
{
    TfmSerialnorpt &w = *fmSerialnorpt;
    // gDetailedReport is forced true so the serial numbers print. It is a global, so it stays true
    // after this call.
    gDetailedReport = true;
    // The query is closed before its SQL and parameters change, then reopened with the product's
    // values.
    w.Query1.close();
    w.Query1.setSql(TfmSerialnorpt::ProductSql());
    w.Query1.setParam(QStringLiteral("mtype"), QStringLiteral("A"));
    w.Query1.setParam(QStringLiteral("mwhouse"), whouse);
    w.Query1.setParam(QStringLiteral("mprod"), prodCode);
    w.Query1.open();
    RunOwnReportCommand(w.Report);
}
