/*
 * Builds the daily shift report: a query of the shift's non-void invoice and cash sale lines,
 * grouped by shift, warehouse and sale, with one printed line per sale holding thirteen quantity
 * columns and an amount. Detail rows add into m_transaction. The sale's footer shows those values,
 * then adds them into m_report and zeroes m_transaction. The summary shows m_report and then
 * zeroes it. The column keys in m_keys are filled by loadColumns at the first ReportBeforePrint,
 * and both the page header titles and the detail matching use them.
 */
#include "reports/RptShift.h"

#include "data/Data.h"
#include "data/VarGlobal.h"

using namespace report;

TfmShiftRpt *fmShiftRpt = nullptr;

namespace {

// The amount sits in the slot after the thirteen quantity columns, index 13, which is why both
// totals are created with Columns + 1 slots.
constexpr int AmountSlot = TfmShiftRpt::Columns;

// Columns of the landscape page, in points.
constexpr double CustAt = 0, RefAt = 150, FirstColumnAt = 205, ColumnWidth = 40,
                 TotalAt = FirstColumnAt + TfmShiftRpt::Columns * ColumnWidth + 5;

// Column i starts at 205 + 40·i and is 38 wide, leaving a 2-point gap. For example, column 2 spans
// 285 to 323.
QRectF columnFrame(int i, double top, double height)
{
    return {FirstColumnAt + i * ColumnWidth, top, ColumnWidth - 2, height};
}

} // namespace

TfmShiftRpt::TfmShiftRpt()
    : ReportWindow(QStringLiteral("Daily Shift Report"), QPageLayout::Landscape)
    , m_transaction(totals(Columns + 1))
    , m_report(totals(Columns + 1))
{
    // Every line of every invoice and cash sale of the shift that is not void; the lines are
    // the sale's own by line number and type, and nothing else can drop one.
    Query1.setSql(QStringLiteral("Select * From RvSales a\n"
                                 "Left Join RvUsers b On a.Cashier = b.\"User\"\n"
                                 "Join RvItems c On c.Lineno = a.Lineno"
                                 " And c.Transtype = a.Transtype\n"
                                 "Left Join RvStocks d On c.Prod_code = d.Prod_code"
                                 " And c.Whouse = d.Whouse\n"
                                 "Left Join RvGroups e On d.GroupA = e.Code\n"
                                 "Left Join RvClients f On a.Custno = f.Custno\n"
                                 "Where a.Shiftno = :mshiftno\n"
                                 "And ((a.TransType = 'INV') or (a.TransType = 'CSL'))\n"
                                 "And a.Void = 0\n"
                                 "Order by a.Shiftno, c.Whouse, a.Cashier, a.Transno,"
                                 " a.Transtype, a.Lineno, c.Prod_Code"));
    // These calculated fields are filled by CalcLineFields under LineRule::Stored. "Total" is the
    // value each detail row adds to the sale's amount.
    for (const char *name : {"GrossValue", "DiscValue", "VatValue", "LevyValue", "Total"})
        Query1.addCalcField(QLatin1String(name), db::FieldType::Double)->displayFormat = MoneyMask;
    Query1.onCalcFields = [](db::DataSet &ds) { CalcLineFields(ds, LineRule::Stored); };

    const double w = pageWidth();
    Band &head = Report.band(BandType::PageHeader);
    head.height = 84;
    Styled(head.addLabel({0, 0, w, 16}, QStringLiteral("DAILY SHIFT REPORT")), Qt::AlignHCenter,
        false, 11)
        .font.setBold(true);
    addCompanyName(head, {0, 16, w, 18});
    // The caption stays empty here and is set on every page by PageHeaderBand1BeforePrint.
    lblWarehouse = &Styled(head.addLabel({0, 36, 300, 12}, {}), Qt::AlignLeft, false, 9);
    lblWarehouse->name = QStringLiteral("lblWarehouse");
    addPageNumber(head, {w - 120, 36, 120, 12}, QStringLiteral("Page : "));
    // The Query1.active() check means a closed query shows only "Shift No. : " and does not read a
    // field.
    Styled(head.addExpression({0, 50, 300, 12},
               [this] {
                   return QStringLiteral("Shift No. : ")
                       + (Query1.active() ? text(u"SHIFTNO") : QString());
               }),
        Qt::AlignLeft, false, 9);
    Styled(head.addLabel({w - 160, 50, 70, 12}, QStringLiteral("Printed on :")), Qt::AlignLeft,
        false, 9);
    Styled(head.addSystemData({w - 90, 50, 90, 12}, SystemData::Date), Qt::AlignRight, false, 9);
    head.addShape({0, 64, w, 1}, Shape::HorizontalLine);
    Styled(head.addLabel({CustAt, 67, RefAt - CustAt - 4, 10}, QStringLiteral("Customer")),
        Qt::AlignLeft, false, 7);
    Styled(head.addLabel({RefAt, 67, FirstColumnAt - RefAt - 4, 10}, QStringLiteral("Ref No.")),
        Qt::AlignLeft, false, 7);
    // The title labels are built empty and filled from m_keys on each page. They are 16 high with
    // word wrap, so a long key can take two lines.
    for (int i = 0; i < Columns; ++i) {
        lblTitles[size_t(i)]
            = &Styled(head.addLabel(columnFrame(i, 67, 16), {}), Qt::AlignRight, false, 6);
        lblTitles[size_t(i)]->wordWrap = true;
        lblTitles[size_t(i)]->name = QStringLiteral("lblTitle%1").arg(i + 1);
    }
    Styled(head.addLabel({TotalAt, 67, w - TotalAt, 10}, QStringLiteral("Total")), Qt::AlignRight,
        false, 7);
    onBand(head, [this](bool &) { PageHeaderBand1BeforePrint(); });

    // The groups nest in the same order as the query sorts: shift, then warehouse, then sale.
    Group &byShift = Report.addGroup([this] { return Query1.fieldByName(u"SHIFTNO")->value(); });
    byShift.header.height = 16;
    Styled(byShift.header.addLabel({0, 2, 60, 12}, QStringLiteral("Shift No. : ")));
    Styled(byShift.header.addField({60, 2, 80, 12}, Query1, QStringLiteral("SHIFTNO")));

    Group &byWarehouse
        = Report.addGroup([this] { return Query1.fieldByName(u"WHOUSE")->value(); });
    byWarehouse.header.height = 14;
    Styled(byWarehouse.header.addLabel({10, 1, 70, 12}, QStringLiteral("Warehouse : ")));
    Styled(byWarehouse.header.addField({80, 1, 80, 12}, Query1, QStringLiteral("WHOUSE")));

    // One sale: its type and internal line number, so two sales sharing a visible number stay
    // two lines.
    Group &bySale
        = Report.addGroup([this] { return QString(text(u"TRANSTYPE") + u'/' + text(u"LINENO")); });
    // The sale header never prints; it only clears the amount slot as each sale begins.
    onBand(bySale.header, [this](bool &print) {
        QRGroup2BeforePrint();
        print = false;
    });
    // The sale's line is its group footer, so it prints after all of that sale's detail rows have
    // been summed.
    Band &line = bySale.footer;
    line.height = 12;
    Styled(line.addField({CustAt, 0, RefAt - CustAt - 4, 12}, Query1, QStringLiteral("CUSTNAME")),
        Qt::AlignLeft, false, 7);
    Styled(line.addField(
               {RefAt, 0, FirstColumnAt - RefAt - 4, 12}, Query1, QStringLiteral("TRANSNO")),
        Qt::AlignLeft, false, 7);
    for (int i = 0; i < Columns; ++i) {
        lblColumns[size_t(i)]
            = &Styled(line.addLabel(columnFrame(i, 0, 12), {}), Qt::AlignRight, false, 7);
        lblColumns[size_t(i)]->name = QStringLiteral("lblColumn%1").arg(i + 1);
    }
    lblAmount
        = &Styled(line.addLabel({TotalAt, 0, w - TotalAt, 12}, {}), Qt::AlignRight, false, 7);
    lblAmount->name = QStringLiteral("lblAmount");
    // Before printing, the sums fill the labels. After printing, they are carried into the report
    // totals and cleared.
    onBand(
        line, [this](bool &) { QRBand1BeforePrint(); }, [this](bool) { QRBand1AfterPrint(); });

    // Detail rows print only when gDetailedReport is set, but DetailBand1BeforePrint adds every
    // row into the totals either way.
    Band &detail = Report.band(BandType::Detail);
    detail.height = 11;
    Styled(detail.addField({20, 0, 90, 11}, Query1, QStringLiteral("PROD_CODE")), Qt::AlignLeft,
        false, 6);
    Styled(detail.addField({115, 0, 200, 11}, Query1, QStringLiteral("PROD_NAME")), Qt::AlignLeft,
        false, 6);
    Styled(detail.addField({320, 0, 60, 11}, Query1, QStringLiteral("QUANTITY"), MoneyMask),
        Qt::AlignRight, false, 6);
    Styled(detail.addField({385, 0, 70, 11}, Query1, QStringLiteral("UNIT_PRICE"), MoneyMask),
        Qt::AlignRight, false, 6);
    onBand(detail, [this](bool &print) { DetailBand1BeforePrint(print); });

    Band &summary = Report.band(BandType::Summary);
    summary.height = 18;
    summary.addShape({FirstColumnAt, 1, w - FirstColumnAt, 1}, Shape::HorizontalLine);
    for (int i = 0; i < Columns; ++i) {
        lblTotals[size_t(i)]
            = &Styled(summary.addLabel(columnFrame(i, 4, 12), {}), Qt::AlignRight, false, 7);
        lblTotals[size_t(i)]->name = QStringLiteral("lblTotal%1").arg(i + 1);
    }
    lblTotalAmount
        = &Styled(summary.addLabel({TotalAt, 4, w - TotalAt, 12}, {}), Qt::AlignRight, false, 7);
    lblTotalAmount->name = QStringLiteral("lblTotalAmount");
    onBand(
        summary, [this](bool &) { SummaryBand1BeforePrint(); },
        [this](bool) { SummaryBand1AfterPrint(); });
}

void TfmShiftRpt::ReportBeforePrint()
{
    // Once loadColumns has set m_loaded, later runs of the window reuse the same keys.
    if (!m_loaded)
        loadColumns();
}

// The columns are read once, at the first run, and kept: a change of the table shows at the
// next start of the program. Rows numbered outside 1 to 13 name no column and are skipped.
void TfmShiftRpt::loadColumns()
{
    // The table is opened only if it is not already active.
    db::Table &columns = dmRivex->taShiftRpt;
    if (!columns.active())
        columns.open();
    WalkRows(columns, [&columns, this] {
        const qint64 item = columns.fieldByName(u"ITEMNO")->asInteger();
        // An ITEMNO outside 1 to 13 is ignored. When two rows share an ITEMNO, the one walked last
        // overwrites the earlier key.
        if (item < 1 || item > Columns)
            return;
        const QString code = columns.fieldByName(u"PROD_CODE")->asString().trimmed();
        // The key is the trimmed PROD_CODE, or the trimmed DESCRIPTION when the code is blank. If
        // both are blank the key stays empty, and DetailBand1BeforePrint never matches an empty
        // key.
        m_keys[size_t(item - 1)]
            = code.isEmpty() ? columns.fieldByName(u"DESCRIPTION")->asString().trimmed() : code;
    });
    m_loaded = true;
}

void TfmShiftRpt::PageHeaderBand1BeforePrint()
{
    // A till number of "Z" shows "ALL". Otherwise the station's warehouse description is looked
    // up, and it is empty if the warehouse table is not open.
    if (dmRivex->Station.tillNo.trimmed() == QLatin1String("Z")) {
        lblWarehouse->caption = QStringLiteral("ALL");
    } else {
        db::Table &warehouses = dmRivex->taWhouse;
        lblWarehouse->caption = warehouses.active()
            ? warehouses
                  .lookup(QStringLiteral("CODE"), {dmRivex->Station.warehouse},
                      QStringLiteral("DESCRIPTION"))
                  .toString()
                  .trimmed()
            : QString();
    }
    // The titles are reassigned from m_keys on every page.
    for (int i = 0; i < Columns; ++i)
        lblTitles[size_t(i)]->caption = m_keys[size_t(i)];
}

void TfmShiftRpt::QRGroup2BeforePrint()
{
    m_transaction[AmountSlot] = 0;
}

void TfmShiftRpt::DetailBand1BeforePrint(bool &print)
{
    const QString code = text(u"PROD_CODE").trimmed();
    // The last column (index 12) is the default. The loop checks only the first twelve keys, so a
    // product equal to key 13, or matching no key, lands in column 13. For example, code "X" with
    // no match among keys 1 to 12 adds to index 12.
    int column = Columns - 1;
    for (int i = 0; i < Columns - 1; ++i)
        if (!m_keys[size_t(i)].isEmpty() && m_keys[size_t(i)] == code) {
            column = i;
            break;
        }
    // The row's quantity goes to its column and its calculated Total to the amount slot.
    m_transaction[column] += number(u"QUANTITY");
    m_transaction[AmountSlot] += number(u"Total");
    print = gDetailedReport;
}

void TfmShiftRpt::QRBand1BeforePrint()
{
    for (int i = 0; i < Columns; ++i)
        lblColumns[size_t(i)]->caption = FormatAmountOrBlank(m_transaction[i]);
    lblAmount->caption = FormatAmount(m_transaction[AmountSlot]);
}

void TfmShiftRpt::QRBand1AfterPrint()
{
    // The totals are added into m_report before they are zeroed; reversing these two calls would
    // lose the sale.
    m_transaction.addInto(m_report);
    m_transaction.zero();
}

void TfmShiftRpt::SummaryBand1BeforePrint()
{
    for (int i = 0; i < Columns; ++i)
        lblTotals[size_t(i)]->caption = FormatAmountOrBlank(m_report[i]);
    lblTotalAmount->caption = FormatAmount(m_report[AmountSlot]);
}

void TfmShiftRpt::SummaryBand1AfterPrint()
{
    // Zeroing after the summary lets a later run of the same window start its totals from nothing.
    m_report.zero();
}
