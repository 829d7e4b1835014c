// Purchase documents: the events of the purchase headers (RvPurchases). Through them every goods
// received ("GRN"), purchase return ("SRN"), supplier payment ("PMT") and creditor journal
// ("JRV") is numbered and its side written: the lines of goods are stamped and booked into
// stock, a payment writes its cash-book row, and the document's ledger rows are written.
//
// Invariants: a document is booked once, when its header is first posted; posting a posted
// header again keeps its numbers and amounts and books nothing, and cancelling the edit of a
// posted header never deletes its lines. A payment's cash-book row and ledger rows are written
// by the payment's posting alone, once, whatever module an earlier window left. The ledger rows
// of goods entered in module "IN" and of a payment balance within half a cent (the header's
// totals are its own lines' sums), each row's side follows its sign, and a document whose net
// is 0 writes none. Every error passes on, so a posting run through PostDocument writes the
// header, its lines, the cash-book row and the ledger rows, or nothing.
#include "data/Codes.h"
#include "data/Data.h"
#include "data/PostingHelpers.h"
#include "data/Routines.h"
#include "data/VarGlobal.h"

#include <QDate>
#include <QScopedValueRollback>
#include <QTime>
#include <utility>

using namespace posting;

namespace {

bool isGoods(const QString &type)
{
    return type == TransType::GoodsReceived || type == TransType::PurchaseReturn;
}

} // namespace

void TdmRivex::bindPurchaseEvents()
{
    taPurchases.onNewRecord = [this](db::DataSet &ds) { taPurchasesNewRecord(ds); };
    // A pending document is never posted half by a new one or a move: the sales guard asks,
    // and Yes posts it whole.
    taPurchases.beforeInsert = [this](db::DataSet &ds) {
        settlePendingDocument(ds,
            QStringLiteral("A Transaction is being processed. Save changes and start a new one?"));
    };
    taPurchases.beforeImplicitPost = [this](db::DataSet &ds) {
        settlePendingDocument(
            ds, QStringLiteral("A Transaction is being processed. Save changes?"));
    };
    taPurchases.beforePost = [this](db::DataSet &ds) { taPurchasesBeforePost(ds); };
    taPurchases.afterPost = [this](db::DataSet &ds) { taPurchasesAfterPost(ds); };
    taPurchases.beforeCancel = [this](db::DataSet &ds) { taPurchasesBeforeCancel(ds); };
    taPurchases.afterCancel = [this](db::DataSet &ds) { taPurchasesAfterCancel(ds); };
    taPurchases.beforeDelete = [this](db::DataSet &ds) { taPurchasesBeforeDelete(ds); };
}

void TdmRivex::taPurchasesNewRecord(db::DataSet &ds)
{
    put(ds, u"AMOUNTPAID", 0.0);
    put(ds, u"VOID", false);
    put(ds, u"PAYTYPE", PayType::Cash);
    put(ds, u"SHIFTNO", Station.shiftNo);
    put(ds, u"Tillno", Station.tillNo);
    put(ds, u"CASHIER", Station.cashier);
    putHeaderDefaults(DocumentTable::Purchases, ds);
    // A payment's cash-book row waits, pending, for the payment's post; its line number is
    // drawn right after the header's.
    if (Posting().transType == TransType::Payment) {
        const QScopedValueRollback<bool> own(m_documentCashbookRow, true);
        taCashbook.insert();
    }
}

void TdmRivex::taPurchasesBeforePost(db::DataSet &ds)
{
    m_purchaseNumberedNow = false;
    const QString type = text(ds, u"TRANSTYPE");
    // Posted before: the header is a stored row (it is stored only by its posting).
    const bool postedBefore = ds.state() == db::DataSetState::Edit;
    // Goods without a line are nothing to post, whichever path posts them.
    if (!postedBefore && isGoods(type) && !hasRow(taPurItems))
        throw db::Error(QString(NothingToPost));
    // A serialised line without its range refuses the document before any number is drawn.
    if (!postedBefore && isGoods(type) && Posting().module == ModuleCode::Inventory)
        CheckPurchaseSerials();
    m_purchaseNumberedNow = NumberDocument(DocumentTable::Purchases, ds);
    // Posted before: its amounts stay those it was booked with.
    if (!m_purchaseNumberedNow)
        return;
    if (isGoods(type)) {
        // The header's totals are its own lines' sums, so its ledger rows balance with theirs.
        const DocumentTotals totals = EnteredTotals();
        put(ds, u"TRANSDISC", totals.discount);
        put(ds, u"TRANSVAT", totals.vat);
        put(ds, u"TRANSLEVY", totals.levy);
        put(ds, u"TRANSNET", totals.net);
        put(ds, u"TRNSAMOUNT", totals.gross);
    } else if (type == TransType::CreditorJournal) {
        // A journal has no lines to sum: its amount is the one typed, unless its posting was
        // given its totals.
        if (const std::optional<DocumentTotals> &given = Posting().totals) {
            put(ds, u"TRANSDISC", given->discount);
            put(ds, u"TRANSVAT", given->vat);
            put(ds, u"TRANSNET", given->net);
        }
        put(ds, u"TRNSAMOUNT", number(ds, u"TRANSNET"));
    } else if (type == TransType::Payment) {
        // The amount paid, its discount and VAT are the ones the window entered, as a
        // receipt's.
        put(ds, u"TRNSAMOUNT", number(ds, u"TRANSNET"));
        const BankRow bank = receiptBank();
        if (bank.found)
            put(ds, u"TCURRENCY", bank.currency);
    }
}

void TdmRivex::taPurchasesAfterPost(db::DataSet &ds)
{
    if (std::exchange(m_purchaseNumberedNow, false)) {
        const QString type = text(ds, u"TRANSTYPE");
        if (isGoods(type) && Posting().module == ModuleCode::Inventory)
            BookPurchaseLines(ds);
        if (type == TransType::Payment)
            writeSettlementCashbook(ds, true);
        postPurchaseLedger(ds);
    }
    rereadAfterPost(ds);
}

// Goods: the creditors row, then in module "IN" one row per line at its value without VAT and
// levy, the VAT row and the levy row, a return with the opposite signs. A payment: creditors
// against its bank. A creditor journal writes none.
void TdmRivex::postPurchaseLedger(const db::DataSet &header)
{
    const QString type = text(header, u"TRANSTYPE");
    if (type == TransType::Payment) {
        postSettlementLedger(header, false);
        return;
    }
    if (!isGoods(type))
        return;
    // Without the lines booked in module "IN" the document is only owed to its supplier.
    const bool withLines = Posting().module == ModuleCode::Inventory;
    std::vector<ledger::LineValue> lines;
    if (withLines) {
        // Booked from any other lines the ledger would not be this document's.
        if (!taPurItems.active() || taPurItems.masterSource() != &dsPurchases)
            throw db::Error(QStringLiteral("The lines of %1 No : %2 are not at hand: nothing was "
                                           "posted.")
                                .arg(Posting().title, text(header, u"TRANSNO")));
        WalkRows(taPurItems, [&] {
            lines.push_back({text(taPurItems, u"AccountNo"),
                number(taPurItems, u"GrossValue") - number(taPurItems, u"DiscValue")});
        });
    }
    // The ledger guard sums the rows before the posting commits.
    postRows(*this,
        ledger::goodsRows(Accounts, type,
            {number(header, u"TRANSNET"), number(header, u"TRANSVAT"),
                number(header, u"TRANSLEVY"), 0},
            lines, withLines),
        {gLedgerRefNo, {}, {}, 0, {}, text(header, u"TCURRENCY"),
            header.fieldByName(u"TRANSDATE")->asDate(), number(header, u"TCURR_RATE"),
            Posting().title, text(header, u"TRANSNO")});
}

void TdmRivex::taPurchasesBeforeCancel(db::DataSet &ds)
{
    // A posted document whose edit is cancelled keeps its lines: they are booked.
    if (ds.state() != db::DataSetState::Insert)
        return;
    const QString type = text(ds, u"TRANSTYPE");
    bool hasLines = false;
    if (isGoods(type))
        hasLines = hasRow(taPurItems);
    else if (type == TransType::Payment)
        hasLines = taCashbook.state() == db::DataSetState::Insert && hasRow(taGrlLine);
    else if (type == TransType::CreditorJournal)
        hasLines = journalLineCount(ds) > 0;
    if (hasLines
        && !ConfirmDestructive(isGoods(type)
                ? QStringLiteral("Cancel Transaction being inserted and delete all line items?")
                : QStringLiteral("Cancel Journal being inserted and delete all line items?")))
        throw SilentAbort();
    removePurchaseLines(ds, true);
}

void TdmRivex::taPurchasesAfterCancel(db::DataSet &)
{
    for (db::Table *t :
        {&taSuppliers, &taStocks, &taHeader, &taGeneral, &taAccCharts, &taGrlItems})
        cancelPending(*t);
    {
        // A pending cash-book row here is the one a new payment or receipt started.
        const QScopedValueRollback<bool> own(m_documentCashbookRow, true);
        cancelPending(taCashbook);
    }
    for (db::Table *t : {&taPurItems, &taBatch, &taPurchases})
        cancelPending(*t);
}

void TdmRivex::taPurchasesBeforeDelete(db::DataSet &ds)
{
    // DeleteDocument asked already, before its transaction.
    if (!std::exchange(m_deleteConfirmed, false)
        && !ConfirmDestructive(QStringLiteral("Delete Transaction and item lines?")))
        throw SilentAbort();
    const QString type = text(ds, u"TRANSTYPE");
    if (type != TransType::CreditorJournal && type != TransType::Payment) {
        // This document's delivery header alone: another type's document may share its line
        // number.
        run(dbRivex,
            QStringLiteral("Delete From RvHeader Where LINENO = :mline And TRANSTYPE = :mtype"),
            {ds.fieldByName(u"LINENO")->value(), type});
        refreshIfBrowsing(taHeader);
    }
    removePurchaseLines(ds, false);
}

// The lines of a creditor journal, kept in Rvitems under its line number and type.
int TdmRivex::journalLineCount(const db::DataSet &header)
{
    db::Query q(&dbRivex);
    q.setSql(QStringLiteral(
        "Select Count(*) As N From Rvitems Where LINENO = :mline And TRANSTYPE = :mtype"));
    q.setParam(QStringLiteral("mline"), header.fieldByName(u"LINENO")->value());
    q.setParam(QStringLiteral("mtype"), text(header, u"TRANSTYPE"));
    q.open();
    return int(q.fieldByName(u"N")->asInteger());
}

// The lines of goods go the way of every document's lines. A creditor journal's lines are found
// by its own line number and type. A new payment's allocation lines hang on its pending
// cash-book row, which the cancel drops; a posted payment's stay with its cash-book row.
void TdmRivex::removePurchaseLines(const db::DataSet &header, bool cancelling)
{
    const QString type = text(header, u"TRANSTYPE");
    if (isGoods(type)) {
        DeleteItems();
    } else if (type == TransType::CreditorJournal) {
        run(dbRivex,
            QStringLiteral("Delete From Rvitems Where LINENO = :mline And TRANSTYPE = :mtype"),
            {header.fieldByName(u"LINENO")->value(), type});
        refreshIfBrowsing(taGrlItems);
    } else if (type == TransType::Payment && cancelling
        && taCashbook.state() == db::DataSetState::Insert) {
        run(dbRivex,
            QStringLiteral("Delete From RvGrlItems Where LINENO = :mline And TRANSTYPE = :mtype"),
            {taCashbook.fieldByName(u"LINENO")->value(), type});
        refreshIfBrowsing(taGrlLine);
    }
}
