// Cash book: the events of the cash-book rows (RvCashbook), of their allocation lines
// (RvGrlItems through taGrlLine) and of the journal account lines (Rvitems through taGrlItems).
// A receipt, payment or journal entered in the cash-book window is numbered, totalled from its
// allocation lines and booked to the ledger: one bank row for the whole amount and one row per
// allocation line, under one ledger reference.
//
// Invariants: a cash-book row is booked once, at its first post in module "CB" by its own
// window; posted again it keeps its number, amounts and reference and books nothing. A row that
// another document's posting writes (the cash-book row of a supplier payment) is never numbered
// or booked here, whatever module an earlier window left. The ledger rows of a row balance:
// its total is the sum of the allocation lines it is booked against, every row's side follows
// its sign, and a row whose total is 0 writes none. A bank is booked to its own account when
// the chart of accounts has it, else to the cash-book account. Cancelling the edit of a posted
// row keeps its allocation lines. Any error passes on, so a posting run through PostDocument is
// whole or nothing.
#include "data/Codes.h"
#include "data/Data.h"
#include "data/PostingHelpers.h"
#include "data/Routines.h"
#include "data/VarGlobal.h"

#include <QDate>
#include <utility>

using namespace posting;

void TdmRivex::bindCashbookEvents()
{
    taCashbook.onNewRecord = [this](db::DataSet &ds) { taCashbookNewRecord(ds); };
    taCashbook.beforePost = [this](db::DataSet &ds) { taCashbookBeforePost(ds); };
    taCashbook.afterPost = [this](db::DataSet &ds) { taCashbookAfterPost(ds); };
    taCashbook.beforeCancel = [this](db::DataSet &ds) { taCashbookBeforeCancel(ds); };
    taCashbook.afterCancel = [this](db::DataSet &ds) { taCashbookAfterCancel(ds); };
    taCashbook.beforeDelete = [this](db::DataSet &ds) { taCashbookBeforeDelete(ds); };
    taGrlLine.onNewRecord = [this](db::DataSet &ds) { taGrlLineNewRecord(ds); };
    taGrlLine.afterPost = [this](db::DataSet &ds) { taGrlLineAfterPost(ds); };
    taGrlItems.onNewRecord = [this](db::DataSet &ds) { taGrlItemsNewRecord(ds); };
    taGrlItems.afterPost = [this](db::DataSet &ds) { taGrlItemsAfterPost(ds); };
}

// The cash-book window's own row, in its own module; never a row a document's posting writes.
bool TdmRivex::ownCashbookPosting() const
{
    return Posting().module == ModuleCode::CashBook && !m_documentCashbookRow;
}

QString TdmRivex::bankLedgerAccount(const BankRow &bank)
{
    const bool inChart = bank.found && !bank.account.isEmpty() && taAccCharts.active()
        && !taAccCharts
                .lookup(QStringLiteral("ACCOUNTNO"), {bank.account}, QStringLiteral("ACCOUNTNO"))
                .isNull();
    return ledger::bankLedgerAccount(Accounts, inChart ? bank.account : QString());
}

// ---- Cash-book rows --------------------------------------------------------------------------

void TdmRivex::taCashbookNewRecord(db::DataSet &ds)
{
    put(ds, u"TCURRENCY", QString(LocalCurrency));
    put(ds, u"PRINTED", false);
    put(ds, u"DEPARTMENT", QStringLiteral("0000"));
    AssignLineNo(DocumentTable::Cashbook, ds);
    put(ds, u"TRANSTYPE", Posting().transType);
    put(ds, u"TRANSST", QString(PayStatus::Paid));
    if (!ownCashbookPosting())
        return;
    const QDate today = QDate::currentDate();
    put(ds, u"TRANSDATE", today);
    put(ds, u"DUEDATE", today);
    for (const char16_t *amount : {u"TRNSAMOUNT", u"TRANSVAT", u"TRANSDISC", u"TRANSNET"})
        put(ds, amount, 0.0);
}

void TdmRivex::taCashbookBeforePost(db::DataSet &ds)
{
    m_cashbookNumberedNow = false;
    if (!ownCashbookPosting())
        return;
    m_cashbookNumberedNow = NumberDocument(DocumentTable::Cashbook, ds);
    // Posted before: its amounts stay those it was booked with.
    if (!m_cashbookNumberedNow)
        return;
    // The row's total is the sum of its own allocation lines.
    const DocumentTotals totals = EnteredTotals();
    put(ds, u"TRANSDISC", totals.discount);
    put(ds, u"TRANSVAT", totals.vat);
    put(ds, u"TRANSNET", totals.net);
    put(ds, u"TRNSAMOUNT", totals.net);
    const BankRow bank = receiptBank();
    if (bank.found)
        put(ds, u"TCURRENCY", bank.currency);
}

void TdmRivex::taCashbookAfterPost(db::DataSet &ds)
{
    if (std::exchange(m_cashbookNumberedNow, false)) {
        postCashbookLedger(ds);
        stampAllocationLines(ds);
    }
    rereadAfterPost(ds);
}

// The bank row first, then one row per allocation line on the other side: a receipt debits
// the bank with its total and credits each line's account with the line's amount, a payment the
// reverse; a journal debits the bank with its total, whatever its sign, and credits each line's
// account.
void TdmRivex::postCashbookLedger(const db::DataSet &row)
{
    const double net = number(row, u"TRANSNET");
    if (isZeroMoney(net))
        return;
    const QString type = text(row, u"TRANSTYPE");
    Q_ASSERT(
        type == TransType::Receipt || type == TransType::Payment || type == TransType::Journal);
    std::vector<ledger::LineValue> lines;
    walkHeaderLines(
        *this, taGrlLine, row.fieldByName(u"LINENO")->value(), Posting().transType, [&] {
            lines.push_back({text(taGrlLine, u"ACCOUNTNO"), number(taGrlLine, u"TRANSAMOUNT")});
        });
    // A cash-book row's ledger rows carry no exchange rate.
    postRows(*this,
        ledger::cashbookRows(Accounts, type, net, bankLedgerAccount(receiptBank()), lines),
        {gLedgerRefNo, {}, {}, 0, {}, text(row, u"TCURRENCY"),
            row.fieldByName(u"TRANSDATE")->asDate(), std::nullopt, Posting().title,
            text(row, u"TRANSNO")});
}

// The allocation lines take the row's number.
void TdmRivex::stampAllocationLines(const db::DataSet &row)
{
    const QString documentNo = text(row, u"TRANSNO");
    walkHeaderLines(*this, taGrlLine, row.fieldByName(u"LINENO")->value(), Posting().transType,
        [&] { writeRow(taGrlLine, false, [&] { put(taGrlLine, u"TRANSNO", documentNo); }); });
}

void TdmRivex::taCashbookBeforeCancel(db::DataSet &ds)
{
    // A posted row whose edit is cancelled keeps its allocation lines: they are booked.
    if (!ownCashbookPosting() || ds.state() != db::DataSetState::Insert)
        return;
    if (hasRow(taGrlLine)
        && !ConfirmDestructive(
            QStringLiteral("Cancel Transaction being inserted and delete all line items?")))
        throw SilentAbort();
    DeleteItems();
}

void TdmRivex::taCashbookAfterCancel(db::DataSet &)
{
    for (db::Table *t : {&taGrlItems, &taGeneral, &taAccCharts, &taCashbook})
        cancelPending(*t);
}

void TdmRivex::taCashbookBeforeDelete(db::DataSet &)
{
    if (!ConfirmDestructive(QStringLiteral("Delete Transaction and item lines?")))
        throw SilentAbort();
    // The allocation lines go with their row; its ledger rows stay. Outside the cash-book window
    // the document variables describe another document, whose lines are not this row's.
    if (Posting().module == ModuleCode::CashBook)
        DeleteItems();
}

// ---- Allocation lines ------------------------------------------------------------------------

void TdmRivex::taGrlLineNewRecord(db::DataSet &ds)
{
    if (GrlLineNewRecordFocus)
        GrlLineNewRecordFocus();
    if (Posting().module == ModuleCode::CashBook && hasRow(taCashbook)) {
        put(ds, u"LINENO", taCashbook.fieldByName(u"LINENO")->value());
        put(ds, u"TRANSDATE", taCashbook.fieldByName(u"TRANSDATE")->value());
        put(ds, u"COMMENTS", text(taCashbook, u"COMMENTS"));
    }
    put(ds, u"TRANSAMOUNT", 0.0);
    put(ds, u"TRANSTYPE", Posting().transType);
}

void TdmRivex::taGrlLineAfterPost(db::DataSet &ds)
{
    ds.refresh();
}

// ---- Journal account lines -------------------------------------------------------------------

void TdmRivex::taGrlItemsNewRecord(db::DataSet &ds)
{
    put(ds, u"VSP", Station.series);
    put(ds, u"TRANSTYPE", Posting().transType);
    if (hasRow(taPurchases)) {
        put(ds, u"LINENO", taPurchases.fieldByName(u"LINENO")->value());
        put(ds, u"INV_DATE", taPurchases.fieldByName(u"TRANSDATE")->value());
        put(ds, u"CUSTNO", text(taPurchases, u"CUSTNO"));
        put(ds, u"COMMENTS", numberedComment(Posting().title, text(taPurchases, u"TRANSNO")));
    }
    put(ds, u"UNIT_PRICE", 0.0);
    put(ds, u"QUANTITY", 1.0);
    put(ds, u"VAT", 0.0);
    put(ds, u"DISC", 0.0);
    put(ds, u"WHOUSE", QStringLiteral("0000"));
    put(ds, u"LEVY", 0.0);
    put(ds, u"COST_PRICE", 0.0);
}

void TdmRivex::taGrlItemsAfterPost(db::DataSet &ds)
{
    ds.refresh();
}
