#pragma once

#include "platform/db/Schema.h"

#include <QString>
#include <vector>

// The structure of every table of the system: fields in file order with their types and widths,
// and the indexes the table components and the maintenance utility ask for by name. Calculated
// and lookup fields are not stored and belong to the table components, not here.
namespace data {

// The tables of the data directory, shared by every workstation.
const std::vector<db::TableDef> &sharedTables();

// The tables of each workstation's working directory: the station row (RvLastno) and the open
// sale (RVTITEMS), and the lines of the journal it is typing (RvJournalLines).
const std::vector<db::TableDef> &stationTables();

// The table of that name among both sets, matched without regard to case and with or without the
// ".ADT" extension; nullptr when there is none.
const db::TableDef *findTable(const QString &name);

// The shift exchange pair a branch sends to the head office: Tr_Sales (the documents' header
// fields) and Tr_Items (their lines). Each is a single-table file of its own, unencrypted, so
// the other branch can read it.
const db::TableDef &exchangeSales();
const db::TableDef &exchangeItems();

// The diskette set for a branch, each a single-table file of its own name with the fields of
// its source: Tbatch (RvBatch), TItems (Rvitems), TOrders (RvOrders), TStocks (RvStocks); and
// RvBatchmove (Rvitems), the sales lines for the head office. Nullptr for another name.
const db::TableDef *disketteTable(const QString &name);

} // namespace data
