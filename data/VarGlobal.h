#pragma once

// The program-wide variables through which windows, the data module's table events, the device
// routines and the report forms pass state to each other. A posting's document and totals are
// never among them: its caller hands them over as one value (data/PostingRun.h). One instance
// each, used on the user-interface thread only. At start every variable is empty, 0 or false
// unless its definition says otherwise.

#include "platform/db/Filter.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <memory>

namespace devices {
class TextPort;
}

// ---- Set from the start ------------------------------------------------------------------

// The product being entered is sold by weight: the quantity keypad accepts a decimal point.
extern bool gItemWeighted;
// Cost analysis ordered by department, type and document (true) or by department and group.
extern bool gCostByInvoice;

// ---- Logged-in user (the login and the change of cashier) --------------------------------

extern QString gUserCode; // user code as typed (Rvusers USER)
extern QString gUserName; // full name (Rvusers NAME)
// The logged-in user's stored password hash (Rvusers TPASSWORD). Never the clear text: that is
// dropped once the login has verified it; the exit and suspend checks verify typed text against
// this hash, and the change of password replaces it.
extern QString gUserPassword;
extern int gUserLevel; // access level: features ask for at least 7, 8 or 9, or exactly 9
extern QString gUserCategory; // category letter "A", "B", "M" or "S"
extern QString gUserAccess; // the till code the user may work at (Rvusers Access)
extern bool gMultiTerminal; // company TERM is not "01": the login checks the user's till
extern int gLoginAttempts; // OK presses in the login dialog; above 3 it closes
extern bool gLoginOk; // the login (or a change-of-cashier password) was accepted

// ---- Workstation and till (loaded from the station and company rows) ---------------------
// The till, shift, cashier, warehouse, series and rounding, the till's pages and price prompts,
// the printers and devices and the receipt header (the company's too) are dmRivex->Station.

extern bool gBackOfficeActive; // the Back Office page is the one showing
extern qint32 gScreenWidth; // screen size at start-up, restored at exit
extern qint32 gScreenHeight;

// ---- Company settings and control accounts (loaded from the company row) -----------------

// ---- The document being entered ----------------------------------------------------------

extern QString gCurrencyCode; // currency of the document; "LOC" is local
// Ledger reference drawn for the document being posted; 32-bit like its counter.
extern qint32 gLedgerRefNo;
// The filter a header's after-post puts on its line table: the header's line number and type,
// bound as values.
extern db::Filter gDetailFilter;

extern double gLastItemPrice; // unit price of the last open-sale line

// ---- The sale or line being entered ------------------------------------------------------

extern double gLinePrice; // unit price of the line being entered
extern double gMinPrice; // lowest selling price the value keypad accepts
extern int gPriceKind; // 1 = selling price (not below gMinPrice), else price charged
extern bool gPriceEntry; // the value keypad asks a price including VAT
extern bool gSerialised; // the product being entered carries serial numbers
extern qint64 gSerialFrom; // first serial number of the range captured for the line
extern qint64 gSerialTo; // last serial number of that range
extern QString gInputText; // text returned by the last one-line input box
extern int gDisplayMode; // pole display message: 1 name ... 5 closing message
extern int gReceiptMode; // 0 after a sale, 1 reprint, 2 void
extern bool gPayIn; // the pay-out window was opened for a pay-in
extern double gPayoutAmount; // amount typed in the pay-out or fuel-sale window
extern QString gLookupAccount; // customer or supplier chosen in the customer lookup
extern QString gLogoFile; // file name of the company logo in the data directory
extern QString gUploadFileName; // file name part of the daily sales file

// ---- Report settings ---------------------------------------------------------------------

extern bool gDetailedReport; // reports print their detail bands, else a summary
extern QDate gReportFromDate; // start of the report period
extern QDate gReportToDate; // end of the report period
extern QString gReportCurrency; // currency of the report being configured
extern bool gStatementCutoff; // statements print a balance brought forward at gCutoffDate
extern QDate gCutoffDate; // statement cut-off date
extern bool gStockTakeUpdate; // the stock variance report posts its variances
extern QString gLedgerKind; // ledger of the audit trail: "DR", "CR" or "CB"
extern int gCashSalePayType; // pay-type filter of the cash sale audit trail; 0 all
extern int gAgeBySalesman; // ageing grouped by salesman (1) instead of location (0)
extern QString gAsAtDateText; // report date text printed by the ageing header
extern int gFinReportMode; // 1 profit and loss, 2 balance sheet
extern double gExchangeRate; // exchange rate typed in the reports dialog
extern double gPeriodResult; // result of the period printed by the balance sheet

// ---- Other windows' parameters and device streams ----------------------------------------

extern double gOldCostPrice; // cost price of a product before a purchase changed it
extern bool gHidePurchaseHeader; // the purchase print-out leaves out its header
extern int gSpecialCopyTable; // 0 RvBatch, 1 Rvitems, 2 RvOrders, 3 RvStocks
// Stream of the receipt printer port (paper cut, drawer kick, vouchers, shift reports): each
// routine opens it on a port name, writes its lines and closes it again; empty between uses.
extern std::unique_ptr<devices::TextPort> gPortFile;
// Stream of the pole display, open from the start of a sale to its tender; empty while closed.
extern std::unique_ptr<devices::TextPort> gPoleFile;

// ---- Variables that always hold one value ------------------------------------------------

extern bool gKeySound; // false: the keypads never beep
extern QString gVersionText; // empty: the version text of the receipt report
extern QString gCompanyAddress3; // empty: third address line of receipt and voucher headers
extern int gAllocationLedger; // 0: allocation works on the debtors ledger
extern int gSpecialDialogMode; // 0: the special copy dialog shows none of its pages
// Empty: a new delivery header and a posted local document take these delivery details.
extern QString gDeliverTo;
extern QString gDeliverAdd1;
extern QString gDeliverAdd2;
extern QString gDeliverCity;
extern QString gDeliverLpoNo;
