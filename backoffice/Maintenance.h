#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class QListWidget;
class QProgressBar;

// The maintenance commands of the technical menu.
//
// Re-index rebuilds every index of every table of the schema, in the data directory and in the
// station's working directory, each opened exclusively; a table another program holds is named
// and skipped, and the closing message says which were skipped. Price re-calculation and the
// serial-number dump each write in one transaction: all their rows change, or none do.

// Re-indexes every table, listing them in `list` and advancing `bar` by one per table; the data
// module's tables (and the open sale) are closed meanwhile and opened again afterwards, also
// after an error. Returns the tables that could not be opened exclusively.
QStringList ReindexTables(QListWidget *list, QProgressBar *bar);

// The whole re-index command: the tables, then "Reindex completed Successfully !!!!." or the
// names of the tables it skipped.
void ReindexData(QListWidget *list, QProgressBar *bar);

// Sets the VAT-inclusive selling price of every product of the station's warehouse priced above
// 0 from its price without VAT and its VAT code's rate, rounded to 5 cents when the station
// rounds. A product whose VAT code has no rate is left as it is and named in the closing
// message.
void PriceReCalc();

// Asks first, naming what goes; then empties the captured serial numbers of every till and
// deletes the stored sales and order lines that carry no document number. An error leaves
// everything as it was and reaches the default handler.
void DumpSerialNumbers();

// "Clear Movement": asks for the statement cut-off date, asks whether to go on, prints or
// previews the debtors' statements at that date, then in one transaction writes, per account and
// currency, a balance record ("Balance B/F", dated at the cut-off) of what the rows dated before
// the cut-off add up to, and moves those rows into RvSalesHist, field by field. Every balance
// stays as it was, and a second run over the same date writes and moves nothing. A failure writes
// nothing and moves nothing; gStatementCutoff is clear again on every way out.
void ClearMovement();

// Moves the sales headers dated before `cutoff` from RvSales into RvSalesHist by field name,
// inside the caller's transaction; returns how many moved.
int MoveSalesToHistory(const QDate &cutoff);
