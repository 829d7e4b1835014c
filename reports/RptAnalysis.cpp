/*
 * Builds the account analysis. Query1 selects one account's ledger lines for a period and
 * currency, outer-joined to the chart for the account's name and ordered by account and date. The
 * report groups on the account number, and each group opens a new page with the account heading
 * and column captions. The detail band prints each line with its source ledger from SourceOf and
 * its debit or credit, then adds the amount into the running totals tied to the account group. The
 * group footer prints those sums.
 */
#include "reports/RptAnalysis.h"

#include "data/Data.h"

using namespace report;

TfmAnalysis *fmAnalysis = nullptr;

namespace {

// These x positions are shared by the header captions, detail fields and footer sums, so every
// figure lines up under its caption. ColumnWidth is the width of each money column.
constexpr double SourceAt = 130, DebitAt = 230, CreditAt = 310, DetailsAt = 395, ColumnWidth = 76;

} // namespace

QString TfmAnalysis::DesignSql()
{
    // The left join keeps a line whose account has no chart row; its Account name then prints
    // empty. Lines with an empty TransNo are left out. The order by AccountNo must match the
    // account group's key, or one account would break into several pages.
    return QStringLiteral("Select TransNo, Transdate, a.AccountNo, TrnsAmount, Comments,Account,"
                          "Ref_1,a.Tcurrency\n"
                          "from RvGeneral a\n"
                          "Left Join RvAcCharts b On a.AccountNo = b.AccountNo\n"
                          "where a.AccountNo = :maccount\n"
                          "And a.TransNo <> ''\n"
                          "And Transdate >= :mfromdate\n"
                          "And Transdate <= :mtodate\n"
                          "And a.TCurrency = :mtype\n"
                          "order by a.AccountNo,Transdate");
}

QString TfmAnalysis::SourceOf(const QString &ref1)
{
    // Both sides are trimmed before comparing, so leading or trailing blanks on either side do not
    // stop a match.
    const QString ref = ref1.trimmed();
    if (!ref.isEmpty()) {
        const LedgerAccounts &company = dmRivex->Accounts;
        // The tests run in this order, so the first match wins. A reference equal to both the
        // cash-book and the debtors control account gives Cashbook.
        if (ref == company.cashbook.trimmed())
            return QStringLiteral("Cashbook");
        if (ref == company.debtors.trimmed())
            return QStringLiteral("Debtors Ledger");
        if (ref == company.creditors.trimmed())
            return QStringLiteral("Creditors Ledger");
    }
    // An empty reference, or one that matches none of the three control accounts, falls back to
    // General Ledger.
    return QStringLiteral("General Ledger");
}

TfmAnalysis::TfmAnalysis()
    : ReportWindow(QStringLiteral("Account Analysis"), QPageLayout::Portrait)
{
    Query1.setSql(DesignSql());
    Query1.setParam(QStringLiteral("maccount"), QStringLiteral("5000"));
    Query1.setParam(QStringLiteral("mtype"), QStringLiteral("LOC"));
    const double w = pageWidth();

    addStandardPageHeader(QStringLiteral("ACCOUNT ANALYSIS"), Period::FromTo);

    Group &byAccount
        = Report.addGroup([this] { return Query1.fieldByName(u"AccountNo")->asString(); });
    // The totals hold one slot per enum entry: Debits, Credits and Balance, so Sums is 3.
    m_sums = &totals(Sums, &byAccount);
    Band &header = byAccount.header;
    // Each account starts on a fresh page.
    header.forceNewPage = true;
    header.height = 46;
    Styled(header.addLabel({0, 2, 60, 12}, QStringLiteral("Account : ")), {}, true);
    Styled(header.addField({60, 2, 100, 12}, Query1, QStringLiteral("AccountNo")), {}, true);
    Styled(header.addLabel({170, 2, 60, 12}, QStringLiteral("Account : ")), {}, true);
    Styled(header.addField({230, 2, 250, 12}, Query1, QStringLiteral("Account")), {}, true);
    Styled(header.addLabel({0, 28, 60, 12}, QStringLiteral("Journal")), {}, true);
    Styled(header.addLabel({SourceAt, 28, 90, 12}, QStringLiteral("Reference")), {}, true);
    Styled(header.addLabel({DebitAt, 28, ColumnWidth, 12}, QStringLiteral("Debit")),
        Qt::AlignRight, true);
    Styled(header.addLabel({CreditAt, 28, ColumnWidth, 12}, QStringLiteral("Credit")),
        Qt::AlignRight, true);
    Styled(header.addLabel({DetailsAt, 28, 80, 12}, QStringLiteral("Details")), {}, true);
    header.addShape({0, 42, w, 1}, Shape::HorizontalLine);

    Band &detail = Report.band(BandType::Detail);
    detail.height = 12;
    Styled(detail.addField({0, 0, 60, 12}, Query1, QStringLiteral("TransNo")));
    Styled(detail.addField({62, 0, 62, 12}, Query1, QStringLiteral("Transdate")));
    Styled(
        detail.addExpression({SourceAt, 0, 96, 12}, [this] { return SourceOf(text(u"Ref_1")); }));
    addDebitCredit(detail, DebitAt, CreditAt, ColumnWidth);
    Styled(detail.addField({DetailsAt, 0, w - DetailsAt, 12}, Query1, QStringLiteral("Comments")));
    onBand(detail, [this](bool &) {
        const double a = number(u"TrnsAmount");
        // countDebitCredit fills the first two slots of the totals. The assert pins Debits and
        // Credits to 0 and 1, so reordering the enum breaks the build instead of swapping the
        // columns.
        static_assert(Debits == 0 && Credits == 1);
        // Balance adds the signed amount: lines of 100 and -40 leave Balance at 60.
        countDebitCredit(*m_sums, a);
        (*m_sums)[Balance] += a;
    });

    Band &foot = byAccount.footer;
    foot.height = 18;
    // The rule runs from the debit column's left edge to the credit column's right edge: 230 to
    // 386, a width of 156.
    foot.addShape({DebitAt, 1, CreditAt + ColumnWidth - DebitAt, 1}, Shape::HorizontalLine);
    Styled(foot.addExpression(
               {DebitAt, 4, ColumnWidth, 12}, [this] { return FormatAmount((*m_sums)[Debits]); }),
        Qt::AlignRight, true);
    Styled(foot.addExpression({CreditAt, 4, ColumnWidth, 12},
               [this] { return FormatAmount((*m_sums)[Credits]); }),
        Qt::AlignRight, true);
    Styled(foot.addLabel({DetailsAt, 4, 50, 12}, QStringLiteral("Balance")), {}, true);
    Styled(foot.addExpression({DetailsAt + 50, 4, ColumnWidth, 12},
               [this] { return FormatAmount((*m_sums)[Balance]); }),
        Qt::AlignRight, true);

    addStandardPageFooter();
}
