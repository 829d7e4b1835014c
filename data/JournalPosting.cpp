// General journals: the events of the journal headers (RvJournals) and of their lines, which are
// rows of the ledger itself (RvGeneral through taGjournal, the detail of the header on LINENO).
// A line is a ledger row from the moment it is entered, with an empty TRANSNO; posting the
// journal numbers it, draws its ledger reference and turns its lines into ledger rows: each
// takes the journal's date, its own account as REF_1, its side by its sign and, when it has
// none yet, the journal's reference as TRANSNO. Nothing else is written; a journal that does
// not balance is posted all the same, but one with a line of an amount and no account is
// refused whole.
//
// Invariants: a journal draws its number and ledger reference once, at its first post; posted
// again it keeps them, its lines keep the reference they carry and a line added since takes
// the journal's. Cancelling the edit of a
// posted journal keeps its lines; only a journal being inserted loses them. Only this
// journal's rows are touched: they are found by its own line number, bound as a value. Any
// error passes on, so a posting or delete run in one transaction is whole or nothing.
#include "data/Codes.h"
#include "data/Data.h"
#include "data/PostingHelpers.h"
#include "data/Routines.h"
#include "data/VarGlobal.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <utility>

using namespace posting;

void TdmRivex::bindJournalEvents()
{
    taJournals.onNewRecord = [this](db::DataSet &ds) { taJournalsNewRecord(ds); };
    // A pending journal is never posted half, outside its transaction, by a move of the table.
    taJournals.beforeImplicitPost = [this](db::DataSet &ds) {
        settlePendingDocument(
            ds, QStringLiteral("A Transaction is being processed. Save changes?"));
    };
    taJournals.beforePost = [this](db::DataSet &ds) { taJournalsBeforePost(ds); };
    taJournals.afterPost = [this](db::DataSet &ds) { taJournalsAfterPost(ds); };
    taJournals.beforeCancel = [this](db::DataSet &ds) { taJournalsBeforeCancel(ds); };
    taJournals.afterCancel = [this](db::DataSet &ds) { taJournalsAfterCancel(ds); };
    taJournals.beforeDelete = [this](db::DataSet &ds) { taJournalsBeforeDelete(ds); };
    taGjournal.beforeInsert = [this](db::DataSet &) {
        if (GjournalBeforeInsertFocus)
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

QString JournalStation()
{
    return db::stationKey(QDir::current().filePath(QStringLiteral("station.db"))).left(8);
}

void TdmRivex::taGjournalNewRecord(db::DataSet &ds)
{
    if (hasRow(taJournals)) {
        put(ds, u"LINENO", taJournals.fieldByName(u"LINENO")->value());
        put(ds, u"TRANSDATE", taJournals.fieldByName(u"TRANSDATE")->value());
    }
    put(ds, u"TCURRENCY", QString(LocalCurrency));
    put(ds, u"TRNSAMOUNT", 0.0);
    // The station typing the line, so that it alone clears a journal it left behind.
    put(ds, u"REF_2", JournalStation());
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
    // Posted again, the lines keep the reference they carry; a line added since takes the
    // journal's own.
    stampJournalLines(ds);
    rereadAfterPost(ds);
}

// Every line takes the journal's date, its own account as reference and its side; then the
// lines without a reference take the journal's. The line table's own filter is back afterwards,
// whatever happens.
void TdmRivex::stampJournalLines(const db::DataSet &journal)
{
    const QVariant date = journal.fieldByName(u"TRANSDATE")->value();
    const QString ref = text(journal, u"REF");
    const db::ControlsOff quiet(taGjournal);
    const db::Filter ownFilter = taGjournal.filter();
    const bool ownFiltered = taGjournal.filtered();
    const auto restore = qScopeGuard([&] {
        taGjournal.setFiltered(false);
        taGjournal.setFilter(ownFilter);
        taGjournal.setFiltered(ownFiltered);
    });
    taGjournal.setFiltered(false);
    for (taGjournal.first(); !taGjournal.eof(); taGjournal.next()) {
        // A line without an account would post to none: the whole journal is refused.
        if (text(taGjournal, u"ACCOUNTNO").trimmed().isEmpty()
            && !isZeroMoney(number(taGjournal, u"TRNSAMOUNT")))
            throw db::Error(
                QStringLiteral("Journal %1 was not posted: its line of %2 has no account.")
                    .arg(text(journal, u"TRANSNO"),
                        QString::number(number(taGjournal, u"TRNSAMOUNT"), 'f', 2)));
        writeRow(taGjournal, false, [&] {
            put(taGjournal, u"TRANSDATE", date);
            put(taGjournal, u"REF_1", text(taGjournal, u"ACCOUNTNO"));
            put(taGjournal, u"TRANSTYPE",
                sideOf(number(taGjournal, u"TRNSAMOUNT"), LedgerSide::Credit));
        });
    }
    gDetailFilter = db::Filter::isEmpty(QStringLiteral("TRANSNO"));
    taGjournal.setFilter(gDetailFilter);
    taGjournal.setFiltered(true);
    // Each stamped line leaves the filter's view: the first line left is always the next one.
    Q_ASSERT(!ref.trimmed().isEmpty());
    for (int left = taGjournal.recordCount(); left > 0 && !taGjournal.isEmpty(); --left) {
        taGjournal.first();
        writeRow(taGjournal, false, [&] { put(taGjournal, u"TRANSNO", ref); });
    }
}

void TdmRivex::taJournalsBeforeCancel(db::DataSet &ds)
{
    // A posted journal whose edit is cancelled keeps its lines: they are ledger rows.
    if (ds.state() != db::DataSetState::Insert)
        return;
    if (hasRow(taGjournal)
        && !ConfirmDestructive(
            QStringLiteral("Cancel Transaction being inserted and delete all line items?")))
        throw SilentAbort();
    removeJournalLines(ds);
}

void TdmRivex::taJournalsAfterCancel(db::DataSet &)
{
    cancelPending(taGjournal);
    cancelPending(taJournals);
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
    // A station without its identity yet has typed no line.
    const QString station = QDir::current().filePath(QStringLiteral("station.db"));
    if (db::stationIdentity(station).isEmpty() && !QFileInfo::exists(station))
        return 0;
    db::Query q(&dbRivex);
    q.setSql(QStringLiteral("Delete From RvGeneral Where Coalesce(TRANSNO, '') = ''"
                            " And REF_2 = :mstation And LINENO <> :mline"));
    q.setParam(QStringLiteral("mstation"), JournalStation());
    q.setParam(QStringLiteral("mline"), keepLine.isNull() ? QVariant(qint64(-1)) : keepLine);
    const int removed = q.execSql();
    if (removed > 0)
        refreshIfBrowsing(taGjournal);
    return removed;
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
