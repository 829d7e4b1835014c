#pragma once

// A till sale whose commit nobody could tell saved or not, kept in the station's folder (the
// working directory, beside station.id) as the small file PendingSaleFileName, so that a quit
// or a crash before the till finds it out does not lose it: the next start reads it back and
// settles the sale by its own numbers.
//
// Invariants: the file is written whole or not at all (written aside, then renamed in place);
// it is outside input when read back: a file that is too large, not a regular file, not the
// format written here, or whose values are out of their ranges is refused whole, never half
// used; a refused file is set aside under another name, not read again and not lost.

#include <QString>
#include <QtGlobal>

#include <optional>

// What identifies the sale in the data and what its tender owes.
struct PendingSale
{
    QString type; // TRANSTYPE: "CSL" or "INV"
    QString transNo; // TRANSNO
    qint32 lineNo = 0; // LINENO
    QString tillNo; // the station's till, whose sales the number belongs to
    double change = 0; // the change a cash tender owes
};

// The file's name, and the name a refused file is set aside under.
extern const QString PendingSaleFileName;
extern const QString RefusedPendingSaleFileName;

// Writes the sale to the station's folder, replacing any earlier one. Raises db::Error with the
// reason when it cannot be written.
void KeepPendingSale(const PendingSale &sale);

// The sale kept, if any. A file that cannot be taken is set aside and `refused` is given the
// reason; it then returns nothing.
std::optional<PendingSale> ReadPendingSale(QString &refused);

// Removes the file once the sale is settled. Raises db::Error when it stays.
void ForgetPendingSale();
