#pragma once

// The report commands of the main window's "Stock Reports" group, by the report command
// protocol (ReportCommand.h): none lowers the shift or reads the selector, and away from till
// "Z" a report covers the station's warehouse only. "Trend Analysis" runs with the daily reports
// (DailyReportCommands.h); "Shelf Labels" and "Print Barcodes" have no command.

class QWidget;

void sbPR1Click(); // "Stock Status"
void sbPR2Click(); // "Stock Re-order": every warehouse
void sbPR4Click(); // "Stock Movement": from 1 January 2001 to today
void sbPR5Click(); // "Stock Listing"
void sbPR6Click(); // "StockTake Forms": the count sheets
void sbPR7Click(); // "Stock Variances": the station's warehouse, after the stock update question
void sbPR9Click(); // "Item Labels": warehouse "0000", codes "1" to "Z"
void sbPR10Click(); // "Special Offer List": the offers running today
void sbPR11Click(); // "Stock Take": the counts entered
void sbPR13Click(); // "Serial No's": units in stock; every status on request at till "Z"

// "Stock Movement" prints in detail while its button has the focus: Enter sets gDetailedReport,
// Exit clears it. Only a move of the focus within the main window counts: the print question
// and the Summary/Detailed popup leave the switch as it is.
void sbPR4Enter();
void sbPR4Exit();
// Runs sbPR4Enter and sbPR4Exit as the button gains and loses the focus.
void WatchStockMovementFocus(QWidget &button);
