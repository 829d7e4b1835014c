#pragma once

// This station's settings as its postings, its till and its printouts read them: the till, the
// shift it is in, the cashier signed on, the warehouse it sells from, the series letter of new
// rows, the series its cash sales are numbered in, the bank it receives into and whether local
// money rounds to five cents; the pages and price prompts of its till; its printers and devices;
// and the header its receipts and vouchers print. The data module holds one value, loaded when
// its tables open and again whenever the station row or the company row is saved, so a setup
// saved or a shift closed counts for the very next posting or receipt and no window keeps a copy
// of its own.
//
// Invariants: every field is read from the stored rows (the station row, RvLastno, and the
// company row, RvSystemid), never set by a window; the shift is the station row's when each till
// keeps its own shift numbers (company PRESTATE), else the company row's. Without a row the fields
// are empty/zero.

#include <QString>

namespace db {
class Connection;
}

// How this station prints and which devices it drives (all from the station row).
struct StationPrinting
{
    bool receipts = false; // RECDET: the Print command prints the sale's receipt
    bool autoPrint = false; // AUTOPRN: Print sends the last sale to the receipt printer, else A4
    bool fiscalPrinter = false; // FCourt: receipts go through the fiscal printer's layouts
    QString printerName; // PRNNAME: printer of the raw receipt output; empty: the default
    int feedLines = 0; // STACK: feed lines after a receipt, voucher or shift report
    QString paperCutCode; // DRAWCODE: "1" partial, "2" full paper cut; else none
    // POLETYPE: a customer pole display is fitted (its type's leading digit is not 0).
    bool poleDisplay = false;
    // The device settings as stored: a type's leading digit names the kind (0: none), and a
    // type not starting with a digit is refused by the device that reads it, not here.
    QString printerType; // PRNTYPE
    QString printerPort; // PRNPORT: the receipt printer's port ("LPT1", "COM2" ...)
    QString polePort; // POLEPORT: the display's COM port number
    QString drawerType; // DRAWTYPE: 1-4 a COM port, 5-6 the parallel port
    int columns = 0; // PRNSIZE: the receipt's width

    // 40 columns print wide; any other width prints the narrow 32-column layouts.
    bool wide() const { return columns == 40; }
};

// What the heading and foot of a receipt or voucher print: the company's name, addresses and
// numbers and its receipt messages (company row), this station's name, telephone and branch
// (station row).
struct ReceiptHeader
{
    QString company; // COMPANY
    QString address1; // ADDRESS1
    QString address2; // ADDRESS2
    QString phone; // TELEPHONE
    QString fax; // FAX
    QString email; // EMAIL
    QString pinNo; // PINNO
    QString vatNo; // VATNO
    QString messages[4]; // MSG1..MSG4: the lines under a receipt's totals
    QString branch; // BRANCH
    QString stationName; // SYS_NAME: printed under the company block; empty: nothing
    QString stationPhone; // SYS_TEL: printed after the station name
};

struct StationSettings
{
    QString tillNo; // TILLNO: this station's till; "Z" is the head office
    qint32 shiftNo = 0; // SHIFTNO: the shift now open
    QString cashier; // CASHIER: the cashier signed on
    QString warehouse; // WHOUSE: the warehouse this station sells from
    QString series; // the series letter (VSP) of new header and line rows
    // PRESTATE of the company: each till numbers its own shifts, kept in its station row.
    bool perTillShifts = false;
    bool roundsCash = false; // CLOCKPRN: local money values round to the cash step (CashStep)
    // CSLCAT: the cash-sale series (1 to 10) the till's cash sales are numbered in; 0: none,
    // and a till cash sale is refused.
    qint32 cashSaleCategory = 0;
    // GST: the code of the bank the till's, its voids' and the office cash sale's receipts and
    // the deposits are settled into; empty or not on file: none.
    QString bank;

    bool posPage = false; // POS: the POS page is shown
    bool officePage = false; // BOffice: the Back Office page is shown
    bool askPrice = false; // ASKPRICE: the price of every item is asked at entry
    bool priceOverride = false; // AUTOAUTH: a prompted price is asked as a line total
    bool priceModeWindow = false; // AUTOMODE: a unit-price prompt opens the price mode window
    bool showChange = false; // company SCHANGE: the cash tender shows the change breakdown
    QString salesMailTo; // company EMAIL2: recipient of the daily sales mail

    StationPrinting printing;
    ReceiptHeader header;

    // The till "Z" sees every till and warehouse.
    bool headOffice() const { return tillNo.trimmed() == QLatin1String("Z"); }

    // The settings of the station row on `station` and the company row on `company`.
    static StationSettings read(db::Connection &station, db::Connection &company);
};
