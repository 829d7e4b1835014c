// Purchase lines: the events of the lines of goods-received ("GRN") and purchase-return ("SRN")
// documents (Rvitems through taPurItems) and their booking into the product's stock row (on
// hand, costs, mark-up and margin) and into the serial-number register.
//
// Invariants: a line is booked once, when its header is first posted (BookPurchaseLines, inside
// the header's transaction), and keeps the amounts it was booked with; a line posted at any other
// time only moves the totals. A serialised line without its serial range is refused before
// anything of it is written. The average cost never divides by a quantity of 0. Costs, mark-up and
// margin change through the product row's own events; the quantity on hand and the stock value
// move through the data layer's stock-row statement, as every other stock change does. A stock row
// that is not there is reported ("Error updating Product Code: %S") and the line's serial units
// are still booked; any other error passes on and ends the posting.
#include "data/Codes.h"
#include "data/Data.h"
#include "data/LineValues.h"
#include "data/PostingHelpers.h"
#include "data/VarGlobal.h"

#include <QScopeGuard>
#include <cmath>

using namespace posting;

namespace {

using Ext = long double;

// x to the nearest whole number, a value exactly half-way going to the even one.
Ext roundHalfEven(Ext x)
{
    Ext n = std::floor(x);
    const Ext fraction = x - n;
    if (fraction > 0.5L || (fraction == 0.5L && std::fmod(n, 2.0L) != 0))
        n += 1;
    return n;
}

// A quantity this close to 0 is 0: nothing divides by it.
bool isZeroQuantity(Ext quantity)
{
    return std::fabs(quantity) < 1e-9L;
}

// The serial range of a purchase line as whole numbers; a line without one, or with a number
// that is not whole, is refused with the conversion error.
std::pair<qint64, qint64> serialRange(const db::DataSet &line)
{
    const db::Field *from = line.fieldByName(u"SERIALNO");
    const db::Field *to = line.fieldByName(u"TOSERIALNO");
    if (from->isNull() || to->isNull() || (from->asFloat() == 0 && to->asFloat() == 0))
        throw notAnInteger(QString());
    const auto whole = [](double value) {
        if (!std::isfinite(value) || value != std::floor(value) || std::fabs(value) > 9.0e15)
            throw notAnInteger(QString::number(value, 'g', 17));
        return qint64(value);
    };
    return {whole(from->asFloat()), whole(to->asFloat())};
}

bool serialised(const db::DataSet &line)
{
    return line.fieldByName(u"Serialized")->asBoolean();
}

} // namespace

void TdmRivex::bindPurchaseLineEvents()
{
    taPurItems.onNewRecord = [this](db::DataSet &ds) { taPurItemsNewRecord(ds); };
    taPurItems.beforeInsert = [this](db::DataSet &ds) { taPurItemsBeforeInsert(ds); };
    taPurItems.afterPost = [this](db::DataSet &ds) { taPurItemsAfterPost(ds); };
    taPurItems.beforeDelete = [this](db::DataSet &ds) { taPurItemsBeforeDelete(ds); };
}

void TdmRivex::taPurItemsNewRecord(db::DataSet &ds)
{
    put(ds, u"VSP", Station.series);
    if (hasRow(taPurchases)) {
        put(ds, u"LINENO", taPurchases.fieldByName(u"LINENO")->value());
        put(ds, u"INV_DATE", taPurchases.fieldByName(u"TRANSDATE")->value());
        put(ds, u"CUSTNO", text(taPurchases, u"CUSTNO"));
    }
    put(ds, u"UNIT_PRICE", 0.0);
    put(ds, u"QUANTITY", 1.0);
    put(ds, u"VAT", 0.0);
    put(ds, u"LEVY", 0.0);
    put(ds, u"DISC", 0.0);
    put(ds, u"TRANSTYPE", Posting().transType);
    put(ds, u"COMMENTS",
        numberedComment(
            Posting().title, hasRow(taPurchases) ? text(taPurchases, u"TRANSNO") : QString()));
}

// A line under a posted header would be stored but never booked: it is refused, as under a
// sales header. Posted: a stored header, which its posting never leaves without its number.
void TdmRivex::taPurItemsBeforeInsert(db::DataSet &)
{
    if (taPurItems.masterSource() == &dsPurchases && hasRow(taPurchases)
        && taPurchases.state() != db::DataSetState::Insert
        && !text(taPurchases, u"TRANSNO").trimmed().isEmpty())
        throw postedAlready(text(taPurchases, u"TRANSNO"));
}

void TdmRivex::taPurItemsAfterPost(db::DataSet &ds)
{
    if (!BookingLines())
        return;
    if (m_bookingPurchaseLines) {
        // The booked unit cost: the price uplifted by the company's mark-up factor, in local
        // currency at the document's own rate.
        double price = number(ds, u"UNIT_PRICE");
        if (hasRow(taPurchases)) {
            const QString currency = text(taPurchases, u"TCURRENCY");
            if (!currency.isEmpty() && currency != LocalCurrency)
                price *= number(taPurchases, u"TCURR_RATE");
        }
        const double cost = price + price * Accounts.markup;
        UpdateStockForPurchaseLine(
            text(ds, u"WHOUSE"), text(ds, u"PROD_CODE"), number(ds, u"QUANTITY"), cost);
    }
    ds.refresh();
}

void TdmRivex::CheckPurchaseSerials()
{
    WalkRows(taPurItems, [this] {
        if (serialised(taPurItems))
            serialRange(taPurItems);
    });
}

void TdmRivex::BookPurchaseLines(const db::DataSet &header)
{
    Q_ASSERT(taPurItems.active() && taPurItems.masterSource() == &dsPurchases);
    Q_ASSERT(!m_bookingPurchaseLines);
    CheckPurchaseSerials();
    const QString documentNo = text(header, u"TRANSNO");
    const QString comment = numberedComment(Posting().title, documentNo);
    m_bookingPurchaseLines = true;
    const db::ControlsOff quiet(taPurItems);
    const auto reset = qScopeGuard([this] { m_bookingPurchaseLines = false; });
    // Each line keeps the amounts it is booked with, as a sales line does: what a report adds
    // and what the ledger rebuild books are these, whatever station's rounding reads them.
    for (taPurItems.first(); !taPurItems.eof(); taPurItems.next()) {
        const auto value = [this](QStringView field) { return number(taPurItems, field); };
        const data::LineValues booked {value(u"GrossValue"), value(u"DiscValue"),
            value(u"VatValue"), value(u"LevyValue"), value(u"Total")};
        writeRow(taPurItems, false, [&] {
            put(taPurItems, u"INV_NO", documentNo);
            put(taPurItems, u"COMMENTS", comment);
            StoreLineAmounts(taPurItems, booked);
        });
    }
}

void TdmRivex::UpdateStockForPurchaseLine(
    const QString &warehouse, const QString &prodCode, double quantity, double cost)
{
    const bool serial = hasRow(taPurItems) && serialised(taPurItems);
    // Refused before anything of the line is booked; the line's own range, never what a capture
    // window left behind.
    const auto [first, last] = serial ? serialRange(taPurItems) : std::pair<qint64, qint64> {};
    if (!warehouse.isEmpty() && !prodCode.isEmpty() && quantity != 0)
        bookPurchaseStock(warehouse, prodCode, quantity, cost);
    if (serial)
        bookPurchaseSerialUnits(warehouse, prodCode, first, last);
}

// The stock part: the costs of the product row through its own events (a new current cost
// recomputes mark-up and margin), then the quantity on hand and the stock value through the
// shared stock-row statement, which changes the row as it stands in the file.
bool TdmRivex::bookPurchaseStock(
    const QString &warehouse, const QString &prodCode, double quantity, double cost)
{
    if (!taStocks.locate(QStringLiteral("WHOUSE;PROD_CODE"), {warehouse, prodCode})) {
        ReportPostingMessage(QStringLiteral("Error updating Product Code: %1").arg(prodCode));
        return false;
    }
    const double vat = hasRow(taPurItems) ? number(taPurItems, u"VAT") : 0.0;
    // The cost without VAT; a VAT percent not above 0 is no VAT, as in the line's own values.
    Ext net = cost;
    if (vat > 0) {
        net = Ext(cost) / ((Ext(vat) + 100) / 100);
        if (Station.roundsCash)
            net = data::roundToCashStep(net);
    }
    const Ext q = quantity;
    const bool received = Posting().transType == TransType::GoodsReceived;
    if (!received && Posting().transType != TransType::PurchaseReturn)
        return true;
    db::Table &s = taStocks;
    writeRow(s, false, [&] {
        const Ext onHand = number(s, u"ON_HAND");
        if (received) {
            // The stock on hand is weighted at the last cost, not at the average.
            if (onHand <= 0)
                put(s, u"AVG_COST", double(roundHalfEven(net)));
            else if (!isZeroQuantity(onHand + q))
                put(s, u"AVG_COST",
                    double(roundHalfEven(
                        (Ext(number(s, u"LAST_COST")) * onHand + q * net) / (onHand + q))));
            if (!isZeroMoney(cost)) {
                put(s, u"LAST_COST", double(net));
                gOldCostPrice = number(s, u"CURR_COST");
                put(s, u"CURR_COST", double(net));
            }
        }
        const Ext lastCost = number(s, u"LAST_COST");
        const Ext sign = received ? 1 : -1;
        put(s, u"MTD_COST", double(number(s, u"MTD_COST") + sign * q * lastCost));
        put(s, u"YTD_COST", double(number(s, u"YTD_COST") + sign * q * lastCost));
    });
    // A return of a product with nothing on hand leaves it at nothing.
    const QString onHandChange = received
        ? QStringLiteral("ON_HAND = Coalesce(ON_HAND, 0) + :mchange")
        : QStringLiteral("ON_HAND = Case When Coalesce(ON_HAND, 0) = 0 Then 0"
                         " Else ON_HAND - :mchange End");
    updateStockRow(warehouse, prodCode,
        onHandChange + QStringLiteral(",\nTOTAL_COST = Coalesce(TOTAL_COST, 0) + :mvalue"),
        {double(q), double((received ? 1 : -1) * q * net)});
    return true;
}

// The serial part: the numbers captured for the line are consumed; received units are
// registered as available, returned units leave the register. Another product's units with
// the same numbers are left alone.
void TdmRivex::bookPurchaseSerialUnits(
    const QString &warehouse, const QString &prodCode, qint64 first, qint64 last)
{
    const double from = double(first);
    const double to = double(last);
    consumeCapturedSerials(prodCode, from, to);
    if (Posting().transType == TransType::GoodsReceived) {
        const QVariant lineDate = db::toStorage(taPurItems.fieldByName(u"INV_DATE")->value());
        for (qint64 n = first; n <= last; ++n)
            registerSerialUnit(prodCode, double(n), warehouse, lineDate);
    } else if (Posting().transType == TransType::PurchaseReturn) {
        RemoveSerialUnits(prodCode, from, to);
    }
    refreshIfBrowsing(taSerialno);
    refreshIfBrowsing(taBatch);
}

// A line taken out of the document: its header is to be posted again, and its units leave the
// register (a received line) or are available again (a returned line). The stock row is not
// touched.
void TdmRivex::taPurItemsBeforeDelete(db::DataSet &ds)
{
    if (taPurchases.state() == db::DataSetState::Browse && taPurchases.hasRecord())
        taPurchases.edit();
    const db::Field *from = ds.fieldByName(u"SERIALNO");
    const db::Field *to = ds.fieldByName(u"TOSERIALNO");
    if (Posting().module == ModuleCode::Inventory && !(from->isNull() && to->isNull())) {
        const QString prodCode = text(ds, u"PROD_CODE");
        if (text(ds, u"TRANSTYPE") == TransType::GoodsReceived)
            RemoveSerialUnits(prodCode, from->asFloat(), to->asFloat());
        else
            makeUnitsAvailable(prodCode, from->asFloat(), to->asFloat());
        refreshIfBrowsing(taBatch);
    }
}
