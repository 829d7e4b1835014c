/*
 * Base of every report window. It holds two forward-only queries on the shared database and an A4
 * report whose data set is Query1, plus helpers that add the house header and footer pieces, money
 * formats, running totals and band hooks. Each print pass raises a run counter and zeroes all
 * totals before the window's ReportBeforePrint runs. Header pieces that need a lookup cache their
 * text by run number. The beforePrint hooks on a band are chained, so a helper added later keeps
 * the earlier handler.
 */
#include "reports/ReportWindow.h"

#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbFormat.h"
#include "reports/EdReports.h"

#include <cmath>

using namespace report;

// The display format given to the calculated line fields.
const QString MoneyMask = QStringLiteral("###,###,##0.00");

QString FormatAmount(double value)
{
    return ui::formatFloat(value, QStringLiteral("#,##0.00"));
}

QString FormatAmountOrBlank(double value)
{
    // Values under half a cent either way print blank: 0.004 and -0.004 give an empty text, while
    // 0.006 gives 0.01.
    return std::fabs(value) < 0.005 ? QString() : FormatAmount(value);
}

QString TillCaption()
{
    const QString till = dmRivex->Station.tillNo.trimmed();
    // The till text is trimmed before the test; till Z gives the all-tills caption, any other till
    // its number.
    return till == QLatin1String("Z")
        ? QStringLiteral("** ALL Tills **")
        : QStringLiteral("** Till No : ") + till + QStringLiteral(" **");
}

// Negatives show in brackets: -12.5 formats as (12.50).
const QString CurrencyMask = QStringLiteral("#,##0.00;(#,##0.00)");

QString FormatCurrency(double value)
{
    return ui::formatFloat(value, CurrencyMask);
}

QFont ReportFont(double points, bool bold)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

void RunningTotals::zero()
{
    std::fill(m_values.begin(), m_values.end(), 0.0);
}

void RunningTotals::addInto(RunningTotals &other) const
{
    // Both sets must have the same size; each value is added at the same index of other.
    Q_ASSERT(other.size() == size());
    for (size_t i = 0; i < m_values.size(); ++i)
        other.m_values[i] += m_values[i];
}

ReportWindow::ReportWindow(const QString &title, QPageLayout::Orientation orientation)
    : Query1(&dmRivex->dbRivex)
    , Query2(&dmRivex->dbRivex)
{
    Query1.name = QStringLiteral("Query1");
    Query2.name = QStringLiteral("Query2");
    // A report reads its rows once, in order: they stream, whatever their number.
    Query1.setForwardOnly(true);
    Query2.setForwardOnly(true);
    Report.title = title;
    Report.page = PageSetup::a4(orientation);
    Report.dataSet = &Query1;
    // The run counter goes up before the totals are zeroed and the window's own hook runs, so
    // every cache keyed on the run sees a new run on each pass.
    Report.beforePrint = [this](report::Report &) {
        ++m_run;
        zeroAll();
        ReportBeforePrint();
    };
}

ReportWindow::~ReportWindow() = default;

void ReportWindow::FormCloseQuery()
{
    Query1.close();
    Query2.close();
}

void ReportWindow::SetQueryLines(db::Query &query, const std::vector<Line> &lines)
{
    // At till Z only Always lines are kept; the till and warehouse lines are dropped, so every
    // till and warehouse is read.
    const bool headOffice = dmRivex->Station.tillNo.trimmed() == QLatin1String("Z");
    QStringList text;
    bool till = false, warehouse = false;
    for (const Line &l : lines) {
        if (l.kind != Line::Always && headOffice)
            continue;
        text << l.text;
        till = till || l.kind == Line::Till;
        warehouse = warehouse || l.kind == Line::Warehouse;
    }
    // The query is closed before its text changes. Only the parameters a kept line needs are
    // bound, so at till Z neither is bound.
    query.close();
    query.setSql(text.join(u'\n'));
    if (till)
        query.setParam(QStringLiteral("mtillno"), dmRivex->Station.tillNo);
    if (warehouse)
        query.setParam(QStringLiteral("mwhouse"), dmRivex->Station.warehouse);
}

RunningTotals &ReportWindow::totals(int size, Group *zeroAt)
{
    // Held by unique_ptr, so the returned reference stays valid as more totals are added.
    m_totals.push_back(std::make_unique<RunningTotals>(size));
    RunningTotals *t = m_totals.back().get();
    if (zeroAt) {
        // With a group, these totals are zeroed each time that group's header is about to print,
        // and then the earlier handler runs.
        auto previous = zeroAt->header.beforePrint;
        zeroAt->header.beforePrint = [t, previous](Band &band, bool &print) {
            t->zero();
            if (previous)
                previous(band, print);
        };
    }
    return *t;
}

void ReportWindow::zeroAll()
{
    for (const auto &t : m_totals)
        t->zero();
}

void ReportWindow::onBand(
    Band &band, std::function<void(bool &)> before, std::function<void(bool)> after)
{
    auto previous = band.beforePrint;
    // The earlier handler runs first and may clear print; before sees that decision and may change
    // it again.
    band.beforePrint = [previous, before, after](Band &b, bool &print) {
        if (previous)
            previous(b, print);
        if (before)
            before(print);
        // The engine runs afterPrint only for a printed band; the rest get it here.
        if (!print && after)
            after(false);
    };
    if (after)
        band.afterPrint = [after](Band &) { after(true); };
}

std::function<QVariant()> ReportWindow::companyText(const char16_t *field)
{
    struct Shown
    {
        int run = -1;
        QString text;
    };
    // The shared cache is kept by every copy of the function, so the company row is read once per
    // run; an inactive company table gives an empty text.
    return [this, field, shown = std::make_shared<Shown>()]() -> QVariant {
        if (shown->run != runNumber()) {
            db::Table &company = dmRivex->taSystemId;
            *shown = {runNumber(),
                company.active() ? company.fieldByName(field)->asString().trimmed() : QString()};
        }
        return shown->text;
    };
}

ExprText &ReportWindow::addCompanyName(Band &band, const QRectF &frame)
{
    ExprText &e = band.addExpression(frame, companyText(u"COMPANY"));
    e.name = QStringLiteral("lblCompany");
    e.font = ReportFont(12, true);
    e.alignment = Qt::AlignHCenter | Qt::AlignTop;
    return e;
}

Label &ReportWindow::addHeading(Band &band, const QRectF &frame, const QString &heading)
{
    Label &l = band.addLabel(frame, heading.toUpper());
    l.name = QStringLiteral("lblHeading");
    l.font = ReportFont(11, true);
    l.alignment = Qt::AlignHCenter | Qt::AlignTop;
    return l;
}

SystemText &ReportWindow::addPageNumber(Band &band, const QRectF &frame, const QString &prefix)
{
    SystemText &s = band.addSystemData(frame, SystemData::PageNumber, prefix);
    s.name = QStringLiteral("lblPage");
    s.font = ReportFont(8);
    s.alignment = Qt::AlignRight | Qt::AlignTop;
    return s;
}

ExprText &ReportWindow::addPeriod(Band &band, const QRectF &frame, Period period)
{
    // Made once per run of the report, not on every page: the dates are the run's parameters.
    struct Shown
    {
        int run = -1;
        QString text;
    };
    // The dates come from Query1's mfromdate and mtodate parameters, so a window using this binds
    // them under those names before printing.
    ExprText &e = band.addExpression(frame, [this, period, shown = std::make_shared<Shown>()] {
        if (shown->run == runNumber())
            return shown->text;
        const auto date = [this](const char *name) {
            return ui::Application::dateToStr(Query1.param(QLatin1String(name)).toDate());
        };
        *shown = {m_run,
            period == Period::AsAt
                ? QStringLiteral("As At : %1 ").arg(date("mtodate"))
                : QStringLiteral("From : %1 To : %2").arg(date("mfromdate"), date("mtodate"))};
        return shown->text;
    });
    e.name = QStringLiteral("lblPeriod");
    e.font = ReportFont(9);
    e.alignment = Qt::AlignHCenter | Qt::AlignTop;
    return e;
}

ExprText &ReportWindow::addCurrency(Band &band, const QRectF &frame)
{
    // Looked up once per run of the report, not on every page.
    struct Shown
    {
        int run = -1;
        QString code, text;
    };
    ExprText &e = band.addExpression(frame, [this, shown = std::make_shared<Shown>()] {
        // The text is looked up again when gReportCurrency changes within a run; an inactive table
        // or an unknown code gives the stars around an empty name.
        if (shown->run == runNumber() && shown->code == gReportCurrency)
            return shown->text;
        QString name;
        db::Table &currencies = dmRivex->taCurrency;
        if (currencies.active())
            name = currencies
                       .lookup(
                           QStringLiteral("CODE"), {gReportCurrency}, QStringLiteral("CURRENCY"))
                       .toString()
                       .trimmed();
        *shown = {m_run, gReportCurrency, QStringLiteral("*** %1 ***").arg(name)};
        return shown->text;
    });
    e.name = QStringLiteral("lblCurrency");
    e.font = ReportFont(9, true);
    e.alignment = Qt::AlignHCenter | Qt::AlignTop;
    return e;
}

SystemText &ReportWindow::addPrintedOn(
    Band &band, const QRectF &frame, const QString &prefix, bool withTime)
{
    SystemText &s
        = band.addSystemData(frame, withTime ? SystemData::DateTime : SystemData::Date, prefix);
    s.name = QStringLiteral("lblPrintedOn");
    s.font = ReportFont(8);
    return s;
}

Band &ReportWindow::addStandardPageHeader(
    const QString &heading, std::optional<Period> period, bool currency)
{
    const double w = pageWidth();
    Band &head = Report.band(BandType::PageHeader);
    addCompanyName(head, {0, 0, w, 18});
    addHeading(head, {0, 20, w, 16}, heading);
    addPageNumber(head, {w - 120, 20, 120, 12});
    // Pieces stack down from y 38, 16 each: with both period and currency the header is 38 + 16 +
    // 16 + 4 = 74 high, with neither 42.
    double y = 38;
    if (period) {
        addPeriod(head, {0, y, w, 14}, *period);
        y += 16;
    }
    if (currency) {
        addCurrency(head, {0, y, w, 14});
        y += 16;
    }
    head.height = y + 4;
    return head;
}

Band &ReportWindow::addStandardPageFooter()
{
    const double w = pageWidth();
    Band &foot = Report.band(BandType::PageFooter);
    foot.height = 16;
    foot.addShape({0, 0, w, 1}, Shape::HorizontalLine);
    addPrintedOn(foot, {0, 3, w / 2, 12});
    SystemText &title = foot.addSystemData({w / 2, 3, w / 2, 12}, SystemData::ReportTitle);
    title.name = QStringLiteral("lblTitle");
    title.font = ReportFont(8);
    title.alignment = Qt::AlignRight | Qt::AlignTop;
    return foot;
}

void ReportWindow::addLineValueFields(db::Query &query)
{
    // Each calculated field shows with MoneyMask, and CalcLineFields fills them on every row under
    // LineRule::Stored.
    for (const char *name : {"GrossValue", "DiscValue", "VatValue", "LevyValue", "Total"})
        query.addCalcField(QLatin1String(name), db::FieldType::Double)->displayFormat = MoneyMask;
    // This replaces any onCalcFields the query had.
    query.onCalcFields = [](db::DataSet &ds) { CalcLineFields(ds, LineRule::Stored); };
}

void ReportWindow::addDebitCredit(Band &detail, double debitAt, double creditAt, double width)
{
    // A positive TrnsAmount prints under debit; zero or negative prints its absolute value under
    // credit, so -25 shows 25.00 there and 0 shows 0.00 there.
    Styled(detail.addExpression({debitAt, 0, width, 12},
               [this] {
                   const double a = number(u"TrnsAmount");
                   return a > 0 ? FormatAmount(a) : QString();
               }),
        Qt::AlignRight);
    Styled(detail.addExpression({creditAt, 0, width, 12},
               [this] {
                   const double a = number(u"TrnsAmount");
                   return a > 0 ? QString() : FormatAmount(-a);
               }),
        Qt::AlignRight);
}

void ReportWindow::countDebitCredit(RunningTotals &sums, double amount)
{
    // The same split as addDebitCredit: sums[0] adds debits and sums[1] adds credits as positive
    // values.
    if (amount > 0)
        sums[0] += amount;
    else
        sums[1] -= amount;
}

Group &ReportWindow::addBlankableGroup(std::function<QVariant()> expression)
{
    Group &g = Report.addGroup(expression);
    // The expression is kept so SetGroupExpression can put it back after blanking.
    m_blankable.emplace_back(&g, std::move(expression));
    return g;
}

void ReportWindow::SetGroupExpression(Group &group, bool on)
{
    // Off clears the group's expression; a group not made by addBlankableGroup is left as it is.
    for (const auto &[g, expression] : m_blankable)
        if (g == &group)
            group.expression = on ? expression : std::function<QVariant()>();
}

double ReportWindow::pageWidth() const
{
    const PageSetup &p = Report.page;
    return p.size().width() - p.margins.left() - p.margins.right();
}

db::Field *ReportWindow::rowField(const char16_t *name) const
{
    // Reports read the same few fields on every row: a short list searched by address.
    for (const auto &[at, ref] : m_rowFields)
        if (at == name)
            return ref.in(Query1);
    m_rowFields.emplace_back(name, db::FieldRef(QString::fromUtf16(name)));
    return m_rowFields.back().second.in(Query1);
}

double ReportWindow::number(const char16_t *field) const
{
    return rowField(field)->asFloat();
}

QString ReportWindow::text(const char16_t *field) const
{
    return rowField(field)->asString();
}

void ReportWindow::OpenDocumentLines(db::Query &lines)
{
    // The type and line number come from Query1's current row, so Query1 must be on the document.
    // The lines query is closed first so that the new values apply on open.
    Q_ASSERT(&lines != &Query1);
    lines.close();
    lines.setParam(QStringLiteral("mtranstype"), Query1.fieldByName(u"TRANSTYPE")->value());
    lines.setParam(QStringLiteral("mlineno"), Query1.fieldByName(u"LINENO")->value());
    lines.open();
}
