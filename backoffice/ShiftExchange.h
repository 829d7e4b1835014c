#pragma once

#include "backoffice/ExchangeRows.h"
#include "platform/db/Schema.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace db {
class Connection;
class DataSet;
class Table;
} // namespace db

// The shift exchange pair between a branch and the head office: Tr_Sales (one row per
// document) and Tr_Items (one row per line), single-table files without the table password,
// and their copies named after the branch's warehouse and shift.
//
// Invariants: no file name is built from a warehouse that is not a code of RvWarehouse or a
// shift that is not a whole number; the pair is attached by its path as a bound value and read
// under its fixed table names; every row of a branch file is checked before anything is
// written, in the values it is then posted with (read as this program reads them, whatever the
// file declares); an import is one transaction of the data directory, and a document imported
// before is never imported again.
namespace exchange {

inline constexpr QLatin1String SalesFile {"Tr_Sales.db"};
inline constexpr QLatin1String ItemsFile {"Tr_Items.db"};
inline constexpr QLatin1String ShiftFolder {"ShiftFiles"};

// A branch's warehouse and shift, checked.
struct ShiftKey
{
    QString warehouse;
    qint32 shift = 0;
    // W + "Sales" + S and W + "Items" + S, with the file extension.
    QString salesFile() const;
    QString itemsFile() const;
};

// Checks the typed warehouse and shift: the warehouse a code of RvWarehouse, the shift a whole
// number. On refusal gives nothing and puts the reason into error.
std::optional<ShiftKey> checkedKey(const QString &warehouse, const QString &shift, QString &error);

// The branch query: the lines of the shift's cash sales, invoices and credit notes (voided
// ones too) in the warehouse, each with its document's header fields, under the parameters
// "mshiftno" and "mwhouse".
QString branchQuerySql();

// Empties and refills Tr_Sales and Tr_Items in the folder (creating them when missing) from
// the rows of the branch query: one Tr_Sales row per run of rows of one document, one Tr_Items
// row per row.
void writeExchangePair(const QString &folder, db::DataSet &rows);

// Opens a single-table file of the folder without the table password.
void openExchangeFile(db::Connection &con, const QString &folder, const QString &file);

// Copies one file (CopyFileChecked); a failure is said with both names. True when copied.
bool copyOrReport(const QString &source, const QString &destination);

// Copies each source file into the folder that stands for the diskette drive (the client
// configuration's removable folder) under the name paired with it. Without such a folder nothing
// is copied and that is said; a failed copy is said and stops the rest. True when all copied.
bool copyToRemovable(const std::vector<std::pair<QString, QString>> &sourceAndName);

// Copies into the target's current row the fields it shares with the source's by name.
void copyByName(const db::DataSet &source, db::Table &target);

struct ImportResult
{
    int imported = 0;
    int skipped = 0; // imported before
    int lines = 0;
    QStringList otherShifts; // "CSL 6 of shift 11": the file's documents of other shifts
};

// Posts the documents of the pair (files of its folder) for the key's shift and warehouse as
// head-office sales, in one transaction: new numbers, DNOTENO the branch's number, the lines
// booked, and the serial units in a line's range set to "A" for a credit note, "S" otherwise.
// A document imported before (same branch number, type, date and branch warehouse) is skipped;
// a document of another shift is not imported and is named in the result. A line of a
// serialised product moves exactly its quantity of units, each in the state the move starts
// from (in stock in the warehouse to be sold, sold to come back).
// Any fault (a file that is not an exchange file, a row that fails its check, a line that no
// document of the file claims, a document of the shift without lines, a document whose rows
// changed in number or value while the pair was read, a posting the data layer refuses, a
// storage error) raises before the commit, says that nothing was imported and names the
// branch's own document, and leaves the data directory as it was.
// The pair is read a row at a time, twice: every row checked first, then each document's rows
// read again (and checked again) as it is posted, and the rows' links counted once more before
// the commit; no more than one document's lines are held.
// progress, when given, is told the documents dealt with so far and their number after each.
ImportResult importPair(const QString &salesPath, const QString &itemsPath, const ShiftKey &key,
    const std::function<void(int done, int total)> &progress = {});

// Checks a value as a branch file stores it against the type its field has in this program,
// whatever type the file declares for the column (a typed column would read 'abc' in a number
// field as 0, a date that is none as no date): numbers and whole numbers within their field,
// text within its width once trimmed and without control characters, no bytes where text
// belongs. Gives the fault, empty when none.
QString storedValueFault(const db::FieldDef &field, const QVariant &raw);

// The value of a field as this program stores it, from a stored value storedValueFault passes:
// text trimmed, numbers, dates and flags read by this program.
QVariant storedValue(const db::FieldDef &field, const QVariant &raw);

} // namespace exchange
