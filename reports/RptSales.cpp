/*
 * Lays out an item sales report in its constructor. Query1 reads every document line with its
 * product and group; a constant outer group frames the run, and inner groups by product group and
 * product enclose the lines. One quantity sum belongs to the product group: the detail step adds
 * each line's quantity and the product footer shows it. The constructor sets no parameters and
 * opens nothing.
 */
#include "reports/RptSales.h"

using namespace report;

TfmSalesRpt *fmSalesRpt = nullptr;

TfmSalesRpt::TfmSalesRpt()
    : ReportWindow(QStringLiteral("Sales Analysis"), QPageLayout::Portrait)
{
    Report.printIfEmpty = true; // a page of headings also without rows
    // The left joins keep lines that have no stock or group row; the sort follows the two inner
    // groups, with each product's lines ordered by date.
    Query1.setSql(QStringLiteral(
        "Select * from RvItems a\n"
        "Left Join RvStocks b On a.Prod_Code = b.Prod_code And a.Whouse = b.Whouse\n"
        "Left Join RvGroups c On b.GroupA = c.Code\n"
        "Order By GroupA,a.Prod_code,inv_date"));
    addStandardPageHeader(QStringLiteral("SALES ANALYSIS"));
    addStandardPageFooter();

    // The key is always an empty QVariant, so it never changes between rows, and its header and
    // footer frame the whole run.
    Group &till = Report.addGroup([] { return QVariant(); });
    Group &byGroup = Report.addGroup([this] { return Query1.fieldByName(u"GROUPA")->value(); });
    Group &byProduct
        = Report.addGroup([this] { return Query1.fieldByName(u"PROD_CODE")->value(); });
    // A single sum for the product group, captured by reference in the lambdas below.
    RunningTotals &quantity = totals(1, &byProduct);

    till.header.height = 14;
    Styled(till.header.addLabel({0, 1, 100, 12}, QStringLiteral("Till No.: ")), {}, true, 9);
    till.footer.height = 16;
    Styled(
        till.footer.addLabel({0, 2, 200, 12}, QStringLiteral("Total Sale in Till")), {}, true, 9);

    byGroup.header.height = 14;
    Styled(byGroup.header.addLabel({0, 1, 60, 12}, QStringLiteral("Group - >")), {}, true, 9);
    Styled(
        byGroup.header.addField({60, 1, 50, 12}, Query1, QStringLiteral("GROUPA")), {}, true, 9);
    Styled(byGroup.header.addLabel({110, 1, 10, 12}, QStringLiteral("-")), {}, true, 9);
    Styled(byGroup.header.addField({120, 1, 250, 12}, Query1, QStringLiteral("DESCRIPTION")), {},
        true, 9);
    byGroup.footer.height = 14;
    // The group footer repeats the group's code and name but carries no total.
    Styled(byGroup.footer.addField({0, 1, 60, 12}, Query1, QStringLiteral("GROUPA")),
        Qt::AlignLeft, false, 9);
    Styled(byGroup.footer.addField({60, 1, 250, 12}, Query1, QStringLiteral("DESCRIPTION")),
        Qt::AlignLeft, false, 9);

    byProduct.header.height = 14;
    Styled(byProduct.header.addLabel({10, 1, 60, 12}, QStringLiteral("Product : ")), {}, true, 9);
    Styled(byProduct.header.addField({70, 1, 250, 12}, Query1, QStringLiteral("PROD_NAME")), {},
        true, 9);
    byProduct.footer.height = 14;
    Styled(byProduct.footer.addField({10, 1, 250, 12}, Query1, QStringLiteral("PROD_NAME")),
        Qt::AlignLeft, false, 9);
    // Shows the product's running quantity with FormatAmount as the product footer prints.
    Styled(byProduct.footer.addExpression(
               {300, 1, 80, 12}, [&quantity] { return FormatAmount(quantity[0]); }),
        Qt::AlignRight, false, 9);

    Band &detail = Report.band(BandType::Detail);
    detail.height = 12;
    Styled(detail.addField({20, 0, 40, 12}, Query1, QStringLiteral("TRANSTYPE")), Qt::AlignLeft,
        false, 9);
    Styled(detail.addField({60, 0, 80, 12}, Query1, QStringLiteral("INV_NO")), Qt::AlignLeft,
        false, 9);
    Styled(detail.addField({140, 0, 80, 12}, Query1, QStringLiteral("INV_DATE")), Qt::AlignLeft,
        false, 9);
    Styled(detail.addField({300, 0, 80, 12}, Query1, QStringLiteral("QUANTITY"), MoneyMask),
        Qt::AlignRight, false, 9);
    Styled(detail.addField({390, 0, 80, 12}, Query1, QStringLiteral("UNIT_PRICE"), MoneyMask),
        Qt::AlignRight, false, 9);
    // The quantity is added in the before-print step, which leaves print as it is, so every line
    // is both shown and counted.
    onBand(detail, [this, &quantity](bool &) { quantity[0] += number(u"QUANTITY"); });
}
