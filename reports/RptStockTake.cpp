/*
 * Builds the stock take count sheets: Query1 takes every stocked product row with its warehouse
 * and group, ordered by warehouse, group, bin and code, so within each department products come in
 * bin order. Each row gets blank lines for the physical and the verified count, and the standard
 * page footer is moved down to make room for the signature lines above it.
 */
#include "reports/RptStockTake.h"

using namespace report;

TfmStockSheets *fmStockSheets = nullptr;

namespace {

const QString CountLine = QStringLiteral("________________________");

} // namespace

const std::vector<ReportWindow::Line> &TfmStockSheets::QueryLines()
{
    // A product without a stock group still has to be counted.
    static const std::vector<Line> lines = {
        {QStringLiteral("Select * from RvStocks a")},
        {QStringLiteral("Join RvWarehouse b On a.Whouse = b.Code")},
        {QStringLiteral("Left Join RvGroups c On a.GroupA = c.Code")},
        {QStringLiteral("Where Coalesce(a.Product, 0) = 0")},
        {QStringLiteral("And a.Whouse = :mwhouse"), Line::Warehouse},
        {QStringLiteral("Order By a.Whouse, a.GroupA, a.Binno, a.Prod_code")},
    };
    return lines;
}

TfmStockSheets::TfmStockSheets()
    : StockReport(QStringLiteral("Stock Take Sheets"), QPageLayout::Portrait)
{
    Query1.setSql(LinesText(QueryLines()));
    Query1.setParam(QStringLiteral("mwhouse"), QStringLiteral("0000"));
    Report.printIfEmpty = false;

    const Column code {0, 70, "Code"}, product {72, 160, "Product"}, barcode {234, 90, "BarCode"},
        physical {326, 104, "PHYSICAL COUNT"}, verified {434, 104, "VERIFIED COUNT"};
    Band &head = addStockPageHeader(QStringLiteral("STOCK TAKE SHEETS"), true);
    addCaptions(head, head.height + 2, {code, product, barcode, physical, verified});
    head.height += 18;

    addWarehouseGroup(QStringLiteral("WareHouse : "), QStringLiteral("WHOUSE"));
    // The department heading breaks on the group code and shows the joined group's description,
    // read as Description_1.
    Group &byGroup = Report.addGroup([this] { return Query1.fieldByName(u"GROUPA")->asString(); });
    byGroup.header.height = 16;
    ExprText &department = byGroup.header.addExpression({0, 2, pageWidth(), 12},
        [this] { return QStringLiteral("Department : ") + text(u"Description_1").trimmed(); });
    Styled(department, Qt::AlignLeft, true, 9).font.setItalic(true);

    Band &detail = Report.band(BandType::Detail);
    detail.height = 18;
    addRowField(detail, code, QStringLiteral("PROD_CODE"));
    addRowField(detail, product, QStringLiteral("PROD_NAME"));
    addRowField(detail, barcode, QStringLiteral("BARCODE"));
    // The same blank line, 2 below the row's top, fills both count columns; the row height of 18
    // leaves room to write.
    for (const Column &c : {physical, verified})
        Styled(detail.addLabel({c.x, 2, c.width, 12}, CountLine));

    Band &foot = addStandardPageFooter();
    // The standard footer's items move down 22 to free the top strip for the signature lines, and
    // the band grows by 22 so nothing falls outside it.
    for (const auto &item : foot.items())
        item->geometry.translate(0, 22);
    Styled(
        foot.addLabel({0, 2, 260, 12}, QStringLiteral("Counted By :___________________________")),
        Qt::AlignLeft, false, 9);
    Styled(foot.addLabel(
               {280, 2, 260, 12}, QStringLiteral("Verified By :____________________________")),
        Qt::AlignLeft, false, 9);
    foot.height += 22;
}
