/*
 * Lists the stock of one warehouse, with each product's price split into VAT and the rest.
 * QueryLines gives the query, which the constructor joins into Query1. On every row the calculated
 * fields look up the rate for the product's VAT code and derive the VAT and the price without it.
 * The detail band prints these beside the price with VAT.
 */
#include "reports/RptProducts.h"

#include "data/Data.h"
#include "data/LineValues.h"
#include "data/VarGlobal.h"

using namespace report;

TfmProducts *fmProducts = nullptr;

// Built once. The Where line is tagged Line::Warehouse, and the inner join to RvWarehouse drops
// stock rows whose warehouse is not on file.
const std::vector<ReportWindow::Line> &TfmProducts::QueryLines()
{
    static const std::vector<Line> lines = {
        {QStringLiteral("Select * from RvStocks a")},
        {QStringLiteral("Join RvWarehouse b On a.Whouse = b.Code")},
        {QStringLiteral("Where a.Whouse = :mwhouse"), Line::Warehouse},
        {QStringLiteral("Order By a.Whouse, a.Prod_Code")},
    };
    return lines;
}

TfmProducts::TfmProducts()
    : StockReport(QStringLiteral("Product Listing"), QPageLayout::Portrait)
{
    Query1.setSql(LinesText(QueryLines()));
    Query1.setParam(QStringLiteral("mwhouse"), QStringLiteral("0000"));
    for (const char *name : {"VatAmount", "VatValue", "Total"})
        Query1.addCalcField(QLatin1String(name), db::FieldType::Double)->displayFormat = MoneyMask;
    // Prices hold VAT: the VAT is what the price holds at the rate of its code.
    Query1.onCalcFields = [](db::DataSet &ds) {
        db::Table &rates = dmRivex->taVatRates;
        // While the rate table is not active, the rate is 0.
        const double rate = rates.active()
            ? rates
                  .lookup(QStringLiteral("Code"), {ds.fieldByName(u"VAT_CODE")->asString()},
                      QStringLiteral("Rate"))
                  .toDouble()
            : 0;
        const double price = ds.fieldByName(u"UNIT_PRICEINCL")->asFloat();
        // The station's cash-rounding setting goes into the VAT calculation.
        const double vat = data::productVat(rate, price, dmRivex->Station.roundsCash);
        // VatAmount receives the rate itself, not an amount.
        ds.fieldByName(u"VatAmount")->setValue(rate);
        ds.fieldByName(u"VatValue")->setValue(vat);
        // The price without VAT is the price less its VAT, so the Retail Excl and Vat Value
        // columns add up to Retail Incl.
        ds.fieldByName(u"Total")->setValue(price - vat);
    };

    const Column code {0, 70, "Code"}, product {72, 180, "Product"}, barcode {254, 90, "BarCode"},
        excl {346, 62, "Retail Excl", true}, vat {410, 62, "Vat Value", true},
        incl {474, 64, "Retail Incl", true};
    Band &head = addStockPageHeader(QStringLiteral("PRODUCT LISTING"), true);
    // The heading spans the three price columns, from the left edge of Retail Excl to the right
    // edge of Retail Incl.
    Styled(head.addLabel({excl.x, head.height + 2, incl.x + incl.width - excl.x, 12},
               QStringLiteral("*********** Pricing *************")),
        Qt::AlignHCenter, true);
    addCaptions(head, head.height + 16, {code, product, barcode, excl, vat, incl});
    head.height += 32;

    addWarehouseGroup(QStringLiteral("Warehouse : "), QStringLiteral("WHOUSE"));

    Band &detail = Report.band(BandType::Detail);
    detail.height = 12;
    addRowField(detail, code, QStringLiteral("PROD_CODE"));
    addRowField(detail, product, QStringLiteral("PROD_NAME"));
    addRowField(detail, barcode, QStringLiteral("BARCODE"));
    addRowField(detail, excl, QStringLiteral("Total"), MoneyMask);
    addRowField(detail, vat, QStringLiteral("VatValue"), MoneyMask);
    addRowField(detail, incl, QStringLiteral("UNIT_PRICEINCL"), MoneyMask);

    addStandardPageFooter();
}
