/*
 * Builds the stock-take findings. QueryLines supplies the query as lines, with the :mwhouse filter
 * tagged Warehouse, and LinesText joins them into Query1's text. A calculated Total is quantity
 * times average cost. Each detail row adds its Total to the warehouse totals. The warehouse footer
 * prints that sum and then adds it into the company total, which the summary band prints at the
 * end.
 */
#include "reports/RptCStockTake.h"

using namespace report;

TfmCStockTake *fmCStockTake = nullptr;

// The vector is built once, on first use. The left join to stocks keeps a count that has no stock
// row. The inner join to warehouses drops counts whose warehouse code has no row.
const std::vector<ReportWindow::Line> &TfmCStockTake::QueryLines()
{
    static const std::vector<Line> lines = {
        {QStringLiteral("Select * from RvStocktake a")},
        {QStringLiteral(
            "Left Join RvStocks b On a.Whouse = b.Whouse And a.Prod_Code = b.Prod_Code")},
        {QStringLiteral("Join RvWarehouse c On a.Whouse = c.Code")},
        {QStringLiteral("Where a.Whouse = :mwhouse"), Line::Warehouse},
        {QStringLiteral("Order By a.Whouse, a.Card, a.Prod_Code")},
    };
    return lines;
}

TfmCStockTake::TfmCStockTake()
    : StockReport(QStringLiteral("Stock Take Listung"), QPageLayout::Portrait)
{
    Query1.setSql(LinesText(QueryLines()));
    Query1.setParam(QStringLiteral("mwhouse"), QStringLiteral("0000"));
    Query1.addCalcField(QStringLiteral("Total"), db::FieldType::Double)->displayFormat = MoneyMask;
    // For example, 10 counted at an average cost of 2.50 gives a Total of 25.00.
    Query1.onCalcFields = [](db::DataSet &ds) {
        ds.fieldByName(u"Total")->setValue(
            ds.fieldByName(u"QUANTITY")->asFloat() * ds.fieldByName(u"AVG_COST")->asFloat());
    };
    Report.printIfEmpty = false;

    // Each column's position and width serve its caption and its detail field. The value column
    // also places the footer and summary amounts, so all of them stay aligned.
    const Column card {0, 50, "No."}, code {52, 70, "Code"}, product {124, 170, "Product"},
        count {296, 75, "Stock Count", true}, cost {373, 75, "Avg. Cost", true},
        value {450, 88, "Value", true};
    Band &head = addStockPageHeader(QStringLiteral("STOCK TAKE FINDINGS"), true);
    addCaptions(head, head.height + 2, {card, code, product, count, cost, value});
    // The captions were placed just below the header's old height, so the header grows by 18 to
    // hold them.
    head.height += 18;

    Group &byWarehouse
        = addWarehouseGroup(QStringLiteral("Warehouse : "), QStringLiteral("WHOUSE"));
    m_warehouse = &totals(1, &byWarehouse);
    m_company = &totals(1);

    Band &detail = Report.band(BandType::Detail);
    detail.height = 12;
    addRowField(detail, card, QStringLiteral("CARD"));
    addRowField(detail, code, QStringLiteral("PROD_CODE"));
    addRowField(detail, product, QStringLiteral("PROD_NAME"));
    addRowField(detail, count, QStringLiteral("QUANTITY"), MoneyMask);
    addRowField(detail, cost, QStringLiteral("AVG_COST"), MoneyMask);
    addRowField(detail, value, QStringLiteral("Total"), MoneyMask);
    onBand(detail, {}, [this](bool) { (*m_warehouse)[0] += number(u"Total"); });

    Band &foot = byWarehouse.footer;
    foot.height = 16;
    foot.addShape({value.x, 1, value.width, 1}, Shape::HorizontalLine);
    Styled(foot.addLabel({product.x, 3, product.width, 12}, QStringLiteral("Warehouse Total")),
        Qt::AlignLeft, true);
    // moveTop(3) puts the amount on the same line as the Warehouse Total label at y 3.
    addAmount(
        foot, value, [this] { return (*m_warehouse)[0]; }, true)
        .geometry.moveTop(3);
    // The warehouse sum is added once per footer, after that warehouse's rows are counted. The
    // company total is therefore the sum of the printed warehouse totals: 100 and 250 give 350.
    onBand(foot, {}, [this](bool) { (*m_company)[0] += (*m_warehouse)[0]; });

    Band &summary = Report.band(BandType::Summary);
    summary.height = 18;
    Styled(summary.addLabel({product.x, 4, product.width, 12}, QStringLiteral("Company Total")),
        Qt::AlignLeft, true);
    addAmount(
        summary, value, [this] { return (*m_company)[0]; }, true)
        .geometry.moveTop(4);

    addStandardPageFooter();
}
