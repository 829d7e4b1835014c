#pragma once

#include <QString>

namespace db {
class Connection;
}

// Document lines are written as they are entered, before their header is saved; a program
// that dies during entry leaves them behind without a header. They were never booked, so
// nothing that reads lines counts them.
namespace data {

// A condition on the lines table (Rvitems) under the name `alias`: the line belongs to a saved
// document, one whose header (line number and type) is on file. A line of a type no header
// table holds at all is taken as saved.
QString savedLineCondition(const QString &alias);

// Removes the lines of documents that were never saved, when no other workstation has the
// data directory open (one that does may be entering a document right now). Gives the number
// of lines removed.
int RemoveUnsavedLines(db::Connection &data);

} // namespace data
