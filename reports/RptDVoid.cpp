/*
 * Lists a shift's voided sales rows through DailyListWindow, with each row's item lines beneath
 * it. The base class is given the SQL lines, the till line tagged so it can be handled apart.
 * build() then adds the shift grouping, its header fields, the five columns and the "Shift Total
 * Paid" sum. Each detail row hands Query2 to OpenDocumentLines. Query2 feeds a sub-detail band of
 * item lines plus a child band for a line's memo, and both print only when gDetailedReport is set.
 */
#include "reports/RptDVoid.h"

#include "data/VarGlobal.h"

using namespace report;

TfmDVoidRpt *fmDVoidRpt = nullptr;

// Users and products are joined outer, so every voided row and every line prints.
TfmDVoidRpt::TfmDVoidRpt()
    : DailyListWindow(QStringLiteral("Daily Void Report"),
        {{QStringLiteral("Select * From RvSales a")},
            {QStringLiteral("Left Join RvUsers b On a.Cashier = b.\"User\"")},
            {QStringLiteral("Where a.Void = 1")}, {QStringLiteral("And a.Shiftno = :mshiftno")},
            {QStringLiteral("And a.Tillno = :mtillno"), Line::Till},
            // Receipt numbers in their order as numbers: a shorter number comes first.
            {QStringLiteral("Order by a.Shiftno, a.Tillno, Length(Trim(a.Transno)), a.Transno")}})
{
    // The grouping key is the shift number read from Query1's current record.
    build([this] { return Query1.fieldByName(u"SHIFTNO")->value(); },
        {{"Shift No. :", u"SHIFTNO"}, {"Date : ", u"TRANSDATE"}},
        {{"Drop No.", u"TRANSNO", 0, 60}, {"Time", u"TRANSTIME", 70, 60},
            {"Cashier", u"NAME", 140, 140}, {"Amount", u"TRANSNET", 290, 90, MoneyMask, true},
            {"Till No.", u"Tillno", 400, 50}},
        "Shift Total Paid", u"TRANSNET", MoneyMask);

    // Lines are chosen by transaction type and internal line number, not by the visible document
    // number; stock is joined outer so lines without a stock row still appear.
    Query2.setSql(QStringLiteral(
        "Select a.Prod_code, Prod_Name, Quantity, a.Unit_Price, Cost_Price, Disc, Vat, Inv_No,"
        " a.LineNo, Product, Item_memo\n"
        "From RvItems a\n"
        "Left Join RvStocks b On a.Prod_Code = b.Prod_code And a.Whouse = b.Whouse\n"
        "Where a.TransType = :mtranstype\n"
        "And a.LineNo = :mlineno\n"
        "Order By Inv_No, a.LineNo, a.Prod_Code"));

    // The dereference relies on build() having created the detail band.
    Band &detail = *Report.findBand(BandType::Detail);
    onBand(detail, [this](bool &) { DetailBand1BeforePrint(); });

    // Ties Query2's records to each detail row, so they print under that row.
    Lines = &Report.addSubDetail(Query2, &detail);
    Band &line = Lines->band;
    line.height = 12;
    Styled(line.addField({20, 0, 70, 12}, Query2, QStringLiteral("PROD_CODE")));
    LineName = &Styled(line.addField({95, 0, 190, 12}, Query2, QStringLiteral("Prod_Name")));
    Styled(line.addField(
               {290, 0, 60, 12}, Query2, QStringLiteral("QUANTITY"), QStringLiteral("###,##0.00")),
        Qt::AlignRight);
    Styled(line.addField({355, 0, 70, 12}, Query2, QStringLiteral("UNIT_PRICE"), MoneyMask),
        Qt::AlignRight);
    Styled(line.addField({430, 0, 40, 12}, Query2, QStringLiteral("DISC")), Qt::AlignRight);
    Styled(line.addField({475, 0, 40, 12}, Query2, QStringLiteral("VAT")), Qt::AlignRight);
    onBand(line, [this](bool &print) { SubDetailBeforePrint(print); });

    // The memo prints on its own band under its line, only when detailed and the memo is not blank
    // after trimming.
    MemoBand = &line.addChild();
    MemoBand->height = 12;
    Styled(MemoBand->addField({95, 0, 400, 12}, Query2, QStringLiteral("Item_memo")));
    onBand(*MemoBand, [this](bool &print) {
        print
            = gDetailedReport && !Query2.fieldByName(u"Item_memo")->asString().trimmed().isEmpty();
    });
}

void TfmDVoidRpt::DetailBand1BeforePrint()
{
    // Runs for each voided row before it prints, so the sub-detail below it reads that row's
    // lines.
    OpenDocumentLines(Query2);
}

void TfmDVoidRpt::SubDetailBeforePrint(bool &print)
{
    // A line that is no stock product shows its memo in place of the name.
    LineName->fieldName = Query2.fieldByName(u"PRODUCT")->asBoolean()
        ? QStringLiteral("Item_memo")
        : QStringLiteral("Prod_Name");
    // Without gDetailedReport no item line prints; the memo band checks the same flag.
    print = gDetailedReport;
}
