/*
 * Walks one header's lines under a temporary filter, and stamps or books them through that walk.
 */
#include "data/PostingHelpers.h"

#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/db/Table.h"

namespace posting {

void walkHeaderLines(TdmRivex &dm, db::Table &lines, const QVariant &lineNo,
    const QString &transType, const std::function<void()> &perLine)
{
    // The table's own filter and filtered flag are saved so the walk can give them back.
    const db::Filter ownFilter = lines.filter();
    const bool ownFiltered = lines.filtered();
    // Lives for the whole walk, so the lines posted by perLine are only re-totalled, until this
    // function returns or throws.
    const LinesRetotalled walked(dm);
    gDetailFilter = db::Filter::eq(QStringLiteral("LINENO"), lineNo)
        && db::Filter::eq(QStringLiteral("TRANSTYPE"), transType);
    lines.disableControls();
    const auto done = [&] {
        // Filtering is switched off before the saved filter is restored, then back on only if it
        // was on before.
        lines.setFiltered(false);
        lines.setFilter(ownFilter);
        lines.setFiltered(ownFiltered);
        lines.enableControls();
    };
    try {
        lines.setFilter(gDetailFilter);
        lines.setFiltered(true);
        // perLine works on the current row, and a writeRow in it leaves the cursor on that row for
        // next().
        for (lines.first(); !lines.eof(); lines.next())
            perLine();
    } catch (...) {
        done();
        throw;
    }
    done();
}

void stampHeaderLines(TdmRivex &dm, db::Table &lines, const QVariant &lineNo,
    const QString &transType, const QString &documentNo, const QString &custNo,
    const QString &comment)
{
    walkHeaderLines(dm, lines, lineNo, transType, [&] {
        writeRow(lines, false, [&] {
            put(lines, u"INV_NO", documentNo);
            put(lines, u"CUSTNO", custNo);
            put(lines, u"COMMENTS", comment);
        });
    });
}

void postRows(TdmRivex &dm, const ledger::Rows &rows, const LedgerLine &document)
{
    for (const ledger::Row &row : rows) {
        // Each row starts from a fresh copy of the document's common fields, so no account, side,
        // amount or control carries over to the next row.
        LedgerLine line = document;
        line.account = row.account;
        line.side = row.side;
        line.amount = row.amount;
        line.ref1 = row.control;
        dm.PostLedgerLine(line);
    }
}

} // namespace posting
