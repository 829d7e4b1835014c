#include "pos/ItemEntry.h"

#include "data/Data.h"
#include "data/LineValues.h"
#include "data/VarGlobal.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Filter.h"
#include "platform/db/Table.h"

#include <QTime>

namespace pos {

namespace {

// Each value is stored as a double before the next step reads it back.
double stored(long double v)
{
    return double(v);
}

double r(long double v, bool round)
{
    return round ? stored(data::roundToFiveCents(v)) : stored(v);
}

double value(const db::DataSet &ds, const char *field)
{
    return ds.fieldByName(QString::fromLatin1(field))->asFloat();
}

QString text(const db::DataSet &ds, const char *field)
{
    return ds.fieldByName(QString::fromLatin1(field))->asString();
}

} // namespace

StoredAmounts storedAmounts(double quantity, double price, double vatPct, double discPct,
                            double levyPct, bool round)
{
    StoredAmounts a;
    if (quantity == 0)
        return a;
    const long double u = vatPct > 0 ? (vatPct + 100.0L) / 100.0L : 0;
    const long double v = discPct > 0 ? (100.0L - discPct) / 100.0L : 1;
    const long double d = (long double)quantity * price;
    a.excl = u > 0 ? r(d / u, round) : r(d, round);
    a.disc = stored(a.excl - (long double)r((long double)a.excl * v, round));
    const long double net = (long double)a.excl - a.disc;
    a.vat = u > 0 ? r(vatPct * net / 100.0L, round) : 0;
    a.levy = r(levyPct / 100.0L * net, round);
    a.incl = stored((long double)a.excl - a.disc + a.vat + a.levy);
    return a;
}

StoredAmounts rediscounted(const StoredAmounts &line, double vatPct, double discPct)
{
    StoredAmounts a = line;
    a.disc = discPct > 0 ? r((long double)a.excl * discPct / 100.0L, true) : 0;
    if (vatPct > 0)
        a.vat = r(vatPct / 100.0L * ((long double)a.excl - a.disc), true);
    a.incl = stored((long double)a.excl - a.disc + a.vat + a.levy);
    return a;
}

void putAmounts(db::DataSet &line, const StoredAmounts &a)
{
    line.fieldByName(u"AmountExcl")->setValue(a.excl);
    line.fieldByName(u"AmountDisc")->setValue(a.disc);
    line.fieldByName(u"AmountVAT")->setValue(a.vat);
    line.fieldByName(u"AmountLevy")->setValue(a.levy);
    line.fieldByName(u"AmountIncl")->setValue(a.incl);
}

StoredAmounts amountsOf(const db::DataSet &line)
{
    return {value(line, "AmountExcl"), value(line, "AmountDisc"), value(line, "AmountVAT"),
            value(line, "AmountLevy"), value(line, "AmountIncl")};
}

double sellingPrice(const db::DataSet &product, const QDate &today)
{
    const QDate from = product.fieldByName(u"SALEFROM")->asDate();
    const QDate to = product.fieldByName(u"SALETO")->asDate();
    // An empty date is day 0, so an empty range never applies.
    if (from.isValid() && to.isValid() && from <= today && today <= to)
        return value(product, "SALE_PRICE");
    return value(product, "UNIT_PRICEINCL");
}

double quantityInSale(db::DataSet &openSale, const QString &productCode, const QString &warehouse)
{
    const db::Bookmark here = openSale.bookmark();
    double total = 0;
    openSale.disableControls();
    for (openSale.first(); !openSale.eof(); openSale.next())
        if (text(openSale, "Prod_code") == productCode && text(openSale, "Whouse") == warehouse)
            total += value(openSale, "Quantity");
    if (here.isValid())
        openSale.gotoBookmark(here);
    openSale.enableControls();
    return total;
}

void logClearedLine(const db::DataSet &line)
{
    db::Table &log = dmRivex->taDelitems;
    log.append();
    log.fieldByName(u"TRANSTYPE")->setValue(gTransType);
    log.fieldByName(u"TRANSTTIME")->setValue(QTime::currentTime());
    log.fieldByName(u"CASHIER")->setValue(gCashierCode);
    log.fieldByName(u"SHIFTNO")->setValue(gShiftNo);
    log.fieldByName(u"TILLNO")->setValue(gTillNo);
    log.fieldByName(u"INV_DATE")->setValue(line.fieldByName(u"Inv_date")->value());
    log.fieldByName(u"WHOUSE")->setValue(text(line, "Whouse"));
    log.fieldByName(u"PROD_CODE")->setValue(text(line, "Prod_code"));
    log.fieldByName(u"QUANTITY")->setValue(value(line, "Quantity"));
    log.fieldByName(u"UNIT_PRICE")->setValue(value(line, "Unit_price"));
    log.fieldByName(u"VAT")->setValue(value(line, "Vat"));
    log.fieldByName(u"COST_PRICE")->setValue(value(line, "Cost_Price"));
    try {
        log.post();
    } catch (...) {
        log.cancel();
        throw;
    }
}

void releaseSerials(const db::DataSet &line)
{
    const double from = value(line, "Serialno");
    const double to = value(line, "Toserialno");
    if (from == 0 && to == 0)
        return; // a line without serial numbers captured none
    // Only this till's rows for this product and warehouse in the line's range.
    db::Table serials(&dmRivex->dbRivex, QStringLiteral("RvSerialno"));
    serials.setIndexName(QStringLiteral("Serialno"));
    serials.setFilter(db::Filter::eq(QStringLiteral("Prod_Code"), text(line, "Prod_code"))
                      && db::Filter::eq(QStringLiteral("WHOUSE"), text(line, "Whouse"))
                      && db::Filter::eq(QStringLiteral("TILLNO"), gTillNo));
    serials.setFiltered(true);
    serials.open();
    serials.setRange({from}, {std::max(from, to)});
    dmRivex->dbRivex.database().atomically([&] {
        while (!serials.isEmpty())
            serials.remove();
    });
    dmRivex->taSerialno.refresh();
}

} // namespace pos
