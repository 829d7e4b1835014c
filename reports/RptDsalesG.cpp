/*
 * Totals stock sales of one shift by stock group and product. Query1 joins each non-void sale to
 * its item lines. The calculated value, discount, VAT, levy and total fields are filled per record
 * by CalcLineFields. Groups nest by shift, stock group and product, and each detail record adds
 * its five figures into the product totals. After a product footer prints they roll into the group
 * totals, and after a group footer into the shift totals. The footer expressions read these totals
 * by reference at print time.
 */
#include "reports/RptDsalesG.h"

#include "data/Data.h"
#include "data/VarGlobal.h"

using namespace report;

TfmDsalesGRpt *fmDsalesGRpt = nullptr;

namespace {

const QString DetailMask = QStringLiteral("###,###,###,##0.00");
// Example: column 4 starts at 150 + 4 × 76 = 454 and ends at 454 + 72 = 526.
constexpr double AmountsAt = 150, AmountWidth = 76;

QRectF amountFrame(int i, double top)
{
    return {AmountsAt + i * AmountWidth, top, AmountWidth - 4, 12};
}

using SqlLine = ReportWindow::Line;

const std::vector<SqlLine> &queryLines()
{
    // Built once and shared by the constructor and SetShift. The ORDER BY runs shift, GroupA,
    // Prod_Code, matching the group nesting below, so each group's records arrive together.
    static const std::vector<SqlLine> lines = {
        {QStringLiteral("Select * From RvSales a")},
        {QStringLiteral("Left Join RvUsers b On a.Cashier = b.\"User\"")},
        {QStringLiteral("Join RvItems c On a.TransNo = c.Inv_no And a.Transtype = c.Transtype"
                        " And a.Lineno = c.Lineno")},
        {QStringLiteral(
            "Left Join RvStocks d On c.Whouse = d.Whouse And c.Prod_code = d.Prod_code")},
        {QStringLiteral("Left Join RvGroups e On d.GroupA = e.Code")},
        {QStringLiteral("Where a.Shiftno = :mshiftno")},
        {QStringLiteral("And ((a.TransType = 'INV') or (a.TransType = 'CSL'))")},
        {QStringLiteral("And a.Tillno = :mtillno"), SqlLine::Till},
        {QStringLiteral("And a.Void = 0")},
        {QStringLiteral(
            "Order by a.Shiftno, d.GroupA, c.Prod_Code, a.Transno,  a.Transtype, c.Lineno")},
    };
    return lines;
}

} // namespace

TfmDsalesGRpt::TfmDsalesGRpt()
    : ReportWindow(QStringLiteral("Stock Sales:- By Group"), QPageLayout::Portrait)
{
    // The constructor joins every line, the till line included; SetShift rewrites the query
    // through SetQueryLines.
    QStringList sql;
    for (const SqlLine &l : queryLines())
        sql << l.text;
    Query1.setSql(sql.join(u'\n'));
    // Five calculated doubles shown in money format; they hold no stored data and are filled per
    // record.
    for (const char *name : {"GrossValue", "DiscValue", "VatValue", "LevyValue", "Total"})
        Query1.addCalcField(QLatin1String(name), db::FieldType::Double)->displayFormat = MoneyMask;
    Query1.onCalcFields = [](db::DataSet &ds) { CalcLineFields(ds, LineRule::Stored); };

    const double w = pageWidth();
    Band &head = Report.band(BandType::PageHeader);
    head.height = 56;
    Label &heading = head.addLabel({0, 0, w, 16}, Report.title);
    heading.name = QStringLiteral("lblHeading");
    heading.font = ReportFont(12, true);
    heading.alignment = Qt::AlignHCenter | Qt::AlignTop;
    addCompanyName(head, {0, 18, w, 16}).font = ReportFont(10);
    addPageNumber(head, {w - 120, 0, 120, 12}, QStringLiteral("Page : "));
    // Captions follow Slot order, with one caption per amount column.
    const char *captions[] = {"Quantity", "Value", "Discount", "Vat", "Total"};
    for (int i = 0; i < Slots; ++i)
        Styled(
            head.addLabel(amountFrame(i, 40), QLatin1String(captions[i])), Qt::AlignRight, true);
    head.addShape({0, 54, w, 1}, Shape::HorizontalLine);

    // Returns a closure that reads the named field when evaluated, not when built. The name is a
    // string literal and outlives it.
    const auto field = [this](const char16_t *name) {
        return [this, name] { return Query1.fieldByName(name)->value(); };
    };
    Group &byShift = Report.addGroup(field(u"SHIFTNO"));
    Group &byGroup = Report.addGroup(field(u"GROUPA"));
    Group &byItem = Report.addGroup(field(u"PROD_CODE"));
    m_shift = &totals(Slots, &byShift);
    m_group = &totals(Slots, &byGroup);
    m_item = &totals(Slots, &byItem);

    // Builds the prefix plus the field's trimmed text, evaluated at print time.
    const auto caption = [this](const QString &prefix, const char16_t *name) {
        return [this, prefix, name] {
            return QVariant(prefix + Query1.fieldByName(name)->asString().trimmed());
        };
    };
    byShift.header.height = 16;
    Styled(byShift.header.addExpression(
               {0, 2, 150, 12}, caption(QStringLiteral("Shift No. "), u"SHIFTNO")),
        {}, true);
    lblTill = &Styled(byShift.header.addLabel({150, 2, 300, 12}, {}), {}, true);
    lblTill->name = QStringLiteral("lblTill");
    onBand(byShift.header, [this](bool &) { QRGroup1BeforePrint(); });

    byGroup.header.height = 14;
    Styled(byGroup.header.addExpression(
               {10, 1, 300, 12}, caption(QStringLiteral("Group : "), u"DESCRIPTION")),
        {}, true);

    byItem.header.height = 13;
    Styled(byItem.header.addExpression(
        {20, 1, 300, 12}, caption(QStringLiteral("Item : "), u"PROD_NAME")));
    // Product headers appear only in the detailed report; the product footer still prints one line
    // per product.
    onBand(byItem.header, [](bool &print) { print = gDetailedReport; });

    Band &detail = Report.band(BandType::Detail);
    detail.height = 12;
    Styled(detail.addField({30, 0, 50, 12}, Query1, QStringLiteral("PROD_CODE")));
    Styled(detail.addField({80, 0, AmountsAt - 80, 12}, Query1, QStringLiteral("PROD_NAME")));
    const char *values[] = {"QUANTITY", "GrossValue", "DiscValue", "VatValue", "Total"};
    for (int i = 0; i < Slots; ++i)
        Styled(detail.addField(amountFrame(i, 0), Query1, QLatin1String(values[i]), DetailMask),
            Qt::AlignRight);
    // Adds the record into the product totals and decides whether the line prints.
    onBand(detail, [this](bool &print) { DetailBand1BeforePrint(print); });

    // A footer: its caption, then the set's five sums.
    const auto totalLine = [](Band &band, std::function<QVariant()> text,
                               const RunningTotals &sums, double indent, bool bold) {
        band.height = 15;
        Styled(band.addExpression({indent, 2, AmountsAt - indent, 12}, std::move(text)), {}, bold);
        for (int i = 0; i < Slots; ++i)
            Styled(band.addExpression(
                       amountFrame(i, 2), [&sums, i] { return FormatAmount(sums[i]); }),
                Qt::AlignRight, bold);
    };
    // Rolling up after print means the product line shows only its own sum, and the group total
    // already holds it before the group footer prints.
    totalLine(byItem.footer, field(u"PROD_NAME"), *m_item, 20, false);
    onBand(byItem.footer, {}, [this](bool) { m_item->addInto(*m_group); });
    totalLine(byGroup.footer, field(u"DESCRIPTION"), *m_group, 10, true);
    onBand(byGroup.footer, {}, [this](bool) { m_group->addInto(*m_shift); });
    // The shift footer has no roll-up handler.
    totalLine(
        byShift.footer, caption(QStringLiteral("Shift No. "), u"SHIFTNO"), *m_shift, 0, true);

    Band &foot = Report.band(BandType::PageFooter);
    foot.height = 14;
    addPrintedOn(foot, {0, 2, 300, 12});
}

void TfmDsalesGRpt::SetShift(qint32 shiftNo)
{
    // Rebuilds the SQL first, then sets the shift parameter on the rebuilt query.
    SetQueryLines(Query1, queryLines());
    Query1.setParam(QStringLiteral("mshiftno"), shiftNo);
}

void TfmDsalesGRpt::QRGroup1BeforePrint()
{
    lblTill->caption = TillCaption();
}

void TfmDsalesGRpt::DetailBand1BeforePrint(bool &print)
{
    // The order must match Slot. For example, 2 units at a GrossValue of 50 add 2 to Quantity and
    // 50 to Value.
    const char16_t *values[] = {u"QUANTITY", u"GrossValue", u"DiscValue", u"VatValue", u"Total"};
    for (int i = 0; i < Slots; ++i)
        (*m_item)[i] += number(values[i]);
    // The figures are summed even when detail lines are hidden, so the footers stay correct.
    print = gDetailedReport;
}
