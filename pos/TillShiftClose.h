#pragma once

// The Shift command of the cashier panel: behind the manager password, the shift report (of
// the till's own shift, or of another one the manager chooses), the day's sales report offered
// by mail, then, asked first because it cannot be undone, the close of the till's current shift.
//
// It keeps nothing of its own: the close itself is data::CloseShift, which writes its rows in
// one transaction and reloads the station's settings; the report windows are the till's
// services, connected at start-up. The mail is the branch's report, not part of the close: a
// failed send is told and the shift is still closed when the manager says so.

// The whole command, as the Shift button runs it.
void CloseTillShift();

// Asks whether to send the daily sales report and for which day (today proposed), then sends
// it. A typed day that is not a date is refused in words and sends nothing.
void SendDailySalesReport();
