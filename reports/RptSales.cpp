#include "reports/RptSales.h"

using namespace report;

TfmSalesRpt *fmSalesRpt = nullptr;

namespace {

template<typename T> T &styled(T &item, Qt::Alignment align = Qt::AlignLeft, bool bold = false)
{
    item.font = ReportFont(9, bold);
    item.alignment = align | Qt::AlignTop;
    return item;
}

} // namespace

TfmSalesRpt::TfmSalesRpt()
    : ReportWindow(QStringLiteral("Sales Analysis"), QPageLayout::Portrait)
{
    Query1.setSql(QStringLiteral(
        "Select * from RvItems a\n"
        "Left Join RvStocks b On a.Prod_Code = b.Prod_code And a.Whouse = b.Whouse\n"
        "Left Join RvGroups c On b.GroupA = c.Code\n"
        "Order By GroupA,a.Prod_code,inv_date"));
    addStandardPageHeader(QStringLiteral("SALES ANALYSIS"));
    addStandardPageFooter();

    Group &till = Report.addGroup([] { return QVariant(); });
    Group &byGroup = Report.addGroup([this] { return Query1.fieldByName(u"GROUPA")->value(); });
    Group &byProduct
        = Report.addGroup([this] { return Query1.fieldByName(u"PROD_CODE")->value(); });
    RunningTotals &quantity = totals(1, &byProduct);

    till.header.height = 14;
    styled(till.header.addLabel({0, 1, 100, 12}, QStringLiteral("Till No.: ")), {}, true);
    till.footer.height = 16;
    styled(till.footer.addLabel({0, 2, 200, 12}, QStringLiteral("Total Sale in Till")), {}, true);

    byGroup.header.height = 14;
    styled(byGroup.header.addLabel({0, 1, 60, 12}, QStringLiteral("Group - >")), {}, true);
    styled(byGroup.header.addField({60, 1, 50, 12}, Query1, QStringLiteral("GROUPA")), {}, true);
    styled(byGroup.header.addLabel({110, 1, 10, 12}, QStringLiteral("-")), {}, true);
    styled(byGroup.header.addField({120, 1, 250, 12}, Query1, QStringLiteral("DESCRIPTION")), {},
        true);
    byGroup.footer.height = 14;
    styled(byGroup.footer.addField({0, 1, 60, 12}, Query1, QStringLiteral("GROUPA")));
    styled(byGroup.footer.addField({60, 1, 250, 12}, Query1, QStringLiteral("DESCRIPTION")));

    byProduct.header.height = 14;
    styled(byProduct.header.addLabel({10, 1, 60, 12}, QStringLiteral("Product : ")), {}, true);
    styled(byProduct.header.addField({70, 1, 250, 12}, Query1, QStringLiteral("PROD_NAME")), {},
        true);
    byProduct.footer.height = 14;
    styled(byProduct.footer.addField({10, 1, 250, 12}, Query1, QStringLiteral("PROD_NAME")));
    styled(byProduct.footer.addExpression(
               {300, 1, 80, 12}, [&quantity] { return FormatAmount(quantity[0]); }),
        Qt::AlignRight);

    Band &detail = Report.band(BandType::Detail);
    detail.height = 12;
    styled(detail.addField({20, 0, 40, 12}, Query1, QStringLiteral("TRANSTYPE")));
    styled(detail.addField({60, 0, 80, 12}, Query1, QStringLiteral("INV_NO")));
    styled(detail.addField({140, 0, 80, 12}, Query1, QStringLiteral("INV_DATE")));
    styled(detail.addField({300, 0, 80, 12}, Query1, QStringLiteral("QUANTITY"), MoneyMask),
        Qt::AlignRight);
    styled(detail.addField({390, 0, 80, 12}, Query1, QStringLiteral("UNIT_PRICE"), MoneyMask),
        Qt::AlignRight);
    onBand(detail, [this, &quantity](bool &) { quantity[0] += number(u"QUANTITY"); });
}
