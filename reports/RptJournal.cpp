/*
 * Prints the journal audit trail from Query1's ledger lines, grouped by TransNo in the order the
 * query sorts them. The detail hook adds each line's TrnsAmount into the reference's debit and
 * credit slots whether or not the line prints. Each reference footer shows those two sums and,
 * only when it prints, adds them into the grand totals that the summary shows. With
 * gDetailedReport clear the header and lines are hidden and a footer prints only for an unbalanced
 * reference, so the grand totals then cover those references alone.
 */
#include "reports/RptJournal.h"

#include "data/VarGlobal.h"

#include <cmath>

using namespace report;

TfmJournal *fmJournal = nullptr;

namespace {

// Column x positions in points; the two amount columns are ColumnWidth wide, so the credit column
// ends at 505.
constexpr double DateAt = 70, CommentsAt = 140, DebitAt = 340, CreditAt = 425, ColumnWidth = 80;

} // namespace

QString TfmJournal::DesignSql()
{
    // The left join keeps a line whose account is not in the chart, with a blank Account. Ordering
    // by TransNo first keeps each reference's lines together, as the TransNo group needs.
    return QStringLiteral("Select TransNo,TransDate,a.AccountNo,TrnsAmount,Comments,Account,"
                          "a.TCurrency\n"
                          "from RvGeneral a\n"
                          "Left Join RvAcCharts b On a.AccountNo = b.AccountNo\n"
                          "Where a.TransNo <> ''\n"
                          "And TransDate >= :mfromDate\n"
                          "And TransDate <= :mtoDate\n"
                          "And a.TCurrency = :mtype\n"
                          "Order by TransNo,Transdate,a.AccountNo");
}

TfmJournal::TfmJournal()
    : ReportWindow(QStringLiteral("General Ledger Audit Trail"), QPageLayout::Portrait)
{
    Query1.setSql(DesignSql());
    // Only the currency parameter is set here; the date parameters are not.
    Query1.setParam(QStringLiteral("mtype"), QStringLiteral("LOC"));
    const double w = pageWidth();

    Band &head = addStandardPageHeader(
        QStringLiteral("GENERAL LEDGER JOURNAL AUDIT TRAIL"), Period::FromTo);
    const double y = head.height;
    const char *captions[] = {"Number ", "Date", "Comments", "Debit", "Credit"};
    const double at[] = {0, DateAt, CommentsAt, DebitAt, CreditAt};
    for (int i = 0; i < 5; ++i)
        Styled(head.addLabel({at[i], y, i < 3 ? 66.0 : ColumnWidth, 12}, captions[i]),
            i < 3 ? Qt::AlignLeft : Qt::AlignRight, true);
    head.addShape({0, y + 14, w, 1}, Shape::HorizontalLine);
    head.height = y + 18;

    Group &byReference
        = Report.addGroup([this] { return Query1.fieldByName(u"TransNo")->asString(); });
    m_grand = &totals(Sums);
    m_reference = &totals(Sums, &byReference);
    Band &header = byReference.header;
    header.height = 13;
    Styled(header.addField({0, 1, 66, 12}, Query1, QStringLiteral("TransNo")), {}, true);
    Styled(header.addField({DateAt, 1, 66, 12}, Query1, QStringLiteral("TransDate")), {}, true);
    Styled(header.addField(
               {CommentsAt, 1, DebitAt - CommentsAt, 12}, Query1, QStringLiteral("Comments")),
        {}, true);
    onBand(header, [](bool &print) { print = gDetailedReport; });

    Band &detail = Report.band(BandType::Detail);
    detail.height = 12;
    Styled(detail.addField({20, 0, 60, 12}, Query1, QStringLiteral("AccountNo")));
    Styled(detail.addField(
        {CommentsAt, 0, DebitAt - CommentsAt, 12}, Query1, QStringLiteral("Account")));
    addDebitCredit(detail, DebitAt, CreditAt, ColumnWidth);
    onBand(detail, [this](bool &print) {
        // Slot 0 must hold the debits and slot 1 the credits, the order the footer and summary
        // read them in; reordering the enum stops the build instead of swapping the columns.
        static_assert(Debits == 0 && Credits == 1);
        countDebitCredit(*m_reference, number(u"TrnsAmount"));
        print = gDetailedReport;
    });

    Band &foot = byReference.footer;
    foot.height = 15;
    // The footer names the reference only when the header, which already shows it, is hidden.
    Styled(foot.addExpression(
               {0, 2, 66, 12}, [this] { return gDetailedReport ? QString() : text(u"TransNo"); }),
        {}, true);
    Styled(foot.addExpression({DebitAt, 2, ColumnWidth, 12},
               [this] { return FormatAmount((*m_reference)[Debits]); }),
        Qt::AlignRight, true);
    Styled(foot.addExpression({CreditAt, 2, ColumnWidth, 12},
               [this] { return FormatAmount((*m_reference)[Credits]); }),
        Qt::AlignRight, true);
    onBand(
        foot,
        [this](bool &print) {
            // A reference prints in summary mode only when its sums differ by half a cent or more:
            // debits 100.00 and credits 99.996 differ by 0.004 and stay hidden.
            print = gDetailedReport
                || std::fabs((*m_reference)[Debits] - (*m_reference)[Credits]) >= 0.005;
        },
        [this](bool printed) {
            if (printed)
                m_reference->addInto(*m_grand);
        });

    Band &summary = Report.band(BandType::Summary);
    summary.height = 18;
    // The rule spans both amount columns, from 340 to 505.
    summary.addShape({DebitAt, 1, CreditAt + ColumnWidth - DebitAt, 1}, Shape::HorizontalLine);
    Styled(summary.addExpression(
               {DebitAt, 4, ColumnWidth, 12}, [this] { return FormatAmount((*m_grand)[Debits]); }),
        Qt::AlignRight, true);
    Styled(summary.addExpression({CreditAt, 4, ColumnWidth, 12},
               [this] { return FormatAmount((*m_grand)[Credits]); }),
        Qt::AlignRight, true);

    addStandardPageFooter();
}
