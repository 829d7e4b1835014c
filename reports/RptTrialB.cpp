/*
 * Builds the summary trial balance. Its query returns one summed row per account for :mfromDate to
 * :mtoDate in currency :mtype, which defaults to "LOC", and the report groups those rows by
 * account. The detail hook adds each row into the Account slot of m_sums without printing. The
 * account footer shows that balance as a debit or a credit and adds it to Debits or Credits; its
 * after-print hook then resets Account to zero. The summary band prints the two column totals.
 */
#include "reports/RptTrialB.h"

#include <cmath>

using namespace report;

TfmTrialBalance *fmTrialBalance = nullptr;

namespace {

constexpr double DebitAt = 330, CreditAt = 420, ColumnWidth = 86;

} // namespace

QString TfmTrialBalance::DesignSql()
{
    // The engine adds each account's lines up, so the report reads one row per account rather
    // than every line of the period; the report adds the rows of an account as it would lines.
    return QStringLiteral("Select a.AccountNo, Account, Sum(TrnsAmount) As TrnsAmount,"
                          " a.Tcurrency\n"
                          "from RvGeneral a\n"
                          "Left Join RvAcCharts b On a.AccountNo = b.AccountNo\n"
                          "Where a.TransNo <> ''\n"
                          "And Transdate >= :mfromDate\n"
                          "And Transdate <= :mtoDate\n"
                          "And a.Tcurrency = :mtype\n"
                          "Group By a.AccountNo, Account, a.Tcurrency\n"
                          "Order By a.AccountNo");
}

TfmTrialBalance::TfmTrialBalance()
    : ReportWindow(QStringLiteral("Summary Trial Balance"), QPageLayout::Portrait)
{
    Query1.setSql(DesignSql());
    Query1.setParam(QStringLiteral("mtype"), QStringLiteral("LOC"));
    const double w = pageWidth();

    Band &head = addStandardPageHeader(QStringLiteral("SUMMARY TRIAL BALANCE"), Period::AsAt);
    // The column captions start under the standard header's own items; the header then grows by 18
    // points to hold them and the rule at y + 14.
    const double y = head.height;
    Styled(head.addLabel({0, y, 60, 12}, QStringLiteral("Code")), {}, true);
    Styled(head.addLabel({70, y, 250, 12}, QStringLiteral("Account")), {}, true);
    Styled(head.addLabel({DebitAt, y, ColumnWidth, 12}, QStringLiteral("Debit")), Qt::AlignRight,
        true);
    Styled(head.addLabel({CreditAt, y, ColumnWidth, 12}, QStringLiteral("Credit")), Qt::AlignRight,
        true);
    head.addShape({0, y + 14, w, 1}, Shape::HorizontalLine);
    head.height = y + 18;

    Group &byAccount
        = Report.addGroup([this] { return Query1.fieldByName(u"AccountNo")->asString(); });
    // Slots Account, Debits and Credits; Sums, which is 3, is their count.
    m_sums = &totals(Sums);
    // The group header prints nothing; the group only marks where an account ends, so its footer
    // prints once per account.
    onBand(byAccount.header, [](bool &print) { print = false; });

    Band &detail = Report.band(BandType::Detail);
    onBand(detail, [this](bool &print) {
        (*m_sums)[Account] += number(u"TrnsAmount");
        print = false;
    });

    Band &foot = byAccount.footer;
    foot.height = 12;
    Styled(foot.addField({0, 0, 66, 12}, Query1, QStringLiteral("AccountNo")));
    Styled(foot.addField({70, 0, 250, 12}, Query1, QStringLiteral("Account")));
    Styled(foot.addExpression({DebitAt, 0, ColumnWidth, 12},
               [this] {
                   // A positive balance shows as a debit, for example 250 shows 250.00 here; zero
                   // or negative leaves this cell empty.
                   const double b = (*m_sums)[Account];
                   return b > 0 ? FormatAmount(b) : QString();
               }),
        Qt::AlignRight);
    Styled(foot.addExpression({CreditAt, 0, ColumnWidth, 12},
               [this] {
                   const double b = (*m_sums)[Account];
                   // A zero or negative balance shows without its sign, for example -250 shows
                   // 250.00 under Credit.
                   return b > 0 ? QString() : FormatAmount(-b);
               }),
        Qt::AlignRight);
    onBand(
        foot,
        [this](bool &print) {
            // The balance joins Debits or Credits before the print decision, so an account of
            // 0.004 stays hidden but still adds 0.004 to Debits.
            const double b = (*m_sums)[Account];
            (*m_sums)[b > 0 ? Debits : Credits] += b;
            print = std::fabs(b) >= 0.005;
        },
        [this](bool) { (*m_sums)[Account] = 0; });

    Band &summary = Report.band(BandType::Summary);
    summary.height = 18;
    summary.addShape({DebitAt, 1, CreditAt + ColumnWidth - DebitAt, 1}, Shape::HorizontalLine);
    Styled(summary.addExpression(
               {DebitAt, 4, ColumnWidth, 12}, [this] { return FormatAmount((*m_sums)[Debits]); }),
        Qt::AlignRight, true);
    // Credits holds a negative sum; it is negated for display, so -1200 prints as 1200.00.
    Styled(summary.addExpression({CreditAt, 4, ColumnWidth, 12},
               [this] { return FormatAmount(-(*m_sums)[Credits]); }),
        Qt::AlignRight, true);

    addStandardPageFooter();
}
