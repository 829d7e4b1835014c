/*
 * Builds the A4 voucher of one payout or pay-in from Query1, whose statement comes from
 * PayoutVoucherSql. Copies holds the report twice, so the voucher comes out in two copies. The
 * page header has the company lines, a title and the voucher number, date and time; the detail has
 * six captioned fields and the amount in words; the summary has the name and signature lines. Two
 * before-print handlers fill the title and the words from the current row, and FormCloseQuery
 * closes the query.
 */
#include "till/RptPayout.h"

#include "data/A4Form.h"
#include "data/Data.h"
#include "data/Routines.h"
#include "till/EdPayout.h"

using namespace report;

TfmPayoutRpt *fmPayoutRpt = nullptr;

namespace {

// Sets the item's font, 10 points regular unless given, and returns the item so an alignment can
// be chained on.
template<typename T> T &styled(T &item, double points = 10, bool bold = false)
{
    item.font = a4form::font(points, bold);
    return item;
}

} // namespace

TfmPayoutRpt::TfmPayoutRpt()
    : Query1(&dmRivex->dbRivex)
{
    Query1.name = QStringLiteral("Query1");
    Query1.setSql(PayoutVoucherSql());
    Report.title = QStringLiteral("Payout Voucher");
    Report.page = PageSetup::a4();
    Report.dataSet = &Query1;
    Copies.title = Report.title;
    // Added twice on purpose: Copies prints the same report as two vouchers.
    Copies.add(Report);
    Copies.add(Report);

    // The width between the margins; every full-width item uses it, so centred lines centre on the
    // printable area.
    const double w
        = Report.page.size().width() - Report.page.margins.left() - Report.page.margins.right();
    Band &head = Report.band(BandType::PageHeader);
    head.height = 168;
    styled(head.addExpression({0, 0, w, 18}, a4form::companyText("COMPANY")), 14, true).alignment
        = Qt::AlignHCenter;
    styled(head.addExpression({0, 20, w, 14}, a4form::companyText("ADDRESS1"))).alignment
        = Qt::AlignHCenter;
    styled(head.addExpression({0, 34, w, 14}, a4form::companyText("ADDRESS2"))).alignment
        = Qt::AlignHCenter;
    styled(head.addExpression(
               {0, 48, w, 14}, a4form::companyText("TELEPHONE", QStringLiteral("Tel : "))))
        .alignment
        = Qt::AlignHCenter;
    styled(head.addExpression(
               {0, 62, w, 14}, a4form::companyText("PINNO", QStringLiteral("PIN No. : "))))
        .alignment
        = Qt::AlignHCenter;
    styled(head.addExpression(
               {0, 76, w, 14}, a4form::companyText("VATNO", QStringLiteral("VAT No. : "))))
        .alignment
        = Qt::AlignHCenter;
    lblTitle = &styled(head.addLabel({0, 100, w, 18}, {}), 12, true);
    lblTitle->name = QStringLiteral("lblTitle");
    lblTitle->alignment = Qt::AlignHCenter;
    // Each stamp puts a caption at x 0 (110 wide) and its field at x 110, rows 14 apart from 126.
    const struct
    {
        const char *caption, *field;
        double top;
    } stamps[] = {
        {"Voucher No. : ", "Payoutno", 126}, {"Date : ", "Date", 140}, {"Time : ", "Time", 154}};
    for (const auto &s : stamps) {
        styled(head.addLabel({0, s.top, 110, 14}, QLatin1String(s.caption)));
        styled(head.addField({110, s.top, 200, 14}, Query1, QLatin1String(s.field)));
    }
    head.beforePrint = [this](Band &, bool &) { PageHeaderBand1BeforePrint(); };

    Band &detail = Report.band(BandType::Detail);
    detail.height = 120;
    const struct
    {
        const char *caption, *field, *mask;
        double top;
    } lines[]
        = {{"Document No. : ", "Document", "", 10}, {"Description : ", "Description", "", 26},
            {"Amount Paid : ", "Amount", "*###,###,##0.00", 42}, {"Till No. : ", "Tillno", "", 58},
            {"Cashier : ", "NAME", "", 74}, {"Shift No. : ", "Shiftno", "", 90}};
    // Detail rows follow the same caption and field split, 16 apart from 10; the Amount field uses
    // a money mask.
    for (const auto &l : lines) {
        styled(detail.addLabel({0, l.top, 110, 14}, QLatin1String(l.caption)));
        DataText &value = styled(detail.addField(
            {110, l.top, w - 110, 14}, Query1, QLatin1String(l.field), QLatin1String(l.mask)));
        // Only the description wraps and stretches, so a long text grows the band instead of being
        // cut off.
        if (QLatin1String(l.field) == QLatin1String("Description")) {
            value.wordWrap = true;
            value.autoStretch = true;
        }
    }
    // Placed at 106, just below the last field row (90 + 14 = 104).
    lblWords = &styled(detail.addLabel({0, 106, w, 14}, {}));
    lblWords->name = QStringLiteral("lblWords");
    lblWords->wordWrap = true;
    lblWords->autoStretch = true;
    detail.beforePrint = [this](Band &, bool &) { DetailBand1BeforePrint(); };

    Band &summary = Report.band(BandType::Summary);
    summary.height = 90;
    styled(summary.addLabel(
        {0, 20, 290, 14}, QStringLiteral("Received By : ___________________________")));
    styled(summary.addLabel(
        {300, 20, 220, 14}, QStringLiteral(" ___________________________________")));
    styled(summary.addLabel({80, 36, 120, 14}, QStringLiteral("Name")));
    styled(summary.addLabel({340, 36, 120, 14}, QStringLiteral("Signature")));
}

void TfmPayoutRpt::PageHeaderBand1BeforePrint()
{
    // Transtype is read as a boolean: true gives the pay-in title; a closed query or a missing
    // field gives the payout title.
    const db::Field *payIn
        = Query1.active() ? Query1.findField(QStringLiteral("Transtype")) : nullptr;
    lblTitle->caption = payIn && payIn->asBoolean()
        ? QStringLiteral("* * * P A Y - I N  R E C E I P T * * *")
        : QStringLiteral("* * * P A Y O U T  R E C E I P T * * *");
}

void TfmPayoutRpt::DetailBand1BeforePrint()
{
    // A closed query or a missing Amount field spells out zero instead of failing.
    const db::Field *amount
        = Query1.active() ? Query1.findField(QStringLiteral("Amount")) : nullptr;
    lblWords->caption = u'('
        + AmountInWords(
            QStringLiteral("Shillings"), QStringLiteral("Cents"), amount ? amount->asFloat() : 0.0)
        + u')';
}

// Closes the voucher's query when the form closes.
void TfmPayoutRpt::FormCloseQuery()
{
    Query1.close();
}
