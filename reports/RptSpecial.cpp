/*
 * Builds the special offer price list window: a stock query limited to products whose offer period
 * covers :mdate, grouped by warehouse, with one detail row per product showing its name, barcode,
 * normal price, offer price and the offer's last day.
 */
#include "reports/RptSpecial.h"

using namespace report;

TfmSpecialRpt *fmSpecialRpt = nullptr;

const std::vector<ReportWindow::Line> &TfmSpecialRpt::QueryLines()
{
    // Both date lines use the same :mdate, so a product is listed when SaleFrom ≤ mdate ≤ Saleto,
    // with both ends included.
    static const std::vector<Line> lines = {
        {QStringLiteral("Select * from RvStocks a")},
        {QStringLiteral("Join Rvwarehouse b On a.Whouse = b.Code")},
        {QStringLiteral("Where SaleFrom <= :mdate")},
        {QStringLiteral("And Saleto >= :mdate")},
        {QStringLiteral("And a.Whouse = :mwhouse"), Line::Warehouse},
        {QStringLiteral("Order By a.Whouse, a.Prod_Code")},
    };
    return lines;
}

TfmSpecialRpt::TfmSpecialRpt()
    : StockReport(QStringLiteral("Product Listung"), QPageLayout::Portrait)
{
    Query1.setSql(LinesText(QueryLines()));
    // The defaults are set at construction. The date is today's at that moment and stays fixed
    // until a caller sets :mdate again.
    Query1.setParam(QStringLiteral("mwhouse"), QStringLiteral("0000"));
    Query1.setParam(QStringLiteral("mdate"), QDate::currentDate());

    // Each column is given by its x position and width in page units; the product column, for
    // example, starts at 0 and is 190 wide.
    const Column product {0, 190, "Product"}, barcode {192, 100, "BarCode"},
        normal {294, 75, "Normal Price", true}, sale {371, 75, "Sale Price", true},
        till {452, 86, "Offer Valid Till"};
    Band &head = addStockPageHeader(QStringLiteral("SPECIAL OFFER PRICE LIST"), true);
    addCaptions(head, head.height + 2, {product, barcode, normal, sale, till});
    head.height += 18;

    addWarehouseGroup(QStringLiteral("WareHouse : "), QStringLiteral("WHOUSE"));

    Band &detail = Report.band(BandType::Detail);
    detail.height = 12;
    addRowField(detail, product, QStringLiteral("PROD_NAME"));
    addRowField(detail, barcode, QStringLiteral("BARCODE"));
    // The normal price is struck out so it reads as replaced by the offer price beside it.
    addRowField(detail, normal, QStringLiteral("Unit_priceincl"), MoneyMask)
        .font.setStrikeOut(true);
    addRowField(detail, sale, QStringLiteral("SALE_PRICE"), MoneyMask, true);
    addRowField(detail, till, QStringLiteral("SALETO"));

    addStandardPageFooter();
}
