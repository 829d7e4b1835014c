#pragma once

// The sales and purchase lines of one shift in the batch layout of the outside accounting
// package Pastel, and the one writer of its comma-separated files.
//
// A file holds one line per query row and no heading: 18 values, each in double quotes,
// separated by commas, the line ended by carriage return and line feed. A double quote inside a
// value is doubled and a carriage return or line feed inside a value becomes a blank, so no
// product name or comment can break a line or shift its columns. Numbers are written in the
// general 15-digit form with "." as the decimal separator whatever the locale.
//
// A document's lines are joined to their header by internal line number and type (two cash
// sales sharing a visible number keep their own lines); the joins to cashier, product, group,
// customer or supplier, sub-group and warehouse are inner joins, because the layout needs their
// values: the lines they leave out are counted (LeftOut) so the export can say so.

#include "platform/db/Query.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

// 0 while the sales file is prepared, 1 while the purchases file is: it selects the tables and
// the ledger account rule of TfmPastelRpt. It keeps its last value.
extern qint16 gExportPurchases;

// The 18 values of one line of the batch layout, in column order.
using PastelLine = std::array<QString, 18>;

// A number as the layout writes it: up to 15 significant digits, no thousands separator, no
// trailing zeros, a minus sign for negative values, "." for decimals; 0 is "0", never "-0".
QString PastelNumber(double value);
// A date as "dd/mm/yyyy", and its month as "mm"; empty for no date.
QString PastelDate(const QDate &date);
QString PastelPeriod(const QDate &date);
// The text of one line: every value quoted, quotes doubled, line breaks blanked; no line end.
QString PastelCsvLine(const PastelLine &values);
// Writes the lines to the file, replacing any file of that name; the file is written whole or
// not at all (a failure raises db::Error naming the file). Text goes out as Latin-1, one byte a
// character, as the package reads it.
void WritePastelFile(const QString &path, const std::vector<PastelLine> &lines);
// The line of every row of an open query, in its order, as detailLine gives it for the current
// row.
std::vector<PastelLine> PastelLines(
    db::Query &query, const std::function<PastelLine()> &detailLine);
// How many rows the query opened for a shift leaves out of the count countSql gives for it (its
// one column, with :mshiftno bound).
int PastelLeftOut(db::Query &query, const QString &countSql, qint32 shiftNo);

class TfmPastelRpt
{
public:
    TfmPastelRpt();
    TfmPastelRpt(const TfmPastelRpt &) = delete;
    TfmPastelRpt &operator=(const TfmPastelRpt &) = delete;

    // One row per document line with its header, cashier, product, group, customer or
    // supplier, sub-group and warehouse; calculated GrossValue, DiscValue, VatValue,
    // LevyValue, Total and DepGL (at most 8 characters).
    db::Query Query1;

    // Rebuilds Query1 for the batch gExportPurchases names (sales: cash sales, invoices and
    // credit notes that are not void; purchases: goods received and returns), binds :mshiftno
    // and opens it.
    void OpenShift(qint32 shiftNo);
    // The lines of the shift's documents of that batch that Query1, opened for that shift,
    // leaves out.
    int LeftOut(qint32 shiftNo);

    // The values of the current row's line (the report's detail band).
    PastelLine DetailLine() const;
    // Every row's line, in the query's order.
    std::vector<PastelLine> Lines();

private:
    void Query1CalcFields(db::DataSet &ds);
};

extern TfmPastelRpt *fmPastelRpt;
