#pragma once

// The rows a shop needs before its first login, written once, at the first start on a data
// directory that has no company row: the company with its name, its control accounts and its
// gate passwords; the administrator with every right; the five VAT rates at 0 until the owner
// sets them; the fixed pay types 1 to 5 with their descriptions and cash-sale accounts; the
// chart of accounts with the categories and account ranges the financial statements read; the
// local currency; one bank on the cash book; one warehouse; the cash-sale customers the till's
// documents name. A station made in the same start is the owner's first: its shift report
// sections are switched on, its Back Office page shown, its warehouse the one made here.
// No product, customer or supplier: those are the owner's.
//
// Invariants: every row is written in one transaction, or none is; the password is kept only
// as its hash; the document counters are there already (the tables' creation makes them).

#include <QString>

class TdmRivex;
namespace db {
class Table;
}

namespace data {

// The code of the one warehouse, bank and local currency the starting rows make.
inline constexpr const char *StartingWarehouse = "0000";
inline constexpr const char *StartingBank = "001";
inline constexpr const char *LocalCurrency = "LOC";

// The station row's switches of the shift report's sections, in the order they print.
inline constexpr const char16_t *ShiftReportSections[] = {u"SHFSUNREP", u"SHFTOTREP",
    u"SHFATTNREP", u"SHFBANKREP", u"SHFCARDREP", u"SHFINVREP", u"SHFCASHREP"};

// Appends a new station row to `station`, left for the caller to fill (its till code at least)
// and post: the row's defaults, and a till that works before it is given any device: no
// receipt printer, drawer or pole display ("0-None", "0-No Cash Drawer"), each sale's receipt
// written on 40 columns as the text file "RCT" + its document number + ".txt" of its working
// directory.
// Every station is made through here: the first start's, the station setup's, the demo's.
void AppendStation(db::Table &station);

// True when the company table holds its row.
bool HasCompanyRow(TdmRivex &dm);

// Writes the starting rows through the data module's tables, in one transaction. `password` is
// the administrator's password as the password dialog gives it (upper-cased here before it is
// hashed); it becomes the company's four gate passwords too. Raises on any failure, with
// nothing written.
void WriteStartingRows(TdmRivex &dm, const QString &company, const QString &password);

} // namespace data
