#pragma once

#include "platform/report/Page.h"

#include <optional>

class QPrinter;

namespace report {

// Where a laid-out document goes: a printer, or a file through one of the export filters.
// PDF draws the pages themselves; the text-like filters (comma-separated, text, RTF, xlsx,
// XML) write the text items of the printed bands in print order, the repeated page headers and
// footers left out and the column header written once. The comma-separated, spreadsheet and
// text files first say what they hold as the first page does above its table: the report's
// title, the company and the date or period, a line each. The comma-separated and spreadsheet
// files are then tables: one row of column captions (the column header, else the captions of
// the page header), then a row for each line of a band, every item in the column of the items
// that stand where it stands on the page; each printed column is a column of its own, whatever
// heading spans it, in the order the columns stand across the page. A page header's caption
// heads the column it stands over; a column of values without a caption printed over it is
// captioned with its items' name (a data field's own name when the item has none). Numbers are
// plain in the comma-separated file ("-1256.03", the decimals printed); the spreadsheet keeps
// them as numbers, as printed, with their column's number format. The text file has the same
// captions. A file is written whole or not at all.

enum class ExportFormat { Pdf, Csv, Text, Rtf, Xlsx, Xml };

// The format a file name's suffix asks for.
std::optional<ExportFormat> formatForFile(const QString &path);
// "PDF Document (*.pdf)" and the like, one per format, in the order of ExportFormat.
QStringList exportFilters();

// Lays the whole document out; when it has no pages, says "There is nothing to <action>." and
// gives true: an empty document is neither printed nor exported, and no job or file is made.
bool nothingTo(PageSource &source, const QString &action);

// Lays the whole document out and writes it; throws when the file cannot be written. A document
// without pages writes no file: "There is nothing to export." is shown.
void exportPages(PageSource &source, const QString &path, ExportFormat format);

// Prints every page; gives the number printed. A document without pages makes no job: "There
// is nothing to print." is shown and 0 given.
int printPages(PageSource &source, QPrinter &printer);
// On the printer of that name, or the default printer; throws when there is none.
int printPages(PageSource &source, const QString &printerName = {});

} // namespace report
