/*
 * Lays out the stock reorder report on Letter paper, all in the constructor. Query1 selects the
 * stock rows at or below their re-order level, together with their warehouse. The bands are a page
 * header with column captions, a warehouse group, one detail row per product and a printed-on
 * footer. The statement has no parameters.
 */
#include "reports/RptReorder.h"

using namespace report;

TfmReorderrpt *fmReorderrpt = nullptr;

TfmReorderrpt::TfmReorderrpt()
    : StockReport(QString(), QPageLayout::Portrait)
{
    Report.printIfEmpty = true; // a page of headings also without rows
    // The inner join to RvWarehouse leaves out stock whose warehouse code has no row there; the
    // order matches the warehouse group, so each warehouse's products come together.
    Query1.setSql(QStringLiteral("Select * from Rvstocks a\n"
                                 "Join RvWarehouse b On a.Whouse = b.Code\n"
                                 "Where On_Hand <= Reoder_lvl\n"
                                 "Order by a.Whouse, a.Prod_code"));
    // 8.5 by 11 inches replaces the page size the base class set.
    Report.page.paper = QSizeF(inch(8.5), inch(11));

    const Column code {0, 70, "Code"}, name {72, 170, "Description"}, barcode {244, 90, "Barcode"},
        onHand {336, 62, "On Hand", true}, level {400, 80, "Re-order Level", true},
        eoq {482, 70, "E.O.Q", true};
    Band &head = addStockPageHeader(
        QStringLiteral("STOCK REORDER REPORT"), false, QStringLiteral("Page : "));
    // The captions sit 2 points below the header's old height, so the next line grows the header
    // by 18 to hold their row.
    addCaptions(head, head.height + 2, {code, name, barcode, onHand, level, eoq});
    head.height += 18;

    addWarehouseGroup(QStringLiteral("Warehouse : "), QStringLiteral("WHOUSE"),
        QStringLiteral("DESCRIPTION"), false);

    Band &detail = Report.band(BandType::Detail);
    detail.height = 12;
    addRowField(detail, code, QStringLiteral("PROD_CODE"));
    addRowField(detail, name, QStringLiteral("PROD_NAME"));
    addRowField(detail, barcode, QStringLiteral("BARCODE"));
    addRowField(detail, onHand, QStringLiteral("ON_HAND"), MoneyMask);
    addRowField(detail, level, QStringLiteral("REODER_LVL"), MoneyMask);
    addRowField(detail, eoq, QStringLiteral("EOQTY"), MoneyMask);

    Band &foot = Report.band(BandType::PageFooter);
    foot.height = 14;
    addPrintedOn(foot, {0, 2, pageWidth() / 2, 12});
}
