#pragma once

// The protocol every report command of the main window follows:
// - ReportedShift: the commands that report the previous shift report the station's shift less
//   one for users below level 9; the station's own shift never changes for a report;
// - TakeReportShift: the shift a daily report runs for (gReportShiftNo);
// - the selector's values: whether it selects a period and which (gReportFromDate to
//   gReportToDate);
// - SetReportQuery: the report window's query rebuilt line by line (the till or warehouse lines
//   only away from till "Z") and its parameters bound;
// - RunReportCommand: the report becomes the launcher's current report, the print question is
//   asked with the caption it has, and Yes prints the current report while any other answer
//   previews it.
//
// Invariants: every value reaches a query as a bound parameter; a report command only reads.

#include "reports/ReportWindow.h"

#include <QPair>
#include <QVariant>

#include <functional>
#include <initializer_list>

namespace report {
class Report;
}

// The shift a daily report is run for.
extern qint32 gReportShiftNo;

// The shift of the commands that report the previous shift: the station's current shift, less
// one for users below level 9.
qint32 ReportedShift();

// Whether the selector is shown and set to "Date": the report then covers gReportFromDate to
// gReportToDate. A user who cannot see the selector always reports by shift.
bool ReportByDate();

// gReportShiftNo := `shift` in date mode, or the shift typed in the selector while it is shown
// and not empty, else `shift`. A typed text that is not a whole number raises the conversion
// error. Returns the shift.
qint32 TakeReportShift(qint32 shift);

// Rebuilds the window's Query1 from its lines (ReportWindow::SetQueryLines) and binds the
// parameters by name; RunReportCommand then opens it.
using ReportParams = std::initializer_list<QPair<QString, QVariant>>;
void SetReportQuery(
    ReportWindow &window, const std::vector<ReportWindow::Line> &lines, ReportParams params);

// The lines of documents (a, the sales or purchases) with their cashier (b), their item lines
// (c) by number, internal line number and type, the lines' products (d), groups (e) and the
// documents' account (f: customers or suppliers), all but the item lines joined outer; then the
// rest of the query.
std::vector<ReportWindow::Line> DocumentLines(const QString &documents, const QString &accounts,
    const QString &columns, std::vector<ReportWindow::Line> rest);

// The columns the sales analysis window reads from DocumentLines joined to the warehouse (g).
extern const QString AnalysisColumns;
// The amounts a sales line (c) stores, which the analyses of sales add (", c.AmountExcl, ...").
extern const QString StoredAmountColumns;

// Where Yes sends a report: its print() on the default printer unless replaced (tests do).
extern std::function<void(report::Report &)> PrintReport;

// The print question with the caption it has: Yes prints the report, any other answer previews
// it (the report windows that print their own report).
void PrintOrPreview(report::Report &report);

// SetReport, then PrintOrPreview of the launcher's current report.
void RunReportCommand(report::Report &report);

// The same for a report window whose parameters were just set: its main query is opened anew
// first.
void RunReportCommand(ReportWindow &window);

// RunReportCommand for a window outside the report menus (the product window): the print
// question asks "Print Report ?" and gets back the text it had.
void RunOwnReportCommand(report::Report &report);
