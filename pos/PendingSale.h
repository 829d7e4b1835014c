#pragma once

// A till sale whose commit nobody could tell saved or not, kept in the station's folder (the
// working directory, beside station.id) as the small file PendingSaleFileName, so that a quit
// or a crash before the till finds it out does not lose it: the next start reads it back and
// settles the sale by its own numbers.
//
// Invariants: the file is written whole or not at all (written aside, then renamed in place);
// it is outside input when read back: a file that is too large, not a regular file, not the
// format written here, or whose values are out of their ranges is refused whole, never half
// used; a file that names another station or another till is not this till's to settle; a
// refused file is set aside under a free name, not read again and never deleted.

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
    QString station; // the identity of the station that wrote it
    QString tellKey; // the key its posting wrote beside the sale, telling this posting apart
};

// The file's name, and the name a refused file is set aside under (when that is taken, the first
// free one of "pending-sale.refused-2.json", "-3", ...).
extern const QString PendingSaleFileName;
extern const QString RefusedPendingSaleFileName;

// Writes the sale to the station's folder, replacing any earlier one. Raises db::Error with the
// reason when it cannot be written.
void KeepPendingSale(const PendingSale &sale);

// The sale kept, if any, when it is the sale of this station (`station`, its identity) and till
// (`tillNo`). A file that cannot be taken is set aside and `refused` is given the reason and
// `asideAs` the name it was kept under; it then returns nothing.
std::optional<PendingSale> ReadPendingSale(
    const QString &tillNo, const QString &station, QString &refused, QString &asideAs);

// Sets the file aside (its values do not agree with the data): the name it is kept under, or
// empty when it could not be moved.
QString SetAsidePendingSale();

// Removes the file once the sale is settled. Raises db::Error when it stays.
void ForgetPendingSale();
