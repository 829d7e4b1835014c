// Green-leaf intake: the events of the intake headers (RvGreen) and of their weighing lines
// (RvGLeafs through taGLeafs, the detail of the header on its line number). Each line is a
// weight in kilograms at a price per kilogram; the header carries the total weight (Kilos) and
// the total amount (Price), is numbered from the invoice counter's NewKey6 when first posted,
// and stamps its number on its lines that have none. No window opens these tables: a caller
// drives them and posts the header through PostDocument.
//
// Invariants: a line's Total is its weight times its price to the nearest 0.05, whatever the
// station's rounding switch says; the header's totals are the sums of its own lines; its number
// is drawn once, and a line once stamped keeps its number, so posting the header again stamps
// nothing new. The line filter of the stamp is bound and taken off again, whatever happens.
#include "data/Data.h"
#include "data/LineValues.h"
#include "data/PostingHelpers.h"
#include "data/Routines.h"
#include "data/VarGlobal.h"

#include <QDate>
#include <QScopeGuard>

using namespace posting;

void TdmRivex::bindGreenLeafEvents()
{
    taGreen.onNewRecord = [this](db::DataSet &ds) {
        AssignLineNo(DocumentTable::Green, ds);
        put(ds, u"TransDate", QDate::currentDate());
        put(ds, u"Kilos", 0.0);
        put(ds, u"Price", 0.0);
    };
    taGreen.beforePost = [this](db::DataSet &ds) { taGreenBeforePost(ds); };
    taGreen.afterPost = [this](db::DataSet &ds) { taGreenAfterPost(ds); };
    taGreen.beforeCancel = [this](db::DataSet &ds) {
        if (ds.state() != db::DataSetState::Insert || !hasRow(taGLeafs))
            return;
        if (!ConfirmDestructive(
                QStringLiteral("Cancel Transaction being inserted and delete all line items?")))
            throw SilentAbort();
        cancelPending(taGLeafs);
        removeAllRows(taGLeafs, false);
    };
    taGLeafs.onNewRecord = [this](db::DataSet &ds) {
        if (hasRow(taGreen))
            put(ds, u"LineNo", taGreen.fieldByName(u"Lineno")->value());
        put(ds, u"Kgs", 0.0);
        put(ds, u"Price", 0.0);
    };
    taGLeafs.onCalcFields = [](db::DataSet &ds) {
        ds.fieldByName(u"Total")->setAsFloat(data::roundToCents(data::roundToCashStep(
            (long double)number(ds, u"Kgs") * (long double)number(ds, u"Price"))));
    };
}

// Net := the lines' amounts, gross := their weight; the other totals are 0.
DocumentTotals TdmRivex::sumGreenLeafLines()
{
    Q_ASSERT(taGLeafs.masterSource() == &dsGreen);
    DocumentTotals totals;
    if (!taGLeafs.active())
        return totals;
    WalkRows(taGLeafs, [this, &totals] {
        totals.net += number(taGLeafs, u"Total");
        totals.gross += number(taGLeafs, u"Kgs");
    });
    return totals;
}

void TdmRivex::taGreenBeforePost(db::DataSet &ds)
{
    // The header is worth its own lines.
    const DocumentTotals totals = sumGreenLeafLines();
    put(ds, u"Kilos", totals.gross);
    put(ds, u"Price", totals.net);
    NumberDocument(DocumentTable::Green, ds);
}

// The header's lines that have no number yet take its number.
void TdmRivex::taGreenAfterPost(db::DataSet &ds)
{
    const QString documentNo = text(ds, u"Transno");
    Q_ASSERT(!documentNo.trimmed().isEmpty());
    const db::ControlsOff quiet(taGLeafs);
    const db::Filter ownFilter = taGLeafs.filter();
    const bool ownFiltered = taGLeafs.filtered();
    const auto restore = qScopeGuard([&] {
        taGLeafs.setFiltered(false);
        taGLeafs.setFilter(ownFilter);
        taGLeafs.setFiltered(ownFiltered);
    });
    gDetailFilter = db::Filter::eq(QStringLiteral("LineNo"), ds.fieldByName(u"Lineno")->value())
        && db::Filter::isEmpty(QStringLiteral("TransNo"));
    taGLeafs.setFilter(gDetailFilter);
    taGLeafs.setFiltered(true);
    // Each stamped line leaves the filter's view: the first line left is always the next one.
    for (int left = taGLeafs.recordCount(); left > 0 && !taGLeafs.isEmpty(); --left) {
        taGLeafs.first();
        writeRow(taGLeafs, false, [&] { put(taGLeafs, u"TransNo", documentNo); });
    }
}
