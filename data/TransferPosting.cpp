// Stock notes: the posting of the documents the stock transfer window enters. A transfer
// ("TRN") moves stock from one warehouse to another, an internal issue ("ISS") takes it out of
// one warehouse, a goods received advice ("GRA") brings it into one. While it is entered the
// note is a local header (RvLocal, numbered by LocalPosting) with its working lines in RvOrders;
// its posting writes one posted line per working line into Rvitems in the source warehouse
// (negative for a transfer or an issue) and, for a transfer, the incoming line in the
// destination. Each posted line moves its stock row and its serial units here, once, as it is
// written: the sales line events book nothing of it (its run only re-totals those lines).
//
// Invariants: a note is posted in one transaction (header, every posted line, stock rows,
// serial units), all of it or nothing; its messages come after the commit. Its working lines are
// found by the note's own line number and type, never by where the header or line tables stand
// (another window may have filtered them); a note without working lines, or one whose working
// lines were not each written, is refused and nothing of it is kept. A stock row missing
// in a warehouse is created from the working line's cost and, for a transfer, from the
// product's row in the sending warehouse (its prices, VAT code, barcode, groups and ledger
// categories), else from the working line's name and selling price; one that
// cannot be written is reported ("Error updating Product Code: %S") and the posting goes on,
// unless the storage itself failed. Serial units are found by their own product, whatever
// filter an earlier walk left on the serial tables: another product's units may carry the same
// numbers.
#include "data/Codes.h"
#include "data/Data.h"
#include "data/PostingHelpers.h"
#include "data/VarGlobal.h"
#include "platform/db/Query.h"

#include <QScopeGuard>

#include <cmath>

using namespace posting;

namespace {

// What a product row says of the product itself, not of its stock in one warehouse.
const char16_t *const describingStockFields[] = {u"PROD_NAME", u"PACKSIZE", u"UNIT", u"ALT_ID",
    u"WEIGHT", u"UNIT_PRICEINCL", u"UNIT_PRICE", u"PRICE_2", u"PRICE_3", u"GROUPA", u"GROUPB",
    u"GROUPC", u"VAT_CODE", u"DISC_CODE", u"SERV", u"LEVY", u"PRODUCT", u"ALT1", u"ALT2", u"ALT3",
    u"SL_NLCAT", u"PL_NLCAT", u"BARCODE", u"WEIGHTED", u"NONBARCODE", u"ASKQUANTITY", u"MARKUP",
    u"MARGIN", u"SALEFROM", u"SALETO", u"SALE_PRICE", u"Serialised", u"WARRANTY"};

qint64 serialOf(double value)
{
    return std::llround(value);
}

} // namespace

void TdmRivex::PostStockNote(const PostingDocument &document, const QString &custNo,
    const QString &fromWarehouse, const QString &toWarehouse)
{
    // A transfer without both warehouses would lose its stock.
    if (document.transType == TransType::Transfer
        && (fromWarehouse.isEmpty() || toWarehouse.isEmpty()))
        throw db::Error(QStringLiteral("A transfer needs both its warehouses."));
    db::Table &header = taLocal;
    if (header.state() == db::DataSetState::Browse)
        header.edit();
    const StockNoteKey note {
        header.fieldByName(u"LINENO")->asInteger(), text(header, u"TRANSTYPE")};
    put(header, u"CUSTNO", custNo);
    PostDocument(header, document, [&] { postStockNoteLines(note, fromWarehouse, toWarehouse); });
}

void TdmRivex::postStockNoteLines(
    const StockNoteKey &note, const QString &fromWarehouse, const QString &toWarehouse)
{
    const auto refuse = [] {
        throw db::Error(QStringLiteral(
            "The document was not saved: its lines could not all be written. Nothing of it "
            "was kept."));
    };
    // The header posted is the note (a filter another window set must not have moved it).
    if (!hasRow(taLocal) || taLocal.fieldByName(u"LINENO")->asInteger() != note.lineNo
        || text(taLocal, u"TRANSTYPE") != note.transType)
        refuse();
    db::Query counted(&dbRivex);
    counted.setSql(QStringLiteral(
        "Select Count(*) From RvOrders Where LINENO = :mlineno And TRANSTYPE = :mtype"));
    counted.setParam(QStringLiteral("mlineno"), note.lineNo);
    counted.setParam(QStringLiteral("mtype"), note.transType);
    counted.open();
    const qint64 working = counted.fields().front()->asInteger();
    if (working == 0)
        refuse();
    db::Table &work = taOrders;
    const db::ControlsOff quiet(work);
    // Each posted line books its own stock and serial units as it is written, nothing else.
    const LinesRetotalled written(*this);
    // The posted lines belong to the stock note, not to whatever sale the line table follows:
    // it follows the note while they are written, so each stays in its view.
    db::DataSource *master = taItems.masterSource();
    const QString masterFields = taItems.masterFields();
    taItems.setMasterSource(&dsLocal, QStringLiteral("LINENO;TRANSTYPE"));
    const auto back = qScopeGuard([&] { taItems.setMasterSource(master, masterFields); });
    // The working lines are walked by the note's key alone, not through the header's link.
    db::DataSource *workMaster = work.masterSource();
    const QString workFields = work.masterFields();
    work.setMasterSource(nullptr, {});
    const auto linked = qScopeGuard([&] { work.setMasterSource(workMaster, workFields); });
    const bool outgoing = Posting().transType != TransType::GoodsReceivedAdvice;
    qint64 walked = 0;
    walkHeaderLines(*this, work, note.lineNo, note.transType, [&] {
        if (work.fieldByName(u"LINENO")->asInteger() != note.lineNo
            || text(work, u"TRANSTYPE") != note.transType)
            refuse();
        ++walked;
        const double quantity = number(work, u"QUANTITY");
        writeStockNoteLine(fromWarehouse, outgoing ? -quantity : quantity,
            (Posting().transType == TransType::Transfer) ? toWarehouse : QString());
        if ((Posting().transType == TransType::Transfer))
            writeStockNoteLine(toWarehouse, quantity, QString(), fromWarehouse);
    });
    if (walked != working)
        refuse();
}

// One posted line of the working line under the cursor; its stock and serial units move before
// it is stored, inside the same transaction.
void TdmRivex::writeStockNoteLine(
    const QString &warehouse, double quantity, const QString &destination, const QString &source)
{
    const db::Table &work = taOrders;
    db::Table &items = taItems;
    writeRow(items, true, [&] {
        put(items, u"INV_NO", text(work, u"INV_NO"));
        put(items, u"PROD_CODE", text(work, u"PROD_CODE"));
        put(items, u"QUANTITY", quantity);
        put(items, u"ITEM_MEMO", work.fieldByName(u"ITEM_MEMO")->value());
        put(items, u"SERIALNO", number(work, u"FRSERIALNO"));
        put(items, u"TOSERIALNO", number(work, u"TOSERIALNO"));
        put(items, u"COMMENTS", text(work, u"COMMENTS"));
        // The sending transfer of a line received from its file, so that it is received once.
        if (const QString order = text(work, u"ORDER_NO"); !order.isEmpty())
            put(items, u"ORDER_NO", order);
        put(items, u"UNIT_PRICE", number(work, u"UNIT_PRICE"));
        put(items, u"COST_PRICE", number(work, u"UNIT_PRICE"));
        for (const char16_t *f : {u"VAT", u"DISC", u"AMOUNTDISC", u"AMOUNTVAT", u"AMOUNTEXCL",
                 u"AMOUNTINCL", u"AMOUNTLEVY", u"TOTALCOST"})
            put(items, f, number(work, f));
        put(items, u"WHOUSE", warehouse);
        put(items, u"WHOUSE2", destination);
        const QString prodCode = text(work, u"PROD_CODE");
        bookStockNoteStock(warehouse, prodCode, quantity, source);
        bookStockNoteSerialUnits(warehouse, prodCode);
    });
}

// The stock row of the warehouse moves by the quantity: a transfer's outgoing line and an issue
// take it away, whatever its sign; an incoming line or an advice adds it.
void TdmRivex::bookStockNoteStock(
    const QString &warehouse, const QString &prodCode, double quantity, const QString &source)
{
    if (warehouse.isEmpty() || prodCode.isEmpty() || quantity == 0)
        return;
    const bool lowers = ((Posting().transType == TransType::Transfer) && quantity < 0)
        || Posting().transType == TransType::Issue;
    const double change = lowers ? -std::fabs(quantity) : quantity;
    try {
        if (changeStockRow(warehouse, prodCode, onHandMove(), {change}) > 0)
            return;
        const db::Table &work = taOrders;
        db::Table &stocks = taStocks;
        const double cost = number(work, u"UNIT_PRICE");
        // The product as the sending warehouse sells it: its prices, VAT code, barcode, groups
        // and ledger categories, so the till never sells it for nothing.
        QVariantMap sent;
        if (!source.isEmpty()) {
            db::Query q(&dbRivex);
            q.setSql(QStringLiteral(
                "Select * From RvStocks Where WHOUSE = :mwhouse And PROD_CODE = :mprod"));
            q.setParam(QStringLiteral("mwhouse"), source);
            q.setParam(QStringLiteral("mprod"), prodCode);
            q.open();
            if (!q.isEmpty())
                for (const char16_t *f : describingStockFields)
                    sent.insert(QString::fromUtf16(f), q.fieldByName(f)->value());
        }
        writeRow(stocks, true, [&] {
            for (auto it = sent.cbegin(); it != sent.cend(); ++it)
                stocks.fieldByName(it.key())->setValue(it.value());
            put(stocks, u"PROD_CODE", prodCode);
            put(stocks, u"WHOUSE", warehouse);
            if (sent.isEmpty()) {
                put(stocks, u"PROD_NAME", text(work, u"ProdName"));
                put(stocks, u"UNIT_PRICE", number(work, u"SellingPrice"));
            }
            for (const char16_t *f : {u"CURR_COST", u"EXP_COST", u"AVG_COST", u"LAST_COST"})
                put(stocks, f, cost);
            put(stocks, u"ON_HAND", change);
            put(stocks, u"TOTAL_COST", cost * change);
        });
    } catch (const db::StorageError &) {
        throw; // the storage failed: the posting ends
    } catch (const db::Error &) {
        ReportPostingMessage(QStringLiteral("Error updating Product Code: %1").arg(prodCode));
    }
}

// The units of the line being written (taItems), when its product is serialised in any
// warehouse: the numbers captured for them are consumed; a transferred unit stays available in
// the destination, an issued one is sold, an advised one is registered (or made available
// again) in the warehouse.
void TdmRivex::bookStockNoteSerialUnits(const QString &warehouse, const QString &prodCode)
{
    db::Query serialised(&dbRivex);
    serialised.setSql(QStringLiteral("Select Serialised From RvStocks Where PROD_CODE = :mprod"));
    serialised.setParam(QStringLiteral("mprod"), prodCode);
    serialised.open();
    bool tracked = false;
    for (serialised.first(); !serialised.eof() && !tracked; serialised.next())
        tracked = serialised.fields().front()->asBoolean();
    if (!tracked)
        return;
    const db::Table &line = taItems;
    const qint64 first = serialOf(number(line, u"SERIALNO"));
    const qint64 last = serialOf(number(line, u"TOSERIALNO"));
    if (first == 0 && last == 0)
        return;
    const double from = double(first), to = double(last);
    consumeCapturedSerials(prodCode, from, to);
    const QVariant date = db::toStorage(line.fieldByName(u"INV_DATE")->value());
    if (Posting().transType != TransType::GoodsReceivedAdvice
        && Posting().transType != TransType::GoodsReceived) {
        SetSerialUnits(prodCode, from, to,
            {Posting().transType,
                (Posting().transType == TransType::Transfer) ? QStringLiteral("A")
                                                             : QStringLiteral("S"),
                text(line, u"WHOUSE"), date});
    } else {
        for (qint64 n = first; n <= last; ++n)
            if (SetSerialUnits(prodCode, double(n), double(n),
                    {Posting().transType, QStringLiteral("A"), warehouse, {}, date})
                == 0)
                registerSerialUnit(prodCode, double(n), warehouse, date);
    }
    refreshIfBrowsing(taSerialno);
    refreshIfBrowsing(taBatch);
}
