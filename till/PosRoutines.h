#pragma once

// The shift report on the receipt printer: plain text with the printer's control bytes, in 40 or
// 32 columns, written to the receipt printer's port or into the file "SHIFT" + shift number +
// ".txt" of the working directory. It is a header, then the sections the station row switches
// on, always in this order: sales by product (SHFSUNREP), by group (SHFTOTREP), by till
// (SHFATTNREP), by payment type (SHFBANKREP), by customer (SHFCARDREP), on account (SHFINVREP),
// and the cashier reconciliation with the daily sales and collection summaries (SHFCASHREP);
// then the printer's closing lines.
//
// Invariants: the report only reads; it counts every line of every invoice and cash sale of
// the shift it is given that is not void (of the station's warehouse, or of all warehouses at the
// till "Z"), joined to its product, group and cashier as outer joins so that no line is lost; the
// header's dates are the first and last dates of those lines; a customer or cashier without a row
// prints an empty name; the lines are composed before the target is opened, so a database error
// leaves no partial report behind.

#include <QString>
#include <QStringList>
#include <QtGlobal>

enum class ShiftLayout { Columns40, Columns32 };

// The report's lines for `shift` in the layout, as they are written (control bytes included,
// line ends not). Reads dmQuery->QShiftSales (left closed, with the statement of the last
// section), the station row's switches and the shift rows.
QStringList ShiftReportLines(ShiftLayout layout, qint32 shift);

// True when the station row switches on at least one of the report's sections.
bool AnyShiftReportSection();

// The print question "Print Shift Report ?" (left as the question afterwards), then the report:
// on Yes to the receipt printer's port when the first digit of PRNTYPE is above 0 (anything but a
// digit raises the conversion error before anything is written); otherwise, and on any other
// answer, into "SHIFT" + shift + ".txt". Then the paper cut (CutReceiptPaper), whatever the
// target, and, when no section is switched on, a message saying the report is its header only.
// Every failure goes to the caller.
void PrintShiftReport40(qint32 shift);
void PrintShiftReport32(qint32 shift);

// The shift close's print-out of `shift`: 40 columns when `columns` is 40, else 32; the print
// question reads "Print Receipt ?" again afterwards, whatever happens.
void PrintShiftReport(int columns, qint32 shift);
