#pragma once

#include <QDate>
#include <QString>
#include <memory>

namespace db {
class Table;
}

namespace fix {

class DataFiles;

// The most serial numbers one line of "LItems" may cover.
constexpr double MaxSerialRange = 100000;

// The table of a name in the folder's files, opened for reading and writing; a folder without
// it raises db::Error naming it.
std::unique_ptr<db::Table> openTable(const DataFiles &files, const QString &name);

// The rows of the repair tables come from outside the system: each check gives the first
// problem found as a message for the user, or an empty text when every row is sound. A row of
// "Lost" needs a whole serial number and its product in its warehouse; a row of "LItems" needs
// its product in its warehouse and a serial range of whole numbers, ToSerialno at least
// Serialno, no longer than MaxSerialRange.
QString checkLost(const DataFiles &files);
QString checkLItems(const DataFiles &files);

// Puts back each serial-number record of "Lost" that RvBatch lacks (same product and serial
// number); records already there are left as they are. Gives the number of records added.
int appendLostSerials(const DataFiles &files);

// Marks the units of each "LItems" line sold: the line product's records of RvBatch whose
// serial number lies in the line's range, compared as numbers. Gives the records marked.
int recoverSoldSerials(const DataFiles &files);

// Writes one stock adjustment line ("ADJ") per run of consecutive "LItems" rows of the same
// product, its quantity the run's length; numbers come from the adjustment and line-number
// counters. No stock, serial or ledger posting is made. Gives the lines written.
int resyncStock(const DataFiles &files, const QDate &today);

} // namespace fix
