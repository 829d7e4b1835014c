// Stock documents: the events of the stock document headers (RvTrans) and of their lines
// (Rvitems through taTransItems, the detail of the header on line number and type). A goods
// received advice ("GRA"), issue ("ISS"), adjustment ("ADJ") or transfer ("TRN") is numbered
// when first posted, its lines take its number and comment, and each line's quantity moves the
// stock on hand of its warehouse: a goods received advice or a positive adjustment adds it, any
// other document takes it away. The stock-take variances are posted as one such adjustment.
// The unit also holds the stock-row and serial-unit statements every posting books through
// (changeStockRow, updateStockRow, consumeCapturedSerials, registerSerialUnit): one place for
// each rule.
//
// Invariants: a document is posted in one transaction, all of it or nothing; its number is
// drawn once, at its first post ("TRN" keeps the number its caller set), and a line moves stock
// once (UPDATED records it), so posting the document or a line again moves nothing more. A
// stock row is found by the line's warehouse and product code, bound as values; one that is not
// there is reported ("Error updating Product Code: %S") and the posting goes on. Its stock value
// is the last cost times the new quantity on hand. Cancelling the edit of a posted document keeps
// its lines; only a document being inserted loses them, and only its own.
#include "data/Codes.h"
#include "data/Data.h"
#include "data/PostingHelpers.h"
#include "data/Routines.h"
#include "data/VarGlobal.h"

#include <QDate>
#include <cmath>
#include <utility>

using namespace posting;

void TdmRivex::bindStockEvents()
{
    taTrans.onNewRecord = [this](db::DataSet &ds) { taTransNewRecord(ds); };
    taTrans.beforeInsert = [this](db::DataSet &ds) {
        settlePendingDocument(ds,
            QStringLiteral("A Transaction is being processed. Save changes and start a new one?"));
    };
    taTrans.beforeImplicitPost = [this](db::DataSet &ds) {
        settlePendingDocument(
            ds, QStringLiteral("A Transaction is being processed. Save changes?"));
    };
    taTrans.beforePost = [this](db::DataSet &ds) { taTransBeforePost(ds); };
    taTrans.afterPost = [this](db::DataSet &ds) { taTransAfterPost(ds); };
    taTrans.beforeCancel = [this](db::DataSet &ds) { taTransBeforeCancel(ds); };
    taTrans.afterCancel = [this](db::DataSet &) {
        for (db::Table *t : {&taTransItems, &taStocks, &taTrans})
            cancelPending(*t);
    };
    taTrans.beforeDelete = [this](db::DataSet &ds) {
        // DeleteDocument asked already, before its transaction.
        if (!std::exchange(m_deleteConfirmed, false)
            && !ConfirmDestructive(QStringLiteral("Delete Transaction and item lines?")))
            throw SilentAbort();
        removeStockDocumentLines(ds);
    };
    taTransItems.onNewRecord = [this](db::DataSet &ds) { taTransItemsNewRecord(ds); };
    taTransItems.beforePost = [this](db::DataSet &ds) {
        m_bookingTransLine = BookingLines() && !ds.fieldByName(u"UPDATED")->asBoolean();
        if (m_bookingTransLine)
            put(ds, u"UPDATED", true);
    };
    taTransItems.afterPost = [this](db::DataSet &ds) { taTransItemsAfterPost(ds); };
}

void TdmRivex::taTransNewRecord(db::DataSet &ds)
{
    put(ds, u"Department", QStringLiteral("0000"));
    AssignLineNo(DocumentTable::Trans, ds);
    put(ds, u"TransDate", QDate::currentDate());
    put(ds, u"TransType", Posting().transType);
    put(ds, u"Whouse", Station.warehouse);
}

void TdmRivex::taTransBeforePost(db::DataSet &ds)
{
    // A row of the file was posted before: it keeps its number, whatever number it carries.
    m_transNumberedNow = ds.state() == db::DataSetState::Insert;
    if (m_transNumberedNow)
        NumberDocument(DocumentTable::Trans, ds);
}

// The stamp pass, then the stock pass, each over the header's own lines.
void TdmRivex::taTransAfterPost(db::DataSet &ds)
{
    Q_ASSERT(taTransItems.masterSource() == &dsTrans);
    if (std::exchange(m_transNumberedNow, false)) {
        const QVariant lineNo = ds.fieldByName(u"LineNo")->value();
        const QString documentNo = text(ds, u"TransNo");
        const QString comment = numberedComment(Posting().title, documentNo);
        walkHeaderLines(*this, taTransItems, lineNo, Posting().transType, [&] {
            writeRow(taTransItems, false, [&] {
                put(taTransItems, u"INV_NO", documentNo);
                put(taTransItems, u"COMMENTS", comment);
            });
        });
        walkHeaderLines(*this, taTransItems, lineNo, Posting().transType, [this] {
            if (taTransItems.fieldByName(u"UPDATED")->asBoolean())
                return; // booked when it was entered
            writeRow(taTransItems, false, [this] { put(taTransItems, u"UPDATED", true); });
            UpdateStockForAdjustLine(text(taTransItems, u"WHOUSE"),
                text(taTransItems, u"PROD_CODE"), number(taTransItems, u"QUANTITY"));
        });
    }
    rereadAfterPost(ds);
}

void TdmRivex::taTransBeforeCancel(db::DataSet &ds)
{
    // A posted document whose edit is cancelled keeps its lines: they moved stock.
    if (ds.state() != db::DataSetState::Insert)
        return;
    if (hasRow(taTransItems)
        && !ConfirmDestructive(
            QStringLiteral("Cancel Transaction being inserted and delete all line items?")))
        throw SilentAbort();
    removeStockDocumentLines(ds);
}

// The document's own lines, by its line number and type: never the lines of another kind of
// document that the current type would otherwise name.
void TdmRivex::removeStockDocumentLines(const db::DataSet &header)
{
    cancelPending(taTransItems);
    run(dbRivex,
        QStringLiteral("Delete From Rvitems Where LINENO = :mline And TRANSTYPE = :mtype"),
        {header.fieldByName(u"LineNo")->value(), text(header, u"TransType")});
    refreshIfBrowsing(taTransItems);
}

void TdmRivex::taTransItemsNewRecord(db::DataSet &ds)
{
    put(ds, u"TRANSTYPE", Posting().transType);
    put(ds, u"VSP", Station.series);
    if (hasRow(taTrans)) {
        put(ds, u"LINENO", taTrans.fieldByName(u"LineNo")->value());
        put(ds, u"WHOUSE", text(taTrans, u"Whouse"));
        put(ds, u"INV_DATE", taTrans.fieldByName(u"TransDate")->value());
    }
    put(ds, u"QUANTITY", 1.0);
    for (const char16_t *f : {u"UNIT_PRICE", u"VAT", u"DISC", u"LEVY", u"COST_PRICE"})
        put(ds, f, 0.0);
}

void TdmRivex::taTransItemsAfterPost(db::DataSet &ds)
{
    if (!std::exchange(m_bookingTransLine, false))
        return;
    UpdateStockForAdjustLine(text(ds, u"WHOUSE"), text(ds, u"PROD_CODE"), number(ds, u"QUANTITY"));
    ds.refresh();
}

// A goods received advice adds the quantity whatever its sign, an adjustment adds it with its
// sign, every other type takes it away whatever its sign.
void TdmRivex::UpdateStockForAdjustLine(
    const QString &whouse, const QString &prodCode, double quantity)
{
    if (whouse.isEmpty() || prodCode.isEmpty() || quantity == 0)
        return;
    const bool adds = Posting().transType == TransType::GoodsReceivedAdvice
        || (Posting().transType == TransType::Adjustment && quantity > 0);
    const double change = adds ? std::fabs(quantity) : -std::fabs(quantity);
    updateStockRow(whouse, prodCode, onHandMove(), {change});
}

// ---- Stock rows and serial units, shared by every posting that books them -------------------

namespace {

// One statement changes the row as it stands, so no other workstation's update in between is
// lost. A posting moves row after row with the same assignments: their statement is made once.
const QString &stockRowSql(const QString &assignments)
{
    static QString lastAssignments, sql;
    if (sql.isEmpty() || assignments != lastAssignments) {
        lastAssignments = assignments;
        sql = QStringLiteral("Update RvStocks Set ") + assignments
            + QStringLiteral("\nWhere PROD_CODE = :mprod And WHOUSE = :mwhouse");
    }
    return sql;
}

// Whether the stock table reads a row again once it is changed: a table browsing reads it when
// it may show it (it is shown by controls, or empty, or stands on that row); one standing on
// another row, shown by no control, shows what it showed (its details follow that row alone).
bool rereadsRow(db::DataSet &stocks, const QString &warehouse, const QString &prodCode)
{
    return stocks.active() && stocks.state() == db::DataSetState::Browse
        && (stocks.shownByControls() || !stocks.hasRecord()
            || (text(stocks, u"PROD_CODE") == prodCode && text(stocks, u"WHOUSE") == warehouse));
}

} // namespace

int TdmRivex::changeStockRow(const QString &warehouse, const QString &prodCode,
    const QString &assignments, const QVariantList &values)
{
    QVariantList binds = values;
    binds << prodCode << warehouse;
    const int updated = run(dbRivex, stockRowSql(assignments), binds);
    if (updated > 0 && rereadsRow(taStocks, warehouse, prodCode))
        taStocks.refresh();
    return updated;
}

void TdmRivex::changeStockRowAhead(const QString &warehouse, const QString &prodCode,
    const QString &assignments, const QVariantList &values, std::function<void()> notUpdated)
{
    // Waits for the count only where it reads the row again.
    if (rereadsRow(taStocks, warehouse, prodCode)) {
        if (changeStockRow(warehouse, prodCode, assignments, values) == 0)
            notUpdated();
        return;
    }
    QVariantList binds = values;
    binds << prodCode << warehouse;
    db::Query::executeAhead(dbRivex, stockRowSql(assignments), binds,
        [notUpdated = std::move(notUpdated)](int changed) {
            if (changed == 0)
                notUpdated();
        });
}

bool TdmRivex::updateStockRow(const QString &warehouse, const QString &prodCode,
    const QString &assignments, const QVariantList &values)
{
    if (changeStockRow(warehouse, prodCode, assignments, values) > 0)
        return true;
    ReportPostingMessage(QStringLiteral("Error updating Product Code: %1").arg(prodCode));
    return false;
}

// Only the product's own numbers: another product's units may carry the same ones.
void TdmRivex::consumeCapturedSerials(const QString &prodCode, double from, double to)
{
    run(dbRivex,
        QStringLiteral("Delete From RvSerialno Where Prod_Code = :mprod\n"
                       "And Serialno Between :mfrom And :mto"),
        {prodCode, from, to});
}

int TdmRivex::SetSerialUnits(
    const QString &prodCode, double from, double to, const SerialUnitState &state)
{
    // The columns are the routine's own; every value is bound.
    QString assignments = QStringLiteral("Transtype = :mtype, Status = :mstatus");
    QVariantList values {state.type, state.status};
    if (state.warehouse) {
        assignments += QStringLiteral(", WHOUSE = :mwhouse");
        values << *state.warehouse;
    }
    if (state.dateSold) {
        assignments += QStringLiteral(", Date_Sold = :msold");
        values << *state.dateSold;
    }
    if (state.datePurchased) {
        assignments += QStringLiteral(", Date_Purchased = :mbought");
        values << *state.datePurchased;
    }
    values << prodCode << from << to;
    return run(dbRivex,
        QStringLiteral("Update RvBatch Set ") + assignments
            + QStringLiteral("\nWhere Prod_Code = :mprod And Serialno Between :mfrom And :mto"),
        values);
}

void TdmRivex::RemoveSerialUnits(const QString &prodCode, double from, double to)
{
    run(dbRivex,
        QStringLiteral("Delete From RvBatch Where Prod_Code = :mprod\n"
                       "And Serialno Between :mfrom And :mto"),
        {prodCode, from, to});
}

void TdmRivex::registerSerialUnit(
    const QString &prodCode, double serialNo, const QString &warehouse, const QVariant &date)
{
    run(dbRivex,
        QStringLiteral("Insert Into RvBatch (Transtype, Prod_Code, Serialno, Status, WHOUSE,\n"
                       "Date_Purchased) Values (:mtype, :mprod, :mserial, :mstatus, :mwhouse,\n"
                       ":mdate)"),
        {Posting().transType, prodCode, serialNo, QStringLiteral("A"), warehouse, date});
}
