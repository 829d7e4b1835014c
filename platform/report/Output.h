#pragma once

#include "platform/report/Page.h"

#include <optional>

class QPrinter;

namespace report {

// Where a laid-out document goes: a printer, or a file through one of the export filters.
// PDF draws the pages themselves; the text-like filters (comma-separated, text, RTF, xlsx,
// XML) write the text items of the printed bands, one record per band in print order, the
// repeated page headers and footers left out and the column header written once. A file
// is written whole or not at all.

enum class ExportFormat { Pdf, Csv, Text, Rtf, Xlsx, Xml };

// The format a file name's suffix asks for.
std::optional<ExportFormat> formatForFile(const QString &path);
// "PDF Document (*.pdf)" and the like, one per format, in the order of ExportFormat.
QStringList exportFilters();

// Lays the whole document out and writes it; throws when the file cannot be written.
void exportPages(PageSource &source, const QString &path, ExportFormat format);

// Prints every page; gives the number printed (0 for an empty document).
int printPages(PageSource &source, QPrinter &printer);
// On the printer of that name, or the default printer; throws when there is none.
int printPages(PageSource &source, const QString &printerName = {});

} // namespace report
