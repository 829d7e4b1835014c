// Sales documents: the events of the sales headers (RvSales), their delivery headers (RvHeader)
// and their lines (Rvitems). Through them every cash sale, invoice, credit note, receipt and
// debtor journal is numbered and booked into the shift takings, the delivery header, the cash
// book, stock, serial units and the general ledger.
//
// Invariants: a document is booked once, when its header is first posted, and whole: a pending
// header is posted only through its guard, lines and all, never by itself as a side effect of
// an insert or a move; posting a posted header again keeps its numbers and amounts and books
// nothing, and cancelling the edit of a posted header never deletes its lines. A header is
// worth its own lines (only a posting that copies lines under it, the till's or a branch's,
// gives their totals), and no line is added under a posted header. A line is booked once (UPDATED
// records it), with the values it stores or, lacking those, the values its line rule computes. The
// ledger rows of a document balance: the header posts debtors against VAT and levy, each line its
// income without VAT and levy, and every row's side follows the sign of its amount. A stock row
// that cannot be updated is reported and the posting goes on; any other error passes to the
// caller, so a posting or delete run in one transaction (PostDocument, DeleteDocument, the
// till's sale) is kept whole or not at all. Messages wait until the transaction that holds the
// database is over.
#include "data/Codes.h"
#include "data/Data.h"
#include "data/LineValues.h"
#include "data/PostingHelpers.h"
#include "data/Routines.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "platform/db/FieldRef.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <cmath>
#include <limits>
#include <utility>

using namespace posting;

namespace {

// The values typed into a row, to give back should its posting fail.
using TypedRow = std::vector<std::pair<db::Field *, QVariant>>;

TypedRow typedValues(const db::DataSet &row)
{
    TypedRow typed;
    for (db::Field *f : row.fields())
        if (f->kind() == db::Field::Kind::Data)
            typed.emplace_back(f, f->value());
    return typed;
}

// Puts a row rolled back into insert again with the values typed into it. Its new-row defaults
// are not run: they would draw its numbers (and begin a receipt's cash-book row) again, outside
// any transaction, for values given back at once.
void reenter(db::DataSet &row, const TypedRow &typed)
{
    const auto newRecord = std::exchange(row.onNewRecord, nullptr);
    const auto restore = qScopeGuard([&row, &newRecord] { row.onNewRecord = newRecord; });
    row.insert();
    for (const auto &[field, value] : typed)
        field->setValue(value);
}

// A serial number as the whole number it stands for. The tables keep serial numbers in double
// fields; one that is not a whole number cannot be booked.
qint64 serialNumber(double value)
{
    if (!std::isfinite(value) || value != std::floor(value) || std::fabs(value) > 9.0e15)
        throw db::Error(QStringLiteral("'%1' is not a valid integer value")
                            .arg(QString::number(value, 'g', 17)));
    return qint64(value);
}

// The document types whose lines are sales lines (taItems), each booked with its header.
bool carriesSalesLines(const QString &type)
{
    return type == TransType::Invoice || type == TransType::CashSale
        || type == TransType::CreditNote;
}

} // namespace

void TdmRivex::bindSalesEvents()
{
    taSales.beforeInsert = [this](db::DataSet &ds) { taSalesBeforeInsert(ds); };
    taSales.beforeImplicitPost = [this](db::DataSet &ds) { taSalesBeforeImplicitPost(ds); };
    taSales.onNewRecord = [this](db::DataSet &ds) { taSalesNewRecord(ds); };
    taSales.beforePost = [this](db::DataSet &ds) { taSalesBeforePost(ds); };
    taSales.afterPost = [this](db::DataSet &ds) { taSalesAfterPost(ds); };
    taSales.beforeCancel = [this](db::DataSet &ds) { taSalesBeforeCancel(ds); };
    taSales.afterCancel = [this](db::DataSet &ds) { taSalesAfterCancel(ds); };
    taSales.beforeDelete = [this](db::DataSet &ds) { taSalesBeforeDelete(ds); };
    taSales.afterScroll = [this](db::DataSet &ds) { taSalesAfterScroll(ds); };
    taHeader.onNewRecord = [this](db::DataSet &ds) { taHeaderNewRecord(ds); };
    taItems.beforeInsert = [this](db::DataSet &ds) { taItemsBeforeInsert(ds); };
    taItems.onNewRecord = [this](db::DataSet &ds) { taItemsNewRecord(ds); };
    taItems.beforePost = [this](db::DataSet &ds) { taItemsBeforePost(ds); };
    taItems.afterPost = [this](db::DataSet &ds) { taItemsAfterPost(ds); };
    taItems.beforeDelete = [this](db::DataSet &ds) { taItemsBeforeDelete(ds); };
}

// ---- Messages and transactions ---------------------------------------------------------------

void TdmRivex::ReportPostingMessage(const QString &text)
{
    if (m_holdMessages)
        m_heldMessages << text;
    else
        ui::dialogs().showMessage(text);
}

void TdmRivex::HoldPostingMessages()
{
    m_holdMessages = true;
    m_heldMessages.clear();
}

void TdmRivex::ShowHeldMessages()
{
    Q_ASSERT(!dbRivex.inTransaction());
    m_holdMessages = false;
    const QStringList messages = std::exchange(m_heldMessages, {});
    for (const QString &message : messages)
        ui::dialogs().showMessage(message);
}

void TdmRivex::DropHeldMessages()
{
    m_holdMessages = false;
    m_heldMessages.clear();
}

void TdmRivex::PostDocument(
    db::DataSet &header, PostingDocument document, const std::function<void()> &alongside)
{
    Q_ASSERT(
        header.state() == db::DataSetState::Insert || header.state() == db::DataSetState::Edit);
    // Inside another posting's transaction the header is a part of that posting, written
    // under the document its caller gives.
    if (dbRivex.inTransaction()) {
        const PostingRun part(*this, std::move(document));
        header.post();
        if (alongside)
            alongside();
        return;
    }
    // A document of its own posts under its table's module and its own type.
    document.module = DocumentModule(documentTableOf(header));
    if (const db::Field *type = header.findField(u"TRANSTYPE");
        type && !type->asString().trimmed().isEmpty())
        document.transType = type->asString().trimmed();
    PostingRun run(*this, std::move(document));
    // What the user typed, to give it back should the posting fail: the header, and the
    // cash-book row a receipt or payment keeps pending with it (its bank chosen).
    const bool inserting = header.state() == db::DataSetState::Insert;
    const TypedRow typed = typedValues(header);
    const bool cashbookPending = &header != &taCashbook && taCashbook.active()
        && taCashbook.state() == db::DataSetState::Insert;
    const TypedRow typedCashbook = cashbookPending ? typedValues(taCashbook) : TypedRow();
    try {
        run.write([&] {
            header.post();
            if (alongside)
                alongside();
        });
    } catch (...) {
        try {
            if (inserting)
                reenter(header, typed);
            else if (header.hasRecord()) {
                header.edit();
                for (const auto &[field, value] : typed)
                    field->setValue(value);
            }
            if (cashbookPending && taCashbook.state() == db::DataSetState::Browse)
                reenter(taCashbook, typedCashbook);
        } catch (...) {
            // The posting's own error is the one to report.
        }
        throw;
    }
}

DocumentTable TdmRivex::documentTableOf(const db::DataSet &header) const
{
    if (&header == &taPurchases)
        return DocumentTable::Purchases;
    if (&header == &taLocal)
        return DocumentTable::Local;
    if (&header == &taCashbook)
        return DocumentTable::Cashbook;
    if (&header == &taJournals)
        return DocumentTable::Journals;
    if (&header == &taTrans)
        return DocumentTable::Trans;
    if (&header == &taIssues)
        return DocumentTable::Issues;
    if (&header == &taRequisition)
        return DocumentTable::Requisitions;
    if (&header == &taGreen)
        return DocumentTable::Green;
    return DocumentTable::Sales;
}

void TdmRivex::DeleteDocument(db::DataSet &header, PostingDocument document)
{
    Q_ASSERT(&header == &taSales || &header == &taPurchases || &header == &taJournals
        || &header == &taLocal || &header == &taTrans);
    if (dbRivex.inTransaction()) {
        const PostingRun run(*this, std::move(document));
        header.remove();
        return;
    }
    // Asked before the transaction: nothing waits on the user while it holds the database.
    if (!ConfirmDestructive(QStringLiteral("Delete Transaction and item lines?")))
        throw SilentAbort();
    m_deleteConfirmed = true;
    // Its lines are found under its own document's module and type.
    document.module = DocumentModule(documentTableOf(header));
    if (const db::Field *type = header.findField(u"TRANSTYPE");
        type && !type->asString().trimmed().isEmpty())
        document.transType = type->asString().trimmed();
    PostingRun run(*this, std::move(document));
    try {
        run.write([&] { header.remove(); });
    } catch (...) {
        m_deleteConfirmed = false; // the header, its delivery header and its lines are back
        throw;
    }
    m_deleteConfirmed = false;
}

// ---- Sales headers -------------------------------------------------------------------------

// A pending header is never posted half, without its lines: the user is asked first, and Yes
// posts the document whole, lines booked, in one transaction, as a save does; No leaves it
// pending. Inside another posting's transaction nobody can be asked: the posting is refused.
void TdmRivex::settlePendingDocument(db::DataSet &ds, const QString &question)
{
    if (ds.state() != db::DataSetState::Edit && ds.state() != db::DataSetState::Insert)
        return;
    if (dbRivex.inTransaction())
        throw db::Error(
            QStringLiteral("A Transaction is being processed. Save or cancel it first."));
    if (!ConfirmYesNo(question))
        throw SilentAbort();
    PostDocument(ds, Posting());
    Q_ASSERT(ds.state() == db::DataSetState::Browse);
}

void TdmRivex::taSalesBeforeInsert(db::DataSet &ds)
{
    settlePendingDocument(
        ds, QStringLiteral("A Transaction is being processed. Save changes and start a new one?"));
}

// Moving away from a pending header (or re-reading, re-ordering or re-filtering the table)
// would post it: the same guard has its say first.
void TdmRivex::taSalesBeforeImplicitPost(db::DataSet &ds)
{
    settlePendingDocument(ds, QStringLiteral("A Transaction is being processed. Save changes?"));
}

void TdmRivex::putHeaderDefaults(DocumentTable table, db::DataSet &ds)
{
    put(ds, u"VSP", Station.series);
    put(ds, u"TCURRENCY", QString(LocalCurrency));
    put(ds, u"DEPARTMENT", QStringLiteral("0000"));
    AssignLineNo(table, ds);
    // Date and time of one reading of the clock: a document begun at midnight is not dated the
    // day before with the time after.
    const std::optional<QDateTime> &clock = Posting().clock;
    const QDateTime now = clock ? *clock : QDateTime::currentDateTime();
    put(ds, u"TRANSDATE", now.date());
    if (table != DocumentTable::Local)
        put(ds, u"TRANSTIME", now.time());
    put(ds, u"DUEDATE", now.date());
    for (const char16_t *amount :
        {u"TRNSAMOUNT", u"TRANSDISC", u"TRANSVAT", u"TRANSSERV", u"TRANSLEVY", u"TRANSNET"})
        put(ds, amount, 0.0);
    put(ds, u"TRANSST", QString(PayStatus::NotPaid));
    put(ds, u"TRANSTYPE", Posting().transType);
    gCurrencyCode = text(ds, u"TCURRENCY");
    if (table == DocumentTable::Purchases)
        return;
    // The rate of the document's own currency, never of whatever currency row is current.
    put(ds, u"TCURR_RATE",
        taCurrency.active()
            ? taCurrency
                  .lookup(QStringLiteral("CODE"), {gCurrencyCode}, QStringLiteral("CUR_RATE"))
                  .toDouble()
            : 0.0);
}

void TdmRivex::taSalesNewRecord(db::DataSet &ds)
{
    put(ds, u"AMOUNTPAID", 0.0);
    put(ds, u"VOID", false);
    put(ds, u"PAYTYPE", PayType::Cash);
    putHeaderDefaults(DocumentTable::Sales, ds);
    put(ds, u"SHIFTNO", Station.shiftNo);
    put(ds, u"SALESPERSON", QStringLiteral("0000"));
    put(ds, u"Tillno", Station.tillNo);
    put(ds, u"CASHIER", Station.cashier);
    // A receipt's cash-book row waits, pending, for the receipt's post; it is the receipt's own,
    // never a cash-book entry of its own.
    if (Posting().transType == TransType::Receipt) {
        const QScopedValueRollback<bool> own(m_documentCashbookRow, true);
        taCashbook.insert();
    }
}

void TdmRivex::taSalesBeforePost(db::DataSet &ds)
{
    m_salesNumberedNow = false;
    // A line still being entered belongs to the document: it is stored as entered lines are,
    // before the document is numbered and booked, never booked by a walk of the lines.
    if (taItems.active()
        && (taItems.state() == db::DataSetState::Insert
            || taItems.state() == db::DataSetState::Edit)) {
        const LinesRetotalled entering(*this);
        taItems.checkBrowseMode();
    }
    const QString type = text(ds, u"TRANSTYPE");
    // A document of sales lines is worth its own lines (without any, nothing). Only a posting
    // that copies lines under the header afterwards gives their totals; a header without lines
    // of its own takes those its posting was given, else its entry's.
    const bool ownLines = !CopyingPostedLines && carriesSalesLines(type);
    // A receipt keeps the amount it was given; the till's has no lines entered, to total or to
    // settle, so none are read.
    const bool receipt = type == TransType::Receipt;
    const DocumentTotals totals = receipt && Posting().till ? DocumentTotals()
        : ownLines                                          ? sumHeaderLines()
        : Posting().totals                                  ? *Posting().totals
                                                            : EnteredTotals();
    m_salesNumberedNow = NumberDocument(DocumentTable::Sales, ds);
    // Posted before: its amounts stay those it was booked with.
    if (!m_salesNumberedNow)
        return;
    if (receipt) {
        put(ds, u"TRNSAMOUNT", number(ds, u"TRANSNET"));
        const BankRow bank = receiptBank();
        if (bank.found)
            put(ds, u"TCURRENCY", bank.currency);
        return;
    }
    // The due date follows the document's own customer, never whatever customer row is current.
    const qint64 creditDays = taClients.active()
        ? taClients
              .lookup(
                  QStringLiteral("CUSTNO"), {text(ds, u"CUSTNO")}, QStringLiteral("CREDITDAYS"))
              .toLongLong()
        : 0;
    put(ds, u"DUEDATE", ds.fieldByName(u"TRANSDATE")->asDate().addDays(creditDays));
    if (ownLines || (carriesSalesLines(type) && Posting().totals)) {
        // The header's VAT, levy and discount rows balance its lines' income rows.
        put(ds, u"TRANSDISC", totals.discount);
        put(ds, u"TRANSVAT", totals.vat);
        put(ds, u"TRANSLEVY", totals.levy);
    }
    put(ds, u"TRANSNET", totals.net);
    put(ds, u"TRNSAMOUNT", Posting().module == ModuleCode::Inventory ? totals.gross : totals.net);
}

// The totals of the lines of the header taSales stands on: taItems follows it.
DocumentTotals TdmRivex::sumHeaderLines()
{
    Q_ASSERT(taItems.masterSource() == &dsSales);
    if (!taItems.active())
        return {};
    const bool autoCalc = std::exchange(taItems.autoCalcFields, true);
    const auto restore = qScopeGuard([&] { taItems.autoCalcFields = autoCalc; });
    return sumLineValues(taItems);
}

void TdmRivex::taSalesAfterPost(db::DataSet &ds)
{
    if (std::exchange(m_salesNumberedNow, false)) {
        const QString type = text(ds, u"TRANSTYPE");
        const bool inventory = Posting().module == ModuleCode::Inventory;
        if (Posting().tenderEntry && type == TransType::CashSale)
            postShiftTakings(ds);
        // A journal's lines are account lines, never sales lines to book; a header whose
        // lines are copied under it afterwards has none yet.
        if (inventory && type != TransType::Receipt && type != TransType::Journal
            && !Posting().till && !CopyingPostedLines)
            StampSalesLines(ds);
        if (inventory && type != TransType::Receipt && type != TransType::Journal)
            markOrderSold();
        if (type != TransType::Journal && type != TransType::Receipt)
            writeDeliveryHeader(ds);
        if (type == TransType::Receipt && !isZeroMoney(number(ds, u"TRANSNET")))
            writeSettlementCashbook(ds, false);
        postSalesHeaderLedger(ds);
    }
    rereadAfterPost(ds);
}

// The takings column of the header's customer: its cash pseudo-customer's, or Cash5.
void TdmRivex::postShiftTakings(const db::DataSet &header)
{
    AddShiftTakings(shiftSlot(text(header, u"CUSTNO")), number(header, u"TRANSNET"));
}

void TdmRivex::AddShiftTakings(int column, double net)
{
    if (!taShifts.locate(QStringLiteral("Shiftno;Cashier;Till"),
            {Station.shiftNo, Station.cashier, Station.tillNo}))
        return;
    const QString field = QStringLiteral("Cash") + QString::number(column);
    writeRow(taShifts, false, [&] { put(taShifts, field, number(taShifts, field) + net); });
}

// A back-office document's lines take its number and comment, and each is posted again inside
// the posting run, which books it. Their values are computed while they are posted, so each
// income row carries the line's real value.
void TdmRivex::StampSalesLines(const db::DataSet &header)
{
    Q_ASSERT(taItems.active() && taItems.masterSource() == &dsSales);
    const QString documentNo = text(header, u"TRANSNO");
    const QString comment = numberedComment(Posting().title, documentNo);
    const db::ControlsOff quiet(taItems);
    stampLines(taItems, documentNo, comment);
}

// A sales order picked into the document is sold with it: it leaves the list of open orders.
void TdmRivex::markOrderSold()
{
    if (Posting().orderNo.isEmpty())
        return;
    const int marked = run(dbRivex,
        QStringLiteral("Update RvLocal Set PRINT_FLAG = :mflag\n"
                       "Where TRANSNO = :mtransno And TRANSTYPE = :mtype"),
        {qint64(1), Posting().orderNo, QString(TransType::SalesOrder)});
    if (marked == 0)
        return;
    refreshIfBrowsing(taLocal);
}

void TdmRivex::writeDeliveryHeader(const db::DataSet &header)
{
    writeRow(taHeader, true, [&] {
        put(taHeader, u"CUST_NO", text(header, u"CUSTNO"));
        put(taHeader, u"INV_NO", text(header, u"TRANSNO"));
        if (!Posting().customerName.isEmpty())
            put(taHeader, u"DELIVERTO", ProperCase(Posting().customerName));
        if (!Posting().lpoNo.isEmpty())
            put(taHeader, u"LPO_NO", ProperCase(Posting().lpoNo));
    });
}

void TdmRivex::taHeaderNewRecord(db::DataSet &ds)
{
    put(ds, u"VSP", Station.series);
    put(ds, u"PRINT_FLAG", false);
    if (hasRow(taSales)) {
        put(ds, u"LINENO", taSales.fieldByName(u"LINENO")->value());
        const QDate date = taSales.fieldByName(u"TRANSDATE")->asDate();
        put(ds, u"INV_DATE", date);
        put(ds, u"DEL_DATE", date);
    }
    put(ds, u"TRANSTYPE", Posting().transType);
    if (!Posting().tenderEntry) {
        put(ds, u"DELIVERTO", gDeliverTo);
        put(ds, u"DELIVERADD1", gDeliverAdd1);
        put(ds, u"DELIVERADD2", gDeliverAdd2);
        put(ds, u"DELIVERCITY", gDeliverCity);
        put(ds, u"LPO_NO", gDeliverLpoNo);
    }
}

TdmRivex::BankRow TdmRivex::receiptBank()
{
    const QString code = Posting().bank;
    if (code.trimmed().isEmpty() || !taBanks.active())
        return {};
    const QString key = QStringLiteral("CODE");
    const QVariant found = taBanks.lookup(key, {code}, key);
    if (found.isNull())
        return {}; // a bank not on file settles nothing
    return {true, found.toString(),
        taBanks.lookup(key, {code}, QStringLiteral("NACC")).toString().trimmed(),
        taBanks.lookup(key, {code}, QStringLiteral("TCURRENCY")).toString()};
}

void TdmRivex::writeSettlementCashbook(const db::DataSet &header, bool payment)
{
    const BankRow bank = receiptBank();
    const QString documentNo = text(header, u"TRANSNO");
    const QScopedValueRollback<bool> own(m_documentCashbookRow, true);
    writeRow(taCashbook, taCashbook.state() != db::DataSetState::Insert, [&] {
        put(taCashbook, u"CUSTNO", text(header, u"CUSTNO"));
        // The supplier's name, cut to the cash-book field's width by the field itself.
        if (payment)
            put(taCashbook, u"CUSTNAME", text(header, u"CustName"));
        put(taCashbook, u"TRANSNO", documentNo);
        put(taCashbook, u"TRANSDATE", header.fieldByName(u"TRANSDATE")->value());
        put(taCashbook, u"TRANSTYPE", Posting().transType);
        put(taCashbook, u"BANK", bank.code);
        for (const char16_t *amount : {u"TRNSAMOUNT", u"TRANSDISC", u"TRANSVAT", u"TRANSNET"})
            put(taCashbook, amount, number(header, amount));
        if (payment)
            put(taCashbook, u"TCURR_RATE", number(header, u"TCURR_RATE"));
        put(taCashbook, u"TRANSST", QString(PayStatus::Paid));
        put(taCashbook, u"TCURRENCY", bank.found ? bank.currency : text(header, u"TCURRENCY"));
        put(taCashbook, u"REF_NO", QString::number(gLedgerRefNo));
        put(taCashbook, u"COMMENTS", numberedComment(Posting().title, documentNo));
    });
}

// The header's ledger rows; the income side of a sale is posted line by line. Each row is
// written when its own amount is not 0, its side following its sign, so the document's rows
// always sum to 0 with its lines' rows.
void TdmRivex::postSalesHeaderLedger(const db::DataSet &header)
{
    const QString type = text(header, u"TRANSTYPE");
    const ledger::Totals totals {number(header, u"TRANSNET"), number(header, u"TRANSVAT"),
        number(header, u"TRANSLEVY"), number(header, u"TRANSDISC")};
    const LedgerLine document {gLedgerRefNo, {}, {}, 0, {}, text(header, u"TCURRENCY"),
        header.fieldByName(u"TRANSDATE")->asDate(), number(header, u"TCURR_RATE"), Posting().title,
        text(header, u"TRANSNO")};
    if (carriesSalesLines(type))
        postRows(*this,
            ledger::saleHeaderRows(
                Accounts, type, totals, Posting().module == ModuleCode::Inventory),
            document);
    else if (type == TransType::Receipt)
        postSettlementLedger(header, true);
    else if (type == TransType::Journal && Posting().till
        && Posting().module != ModuleCode::Statement)
        postRows(*this, ledger::debtorJournalRows(Accounts, totals.net), document);
}

void TdmRivex::postSettlementLedger(const db::DataSet &header, bool receipt)
{
    const BankRow bank = receiptBank();
    postRows(*this,
        ledger::settlementRows(Accounts, receipt,
            {number(header, u"TRANSNET"), 0, 0, number(header, u"TRANSDISC")},
            bankLedgerAccount(bank)),
        {gLedgerRefNo, {}, {}, 0, {}, bank.found ? bank.currency : text(header, u"TCURRENCY"),
            header.fieldByName(u"TRANSDATE")->asDate(), number(header, u"TCURR_RATE"),
            Posting().title, text(header, u"TRANSNO")});
}

void TdmRivex::taSalesBeforeCancel(db::DataSet &ds)
{
    // A posted header whose edit is cancelled keeps its lines: they are booked.
    if (ds.state() != db::DataSetState::Insert)
        return;
    const QString type = text(ds, u"TRANSTYPE");
    const bool journal = type == TransType::Journal;
    db::Table &lines = type == TransType::Receipt ? taGrlLine : journal ? taGrlItems : taItems;
    if (hasRow(lines)
        && !ConfirmDestructive(journal
                ? QStringLiteral("Cancel Journal being inserted and delete all line items?")
                : QStringLiteral("Cancel Transaction being inserted and delete all line items?")))
        throw SilentAbort();
    DeleteItems();
}

void TdmRivex::taSalesAfterCancel(db::DataSet &)
{
    if (taSales.state() == db::DataSetState::Insert || taSales.state() == db::DataSetState::Edit)
        taSales.cancel();
}

void TdmRivex::taSalesBeforeDelete(db::DataSet &ds)
{
    if (!std::exchange(m_deleteConfirmed, false)
        && !ConfirmDestructive(QStringLiteral("Delete Transaction and item lines?")))
        throw SilentAbort();
    const QString type = text(ds, u"TRANSTYPE");
    // The delivery header of this document alone, by its line number and type together.
    if (type != TransType::Journal && type != TransType::Receipt && taHeader.active()
        && taHeader.locate(
            QStringLiteral("LINENO;TRANSTYPE"), {ds.fieldByName(u"LINENO")->value(), type}))
        taHeader.remove();
    DeleteItems();
}

void TdmRivex::taSalesAfterScroll(db::DataSet &ds)
{
    // Moving through the sales rows writes nothing: with no document entered (a report, a
    // reprint) the delivery header simply follows. A till's posting looks at no delivery header
    // after writing its own: the header, a detail of the sale, is read when something asks.
    const PostingDocument *entered = currentDocument();
    if ((entered
            && (entered->till || entered->transType == TransType::Journal
                || entered->transType == TransType::Receipt))
        || !taHeader.active() || !ds.hasRecord())
        return;
    taHeader.locate(QStringLiteral("Inv_No;TransType"),
        {text(ds, u"TRANSNO"), ds.fieldByName(u"TRANSTYPE")->value()});
}

void TdmRivex::DeleteItems()
{
    const QString type = Posting().transType;
    const bool inventory = Posting().module == ModuleCode::Inventory;
    const auto is = [&type](std::initializer_list<QLatin1String> types) {
        for (const QLatin1String &t : types)
            if (type == t)
                return true;
        return false;
    };
    using namespace TransType;
    if (inventory)
        releaseCapturedSerials();
    if (inventory && is({Invoice, CreditNote, CashSale}))
        removeAllRows(taItems, true);
    if (inventory && is({GoodsReceived, PurchaseReturn}))
        removeAllRows(taPurItems, false);
    if (Posting().module == ModuleCode::CashBook)
        removeAllRows(taGrlLine, false);
    if (is({PurchaseOrder, SalesOrder, DeliveryNote})
        || (Posting().till && is({GoodsReceivedAdvice, Transfer, Issue})))
        removeAllRows(taOrders, false);
    if (type == GoodsReceivedAdvice && !Posting().till)
        removeAllRows(taTransItems, false);
    if (type == Requisition)
        removeAllRows(taReqItems, false);
    if (type == Issue)
        removeAllRows(taIssItems, false);
}

// The serial numbers captured for the current line of the document's line table, of that
// line's product.
void TdmRivex::releaseCapturedSerials()
{
    const QString type = Posting().transType;
    const bool orderLine = type == TransType::Transfer || type == TransType::GoodsReceivedAdvice;
    const bool purchaseLine = type == TransType::GoodsReceived;
    const db::Table &line = orderLine ? taOrders : purchaseLine ? taPurItems : taItems;
    if (!hasRow(line))
        return;
    const double from = number(line, orderLine ? u"FRSERIALNO" : u"SERIALNO");
    const double to = number(line, u"TOSERIALNO");
    if (from == 0 && to == 0)
        return;
    consumeCapturedSerials(text(line, u"PROD_CODE"), from, to);
    refreshIfBrowsing(taSerialno);
}

// ---- Sales lines ---------------------------------------------------------------------------

void TdmRivex::taItemsNewRecord(db::DataSet &ds)
{
    // Every line of every sale passes here: its fields are found once for the table's fields.
    static const db::FieldRef vsp(QStringLiteral("VSP")), transType(QStringLiteral("TRANSTYPE")),
        costPrice(QStringLiteral("COST_PRICE")), warehouse(QStringLiteral("WHOUSE")),
        unitPrice(QStringLiteral("UNIT_PRICE")), quantity(QStringLiteral("QUANTITY")),
        vat(QStringLiteral("VAT")), disc(QStringLiteral("DISC")), levy(QStringLiteral("LEVY")),
        lineNo(QStringLiteral("LINENO")), invDate(QStringLiteral("INV_DATE")),
        custNo(QStringLiteral("CUSTNO")), comments(QStringLiteral("COMMENTS"));
    vsp.in(ds)->setValue(Station.series);
    transType.in(ds)->setValue(Posting().transType);
    costPrice.in(ds)->setValue(0.0);
    warehouse.in(ds)->setValue(Station.warehouse);
    unitPrice.in(ds)->setValue(0.0);
    quantity.in(ds)->setValue(1.0);
    vat.in(ds)->setValue(0.0);
    disc.in(ds)->setValue(0.0);
    levy.in(ds)->setValue(0.0);
    const bool stockDocument = Posting().transType == TransType::Transfer
        || Posting().transType == TransType::Issue
        || Posting().transType == TransType::GoodsReceivedAdvice;
    const db::Table &header = stockDocument ? taLocal : taSales;
    if (!hasRow(header))
        return;
    static const db::FieldRef headerLineNo(QStringLiteral("LINENO")),
        headerDate(QStringLiteral("TRANSDATE")), headerCustNo(QStringLiteral("CUSTNO")),
        headerNo(QStringLiteral("TRANSNO"));
    lineNo.in(ds)->setValue(headerLineNo.in(header)->value());
    invDate.in(ds)->setValue(headerDate.in(header)->value());
    custNo.in(ds)->setValue(headerCustNo.in(header)->asString());
    db::Field *comment = comments.in(ds);
    comment->setValue(comment->asString() + u' '
        + numberedComment(Posting().title, headerNo.in(header)->asString()));
}

// A line under a header that is posted already would be stored unbooked, outside the header's
// totals and ledger rows: it is refused. Only a posting that copies lines (the till's, a
// branch's) adds them under the header it has just posted with their totals, and books each as
// it is posted.
void TdmRivex::refuseLineUnderPostedHeader() const
{
    if (CopyingPostedLines || !taSales.active() || !taSales.hasRecord()
        || taSales.state() == db::DataSetState::Insert || taItems.masterSource() != &dsSales)
        return;
    const bool stockDocument = Posting().transType == TransType::Transfer
        || Posting().transType == TransType::Issue
        || Posting().transType == TransType::GoodsReceivedAdvice;
    if (stockDocument)
        return; // its lines belong to a local document, not to a sales header
    // Posted: a stored header, as only its posting stores it (whole, numbered and with its
    // lines); its number says nothing of it.
    if (!carriesSalesLines(text(taSales, u"TRANSTYPE")))
        return;
    throw postedAlready(text(taSales, u"TRANSNO"));
}

void TdmRivex::taItemsBeforeInsert(db::DataSet &)
{
    refuseLineUnderPostedHeader();
}

void TdmRivex::taItemsBeforePost(db::DataSet &ds)
{
    if (ds.state() == db::DataSetState::Insert)
        refuseLineUnderPostedHeader();
    // A sales line entered here keeps the amounts its header's totals are summed from, as the
    // till's copied lines keep theirs; a booked line keeps the amounts it was booked with.
    if (!CopyingPostedLines && carriesSalesLines(text(ds, u"TRANSTYPE"))
        && !ds.fieldByName(u"UPDATED")->asBoolean())
        StoreLineAmounts(ds, Station.roundsCash);
    m_bookingLine = BookingLines() && !ds.fieldByName(u"UPDATED")->asBoolean();
    if (m_bookingLine)
        put(ds, u"UPDATED", true);
}

void TdmRivex::taItemsAfterPost(db::DataSet &ds)
{
    if (!std::exchange(m_bookingLine, false))
        return;
    double price = number(ds, u"UNIT_PRICE");
    if (hasRow(taSales)) {
        const QString currency = text(taSales, u"TCURRENCY");
        if (!currency.isEmpty() && currency != LocalCurrency)
            price *= number(taSales, u"TCURR_RATE");
    }
    UpdateStockForSaleLine(
        text(ds, u"WHOUSE"), text(ds, u"PROD_CODE"), price, number(ds, u"QUANTITY"));
    PostSaleLineToLedger();
    ds.refresh();
}

void TdmRivex::taItemsBeforeDelete(db::DataSet &ds)
{
    if (Posting().module != ModuleCode::Inventory)
        return;
    // Its next post is the header's posting again, which keeps its numbers and books nothing.
    if (Posting().transType != TransType::Transfer && taSales.state() == db::DataSetState::Browse
        && taSales.hasRecord())
        taSales.edit();
    releaseSerialUnits(ds);
}

void TdmRivex::UpdateStockForSaleLine(
    const QString &warehouse, const QString &prodCode, double price, double quantity)
{
    if (!warehouse.isEmpty() && !prodCode.isEmpty() && quantity != 0) {
        // One statement changes the row as it stands in the file, so no other workstation's
        // update in between is lost. A sale lowers stock by its quantity whatever its sign.
        const bool sale = Posting().transType == TransType::Invoice
            || Posting().transType == TransType::CashSale;
        const bool credit = Posting().transType == TransType::CreditNote;
        const double stockChange = sale ? -std::fabs(quantity) : quantity;
        const double sold = sale ? std::fabs(quantity) : credit ? -quantity : 0.0;
        static const QString assignments = onHandMove()
            + QStringLiteral(
                ",\nTOT_SALE1 = Coalesce(TOT_SALE1, 0) + :msoldvalue,\n"
                "MTD_SALES = Coalesce(MTD_SALES, 0) + :msold * Coalesce(AVG_COST, 0),\n"
                "YTD_SALES = Coalesce(YTD_SALES, 0) + :msold * Coalesce(AVG_COST, 0)");
        const auto notUpdated = [this, prodCode] {
            ReportPostingMessage(QStringLiteral("Error updating Product Code: %1").arg(prodCode));
        };
        try {
            changeStockRowAhead(warehouse, prodCode, assignments,
                {stockChange, data::roundToCents((long double)sold * price), sold}, notUpdated);
        } catch (const db::StorageError &) {
            throw; // the storage failed: the posting ends
        } catch (const db::Error &) {
            notUpdated(); // locked or refused: reported as a row that could not be updated
        }
    }
    // A line without a serial range books no unit: its product's flag is not looked up.
    if (hasRow(taItems)
        && (number(taItems, u"SERIALNO") != 0 || number(taItems, u"TOSERIALNO") != 0)
        && taItems.fieldByName(u"Serialized")->asBoolean())
        bookSerialUnits(warehouse, prodCode);
}

// The units of the current line's serial range: the numbers captured for it are consumed, and
// each unit of the product is sold (available again on a credit note), or registered when
// goods are received.
void TdmRivex::bookSerialUnits(const QString &warehouse, const QString &prodCode)
{
    const qint64 first = serialNumber(number(taItems, u"SERIALNO"));
    const qint64 last = serialNumber(number(taItems, u"TOSERIALNO"));
    if (first == 0 && last == 0)
        return; // no range was captured for the line
    const double from = double(first);
    const double to = double(last);
    run(dbRivex,
        QStringLiteral("Delete From RvSerialno Where Prod_Code = :mprod And WHOUSE = :mwhouse\n"
                       "And Serialno Between :mfrom And :mto"),
        {prodCode, warehouse, from, to});
    const QVariant lineDate = db::toStorage(taItems.fieldByName(u"INV_DATE")->value());
    const bool received = Posting().transType == TransType::GoodsReceivedAdvice
        || Posting().transType == TransType::GoodsReceived;
    if (!received) {
        const bool credit = Posting().transType == TransType::CreditNote;
        SetSerialUnits(prodCode, from, to,
            {Posting().transType, credit ? QStringLiteral("A") : QStringLiteral("S"), {},
                credit ? QVariant() : lineDate});
    } else {
        for (qint64 n = first; n <= last; ++n)
            registerSerialUnit(prodCode, double(n), warehouse, lineDate);
    }
    refreshIfBrowsing(taSerialno);
    refreshIfBrowsing(taBatch);
}

// A line taken out of a document gives its units back: available again, or, for goods
// received, no longer registered.
void TdmRivex::releaseSerialUnits(const db::DataSet &line)
{
    const QString type = Posting().transType;
    const bool received
        = type == TransType::GoodsReceivedAdvice || type == TransType::GoodsReceived;
    const bool orderLine = received || type == TransType::Transfer;
    const db::DataSet &source = orderLine ? static_cast<const db::DataSet &>(taOrders) : line;
    if (!hasRow(source))
        return;
    const double from = number(source, orderLine ? u"FRSERIALNO" : u"SERIALNO");
    const double to = number(source, u"TOSERIALNO");
    if (from == 0 && to == 0)
        return;
    giveBackSerialUnits(text(source, u"PROD_CODE"), from, to, received);
}

void TdmRivex::giveBackSerialUnits(const QString &prodCode, double from, double to, bool received)
{
    if (received)
        RemoveSerialUnits(prodCode, from, to);
    else
        makeUnitsAvailable(prodCode, from, to);
    refreshIfBrowsing(taBatch);
}

void TdmRivex::ReleaseSerialUnits(const db::DataSet &line)
{
    const double from = number(line, u"SERIALNO");
    const double to = number(line, u"TOSERIALNO");
    if (from == 0 && to == 0)
        return;
    makeUnitsAvailable(text(line, u"PROD_CODE"), from, to);
    refreshIfBrowsing(taBatch);
}

// Only the product's own units: another product's units may carry the same numbers.
void TdmRivex::makeUnitsAvailable(const QString &prodCode, double from, double to)
{
    SetSerialUnits(prodCode, from, to, {TransType::GoodsReceivedAdvice, QStringLiteral("A")});
}

// The current sales line's income account: its lookup, or the one kept for its warehouse and
// product while a SaleAccountsKept scope holds.
QString TdmRivex::saleLineAccount()
{
    if (!m_keptSaleAccounts)
        return text(taItems, u"AccountNo");
    const QString key = text(taItems, u"WHOUSE") + u'\x1f' + text(taItems, u"PROD_CODE");
    const auto kept = m_keptSaleAccounts->constFind(key);
    if (kept != m_keptSaleAccounts->constEnd())
        return *kept;
    const QString account = text(taItems, u"AccountNo");
    m_keptSaleAccounts->insert(key, account);
    return account;
}

// The line's income without VAT and levy: the amounts stored on it, or the values its line rule
// computes (a line stored before lines kept their amounts).
void TdmRivex::PostSaleLineToLedger()
{
    Q_ASSERT(hasRow(taItems));
    // Every line booked passes here: its fields are found once for the table's fields.
    static const db::FieldRef gross(QStringLiteral("AMOUNTEXCL")),
        discount(QStringLiteral("AMOUNTDISC")), type(QStringLiteral("TRANSTYPE")),
        date(QStringLiteral("INV_DATE")), invNo(QStringLiteral("INV_NO")),
        currency(QStringLiteral("TCURRENCY")), rate(QStringLiteral("TCURR_RATE"));
    const db::Field *stored = gross.in(taItems);
    const double income = !stored->isNull()
        ? stored->asFloat() - discount.in(taItems)->asFloat()
        : number(taItems, u"GrossValue") - number(taItems, u"DiscValue");
    const bool header = hasRow(taSales);
    postRows(*this,
        {ledger::saleLineRow(Accounts, type.in(taItems)->asString(), {saleLineAccount(), income})},
        {gLedgerRefNo, {}, {}, 0, {}, header ? currency.in(taSales)->asString() : QString(),
            date.in(taItems)->asDate(), header ? rate.in(taSales)->asFloat() : 0.0,
            Posting().title, invNo.in(taItems)->asString()});
}
