#pragma once

// The windows and routines of the till's cash control and shift report, as the main window
// reaches them: created once at start-up, connected to its cashier panel and shift close.

// Creates fmEdPayout, fmpnDrops, fmEdShiftRpt, fmQShifts, the POS receipt layout PosRct, the
// receipt query fmQueryRcts, the voucher report fmPayoutRpt and the manual fuel sale
// fmEdFuelSale, which no command opens (after the data modules and the alert window); frees
// them again.
void CreateCashControlWindows();
void FreeCashControlWindows();

// Fills the main window's till services: pay-out / pay-in (ShowPayoutWindow), drops
// (ShowCashDrops), the shift chooser (ChooseShiftToPrint), the shift report (PrintShiftReport),
// and the receipt reprint and void (ShowReceiptQuery).
void InstallCashControlServices();
