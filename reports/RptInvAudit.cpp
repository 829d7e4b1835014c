/*
 * Lists sales documents by department (captioned Sales Person), each with its gross, discount,
 * VAT, levy and net amounts and date. Under each document, Query2 lists its item lines, and a
 * child band shows a line's memo. Each detail adds its five amounts into the department totals and
 * into the report totals, then reopens Query2 for that document. The department header zeroes the
 * department totals and looks up the department's description. What prints depends on
 * gDetailedReport and SalesPersonGroups.
 */
#include "reports/RptInvAudit.h"

#include "data/Data.h"
#include "data/VarGlobal.h"

using namespace report;

TfmInvAudit *fmInvAudit = nullptr;

namespace {

// The order matches the captions and the indices of both totals sets.
const char16_t *const Amounts[]
    = {u"TRNSAMOUNT", u"TRANSDISC", u"TRANSVAT", u"TRANSLEVY", u"TRANSNET"};
// Example: column 4 starts at 196 + 4 × 56 = 420 and ends at 474, just before the date column at
// 480.
constexpr double AmountsAt = 196, AmountStep = 56, AmountWidth = 54, DateAt = 480;

QRectF amountFrame(int i, double top = 1)
{
    return {AmountsAt + i * AmountStep, top, AmountWidth, 12};
}

} // namespace

// Neither totals set is tied to a group: m_group is zeroed by hand in each department header, and
// m_report is never zeroed, so it sums the whole run.
TfmInvAudit::TfmInvAudit()
    : ReportWindow(QStringLiteral("Audit Trail"), QPageLayout::Portrait)
    , m_group(totals(5))
    , m_report(totals(5))
{
    Query1.setSql(QStringLiteral(
        "Select TransNo, TransDate, a.CustNo, CustName, TrnsAmount, TransDisc, TransVat,"
        " TransLevy, TransNet, TransType, VSP, a.Tcurrency, a.Department, a.Lineno\n"
        "From RvSales a\n"
        "Left Join RvClients b On a.CustNo = b.CustNo\n"
        "Where TransType = :mType\n"
        "And TransType = :mType2\n"
        "And TransDate >= :mfromDate\n"
        "And TransDate <= :mtoDate\n"
        "And a.Tcurrency = :mcurrency\n"
        "Order By a.Department, TransType, TransNo, TransDate"));
    // The lines of the document Query1 stands on, by its line number and type.
    Query2.setSql(QStringLiteral(
        "Select a.Prod_code, Prod_Name, Quantity, a.Unit_Price, Cost_Price, Disc, Vat, Inv_No,"
        " LineNo, Product, Item_memo\n"
        "From RvItems a\n"
        "Left Join RvStocks b On a.Prod_Code = b.Prod_code And a.Whouse = b.Whouse\n"
        "Where TransType = :mType\n"
        "And a.Lineno = :mLineNo\n"
        "Order By Inv_No, LineNo, a.Prod_Code, a.Recno"));
    // When no documents match, no page is produced.
    Report.printIfEmpty = false;

    const double w = pageWidth();
    Band &head
        = addStandardPageHeader(QStringLiteral("INVOICE AUDIT TRAIL"), Period::FromTo, true);
    // Relies on the standard header containing an item named lblHeading that is a Label.
    QRLabel2 = static_cast<Label *>(head.item(u"lblHeading"));
    // Placed at the header's current height; the title row goes 14 below it, and the header then
    // grows to end just under its rule.
    QRLabel11 = &Styled(
        head.addLabel({0, head.height, 150, 12}, QStringLiteral("* Debtors Ledger *")), {}, true);
    const double y = head.height + 14;
    Styled(head.addLabel({0, y, 60, 12}, QStringLiteral("Number")), {}, true);
    Styled(head.addLabel({62, y, 130, 12}, QStringLiteral("Name")), {}, true);
    const char *captions[] = {"Gross", "Discount", "Vat", "Stds. Levy", "NETT"};
    for (int i = 0; i < 5; ++i)
        Styled(head.addLabel(amountFrame(i, y), QLatin1String(captions[i])), Qt::AlignRight, true);
    Styled(head.addLabel({DateAt, y, 58, 12}, QStringLiteral("Date")), {}, true);
    head.addShape({0, y + 13, w, 1}, Shape::HorizontalLine);
    head.height = y + 17;
    addStandardPageFooter();

    Group &bySalesPerson
        = Report.addGroup([this] { return Query1.fieldByName(u"Department")->value(); });
    Band &groupHead = bySalesPerson.header;
    groupHead.height = 14;
    Styled(groupHead.addLabel({0, 1, 80, 12}, QStringLiteral("Sales Person :")), {}, true);
    Styled(groupHead.addField({80, 1, 40, 12}, Query1, QStringLiteral("Department")), {}, true);
    QRLabel15 = &Styled(groupHead.addLabel({122, 1, 250, 12}, {}), {}, true);
    onBand(groupHead, [this](bool &print) { QRGroup1BeforePrint(print); });

    Band &detail = Report.band(BandType::Detail);
    detail.height = 13;
    Styled(detail.addField({0, 1, 60, 12}, Query1, QStringLiteral("TRANSNO")));
    Styled(detail.addField({62, 1, 132, 12}, Query1, QStringLiteral("CustName")));
    for (int i = 0; i < 5; ++i)
        Styled(detail.addField(amountFrame(i), Query1, QString::fromUtf16(Amounts[i]), MoneyMask),
            Qt::AlignRight);
    Styled(detail.addField({DateAt, 1, 58, 12}, Query1, QStringLiteral("TRANSDATE")));
    onBand(detail, [this](bool &) { DetailBand1BeforePrint(); });

    // The document's item lines, and a line's memo under it.
    SubDetail &lines = Report.addSubDetail(Query2, &detail);
    Band &line = lines.band;
    line.height = 12;
    Styled(line.addField({20, 0, 70, 12}, Query2, QStringLiteral("PROD_CODE")));
    // Chosen per line at print time: a line with Product set shows its memo, any other its product
    // name.
    Styled(line.addExpression({92, 0, 180, 12}, [this] {
        const QString field = Query2.fieldByName(u"Product")->asBoolean()
            ? QStringLiteral("Item_memo")
            : QStringLiteral("Prod_Name");
        return Query2.fieldByName(field)->asString();
    }));
    Styled(line.addField(
               {274, 0, 60, 12}, Query2, QStringLiteral("QUANTITY"), QStringLiteral("###,##0.00")),
        Qt::AlignRight);
    Styled(line.addField({336, 0, 70, 12}, Query2, QStringLiteral("UNIT_PRICE"), MoneyMask),
        Qt::AlignRight);
    Styled(line.addField({408, 0, 40, 12}, Query2, QStringLiteral("DISC")), Qt::AlignRight);
    Styled(line.addField({450, 0, 40, 12}, Query2, QStringLiteral("VAT")), Qt::AlignRight);
    onBand(line, [](bool &print) { print = gDetailedReport; });
    Band &memo = line.addChild();
    memo.height = 12;
    ExprText &memoText = Styled(memo.addExpression(
        {92, 0, 400, 12}, [this] { return Query2.fieldByName(u"Item_memo")->asString(); }));
    // Lets a long memo wrap within its frame.
    memoText.wordWrap = true;
    onBand(memo, [this](bool &print) {
        print
            = gDetailedReport && !Query2.fieldByName(u"Item_memo")->asString().trimmed().isEmpty();
    });

    // The rule spans the five amount columns, 5 × 56 = 280 points from x 196. The sums are read by
    // reference when the band prints.
    const auto sumsLine = [](Band &band, const QString &caption, const RunningTotals &sums) {
        band.height = 15;
        band.addShape({AmountsAt, 0, 5 * AmountStep, 1}, Shape::HorizontalLine);
        if (!caption.isEmpty())
            Styled(band.addLabel({62, 2, 130, 12}, caption), {}, true);
        for (int i = 0; i < 5; ++i)
            Styled(band.addExpression(
                       amountFrame(i, 2), [&sums, i] { return sums[i]; }, MoneyMask),
                Qt::AlignRight, true);
    };
    sumsLine(bySalesPerson.footer, QStringLiteral("Total : "), m_group);
    // The department footer prints only in a detailed run grouped by sales person.
    onBand(bySalesPerson.footer,
        [this](bool &print) { print = gDetailedReport && SalesPersonGroups; });

    Band &summary = Report.band(BandType::Summary);
    sumsLine(summary, {}, m_report);
    onBand(summary, [this](bool &) { SummaryBand1BeforePrint(); });
}

void TfmInvAudit::QRGroup1BeforePrint(bool &print)
{
    // Zeroed as each department starts, before its details add in.
    m_group.zero();
    db::Table &departments = dmRivex->taDepartments;
    // Without an open departments table the description stays empty.
    QRLabel15->caption = departments.active()
        ? departments
              .lookup(QStringLiteral("Code"), {Query1.fieldByName(u"Department")->value()},
                  QStringLiteral("DESCRIPTION"))
              .toString()
        : QString();
    // The header prints under the same condition as its footer.
    print = gDetailedReport && SalesPersonGroups;
}

void TfmInvAudit::DetailBand1BeforePrint()
{
    // Every document adds into both sets, whether or not department lines print.
    for (int i = 0; i < 5; ++i) {
        m_group[i] += number(Amounts[i]);
        m_report[i] += number(Amounts[i]);
    }
    // Closing first makes open run again with this document's type and line number, so Query2
    // holds only its lines.
    Query2.close();
    Query2.setParam(QStringLiteral("mType"), text(u"TransType"));
    Query2.setParam(QStringLiteral("mLineNo"), Query1.fieldByName(u"Lineno")->asInteger());
    Query2.open();
}

void TfmInvAudit::SummaryBand1BeforePrint()
{
    // Set for every run, so a grouped run does not leave the page break to the runs after it.
    Report.band(BandType::Summary).forceNewPage = gDetailedReport && SalesPersonGroups;
}
