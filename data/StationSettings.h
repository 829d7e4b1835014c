#pragma once

// This station's settings as its postings read them: the till, the shift it is in, the cashier
// signed on, the warehouse it sells from, the series letter of new rows, the series its cash
// sales are numbered in, the bank it receives into and whether local money rounds to five cents.
// The data module holds one value, loaded when its tables open and again whenever the station row
// or the company row is saved, so a setup saved or a shift closed counts for the very next posting
// and no window keeps a copy of its own.
//
// Invariants: every field is read from the stored rows (the station row, RvLastno, and the
// company row, RvSystemid); the shift is the station row's when each till keeps its own shift
// numbers (company PRESTATE), else the company row's. Without a row the fields are empty/zero.

#include <QString>

namespace db {
class Connection;
}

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

    // The till "Z" sees every till and warehouse.
    bool headOffice() const { return tillNo.trimmed() == QLatin1String("Z"); }

    // The settings of the station row on `station` and the company row on `company`.
    static StationSettings read(db::Connection &station, db::Connection &company);
};
