// Orders and local documents: the events of the local document headers (RvLocal) and of their
// lines (RvOrders through taOrders, the detail of the header on line number and type). Sales
// orders ("SOP"), purchase orders ("POP"), delivery notes ("DNO") and the documents of the stock
// transfer window ("TRN", "ISS", "GRA") are numbered by type when first posted, take their
// totals from their own lines, their due date and delivery details, and stamp their lines with
// their number, customer and comment. None of them books stock or ledger rows.
//
// Invariants: a document draws its number once, at its first post; posted again it keeps its
// number, comment, due date and delivery details, and its totals follow its own lines. A line
// deleted in module "IN" gives back its serial units (of its own product and range only).
// Cancelling the edit of a posted document keeps its lines; only a document being inserted
// loses them. Any error passes on, so a posting run in one transaction is whole or nothing.
#include "data/Codes.h"
#include "data/Data.h"
#include "data/PostingHelpers.h"
#include "data/Routines.h"
#include "data/VarGlobal.h"

#include <QDate>
#include <utility>

using namespace posting;

namespace {

// The types the header's post numbers and stamps; any other is posted as it stands.
bool isLocalDocument(const QString &type)
{
    using namespace TransType;
    for (const QLatin1String &t :
        {SalesOrder, PurchaseOrder, DeliveryNote, Transfer, Issue, GoodsReceivedAdvice})
        if (type == t)
            return true;
    return false;
}

// The working lines follow their header; a posting that found them otherwise would total or
// stamp another document's lines: it is refused, and its transaction rolled back.
void requireOwnLines(const db::Table &lines, const db::DataSource &header)
{
    if (lines.masterSource() != &header)
        throw db::Error(QStringLiteral(
            "The document was not saved: its lines could not be told from another's."));
}

} // namespace

void TdmRivex::bindLocalEvents()
{
    taLocal.onNewRecord = [this](db::DataSet &ds) { taLocalNewRecord(ds); };
    // A pending document is never posted half, outside its transaction, by a move of the table.
    taLocal.beforeImplicitPost = [this](db::DataSet &ds) {
        settlePendingDocument(
            ds, QStringLiteral("A Transaction is being processed. Save changes?"));
    };
    taLocal.beforePost = [this](db::DataSet &ds) { taLocalBeforePost(ds); };
    taLocal.afterPost = [this](db::DataSet &ds) { taLocalAfterPost(ds); };
    taLocal.beforeCancel = [this](db::DataSet &ds) { taLocalBeforeCancel(ds); };
    taLocal.afterCancel = [this](db::DataSet &ds) { taLocalAfterCancel(ds); };
    taLocal.beforeDelete = [this](db::DataSet &) {
        // DeleteDocument asked already, before its transaction.
        if (!std::exchange(m_deleteConfirmed, false)
            && !ConfirmDestructive(QStringLiteral("Delete Transaction and item lines?")))
            throw SilentAbort();
        removeAllRows(taOrders, false);
    };
    taOrders.onNewRecord = [this](db::DataSet &ds) { taOrdersNewRecord(ds); };
    taOrders.beforeDelete = [this](db::DataSet &ds) { taOrdersBeforeDelete(ds); };
}

void TdmRivex::taLocalNewRecord(db::DataSet &ds)
{
    put(ds, u"PRINT_FLAG", false);
    putHeaderDefaults(DocumentTable::Local, ds);
}

void TdmRivex::taLocalBeforePost(db::DataSet &ds)
{
    if (!isLocalDocument(Posting().transType))
        return;
    // The totals are the document's own lines', whatever another document left behind.
    requireOwnLines(taOrders, dsLocal);
    const DocumentTotals totals = sumLineValues(taOrders);
    put(ds, u"TRANSDISC", totals.discount);
    put(ds, u"TRANSVAT", totals.vat);
    put(ds, u"TRANSNET", totals.net);
    put(ds, u"TRNSAMOUNT", totals.gross);
    // Posted before: it keeps its number, comment, due date and delivery details.
    if (!NumberDocument(DocumentTable::Local, ds))
        return;
    const QDate date = ds.fieldByName(u"TRANSDATE")->asDate();
    if (Posting().transType == TransType::PurchaseOrder) {
        put(ds, u"DUEDATE", date.addDays(14));
    } else {
        // The credit days of the document's own customer, never of whatever row is current.
        const qint64 creditDays = taClients.active()
            ? taClients
                  .lookup(QStringLiteral("CUSTNO"), {text(ds, u"CUSTNO")},
                      QStringLiteral("CREDITDAYS"))
                  .toLongLong()
            : 0;
        put(ds, u"DUEDATE", date.addDays(creditDays));
    }
    if (Posting().transType == TransType::DeliveryNote
        || Posting().transType == TransType::PurchaseOrder) {
        put(ds, u"DELIVERTO", gDeliverTo);
        put(ds, u"DELIVERADD1", gDeliverAdd1);
        put(ds, u"DELIVERADD2", gDeliverAdd2);
        put(ds, u"DELIVERCITY", gDeliverCity);
        put(ds, u"LPO_NO", gDeliverLpoNo);
    }
}

// The lines take the document's number, customer and comment. The till's cash sale posts the
// taken-over flag of a sales order its own way and stamps nothing here.
void TdmRivex::taLocalAfterPost(db::DataSet &ds)
{
    requireOwnLines(taOrders, dsLocal);
    if (Posting().transType != TransType::CashSale) {
        const QString documentNo = text(ds, u"TRANSNO");
        stampHeaderLines(*this, taOrders, ds.fieldByName(u"LINENO")->value(), Posting().transType,
            documentNo, text(ds, u"CUSTNO"), numberedComment(Posting().title, documentNo));
    }
    rereadAfterPost(ds);
}

void TdmRivex::taLocalBeforeCancel(db::DataSet &ds)
{
    // A posted document whose edit is cancelled keeps its lines.
    if (ds.state() != db::DataSetState::Insert)
        return;
    if (hasRow(taOrders)
        && !ConfirmDestructive(
            QStringLiteral("Cancel Transaction being inserted and delete all line items?")))
        throw SilentAbort();
    cancelPending(taOrders);
    removeAllRows(taOrders, false);
}

void TdmRivex::taLocalAfterCancel(db::DataSet &)
{
    cancelPending(taLocal);
}

void TdmRivex::taOrdersNewRecord(db::DataSet &ds)
{
    put(ds, u"VSP", Station.series);
    put(ds, u"INVOICED", false);
    if (hasRow(taLocal)) {
        put(ds, u"LINENO", taLocal.fieldByName(u"LINENO")->value());
        put(ds, u"INV_DATE", taLocal.fieldByName(u"TRANSDATE")->value());
        put(ds, u"CUSTNO", text(taLocal, u"CUSTNO"));
        put(ds, u"COMMENTS", numberedComment(Posting().title, text(taLocal, u"TRANSNO")));
    }
    put(ds, u"UNIT_PRICE", 0.0);
    put(ds, u"QUANTITY", 1.0);
    put(ds, u"VAT", 0.0);
    put(ds, u"DISC", 0.0);
    put(ds, u"TRANSTYPE", Posting().transType);
}

// The serial units of the line's own product and range: no longer registered when its own
// document is a goods received advice or note, available again otherwise.
void TdmRivex::taOrdersBeforeDelete(db::DataSet &ds)
{
    if (Posting().module == ModuleCode::Inventory) {
        const double from = number(ds, u"FRSERIALNO");
        const double to = number(ds, u"TOSERIALNO");
        if (from != 0 || to != 0) {
            // The line's own document says how its units came, not the window deleting it.
            const QString type = text(ds, u"TRANSTYPE");
            const bool received
                = type == TransType::GoodsReceivedAdvice || type == TransType::GoodsReceived;
            giveBackSerialUnits(text(ds, u"PROD_CODE"), from, to, received);
        }
    }
}
