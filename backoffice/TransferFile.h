#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace db {
class DataSet;
struct TableDef;
} // namespace db

// The transfer exchange file: the outgoing lines of one stock transfer in a single-table file
// without the table password, copied from the template TempItems.Adt of the data directory into
// its "ShiftFiles" folder as destination warehouse + "TRN" + number + ".Adt", read back at the
// receiving branch into the document being entered.
//
// Invariants: a file name is a plain base name inside "ShiftFiles", never a path; every copy is
// checked; every row of a file is checked (product, numbers, serial range) before anything of
// it is written.
namespace exchange {

inline constexpr QLatin1String TransferExtension {".Adt"};

// The template's table: its fields in their order.
const db::TableDef &transferTable();

// Destination (trimmed) + type (trimmed) + number (trimmed): "0002TRN57".
QString transferBaseName(const QString &destination, const QString &type, const QString &number);

// Whether a typed or built name is a plain base name (no folder, no "..", not empty).
bool plainBaseName(const QString &name);

// Writes the file ShiftFiles/<base>.Adt of the data directory from the template (created there
// with the file's layout when it is missing), "ShiftFiles" created when missing, one row per row
// of lines (Rvitems fields): the destination as warehouse, the sending warehouse as WHOUSE2,
// the absolute quantity. Gives the path written; raises db::Error with the reason when a folder
// or copy fails.
QString writeTransferFile(const QString &dataDirectory, const QString &destination,
    const QString &baseName, db::DataSet &lines);

// The rows of a transfer file, by upper-case field name, each field as this program stores it
// (text trimmed, numbers and dates read by it, whatever the file declares), read once and all
// checked in those values before any is given (the file first refused when it holds a view or a
// trigger, or more rows than MaxTransferLines): every column the import reads present; each
// row's transfer number present, its warehouse on file with its product in it, its quantity and
// price present, finite, in range and not negative, its fields within their widths, a serial
// range whole, ascending, no longer than the quantity nor than MaxTransferRange; no line
// repeated, no serial number twice; the file no longer than MaxTransferLines lines and
// MaxTransferSerials serial numbers in all. Raises db::Error naming the first faulty row;
// nothing is written.
std::vector<QVariantMap> readTransferFile(const QString &path);

} // namespace exchange
