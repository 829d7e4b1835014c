#pragma once

// The till's small devices: the customer pole display, the cash drawer and the receipt printer's
// paper cutter. Each routine writes control text to a port named by the station row
// (dmRivex->taLastno) or by the station settings loaded from it (dmRivex->Station), and the
// windows decide when to call.
//
// Invariants: a port is reached only by its name in the client configuration's port map, never
// by a path; every failure (a port not in the map, one that cannot be opened or written, a
// device setting that is not a digit) raises an error with a clear text and leaves no stream
// open behind it; the display routines touch nothing at all while the station has no pole
// display; gPoleFile is set exactly while the display is open; gPortFile is set only while a
// drawer or cutter command is being written.

namespace db {
class DataSet;
}

// Opens the display on "COM" + POLEPORT (a display already open is closed first) and writes the
// greeting "*** dd/mm/yyyy hh:nn:ss ***" and "*** Till Open ***".
void OpenPoleDisplay();

// Writes the message gDisplayMode chooses: 1 the product name of dmRivex->taStocks, 2 the
// quantity and unit value of the line just entered (dmRivex->taItems), 3 the total due and 4 the
// amount tendered and change due of dmRivex->taSales; any other mode writes nothing. While the
// display is not open nothing is read or written.
void ShowPoleDisplayLine();
// The same, with mode 2 reading the given line instead: the till passes its open sale
// (dmQuery->taTemp), whose current row is the line just entered.
void ShowPoleDisplayLine(const db::DataSet &line);

// Writes the closing lines when gDisplayMode is 5, then a form feed, and closes the display.
// A display that is not open is left alone.
void ClosePoleDisplay();

// Kicks the drawer through the port the first digit of DRAWTYPE names (1-4 "COM1".."COM4", 5 and
// 6 "LPT1"); 0 kicks nothing.
void OpenCashDrawer();

// Sends the cut command the station's paper-cut code chooses ("1" partial, "2" full) to PRNPORT
// when the first digit of PRNTYPE is above 0; the port is opened and closed even when the code
// chooses none.
void CutReceiptPaper();
