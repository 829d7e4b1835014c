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

#include <QDate>
#include <QString>

#include <array>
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
// The values of a line that change from line to line; the rest of the layout is fixed ("1",
// "1", "0", "0", "0" and the amount again at the end).
struct PastelEntry
{
    QDate date; // gives "Period" and "Date"
    QString side, code, ref, description;
    double amount = 0;
    QString vatCode, vatAmount, firstBlank, account;
};
PastelLine MakePastelLine(const PastelEntry &entry);
// The text of one line: every value quoted, quotes doubled, line breaks blanked; no line end.
QString PastelCsvLine(const PastelLine &values);
// Writes the lines to the file, replacing any file of that name; the file is written whole or
// not at all (a failure raises db::Error naming the file). Text goes out as Latin-1, one byte a
// character, as the package reads it.
void WritePastelFile(const QString &path, const std::vector<PastelLine> &lines);
// What both report windows of the export share: Query1 rebuilt and opened for one shift, the
// line of each of its rows, and the count of the shift's rows its joins leave out.
class PastelReport
{
public:
    virtual ~PastelReport() = default;
    PastelReport(const PastelReport &) = delete;
    PastelReport &operator=(const PastelReport &) = delete;

    db::Query Query1;

    // Closes Query1, rebuilds its text, binds :mshiftno and opens it.
    void OpenShift(qint32 shiftNo);
    // How many rows of the shift Query1, opened for that shift, leaves out.
    int LeftOut(qint32 shiftNo);
    // The values of the current row's line (the report's detail band).
    virtual PastelLine DetailLine() const = 0;
    // Every row's line, in the query's order.
    std::vector<PastelLine> Lines();

protected:
    PastelReport();
    // Query1's text, and a query of one column counting the rows it would give without the
    // joins that can leave rows out.
    virtual QString RowsSql() const = 0;
    virtual QString CountSql() const = 0;
    virtual void Query1CalcFields(db::DataSet &ds) = 0;
};

// The lines of the documents: one row per document line with its header, cashier, product,
// group, customer or supplier, sub-group and warehouse; calculated GrossValue, DiscValue,
// VatValue, LevyValue, Total and DepGL (at most 8 characters). The batch gExportPurchases names
// when Query1 is rebuilt: sales (cash sales, invoices and credit notes that are not void) or
// purchases (goods received and returns).
class TfmPastelRpt : public PastelReport
{
public:
    TfmPastelRpt();
    PastelLine DetailLine() const override;

protected:
    QString RowsSql() const override;
    QString CountSql() const override;
    void Query1CalcFields(db::DataSet &ds) override;
};

extern TfmPastelRpt *fmPastelRpt;
