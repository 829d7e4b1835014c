/*
 * Prints the over-limit list from Query1's unpaid and part-paid documents of one currency up to a
 * date, joined to their clients and grouped by customer. The group header and every detail row are
 * hidden: the detail hook only adds each row's debit minus credit into the customer's balance. The
 * customer footer carries the whole line, reading the limit from the current row and the balance
 * and excess from the totals. It prints only when the excess reaches half a cent, and only then
 * adds the balance and excess into the report totals the summary shows. SetToday sets the date and
 * currency and leaves the query closed.
 */
#include "reports/RptOverlimit.h"

#include "platform/ui/Application.h"
#include "reports/DebitCredit.h"

#include <cmath>

using namespace report;

TfmOverLimitRpt *fmOverLimitRpt = nullptr;

namespace {

const QString LimitMask = QStringLiteral("###,###,###,##0.00");
constexpr double LimitAt = 250, BalanceAt = 340, OverAt = 430, AmountWidth = 86;

} // namespace

TfmOverLimitRpt::TfmOverLimitRpt()
    : ReportWindow(QStringLiteral("Debtors Over Credit Limit"), QPageLayout::Portrait)
{
    // There is no document type filter, so every type that is not paid counts toward the balance.
    Query1.setSql(QStringLiteral(
        "Select a.CustNo,CustName,TransNo,TransType,TransNet,TransDate,Transst, Add1,Add2,Town, "
        "Comments,Credit_lmt\n"
        "From RvSales a,RvClients b\n"
        "Where a.CustNo = b.CustNo\n"
        "And Transdate <= :mtoDate\n"
        "And a.TCurrency = :mcurr\n"
        "And Transst <> 'PD'\n"
        "Order By a.CustNo,TransDate,Transtype, TransNo"));
    Report.page.margins = QMarginsF(28.35, 28.35, 28.35, 28.35); // 10 mm
    // The report is not printed when the query returns no rows.
    Report.printIfEmpty = false;

    const double w = pageWidth();
    Band &head = Report.band(BandType::PageHeader);
    addCompanyName(head, {0, 0, w, 18});
    Label &heading = head.addLabel({0, 20, w, 16}, QStringLiteral("Debtors Over Credit Limit"));
    heading.font = ReportFont(11, true);
    heading.alignment = Qt::AlignHCenter | Qt::AlignTop;
    addPageNumber(head, {w - 120, 38, 120, 12}, QStringLiteral("Page : "));
    // The as-at date comes from the query's mtodate parameter when the header prints.
    ExprText &asAt = head.addExpression({0, 38, 300, 12}, [this] {
        return QStringLiteral("OverLimit As At : ")
            + ui::Application::dateToStr(Query1.param(QStringLiteral("mtodate")).toDate());
    });
    asAt.font = ReportFont(9);
    Styled(head.addLabel({0, 56, 60, 12}, QStringLiteral("Code")), {}, true);
    Styled(head.addLabel({60, 56, 180, 12}, QStringLiteral("Customer Name")), {}, true);
    const std::pair<double, const char *> amounts[]
        = {{LimitAt, "Credit Limit"}, {BalanceAt, "Balance"}, {OverAt, "Amount Over Limit"}};
    for (const auto &[x, caption] : amounts)
        Styled(
            head.addLabel({x, 56, AmountWidth, 12}, QLatin1String(caption)), Qt::AlignRight, true);
    head.height = 72;

    Group &byCustomer = Report.addGroup([this] { return Query1.fieldByName(u"CustNo")->value(); });
    m_balance = &totals(1, &byCustomer);
    m_totals = &totals(2);
    onBand(byCustomer.header, [](bool &print) { print = false; });

    Band &detail = Report.band(BandType::Detail);
    detail.height = 12;
    onBand(detail, [this](bool &print) { DetailBandBeforePrint(print); });

    Band &footer = byCustomer.footer;
    footer.height = 14;
    Styled(footer.addField({0, 1, 60, 12}, Query1, QStringLiteral("CustNo")));
    Styled(footer.addField({60, 1, 180, 12}, Query1, QStringLiteral("CustName")));
    Styled(footer.addField(
               {LimitAt, 1, AmountWidth, 12}, Query1, QStringLiteral("Credit_Lmt"), LimitMask),
        Qt::AlignRight);
    Styled(footer.addExpression(
               {BalanceAt, 1, AmountWidth, 12}, [this] { return FormatAmount((*m_balance)[0]); }),
        Qt::AlignRight);
    Styled(footer.addExpression(
               {OverAt, 1, AmountWidth, 12}, [this] { return FormatAmount(overLimit()); }),
        Qt::AlignRight);
    onBand(
        footer, [this](bool &print) { CustomerFooterBeforePrint(print); },
        [this](bool printed) {
            if (!printed)
                return;
            (*m_totals)[0] += (*m_balance)[0];
            (*m_totals)[1] += overLimit();
        });

    Band &summary = Report.band(BandType::Summary);
    summary.height = 16;
    Styled(summary.addLabel({60, 3, 100, 12}, QStringLiteral("Total ")), {}, true);
    Styled(summary.addExpression(
               {BalanceAt, 3, AmountWidth, 12}, [this] { return FormatAmount((*m_totals)[0]); }),
        Qt::AlignRight, true);
    Styled(summary.addExpression(
               {OverAt, 3, AmountWidth, 12}, [this] { return FormatAmount((*m_totals)[1]); }),
        Qt::AlignRight, true);

    Band &foot = Report.band(BandType::PageFooter);
    foot.height = 14;
    addPrintedOn(foot, {0, 2, 300, 12});
}

void TfmOverLimitRpt::SetToday()
{
    Query1.close();
    Query1.setParam(QStringLiteral("mtodate"), QDate::currentDate());
    Query1.setParam(QStringLiteral("mcurr"), QStringLiteral("LOC"));
}

// Positive means over: a balance of 1200 against a limit of 1000 gives 200.
double TfmOverLimitRpt::overLimit() const
{
    return (*m_balance)[0] - number(u"Credit_Lmt");
}

void TfmOverLimitRpt::DetailBandBeforePrint(bool &print)
{
    // TransNet is passed both signed and as its absolute value; the balance grows by the debit and
    // shrinks by the credit.
    const DebitCredit dc = SplitDebitCredit(
        text(u"TransType"), number(u"TransNet"), std::fabs(number(u"TransNet")));
    (*m_balance)[0] += dc.debit - dc.credit;
    print = false;
}

// A balance of 1000.004 against a limit of 1000 is 0.004 over, under half a cent, so that
// customer's line does not print.
void TfmOverLimitRpt::CustomerFooterBeforePrint(bool &print)
{
    // Money is over the limit only by half a cent or more.
    print = overLimit() >= 0.005;
}
