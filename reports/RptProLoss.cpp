/*
 * Builds the profit and loss statement or the balance sheet over a period's ledger lines.
 * StatementLines gives the query text, with the category bounds chosen by mode. The constructor
 * lays out the bands and five nested groups, from section B outermost to the account innermost.
 * Detail rows print nothing and only add to the account's debit and credit pair. Each footer
 * passes its pair up (account, sub-category, category, then the report and section A, then section
 * B) and zeroes it. Section lines and the net result print only on the balance sheet, and the
 * summary only on the profit and loss statement.
 */
#include "reports/RptProLoss.h"

#include "data/VarGlobal.h"

#include <cmath>

using namespace report;

TfmProLoss *fmProLoss = nullptr;

namespace {

// Columns of the portrait page, in points.
constexpr double CodeAt = 0, AccountAt = 60, CurrentAt = 270, YearAt = 410, AmountWidth = 128;

// Anything below half a cent counts as zero, so an account netting to 0.004 prints no line.
bool isZero(double value)
{
    return std::fabs(value) < 0.005;
}

} // namespace

static QStringList sourceLines()
{
    // Every ledger line of the period in every range it falls in; the chart and the category
    // are joined outer, so a line of an account without a chart row still counts. A bank whose
    // account lies in no range above "06" is also placed in the first of them, so an overdraft
    // has a line among the liabilities whatever the chart; Overdrafts tells whether the chart
    // has such a range at all.
    return {
        QStringLiteral(
            "Select TransNo, TransDate, a.AccountNo, Account, Bsccode, TrnsAmount, a.Transtype,"
            " TCurrency, CatCode, c.Code, c.Description, d.Description, Low, High,"
            " Case When Exists (Select 1 From RvCatAccounts y Where y.CatCode > '06')"
            " Then 1 Else 0 End As Overdrafts"),
        QStringLiteral("From RvGeneral a"),
        QStringLiteral("Left Join RvAcCharts b On a.AccountNo = b.AccountNo"),
        QStringLiteral(
            "Join RvCatAccounts c On (a.AccountNo >= c.Low And a.AccountNo <= c.High)"
            " Or (b.Bsccode = 'B'"
            " And c.CatCode = (Select Min(x.CatCode) From RvCatAccounts x Where x.CatCode > '06')"
            " And c.Code = (Select Min(x.Code) From RvCatAccounts x Where x.CatCode = c.CatCode)"
            " And Not Exists (Select 1 From RvCatAccounts y Where y.CatCode > '06'"
            " And a.AccountNo >= y.Low And a.AccountNo <= y.High))"),
        QStringLiteral("Left Join RvCategories d On c.Catcode = d.Code")};
}

// Mode 2 keeps categories above "04" and any other mode keeps those below "05". With currency set,
// the text needs :mtype bound as well as :mfromDate and :mtoDate.
QStringList TfmProLoss::StatementLines(int mode, bool currency)
{
    QStringList lines = sourceLines();
    lines << QStringLiteral("Where a.TransNo <> ''")
          << QStringLiteral("And Transdate >= :mfromDate")
          << QStringLiteral("And Transdate <= :mtoDate");
    if (currency)
        lines << QStringLiteral("And TCurrency = :mtype");
    lines << (mode == 2 ? QStringLiteral("And c.CatCode > '04'")
                        : QStringLiteral("And c.CatCode < '05'"))
          << QStringLiteral("Order By c.CatCode, c.Code, a.AccountNo, Transdate");
    return lines;
}

QString TfmProLoss::StatementSql(int mode)
{
    // This text always filters by currency, so :mtype must be bound before the query opens.
    return StatementLines(mode, true).join(QLatin1Char('\n'));
}

bool TfmProLoss::balanceSheet()
{
    return gFinReportMode == 2;
}

TfmProLoss::TfmProLoss()
    : ReportWindow(QStringLiteral("Profit & Loss"), QPageLayout::Portrait)
    , m_account(totals(2))
    , m_subCategory(totals(2))
    , m_category(totals(2))
    , m_report(totals(2))
    , m_sectionA(totals(2))
    , m_sectionB(totals(2))
{
    // Both queries start with the profit and loss text and :mtype bound to "LOC".
    for (db::Query *q : {&Query1, &Query2}) {
        q->setSql(StatementSql(1));
        q->setParam(QStringLiteral("mtype"), QStringLiteral("LOC"));
    }

    const double w = pageWidth();
    Band &head = Report.band(BandType::PageHeader);
    addCompanyName(head, {0, 0, w, 18});
    QRLabelHeading = &addHeading(head, {0, 20, w, 16}, QStringLiteral("PROFIT & LOSS STATEMENT"));
    addPageNumber(head, {w - 120, 20, 120, 12});
    addPeriod(head, {0, 38, w, 14}, Period::FromTo);
    Styled(head.addLabel({CodeAt, 56, 60, 12}, QStringLiteral("Code")), {}, true);
    Styled(head.addLabel({AccountAt, 56, 200, 12}, QStringLiteral("Account")), {}, true);
    Styled(head.addLabel(
               {CurrentAt, 56, AmountWidth, 12}, QStringLiteral("----- Current Period -----")),
        Qt::AlignRight, true);
    Styled(
        head.addLabel({YearAt, 56, AmountWidth, 12}, QStringLiteral("----- Year-to-Date -----")),
        Qt::AlignRight, true);
    head.addShape({0, 70, w, 1}, Shape::HorizontalLine);
    head.height = 74;
    addStandardPageFooter();

    // Each group breaks when its getter's value changes; field gives a getter for one column's
    // text, which also serves as a line caption.
    const auto field
        = [this](const char16_t *name) { return [this, name] { return QVariant(text(name)); }; };
    // Groups nest in the order they are added. Section B's key is true for categories below "08",
    // so its footer fires when rows cross from "07" into "08" and again at the end. Section A's
    // key is true for categories up to "06".
    Group &sectionB = Report.addGroup([this] { return text(u"CatCode") < u"08"; });
    Group &sectionA = Report.addGroup([this] {
        const QString code = text(u"CatCode");
        return code <= u"01" || code <= u"06";
    });
    Group &category = Report.addGroup(field(u"CatCode"));
    Group &subCategory = Report.addGroup(field(u"Code"));
    Group &account = Report.addGroup(field(u"AccountNo"));

    // A line of a caption and the same amount under both columns.
    const auto amountLine = [](Band &band, std::function<QVariant()> caption,
                                std::function<QVariant()> amount, bool bold) {
        band.height = 13;
        if (caption)
            Styled(band.addExpression({AccountAt, 1, CurrentAt - AccountAt - 4, 12}, caption), {},
                bold);
        for (double at : {CurrentAt, YearAt})
            Styled(band.addExpression({at, 1, AmountWidth, 12}, amount, CurrencyMask),
                Qt::AlignRight, bold);
    };

    // The section headers never print; the sections show only their totals, in the footers.
    onBand(sectionB.header, [](bool &print) { print = false; });
    onBand(sectionA.header, [](bool &print) { print = false; });

    category.header.height = 15;
    Styled(category.header.addField({CodeAt, 2, 300, 12}, Query1, QStringLiteral("Description_1")),
        {}, true);
    onBand(category.header, [this](bool &) { QRGroupCategoryBeforePrint(); });
    subCategory.header.height = 13;
    Styled(subCategory.header.addField(
        {CodeAt + 10, 1, 300, 12}, Query1, QStringLiteral("Description")));
    // The account pair starts with its sub-category.
    onBand(subCategory.header, [this](bool &) { m_account.zero(); });
    // The account header prints nothing; it only records the bank flag and whether the chart has
    // an overdraft range, for the account footer to use.
    onBand(account.header, [this](bool &print) {
        QRGroupAccountBeforePrint();
        print = false;
    });

    // Detail rows never print; each one only adds its amount to the account pair.
    onBand(Report.band(BandType::Detail), [this](bool &print) {
        DetailBand1BeforePrint();
        print = false;
    });

    Band &accountLine = account.footer;
    Styled(accountLine.addField({CodeAt, 1, 58, 12}, Query1, QStringLiteral("AccountNo")));
    amountLine(
        accountLine, field(u"Account"), [this] { return shown(m_accountValue); }, false);
    onBand(
        accountLine, [this](bool &print) { QRBandAccountBeforePrint(print); },
        [this](bool) { QRBandAccountAfterPrint(); });

    // The sub-category footer stays hidden; it only passes its pair into the category.
    onBand(
        subCategory.footer, [](bool &print) { print = false; },
        [this](bool) { moveInto(m_subCategory, m_category); });

    amountLine(
        category.footer, field(u"Description_1"), [this] { return shown(net(m_category)); }, true);
    // After the category's line, its pair goes into both the report total and section A, then is
    // zeroed, so the next category starts at 0.
    onBand(category.footer, {}, [this](bool) { moveInto(m_category, m_report, &m_sectionA); });

    // The sections' lines: a negative value loses its sign when the last category started
    // lies above "04".
    const auto sectionValue = [this](const RunningTotals &pair) {
        const double v = net(pair);
        return v < 0 && m_categoryCode > u"04" ? -v : v;
    };
    amountLine(
        sectionA.footer, {}, [this, sectionValue] { return sectionValue(m_sectionA); }, true);
    // Section A's pair moves into section B after its footer, so section B's line sums the section
    // A totals within it.
    onBand(
        sectionA.footer, [](bool &print) { print = balanceSheet(); },
        [this](bool) { moveInto(m_sectionA, m_sectionB); });

    // A child line under section A's footer shows the period's result with its sign flipped: a
    // gPeriodResult of 500 shows as -500.
    Band &netResult = sectionA.footer.addChild();
    amountLine(
        netResult, [] { return QStringLiteral("Net Profit / (Loss) - Current Period"); },
        [] { return -gPeriodResult; }, false);
    onBand(
        netResult, [this](bool &print) { QRBandNetResultBeforePrint(print); },
        [this](bool printed) {
            if (printed)
                QRBandNetResultAfterPrint();
        });

    amountLine(
        sectionB.footer, {}, [this, sectionValue] { return sectionValue(m_sectionB); }, true);
    onBand(
        sectionB.footer, [](bool &print) { print = balanceSheet(); },
        [this](bool) { m_sectionB.zero(); });

    // The result is credits minus debits: credits of 1,000 and debits of 600 give 400.
    Band &summary = Report.band(BandType::Summary);
    summary.height = 16;
    QRLabelResult = &Styled(summary.addLabel({AccountAt, 3, CurrentAt - AccountAt - 4, 12},
                                QStringLiteral("Net Profit / (Loss) ")),
        {}, true);
    for (double at : {CurrentAt, YearAt})
        Styled(summary.addExpression(
                   {at, 3, AmountWidth, 12}, [this] { return m_report[Credit] - m_report[Debit]; },
                   CurrencyMask),
            Qt::AlignRight, true);
    onBand(
        summary, [](bool &print) { print = !balanceSheet(); }, [this](bool) { m_report.zero(); });
}

// Clears the per-row state before a run; the pairs are zeroed by the footers that consume them.
void TfmProLoss::ReportBeforePrint()
{
    m_accountValue = 0;
    m_categoryCode.clear();
    m_bsccode.clear();
}

// Category "01" and every category above "04" drop the minus sign: -120 in "05" shows as 120,
// while in "03" it stays -120.
double TfmProLoss::shown(double value) const
{
    const bool unsigned_ = m_categoryCode == u"01" || m_categoryCode > u"04";
    return value < 0 && unsigned_ ? -value : value;
}

// Zeroing comes last, after the pair has been added to every target.
void TfmProLoss::moveInto(RunningTotals &from, RunningTotals &to, RunningTotals *also)
{
    from.addInto(to);
    if (also)
        from.addInto(*also);
    from.zero();
}

// Records the category for shown() and the bank rule, and zeroes the sub-category pair before the
// category's first row.
void TfmProLoss::QRGroupCategoryBeforePrint()
{
    m_categoryCode = text(u"CatCode");
    m_subCategory.zero();
}

void TfmProLoss::QRGroupAccountBeforePrint()
{
    m_bsccode = text(u"Bsccode");
    m_overdrafts = number(u"Overdrafts") != 0;
}

// A positive amount adds to Debit; any other amount adds its magnitude to Credit. For example, -50
// adds 50 to Credit and 0 adds nothing.
void TfmProLoss::DetailBand1BeforePrint()
{
    const double amount = number(u"TrnsAmount");
    if (amount > 0)
        m_account[Debit] += amount;
    else
        m_account[Credit] += -amount;
}

// The net value is debit minus credit. A bank account is zeroed, so it prints no line and adds
// nothing above it, when it shows -300 in "05" while the chart has an overdraft range, or +200 in
// "07" or above.
void TfmProLoss::QRBandAccountBeforePrint(bool &print)
{
    const double value = net(m_account);
    // A bank account shows only where its balance belongs: a credit balance not among the
    // assets ("05", "06") when the chart has liabilities to show it in ("07" and above), a
    // debit balance not among the liabilities.
    const bool bank = m_bsccode == u"B";
    const bool wrongSide = bank
        && ((m_categoryCode > u"04" && m_categoryCode < u"07" && value < 0 && m_overdrafts)
            || (m_categoryCode > u"06" && value > 0));
    if (wrongSide) {
        m_account.zero();
        m_accountValue = 0;
    } else {
        m_accountValue = value;
    }
    print = !isZero(m_accountValue);
}

// Passes the account's pair into its sub-category and clears the shown value for the next account.
void TfmProLoss::QRBandAccountAfterPrint()
{
    moveInto(m_account, m_subCategory);
    m_accountValue = 0;
}

void TfmProLoss::QRBandNetResultBeforePrint(bool &print)
{
    // Only on the balance sheet, and only after the last section's footer: the footers of the
    // end print with every row walked, so counting the rows first (a second run of the
    // query) is not needed.
    print = balanceSheet() && Query1.eof();
}

// Adds the period's result to both section pairs: a result of 500 adds 500 to Debit, and -500 adds
// 500 to Credit.
void TfmProLoss::QRBandNetResultAfterPrint()
{
    const int side = gPeriodResult > 0 ? Debit : Credit;
    m_sectionA[side] += std::fabs(gPeriodResult);
    m_sectionB[side] += std::fabs(gPeriodResult);
}
