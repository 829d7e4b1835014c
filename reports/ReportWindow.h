#pragma once

// The base of every report window: a form that is never shown itself, holding one report
// (`Report`) and its queries `Query1` and `Query2` on the main connection. Callers fill the
// query text and parameters, open the query, make `Report` the current report and print or
// preview it. The base gives the pieces every report's page header and footer are made of,
// the masks, the running totals and the band hooks.
//
// Invariants: a report only reads (no query here writes, and a report run moves cursors only);
// running totals start from 0 at every run, whatever an earlier run left; a band's after-print
// step runs for every band the report processes, printed or not.

#include "platform/db/FieldRef.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"

#include <QPageLayout>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The mask of amounts bound to fields.
extern const QString MoneyMask; // "###,###,##0.00"

// A computed amount as reports show it: thousands separators and two decimals.
QString FormatAmount(double value);
// The same, or an empty text for 0 (half a cent either side).
QString FormatAmountOrBlank(double value);

// The currency form of the financial statements: no symbol, thousands separators, two
// decimals, and a negative amount in brackets, the one negative form of every report.
extern const QString CurrencyMask; // "#,##0.00;(#,##0.00)"
QString FormatCurrency(double value);

// A set of running totals of one report, all zero at the start of every run.
class RunningTotals
{
public:
    explicit RunningTotals(int size)
        : m_values(size_t(size), 0.0)
    { }
    int size() const { return int(m_values.size()); }
    double operator[](int i) const { return m_values.at(size_t(i)); }
    double &operator[](int i) { return m_values.at(size_t(i)); }
    void zero();
    // Adds every value to the same place of another set of the same size.
    void addInto(RunningTotals &other) const;

private:
    std::vector<double> m_values;
};

class ReportWindow
{
public:
    // The report's title (page footer, preview and exports) and how its pages lie.
    ReportWindow(const QString &title, QPageLayout::Orientation orientation);
    virtual ~ReportWindow();
    ReportWindow(const ReportWindow &) = delete;
    ReportWindow &operator=(const ReportWindow &) = delete;

    report::Report Report;
    db::Query Query1;
    db::Query Query2;

    // Closes the queries, as closing the window does.
    void FormCloseQuery();

    // The query text as the report commands build it: the lines given, and the till or
    // warehouse condition only away from the head office (till "Z"), where its parameter is set
    // too (:mtillno, :mwhouse := the station's till and warehouse). The query is closed and its
    // other parameters keep their values.
    struct Line
    {
        enum Kind { Always, Till, Warehouse };
        QString text;
        Kind kind = Always;
    };
    static void SetQueryLines(db::Query &query, const std::vector<Line> &lines);

protected:
    // A set of running totals, zeroed when the report starts and, when a group is given, each
    // time that group's header takes its turn.
    RunningTotals &totals(int size, report::Group *zeroAt = nullptr);

    // Hooks a band: `before` decides whether it prints (print starts true); `after` runs for
    // every turn of the band, printed or not, with whether it printed.
    static void onBand(report::Band &band, std::function<void(bool &print)> before,
        std::function<void(bool printed)> after = {});

    // A field of the company row, trimmed (empty while its table is closed), read once per run
    // of the report, not on every page.
    std::function<QVariant()> companyText(const char16_t *field);

    // Page header pieces. The company name (COMPANY of the company row), bold and centred.
    report::ExprText &addCompanyName(report::Band &band, const QRectF &frame);
    // The heading in capitals, bold and centred.
    report::Label &addHeading(report::Band &band, const QRectF &frame, const QString &heading);
    // The page number after its caption.
    report::SystemText &addPageNumber(report::Band &band, const QRectF &frame,
        const QString &prefix = QStringLiteral("Page No. : "));
    // The report's dates from Query1's :mfromdate and :mtodate: "As At : %s " with the end
    // date, or "From : %s To : %s".
    enum class Period { AsAt, FromTo };
    report::ExprText &addPeriod(report::Band &band, const QRectF &frame, Period period);
    // "*** %s ***" with the name of the currency gReportCurrency.
    report::ExprText &addCurrency(report::Band &band, const QRectF &frame);
    // "Printed on : " with the date, and the time when asked.
    report::SystemText &addPrintedOn(report::Band &band, const QRectF &frame,
        const QString &prefix = QStringLiteral("Printed on : "), bool withTime = true);

    // The usual page header (company, heading, page number, period and currency where the
    // report has them) and page footer ("Printed on : " with date and time, and the title).
    report::Band &addStandardPageHeader(
        const QString &heading, std::optional<Period> period = {}, bool currency = false);
    report::Band &addStandardPageFooter();

    // The calculated fields of the line-value rule (GrossValue, DiscValue, VatValue, LevyValue,
    // Total) on a query of document lines with QUANTITY, UNIT_PRICE, DISC, VAT and LEVY: the
    // one place every sales analysis takes its line values from.
    static void addLineValueFields(db::Query &query);

    // A ledger row's amount (Query1's TrnsAmount) in a debit and a credit column of `detail`:
    // a positive amount is a debit, any other a credit, shown without its sign.
    void addDebitCredit(report::Band &detail, double debitAt, double creditAt, double width);
    // The same split into running sums: the debit at index 0, the credit at index 1.
    static void countDebitCredit(RunningTotals &sums, double amount);

    // A group its caller may blank: without its expression it never breaks, so its header takes
    // its turn once at the start and its footer once at the end.
    report::Group &addBlankableGroup(std::function<QVariant()> expression);
    static bool hasExpression(const report::Group &group) { return bool(group.expression); }

public:
    // Blanks a group of addBlankableGroup, or gives it its expression again.
    void SetGroupExpression(report::Group &group, bool on);

    // An item in the report font, aligned to the top of its frame.
    template<typename T>
    static T &Styled(
        T &item, Qt::Alignment align = Qt::AlignLeft, bool bold = false, double points = 8);

protected:
    // Width of the printable page, in points.
    double pageWidth() const;

    // The value of a field of Query1's current row (0, empty when the field is null). `field`
    // is a name that lives as long as the window (a literal): the field it names is found once
    // per opening of Query1 and kept by that address.
    double number(const char16_t *field) const;
    QString text(const char16_t *field) const;

    // Reopens a query of a document's lines on the document of Query1's current row: its
    // :mtranstype and :mlineno (a document's lines are its own by internal line number and
    // type, never by the visible number alone).
    void OpenDocumentLines(db::Query &lines);

    // Runs when the report starts, after the running totals were zeroed.
    virtual void ReportBeforePrint() { }
    // Counts the runs of the report: what a page shows of the day or of the tables once per
    // run is read again when this moved.
    int runNumber() const { return m_run; }

private:
    void zeroAll();
    db::Field *rowField(const char16_t *name) const;
    // The fields number() and text() were asked for, by the address of their name.
    mutable std::vector<std::pair<const char16_t *, db::FieldRef>> m_rowFields;
    int m_run = 0; // counts the runs of the report, for what is read once per run
    std::vector<std::unique_ptr<RunningTotals>> m_totals;
    std::vector<std::pair<report::Group *, RunningTotals *>> m_groupTotals;
    std::vector<std::pair<report::Group *, std::function<QVariant()>>> m_blankable;
};

// "** Till No : 01 **", or "** ALL Tills **" at the station that sees all tills ("Z").
QString TillCaption();

// Fonts of the report windows.
QFont ReportFont(double points, bool bold = false);

template<typename T>
T &ReportWindow::Styled(T &item, Qt::Alignment align, bool bold, double points)
{
    item.font = ReportFont(points, bold);
    item.alignment = align | Qt::AlignTop;
    return item;
}
