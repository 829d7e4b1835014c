#pragma once

#include "data/PostingRun.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

class TdmRivex;

// The till's working data: the open sale of this workstation, line by line in the station table
// RVTITEMS of the working directory, and the parameter queries the till and its print-outs read
// (the products of a warehouse, one posted sale with its lines, the sales and the pay-outs of a
// shift). Its lookup fields read the main data module's tables, so it is created after it.
//
// Invariants: the till's totals are the sums of the amounts each open-sale line stores, never
// values recomputed here; summing them leaves the cursor on the row it stood on; every query
// value is a bound parameter; the sale query returns every line of the sale even when its
// product, user or shift row is gone.
class TdmQuery
{
public:
    explicit TdmQuery(TdmRivex &rivex);
    ~TdmQuery();
    TdmQuery(const TdmQuery &) = delete;
    TdmQuery &operator=(const TdmQuery &) = delete;

    db::Connection dbQuery; // the data directory of the alias "Rivex"
    db::Connection AdTemp; // the working directory: the open sale

    db::Table taTemp; // RVTITEMS, ordered on Recno
    db::Query QProducts; // the products of the warehouse :mwhouse, by name
    db::Query QSales; // one sale (:mtype, :mtransno, :mlineno or null) line by line, for receipts
    db::Query QShiftSales; // the sales of one shift; the shift reports set its statement
    db::Query QPay; // the pay-outs of one shift, till and cashier

    db::DataSource dsTemp;
    db::DataSource dsQProducts;
    db::DataSource dsQSales;

    // Opens the product query on this station's warehouse and the sale query on the values its
    // parameters hold. The open sale stays closed until the main window opens it.
    void DataModuleCreate();
    void DataModuleDestroy();

    // The open sale's totals: the sums of its lines' stored amounts.
    DocumentTotals SaleTotals();
    // Leaves gLastItemPrice at the unit price of the open sale's last line.
    void UpdateTempTotals();
    // The last line's price of an open sale without lines.
    void ClearTempTotals();

private:
    void taTempNewRecord(db::DataSet &ds);
    void taTempAfterPost(db::DataSet &ds);
    void taTempAfterDelete(db::DataSet &ds);
    void taTempCalcFields(db::DataSet &ds);
    void QProductsCalcFields(db::DataSet &ds);
    void QSalesCalcFields(db::DataSet &ds);
    void QShiftSalesCalcFields(db::DataSet &ds);
    TdmRivex &m_rivex; // the station whose warehouse, series and rounding the sale uses
};

extern TdmQuery *dmQuery;
