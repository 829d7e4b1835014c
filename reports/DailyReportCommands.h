#pragma once

// The report commands of the main window that run the daily till lists, the daily sales by
// group and the hourly trend analysis. Each follows the report command protocol: the commands of
// the daily reports lower the shared shift number by one for users below level 9, for their own
// duration only (it is restored on every way out); the report window's query is rebuilt (the
// till line only away from till "Z"), its parameters bound and the query opened; its report
// becomes the launcher's current report; the print question is asked with the caption it has,
// and Yes prints while any other answer previews.

#include <QtGlobal>

// The shift a daily report is run for.
extern qint32 gReportShiftNo;

void sbMR1Click(); // "Daily Payout List"
void sbMR2Click(); // "Daily Drop List"
void sbMR3Click(); // the daily sales by stock group (the manager's menu)
void sbMR5Click(); // "Daily Void Report"
void sbPR3Click(); // "Trend Analysis"
