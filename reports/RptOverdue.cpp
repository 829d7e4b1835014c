/*
 * Prints the overdue listing from Query1, an inner join of documents and clients, so a document
 * with no client row is left out. The calculated Open field holds each row's still-open amount
 * from OpenAmount on its status, net and amount paid. Rows group by customer number in the query's
 * order. Each detail row's Open is added after it prints into the customer's and the report's
 * one-slot totals, which the customer footer and the summary show. SetToday only sets the date and
 * leaves the query closed.
 */
#include "reports/RptOverdue.h"

#include "reports/DebitCredit.h"

using namespace report;

TfmOverdueRpt *fmOverdueRpt = nullptr;

namespace {

const QString ValueMask = QStringLiteral("###,###,###,##0.00");

constexpr double NumberAt = 40, TypeAt = 120, DateAt = 170, DueAt = 250, ValueAt = 330,
                 ValueWidth = 100;

} // namespace

TfmOverdueRpt::TfmOverdueRpt()
    : ReportWindow(QStringLiteral("OverDue Accounts Listing"), QPageLayout::Portrait)
{
    // Paid documents (PD) are left out; ordering by customer number first keeps each customer's
    // rows together for the group.
    Query1.setSql(QStringLiteral("Select * from RvSales a, RvClients b\n"
                                 "Where a.Custno = b.Custno\n"
                                 "And a.Transst <> 'PD'\n"
                                 "And ((Transtype = 'INV') or (Transtype = 'CSL'))\n"
                                 "And Transdate <= :mtodate\n"
                                 "Order by b.Custno, Transno,Transtime"));
    // What is still open of each document, as the statements and the ageing count it.
    Query1.addCalcField(QStringLiteral("Open"), db::FieldType::Double)->displayFormat = ValueMask;
    // Each calc pass reads TRANSST, TRANSNET and AMOUNTPAID from the current row, so the query
    // must return these columns, as Select * does.
    Query1.onCalcFields = [](db::DataSet &ds) {
        ds.fieldByName(u"Open")->setValue(OpenAmount(ds.fieldByName(u"TRANSST")->asString(),
            ds.fieldByName(u"TRANSNET")->asFloat(), ds.fieldByName(u"AMOUNTPAID")->asFloat()));
    };
    Report.page.margins = QMarginsF(36, 36, 36, 36); // 12.7 mm

    const double w = pageWidth();
    Band &head = Report.band(BandType::PageHeader);
    addCompanyName(head, {0, 0, w, 18});
    Label &heading = head.addLabel({0, 20, w, 16}, QStringLiteral("OverDue Accounts Listing"));
    heading.font = ReportFont(11, true);
    heading.alignment = Qt::AlignHCenter | Qt::AlignTop;
    addPeriod(head, {0, 38, w, 14}, Period::AsAt);
    addPageNumber(head, {w - 120, 38, 120, 12}, QStringLiteral("Page : "));
    const std::pair<double, const char *> captions[]
        = {{NumberAt, "Number"}, {TypeAt, "Type"}, {DateAt, "Date"}, {DueAt, "Date Due"}};
    for (const auto &[x, caption] : captions)
        Styled(head.addLabel({x, 56, 75, 12}, QLatin1String(caption)), {}, true);
    Styled(head.addLabel({ValueAt, 56, ValueWidth, 12}, QStringLiteral("Value")), Qt::AlignRight,
        true);
    head.height = 72;

    Group &byCustomer = Report.addGroup([this] { return Query1.fieldByName(u"CUSTNO")->value(); });
    m_customer = &totals(1, &byCustomer);
    m_all = &totals(1);
    byCustomer.header.height = 14;
    Styled(byCustomer.header.addField({0, 1, 60, 12}, Query1, QStringLiteral("CUSTNO")), {}, true);
    Styled(byCustomer.header.addField({60, 1, 250, 12}, Query1, QStringLiteral("CUSTNAME")), {},
        true);
    // CURR_BAL is the client's stored balance, not a sum made here, so it need not equal the
    // footer total under it.
    Styled(byCustomer.header.addField(
               {ValueAt, 1, ValueWidth, 12}, Query1, QStringLiteral("CURR_BAL"), ValueMask),
        Qt::AlignRight, true);

    Band &detail = Report.band(BandType::Detail);
    detail.height = 12;
    Styled(detail.addField({NumberAt, 0, 75, 12}, Query1, QStringLiteral("TRANSNO")));
    Styled(detail.addField({TypeAt, 0, 45, 12}, Query1, QStringLiteral("TRANSTYPE")));
    Styled(detail.addField({DateAt, 0, 75, 12}, Query1, QStringLiteral("TRANSDATE")));
    Styled(detail.addField({DueAt, 0, 75, 12}, Query1, QStringLiteral("DUEDATE")));
    Styled(
        detail.addField({ValueAt, 0, ValueWidth, 12}, Query1, QStringLiteral("Open"), ValueMask),
        Qt::AlignRight);
    // The after-print hook ignores its printed flag, so every row the detail band reaches is
    // counted.
    onBand(detail, {}, [this](bool) {
        (*m_customer)[0] += number(u"Open");
        (*m_all)[0] += number(u"Open");
    });

    byCustomer.footer.height = 15;
    Styled(byCustomer.footer.addExpression(
               {ValueAt, 2, ValueWidth, 12}, [this] { return FormatAmount((*m_customer)[0]); }),
        Qt::AlignRight, true);

    Band &summary = Report.band(BandType::Summary);
    summary.height = 16;
    Styled(summary.addExpression(
               {ValueAt, 3, ValueWidth, 12}, [this] { return FormatAmount((*m_all)[0]); }),
        Qt::AlignRight, true);

    Band &foot = Report.band(BandType::PageFooter);
    foot.height = 14;
    SystemText &printed
        = foot.addSystemData({0, 2, 300, 12}, SystemData::Time, QStringLiteral("Printed On : "));
    printed.font = ReportFont(8);
}

// Closing first lets the new date apply when the query next opens; it is not reopened here.
void TfmOverdueRpt::SetToday()
{
    Query1.close();
    Query1.setParam(QStringLiteral("mtodate"), QDate::currentDate());
}
