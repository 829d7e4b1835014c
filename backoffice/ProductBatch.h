#pragma once

#include <QString>

// The commands of the product window that work on the whole stock table rather than on one
// row: copying products between warehouses, the price list exchanged with the branches through
// Tr_Stocks, the on-hand rebuild from the item lines and the import of an older product table.
//
// Invariant: each command writes in one transaction of the data directory: all its rows
// change, or, when one write fails, none does and the error passes on. The stock table's
// filter is as it was afterwards, also after an error.
namespace product {

// The master warehouse whose products the head office keeps and sends out.
inline constexpr const char *MasterWarehouse = "0000";

// What one item line does to its product's stock: invoices, issues, supplier returns and cash
// sales take their quantity out whatever its sign; adjustments and transfers take in or out by
// sign; every other type (goods received, credit notes, advices ...) takes its signed quantity
// in.
struct Movement
{
    double in = 0;
    double out = 0;
    double balance = 0;
};
Movement movementOf(const QString &transType, double quantity);

// F3: every product of the station's view gets its code in capitals, its name in proper case
// and its price without VAT from its VAT-inclusive price.
void RecalculatePrices();

// The warehouse table holds the code.
bool IsWarehouse(const QString &code);

// Copies each product of warehouse `from` that `to` lacks into `to`, with on hand 0. Rows
// already in `to` are looked for in the whole stock table. Returns the rows created; nothing
// when `to` is empty, is `from` or names no warehouse.
int CopyToWarehouse(const QString &from, const QString &to);

// Copies the master warehouse into every other warehouse: an existing row takes the master's
// names, groups, VAT code, switches, cost and prices and keeps its quantities; a missing one is
// created with on hand 0. Returns the rows created.
int CopyMasterToAllWarehouses();

// Head office: empties the price list and writes every master product into it with on hand 0,
// creating the file with the stock table's structure when the data directory has none.
// Returns the rows written.
int WritePriceList();

// Branch: checks every row of the price list, then writes them over the branch's master
// warehouse (matched on the product code, on hand 0) and copies the master warehouse into every
// other warehouse, all in one transaction. A missing list, or a row without a product code or
// with a price, cost or quantity that is no number, is refused before anything is written.
// Returns the price-list rows applied.
int ReadPriceList();

// Sets every product's on hand to the balance of its item lines over all dates; products that
// ignore stock levels, that have no lines, or whose lines name a warehouse that is not in the
// warehouse table end at 0.
void RebuildOnHand();

// Imports the older product table Stocks into the station's warehouse: each product the
// warehouse lacks becomes a stock row, and one with a quantity gets a stock-take card. Returns
// the products imported.
int ImportOldProducts();

// A stock-take card number: four digits with leading zeros, more digits past 9999.
QString CardNumber(qint64 number);

// A VAT-inclusive amount without its VAT at `rate` percent, rounded to 0.05 when the station
// rounds.
double WithoutVat(double amountIncl, double rate);

// A number typed into a price box or an input box; anything else is refused with the message
// the default handler shows, and nothing changes.
double TypedNumber(const QString &text);

} // namespace product
