/*
 * Lists each sales document of one type, period and currency from RvSales, each followed by the
 * ledger postings of its reference Ref_no from RvGeneral. Query1 drives the detail band. Before
 * each document prints, DetailBand1BeforePrint adds its gross, VAT and net to m_report and reopens
 * Query2 on its Ref_no, so the sub-detail that follows walks that document's postings. Each
 * posting goes to the debit or the credit column and into m_postings, which the sub-detail footer
 * prints and then zeroes for the next document. The summary prints m_report, which is never
 * zeroed, so it holds the sum for the whole run.
 */
#include "reports/RptTransJournal.h"

using namespace report;

TfmTransJournalRpt *fmTransJournalRpt = nullptr;

namespace {

enum { Debit, Credit };
// The three document amounts by column: index i prints at amountFrame(i) and is summed into
// m_report[i].
const char16_t *const Amounts[] = {u"TRNSAMOUNT", u"TRANSVAT", u"TRANSNET"};
constexpr double AmountsAt = 220, AmountStep = 62, AmountWidth = 58, DateAt = 410, JournalAt = 470;

// The frame of amount column i. Column 0 starts at 220 and each next one is 62 further on, so
// column 2 spans 344 to 402. Debit and credit reuse columns 1 and 2.
QRectF amountFrame(int i, double top = 1)
{
    return {AmountsAt + i * AmountStep, top, AmountWidth, 12};
}

} // namespace

TfmTransJournalRpt::TfmTransJournalRpt()
    : ReportWindow(QStringLiteral("Audit Trail"), QPageLayout::Portrait)
    , m_postings(totals(2))
    , m_report(totals(3))
{
    Query1.setSql(QStringLiteral(
        "Select TransNo, TransDate, a.CustNo, CustName, TrnsAmount, TransDisc, TransVat,"
        " TransLevy, TransNet, TransType, VSP, a.Tcurrency, a.Ref_no\n"
        "From RvSales a\n"
        "Left Join RvClients b On a.CustNo = b.CustNo\n"
        "Where TransType = :mType\n"
        "And TransDate >= :mfromDate\n"
        "And TransDate <= :mtoDate\n"
        "And a.Tcurrency = :mcurrency\n"
        "Order By TransType, TransNo, TransDate"));
    // The postings of one ledger reference.
    Query2.setSql(QStringLiteral("Select *\n"
                                 "From RvGeneral a\n"
                                 "Left Join Rvaccharts b On a.Accountno = b.Accountno\n"
                                 "Where a.Transno = :mTransNo And a.Transno <> ''\n"
                                 "Order by Transno, TransRec"));
    Report.printIfEmpty = false;

    const double w = pageWidth();
    Band &head = addStandardPageHeader(
        QStringLiteral("TRANSACTION JOURNAL AUDIT TRAIL"), Period::FromTo, false);
    QRLabel2 = static_cast<Label *>(head.item(u"lblHeading"));
    QRLabel11 = &Styled(
        head.addLabel({0, head.height, 150, 12}, QStringLiteral("* Debtors Ledger *")), {}, true);
    const double y = head.height + 14;
    Styled(head.addLabel({0, y, 60, 12}, QStringLiteral("Number")), {}, true);
    Styled(head.addLabel({62, y, 150, 12}, QStringLiteral("Name")), {}, true);
    const char *captions[] = {"Gross", "Vat", "NETT"};
    for (int i = 0; i < 3; ++i)
        Styled(head.addLabel(amountFrame(i, y), QLatin1String(captions[i])), Qt::AlignRight, true);
    Styled(head.addLabel({DateAt, y, 56, 12}, QStringLiteral("Date")), {}, true);
    Styled(head.addLabel({JournalAt, y, 66, 12}, QStringLiteral("Journal No.")), {}, true);
    // Debit and credit sit on a second heading row under the Vat and NETT columns, which is where
    // the postings print them.
    Styled(head.addLabel(amountFrame(1, y + 13), QStringLiteral("Debit")), Qt::AlignRight, true);
    Styled(head.addLabel(amountFrame(2, y + 13), QStringLiteral("Credit")), Qt::AlignRight, true);
    head.addShape({0, y + 26, w, 1}, Shape::HorizontalLine);
    head.height = y + 30;
    addStandardPageFooter();

    Band &detail = Report.band(BandType::Detail);
    detail.height = 14;
    Styled(detail.addField({0, 2, 60, 12}, Query1, QStringLiteral("TRANSNO")), {}, true);
    Styled(detail.addField({62, 2, 154, 12}, Query1, QStringLiteral("CustName")), {}, true);
    for (int i = 0; i < 3; ++i)
        Styled(
            detail.addField(amountFrame(i, 2), Query1, QString::fromUtf16(Amounts[i]), MoneyMask),
            Qt::AlignRight, true);
    Styled(detail.addField({DateAt, 2, 56, 12}, Query1, QStringLiteral("TRANSDATE")), {}, true);
    Styled(detail.addField({JournalAt, 2, 66, 12}, Query1, QStringLiteral("Ref_no")), {}, true);
    onBand(detail, [this](bool &) { DetailBand1BeforePrint(); });

    SubDetail &postings = Report.addSubDetail(Query2, &detail);
    // Lets the footer print for a document whose reference finds no postings, so that document
    // shows totals of 0.00.
    postings.printIfEmpty = true;
    Band &posting = postings.band;
    posting.height = 12;
    Styled(posting.addField({20, 0, 60, 12}, Query2, QStringLiteral("ACCOUNTNO")));
    Styled(posting.addField({82, 0, 134, 12}, Query2, QStringLiteral("ACCOUNT")));
    Styled(posting.addField({DateAt, 0, 128, 12}, Query2, QStringLiteral("COMMENTS")));
    // Both posting labels start empty; QRSubDetail1BeforePrint fills one of them and disables the
    // other for each posting.
    QRLabel13 = &Styled(posting.addLabel(amountFrame(1, 0), {}), Qt::AlignRight);
    QRLabel14 = &Styled(posting.addLabel(amountFrame(2, 0), {}), Qt::AlignRight);
    onBand(posting, [this](bool &) { QRSubDetail1BeforePrint(); });

    Band &totalsLine = postings.footer;
    totalsLine.height = 15;
    // The rule starts at column 1 (282) and spans two steps, to 406, over the debit and credit
    // totals.
    totalsLine.addShape({amountFrame(1).left(), 0, 2 * AmountStep, 1}, Shape::HorizontalLine);
    QRLabel17 = &Styled(totalsLine.addLabel(amountFrame(1, 2), {}), Qt::AlignRight, true);
    QRLabel18 = &Styled(totalsLine.addLabel(amountFrame(2, 2), {}), Qt::AlignRight, true);
    // The second callback zeroes m_postings once the totals have printed, so each document's
    // totals count only its own postings.
    onBand(
        totalsLine, [this](bool &) { QRBand4BeforePrint(); }, [this](bool) { m_postings.zero(); });

    Band &summary = Report.band(BandType::Summary);
    summary.height = 15;
    // The rule spans all three amount columns, from 220 to 406.
    summary.addShape({AmountsAt, 0, 3 * AmountStep, 1}, Shape::HorizontalLine);
    for (int i = 0; i < 3; ++i)
        Styled(summary.addExpression(
                   amountFrame(i, 2), [this, i] { return m_report[i]; }, MoneyMask),
            Qt::AlignRight, true);
}

void TfmTransJournalRpt::DetailBand1BeforePrint()
{
    // m_report is never zeroed, so the summary sums every document printed.
    for (int i = 0; i < 3; ++i)
        m_report[i] += number(Amounts[i]);
    // Query2 is closed before its parameter changes and then reopened, so the postings sub-detail
    // that follows this band reads this document's Ref_no. An empty Ref_no finds nothing because
    // the query excludes Transno ''.
    Query2.close();
    Query2.setParam(QStringLiteral("mTransNo"), text(u"Ref_no"));
    Query2.open();
}

void TfmTransJournalRpt::QRSubDetail1BeforePrint()
{
    const double amount = Query2.fieldByName(u"TRNSAMOUNT")->asFloat();
    // Only a positive amount is a debit; zero and negative amounts are credits. For example, -150
    // shows 150.00 in the credit column and adds 150 to the credit total, while 0 shows 0.00 as a
    // credit.
    const bool debit = amount > 0;
    (debit ? QRLabel13 : QRLabel14)->caption = FormatAmount(std::abs(amount));
    // A label keeps the caption of the last posting that filled it, so the unused one is disabled
    // rather than left showing an old amount.
    QRLabel13->enabled = debit;
    QRLabel14->enabled = !debit;
    m_postings[debit ? Debit : Credit] += std::abs(amount);
}

void TfmTransJournalRpt::QRBand4BeforePrint()
{
    // Runs for the footer after the document's postings and before m_postings is zeroed.
    QRLabel17->caption = FormatAmount(m_postings[Debit]);
    QRLabel18->caption = FormatAmount(m_postings[Credit]);
}
