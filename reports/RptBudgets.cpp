/*
 * Builds the landscape budget estimates. Query1 reads budgets outer-joined to department, chart
 * and budget category, ordered by department then category so the two nested groups break in step.
 * A calculated Total adds each row's twelve monthly fields. The detail band adds every month and
 * the total into both the category and department running totals, then hides rows whose total is
 * not above zero. AddMonths lays the thirteen sums out in both group footers, under the same
 * columns as the detail.
 */
#include "reports/RptBudgets.h"

using namespace report;

TfmBudgets *fmBudgets = nullptr;

namespace {

const QString DetailMask = QStringLiteral("###,###,###,##0.00");
constexpr double FirstMonthAt = 70, ColumnWidth = 54;

// Column i starts at 70 + i × 54 and is 51 wide, leaving a 3-point gap. The Total column, i = 12,
// starts at 718.
QRectF column(int i, double top)
{
    return {FirstMonthAt + i * ColumnWidth, top, ColumnWidth - 3, 11};
}

} // namespace

QString TfmBudgets::DesignSql()
{
    // The budget columns come first, so BUDGET_1..12 are the budget's, not the chart's.
    return QStringLiteral("Select * from Rvbudgets a\n"
                          "Left Join Rvdepartments b On a.Department = b.Code\n"
                          "Left Join RvAccharts c On a.Accountno = c.Accountno\n"
                          "Left Join RvBCategory d On c.Scode1 = d.Code\n"
                          "Order by a.Department, c.Scode1");
}

TfmBudgets::TfmBudgets()
    : ReportWindow(QString(), QPageLayout::Landscape)
{
    Report.printIfEmpty = true; // a page of headings also without rows
    Query1.setSql(DesignSql());
    Query1.addCalcField(QStringLiteral("Total"), db::FieldType::Double)->displayFormat
        = DetailMask;
    // The total is recomputed for each record: twelve months of 100 give 1200.
    Query1.onCalcFields = [](db::DataSet &ds) {
        double total = 0;
        for (int m = 1; m <= 12; ++m)
            total += ds.fieldByName(QStringLiteral("BUDGET_%1").arg(m))->asFloat();
        ds.fieldByName(u"Total")->setValue(total);
    };
    const double w = pageWidth();

    Band &head = Report.band(BandType::PageHeader);
    addCompanyName(head, {0, 0, w, 18});
    addHeading(head, {0, 20, w, 16}, QStringLiteral("PROPOSED BUDGET ESTIMATES - "));
    addPageNumber(head, {w - 120, 20, 120, 12});
    const char *captions[] = {"January", "February", "March", "April", "May", "June", "July",
        "August", "September", "October", "November", "December", "Total"};
    Styled(head.addLabel({0, 40, FirstMonthAt, 11}, QStringLiteral("Item")), {}, true, 7);
    // Sums is 13, so this covers the twelve months plus Total; captions must hold that many
    // entries.
    for (int i = 0; i < Sums; ++i)
        Styled(head.addLabel(column(i, 40), captions[i]), Qt::AlignRight, true, 7);
    head.addShape({0, 53, w, 1}, Shape::HorizontalLine);
    head.height = 56;

    Group &byDepartment
        = Report.addGroup([this] { return Query1.fieldByName(u"DEPARTMENT")->asString(); });
    Group &byCategory
        = Report.addGroup([this] { return Query1.fieldByName(u"SCODE1")->asString(); });
    m_department = &totals(Sums, &byDepartment);
    m_category = &totals(Sums, &byCategory);

    byDepartment.header.forceNewPage = true;
    byDepartment.header.height = 15;
    Styled(byDepartment.header.addLabel({0, 2, 70, 12}, QStringLiteral("Department : ")), {}, true,
        9);
    Styled(byDepartment.header.addField({70, 2, 300, 12}, Query1, QStringLiteral("DESCRIPTION")),
        {}, true, 9);
    // An empty query prints no department.
    onBand(byDepartment.header, [this](bool &print) { print = Query1.hasRecord(); });

    byCategory.header.height = 13;
    Label &name = Styled(byCategory.header.addLabel({10, 1, 300, 11}, {}), {}, true);
    // The caption is set each time a category header prints, so it shows the current row's
    // category description. The italic font is reapplied each time as well.
    onBand(byCategory.header, [this, &name](bool &) {
        name.caption = text(u"Description_1").trimmed();
        name.font.setItalic(true);
    });

    Band &detail = Report.band(BandType::Detail);
    detail.height = 24;
    Styled(detail.addField({20, 0, 300, 11}, Query1, QStringLiteral("Account")), Qt::AlignLeft,
        false, 7);
    for (int m = 0; m < Months; ++m)
        Styled(detail.addField(
                   column(m, 12), Query1, QStringLiteral("BUDGET_%1").arg(m + 1), DetailMask),
            Qt::AlignRight, false, 7);
    Styled(detail.addField(column(Months, 12), Query1, QStringLiteral("Total"), DetailMask),
        Qt::AlignRight, false, 7);
    // The sums are added before the print decision, so a hidden row still counts. A row totalling
    // -50 is not printed but lowers both sums by 50.
    onBand(detail, [this](bool &print) {
        for (int m = 0; m < Months; ++m) {
            const double v = Query1.fieldByName(QStringLiteral("BUDGET_%1").arg(m + 1))->asFloat();
            (*m_category)[m] += v;
            (*m_department)[m] += v;
        }
        const double total = number(u"Total");
        (*m_category)[Months] += total;
        (*m_department)[Months] += total;
        print = total > 0;
    });

    byCategory.footer.height = 14;
    // AddMonths draws its rule at top - 2, so this category footer's rule sits at y 0.
    AddMonths(
        byCategory.footer, 2, [this](int i) { return (*m_category)[i]; }, false);
    byDepartment.footer.height = 16;
    Styled(byDepartment.footer.addLabel({0, 3, 60, 11}, QStringLiteral("TOTAL")), {}, true, 7);
    AddMonths(
        byDepartment.footer, 3, [this](int i) { return (*m_department)[i]; }, true);

    addStandardPageFooter();
}

// Draws a rule across all thirteen columns, from x 70 for 702 points. Each expression copies value
// and i, so each column reads its own sum at the moment the footer prints.
void TfmBudgets::AddMonths(Band &band, double top, std::function<double(int)> value, bool bold)
{
    band.addShape({FirstMonthAt, top - 2, Sums * ColumnWidth, 1}, Shape::HorizontalLine);
    for (int i = 0; i < Sums; ++i)
        Styled(band.addExpression(column(i, top), [value, i] { return FormatAmount(value(i)); }),
            Qt::AlignRight, bold, 7);
}
