/*
 * Builds the stock status report: Query1 lists the stocked products with a quantity on hand by
 * warehouse, group and code, and each detail row prints its quantity, average cost and value.
 * Three running totals carry the values upward: each printed row adds its value to the group
 * total, and each footer adds its total into the next level up before clearing it.
 */
#include "reports/RptStockStatus.h"

using namespace report;

TfmStockStatus *fmStockStatus = nullptr;

const std::vector<ReportWindow::Line> &TfmStockStatus::QueryLines()
{
    // The group's Description, second of the two, is read as Description_1 by the group heading.
    static const std::vector<Line> lines = {
        {QStringLiteral("Select Prod_code,Prod_Name,On_Hand,Allocated,Backord,a.WHouse,Forward,"
                        "Avg_Cost,GroupA, b.Description, c.Description")},
        {QStringLiteral("From RvStocks a")},
        {QStringLiteral("Join RvWarehouse b On a.Whouse = b.Code")},
        {QStringLiteral("Left Join RvGroups c On a.Groupa = c.Code")},
        {QStringLiteral("Where on_hand<>0")},
        {QStringLiteral("And Coalesce(Product, 0) = 0")},
        {QStringLiteral("And a.Whouse = :mwhouse"), Line::Warehouse},
        {QStringLiteral("Order By a.Whouse ,GroupA,prod_code")},
    };
    return lines;
}

TfmStockStatus::TfmStockStatus()
    : StockReport(QString(), QPageLayout::Portrait)
{
    Query1.setSql(LinesText(QueryLines()));
    Query1.setParam(QStringLiteral("mwhouse"), QStringLiteral("0000"));

    const Column code {0, 80, "Code"}, name {82, 220, "Description"},
        onHand {304, 70, "On Hand", true}, cost {376, 75, "Average Cost", true},
        value {453, 85, "Total Value", true};
    addStockPageHeader(QStringLiteral("STOCK STATUS REPORT"), true);
    Band &columns = Report.band(BandType::ColumnHeader);
    addCaptions(columns, 2, {code, name, onHand, cost, value});
    columns.addShape({0, 15, pageWidth(), 1}, Shape::HorizontalLine);
    columns.height = 18;

    Group &byWarehouse = addWarehouseGroup(
        QStringLiteral("Ware House : "), QStringLiteral("WHouse"), QStringLiteral("Description"));
    Group &byGroup = addWarehouseGroup(QStringLiteral("Group A : "), QStringLiteral("GroupA"),
        QStringLiteral("Description_1"), false);
    // Each total holds one value, tied to no group: the footers below add to them and clear them.
    m_warehouse = &totals(1);
    m_group = &totals(1);
    m_report = &totals(1);

    Band &detail = Report.band(BandType::Detail);
    detail.height = 12;
    addRowField(detail, code, QStringLiteral("Prod_code"));
    addRowField(detail, name, QStringLiteral("Prod_Name"));
    addAmount(detail, onHand, [this] { return number(u"On_Hand"); });
    addRowField(detail, cost, QStringLiteral("Avg_Cost"), MoneyMask);
    addAmount(detail, value, [this] { return number(u"On_Hand") * number(u"Avg_Cost"); });
    // E.g. 12 on hand at an average cost of 2.50 adds 30 to the group total.
    onBand(
        detail, {}, [this](bool) { (*m_group)[0] += number(u"On_Hand") * number(u"Avg_Cost"); });

    // Each total passes into the next one up when its footer has printed, and starts again.
    const auto footer
        = [&](Band &band, const QString &caption, RunningTotals *total, RunningTotals *into) {
              band.height = 16;
              band.addShape({value.x, 1, value.width, 1}, Shape::HorizontalLine);
              Styled(band.addLabel({name.x, 3, name.width, 12}, caption), Qt::AlignLeft, true);
              addAmount(
                  band, value, [total] { return (*total)[0]; }, true)
                  .geometry.moveTop(3);
              // into is null only for the summary. E.g. groups of 30 and 20 in one warehouse reach
              // its footer as 50, which prints, passes into the report total and clears.
              onBand(band, {}, [total, into](bool) {
                  if (into)
                      (*into)[0] += (*total)[0];
                  total->zero();
              });
          };
    footer(byGroup.footer, QStringLiteral("Group Total"), m_group, m_warehouse);
    footer(byWarehouse.footer, QStringLiteral("Warehouse Total"), m_warehouse, m_report);
    footer(Report.band(BandType::Summary), QStringLiteral("Total Value"), m_report, nullptr);

    addStandardPageFooter();
}
