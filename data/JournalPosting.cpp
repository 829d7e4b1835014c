// General journals: the events of the journal headers (RvJournals) and of their lines
// (taGjournal, the detail of the header on LINENO). While a journal is typed (inserted or
// edited) its lines are the station's working lines (RvJournalLines, beside the station row),
// never ledger rows: another station sees none of them, and a program ended under the journal
// leaves nothing in the ledger. Posting the journal numbers it, draws its ledger reference and,
// in the same transaction, writes its working lines into the ledger and empties them: each
// takes the journal's date, its own account as REF_1, its side by its sign and the journal's
// reference as TRANSNO. The ledger guard sums the reference before the commit: an unbalanced
// journal is refused whole, and so is one with a line of an amount and no account. Once the
// journal is saved or given up, taGjournal shows its ledger rows again.
//
// Invariants: a journal draws its number and ledger reference once, at its first post; posted
// again it keeps them and its ledger rows stay as they are, while a line added since takes the
// journal's reference. Cancelling a journal's entry removes only its working lines, never a
// ledger row. Only this journal's rows are touched: they are found by its own line number,
// bound as a value. Any error passes on, so a posting or delete run in one transaction is
// whole or nothing, working lines included.
#include "data/Codes.h"
#include "data/Data.h"
#include "data/PostingHelpers.h"
#include "data/Routines.h"
#include "data/VarGlobal.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QDate>
#include <utility>

using namespace posting;

namespace {

const QString WorkingLines = QStringLiteral("RvJournalLines");
const QString LedgerLines = QStringLiteral("RvGeneral");

// The fields a working line carries into the ledger as they were typed.
const char16_t *const typedLineFields[]
    = {u"ACCOUNTNO", u"DEPARTMENT", u"TCURRENCY", u"TCURR_AMOUNT", u"COMMENTS", u"TRNSAMOUNT"};

} // namespace

void TdmRivex::bindJournalEvents()
{
    taJournals.onNewRecord = [this](db::DataSet &ds) { taJournalsNewRecord(ds); };
    // A pending journal is never posted half, outside its transaction, by a move of the table.
    taJournals.beforeImplicitPost = [this](db::DataSet &ds) {
        settlePendingDocument(
            ds, QStringLiteral("A Transaction is being processed. Save changes?"));
    };
    taJournals.afterInsert = [this](db::DataSet &) { followJournalEntry(); };
    taJournals.afterEdit = [this](db::DataSet &) { followJournalEntry(); };
    taJournals.beforePost = [this](db::DataSet &ds) { taJournalsBeforePost(ds); };
    taJournals.afterPost = [this](db::DataSet &ds) { taJournalsAfterPost(ds); };
    taJournals.beforeCancel = [this](db::DataSet &ds) { taJournalsBeforeCancel(ds); };
    taJournals.afterCancel = [this](db::DataSet &ds) { taJournalsAfterCancel(ds); };
    taJournals.beforeDelete = [this](db::DataSet &ds) { taJournalsBeforeDelete(ds); };
    taGjournal.beforeInsert = [this](db::DataSet &) {
        // A posting writing the ledger rows moves no focus.
        if (GjournalBeforeInsertFocus && !dbRivex.inTransaction())
            GjournalBeforeInsertFocus();
    };
    taGjournal.onNewRecord = [this](db::DataSet &ds) { taGjournalNewRecord(ds); };
}

void TdmRivex::taJournalsNewRecord(db::DataSet &ds)
{
    put(ds, u"DEPARTMENT", QStringLiteral("0000"));
    AssignLineNo(DocumentTable::Journals, ds);
    put(ds, u"TRANSDATE", QDate::currentDate());
    put(ds, u"TRNSAMOUNT", 0.0);
    put(ds, u"TRANSTYPE", QString(TransType::Journal));
}

// A journal being typed shows its working lines; any other, its ledger rows.
void TdmRivex::followJournalEntry()
{
    const bool typing = taJournals.active()
        && (taJournals.state() == db::DataSetState::Insert
            || taJournals.state() == db::DataSetState::Edit);
    db::Connection *source = typing ? &AdsCon : &dbRivex;
    if (taGjournal.connection() == source)
        return;
    const bool open = taGjournal.active();
    cancelPending(taGjournal);
    taGjournal.close();
    taGjournal.setConnection(source);
    taGjournal.setTableName(typing ? WorkingLines : LedgerLines);
    if (open)
        taGjournal.open();
}

void TdmRivex::taGjournalNewRecord(db::DataSet &ds)
{
    if (hasRow(taJournals)) {
        put(ds, u"LINENO", taJournals.fieldByName(u"LINENO")->value());
        put(ds, u"TRANSDATE", taJournals.fieldByName(u"TRANSDATE")->value());
    }
    put(ds, u"TCURRENCY", QString(LocalCurrency));
    put(ds, u"TRNSAMOUNT", 0.0);
}

// The number, the ledger reference and the comment (cut to its field by the field itself).
void TdmRivex::taJournalsBeforePost(db::DataSet &ds)
{
    if (NumberDocument(DocumentTable::Journals, ds))
        put(ds, u"TRNSAMOUNT", 0.0);
}

void TdmRivex::taJournalsAfterPost(db::DataSet &ds)
{
    Q_ASSERT(taGjournal.masterSource() == &dsJournals);
    postJournalLines(ds);
    rereadAfterPost(ds);
}

// The journal's working lines become its ledger rows, written through taGjournal (the ledger
// guard notes each), and are emptied; the posting's transaction holds both.
void TdmRivex::postJournalLines(const db::DataSet &journal)
{
    const QVariant lineNo = journal.fieldByName(u"LINENO")->value();
    const QVariant date = journal.fieldByName(u"TRANSDATE")->value();
    const QString ref = text(journal, u"REF");
    std::vector<std::vector<QVariant>> typed;
    {
        db::Table working(&AdsCon, WorkingLines);
        working.setIndexName(QStringLiteral("IDXGLINENO"));
        working.open();
        working.setRange({lineNo}, {lineNo});
        for (working.first(); !working.eof(); working.next()) {
            // A line without an account would post to none: the whole journal is refused.
            if (text(working, u"ACCOUNTNO").trimmed().isEmpty()
                && !isZeroMoney(number(working, u"TRNSAMOUNT")))
                throw db::Error(
                    QStringLiteral("Journal %1 was not posted: its line of %2 has no account.")
                        .arg(text(journal, u"TRANSNO"),
                            QString::number(number(working, u"TRNSAMOUNT"), 'f', 2)));
            std::vector<QVariant> line;
            for (const char16_t *field : typedLineFields)
                line.push_back(working.fieldByName(field)->value());
            typed.push_back(std::move(line));
        }
    }
    followJournalEntry(); // the journal is posted: its lines are ledger rows from here
    // Rows without a reference would never balance in the books: refused in the shipped build.
    if (!typed.empty() && ref.trimmed().isEmpty())
        throw db::Error(QStringLiteral("Journal %1 was not posted: it has no ledger reference.")
                            .arg(text(journal, u"TRANSNO")));
    const db::ControlsOff quiet(taGjournal);
    for (const std::vector<QVariant> &line : typed) {
        writeRow(taGjournal, true, [&] {
            for (size_t i = 0; i < line.size(); ++i)
                put(taGjournal, typedLineFields[i], line[i]);
            put(taGjournal, u"LINENO", lineNo);
            put(taGjournal, u"TRANSNO", ref);
            put(taGjournal, u"TRANSDATE", date);
            put(taGjournal, u"REF_1", text(taGjournal, u"ACCOUNTNO"));
            put(taGjournal, u"TRANSTYPE",
                sideOf(number(taGjournal, u"TRNSAMOUNT"), LedgerSide::Credit));
        });
    }
    removeWorkingLines(lineNo);
}

void TdmRivex::taJournalsBeforeCancel(db::DataSet &ds)
{
    // A posted journal whose edit is cancelled keeps its ledger rows; the lines typed since go.
    if (ds.state() == db::DataSetState::Edit)
        removeWorkingLines(ds.fieldByName(u"LINENO")->value());
    if (ds.state() != db::DataSetState::Insert)
        return;
    if (hasRow(taGjournal)
        && !ConfirmDestructive(
            QStringLiteral("Cancel Transaction being inserted and delete all line items?")))
        throw SilentAbort();
    removeWorkingLines(ds.fieldByName(u"LINENO")->value());
}

void TdmRivex::taJournalsAfterCancel(db::DataSet &)
{
    cancelPending(taGjournal);
    cancelPending(taJournals);
    followJournalEntry();
}

void TdmRivex::taJournalsBeforeDelete(db::DataSet &ds)
{
    // DeleteDocument asked already, before its transaction.
    if (!std::exchange(m_deleteConfirmed, false)
        && !ConfirmDestructive(QStringLiteral("Delete Transaction and item lines?")))
        throw SilentAbort();
    removeJournalLines(ds);
}

int TdmRivex::RemoveLeftJournalLines(const QVariant &keepLine)
{
    const int removed = run(AdsCon,
        QStringLiteral("Delete From RvJournalLines Where LINENO Is Null Or LINENO <> :mline"),
        {keepLine.isNull() ? QVariant(qint64(-1)) : keepLine});
    if (removed > 0)
        refreshIfBrowsing(taGjournal);
    return removed;
}

// The lines typed for the journal of that line number, which are not ledger.
void TdmRivex::removeWorkingLines(const QVariant &lineNo)
{
    const bool shown = taGjournal.connection() == &AdsCon;
    if (shown)
        cancelPending(taGjournal);
    run(AdsCon, QStringLiteral("Delete From RvJournalLines Where LINENO = :mline"), {lineNo});
    if (shown)
        refreshIfBrowsing(taGjournal);
}

// The journal's lines, its ledger rows, by its own line number.
void TdmRivex::removeJournalLines(const db::DataSet &journal)
{
    cancelPending(taGjournal);
    run(dbRivex, QStringLiteral("Delete From RvGeneral Where LINENO = :mline"),
        {journal.fieldByName(u"LINENO")->value()});
    refreshIfBrowsing(taGjournal);
    refreshIfBrowsing(taGeneral);
}
