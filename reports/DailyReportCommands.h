#pragma once

// The report commands of the main window that run the daily till lists, the daily sales by
// group and the hourly trend analysis, by the report command protocol (ReportCommand.h): the
// daily reports lower the shift for users below level 9 and run for the report shift.

#include "reports/ReportCommand.h"

void sbMR1Click(); // "Daily Payout List"
void sbMR2Click(); // "Daily Drop List"
void sbMR3Click(); // the daily sales by stock group (the manager's menu)
void sbMR5Click(); // "Daily Void Report"
void sbPR3Click(); // "Trend Analysis"
void sbMR4Click(); // "Daily Shift Report": the shift reconciliation of the report shift
void sbMR6Click(); // "Sales/Cost Analysis": the current shift, or the selector's period
void sbMR8Click(); // "Daily Sales Analysis" and "Daily Sales List": report shift or period
void sbMR9Click(); // "Summary Shift Rpt": the report shift in the station's warehouse
