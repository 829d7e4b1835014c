#pragma once

// The report commands of the main window's debtors and creditors report groups, by the report
// command protocol (ReportCommand.h). Only the debtors' "Transaction Listing" lowers the shift;
// none of them reads the selector. The ageing, statement and ledger commands live with their
// windows (RptAgeing.h, RptStatement.h, RptLedger.h).

#include "reports/ReportCommand.h"

void sbDR1Click(); // "Transaction Listing": the debtors' sales of the report shift
void sbDR2Click(); // "Debtors Listing"
void sbDR3Click(); // "Overdue Accounts": up to today
void sbDR4Click(); // "Overlimit Accounts": local currency up to today
void sbDR8Click(); // "Receipts": the receipts of the last year

void sbCR1Click(); // "Transaction Listing": the goods received of the last year
void sbCR2Click(); // "Creditors Listing"
void sbCR8Click(); // "Payments": the payments of the last year
void sbCR9Click(); // "Purchases": the purchases analysis of the current shift
