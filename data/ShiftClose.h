#pragma once

// Closing a shift: the station's shift ends and the next one opens with no takings.
//
// Invariants: the company row (when one shift number serves every till), the till's row, the
// new shift's row and the station row (when each till keeps its own shift numbers) change
// together in one transaction of the data directory, or, when anything fails, none of them does.
// Whatever the outcome, the station's settings are loaded again from the stored rows, so the next
// posting books into the shift the rows name, never into one a failed close left in memory.

#include <QtGlobal>

class TdmRivex;

namespace data {

// Gives the station's till its row in the open shift (the company's, or the station row's when
// each till numbers its own), and, when each till numbers its own, the station row that shift.
void EnsureTillRow(TdmRivex &dm);

// Closes the station's shift and returns the number of the one now open, numbered as the company
// says (StationSettings::perTillShifts). A till without its row is refused (db::Error) and
// nothing is written.
qint64 CloseShift(TdmRivex &dm);

} // namespace data
