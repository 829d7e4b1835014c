#pragma once

// The windows and routines of the till's cash control and shift report, as the main window
// reaches them: created once at start-up, connected to its cashier panel and shift close.

// Creates fmEdPayout, fmpnDrops, fmEdShiftRpt and fmQShifts (after the data modules and the
// alert window); frees them again.
void CreateCashControlWindows();
void FreeCashControlWindows();

// Fills the main window's till services: pay-out / pay-in (ShowPayoutWindow), drops
// (ShowCashDrops), the shift chooser (ChooseShiftToPrint) and the shift report
// (PrintShiftReport).
void InstallCashControlServices();
