#pragma once

#include <QString>

#include <functional>

namespace db {
class DataSet;
class Table;
} // namespace db

// The stock transfer window's side of the transfer exchange file (TransferFile): the upload of
// a saved transfer to its file and to removable media, and the F9 import of another branch's
// file into the note being entered. The questions and messages are the window's; the file
// itself is written and read by TransferFile.
//
// Invariants: a typed name is a plain base name inside "ShiftFiles"; every row of a file is
// checked before anything of it is written; a transfer is received once; the imported lines and
// their captured serial numbers are written in one transaction, all or none; a failed upload or
// copy is said so.
namespace exchange {

// Writes the posted transfer's outgoing lines (header: the RvLocal row just posted) to its
// exchange file for the destination, then offers the copy to removable media; false when
// something failed (said so).
bool uploadTransfer(const db::DataSet &header, const QString &destination);

// F9: asks for a file of "ShiftFiles" and reads it into the working lines of the document type
// (startDocument is called first, to have a header to put them under), capturing each line's
// serial numbers for this till. Only a file addressed to the document's warehouse is taken;
// another is refused naming both warehouses, before anything is written. A transfer is known by
// its sending warehouse, number and date: a file whose transfer is already among the lines of a
// document of this type (this one or another), or that brings a serial number already captured or
// a unit already on hand in any warehouse (named), is refused with the reason and nothing is
// written. progress, when given, is told the lines written so far and their number as they are
// written (a hundred times at most, and after the last).
void importTransfer(const QString &type, const QString &warehouse, db::Table &line,
    const std::function<void()> &startDocument,
    const std::function<void(int done, int total)> &progress = {});

} // namespace exchange
