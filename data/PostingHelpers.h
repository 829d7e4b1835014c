#pragma once

// Small helpers the posting units of the main data module share: reading and writing a row's
// fields by name, the side of a ledger row, running a statement with bound values, writing a
// row without leaving it pending, the walk over one header's lines that every header posting
// makes, the writing of a ledger rule's rows, and the conversion of a text or a stored number
// to the whole number it stands for.
// The stock rows and serial units themselves are booked by TdmRivex's shared stock helpers
// (StockPosting.cpp); the state a header's before-post hands to its after-post is described
// once, in data/Data.h ("Posting hand-over state").
//
// Invariants: a row these helpers write is never left pending after an error; every value of
// a statement is bound; a line walk gives its line table its own filter back, whatever happens.

#include "data/Data.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"

#include <QString>
#include <QVariant>
#include <cmath>
#include <functional>

namespace posting {

// Money is compared with a tolerance of half a cent.
inline bool isZeroMoney(double amount)
{
    return std::fabs(amount) < 0.005;
}

inline void put(db::DataSet &ds, QStringView field, const QVariant &value)
{
    ds.fieldByName(field)->setValue(value);
}

inline QString text(const db::DataSet &ds, QStringView field)
{
    return ds.fieldByName(field)->asString();
}

inline double number(const db::DataSet &ds, QStringView field)
{
    return ds.fieldByName(field)->asFloat();
}

inline bool hasRow(const db::DataSet &ds)
{
    return ds.active() && ds.hasRecord();
}

// The comment of a numbered document: its title and number.
inline QString numberedComment(const QString &title, const QString &number)
{
    return QStringLiteral("%1 No : %2").arg(title, number);
}

using ledger::sideOf;

// The run-time library's conversion error for a text that is no whole number.
inline db::Error notAnInteger(const QString &text)
{
    return db::Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

// The refusal of a line added under a posted header, which would be stored but never booked.
inline db::Error postedAlready(const QString &documentNo)
{
    return db::Error(
        QStringLiteral("Transaction %1 has already been posted. No item can be added to it.")
            .arg(documentNo));
}

// A text read as a 32-bit whole number (blanks around it allowed), or the conversion error.
inline qint32 wholeNumber(const QString &text)
{
    bool ok = false;
    const qint32 value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw notAnInteger(text);
    return value;
}

// Runs a statement with positional values for its named parameters, in order of first
// appearance; gives the number of rows it changed.
inline int run(db::Connection &connection, const QString &sql, const QVariantList &values)
{
    return db::Query::execute(connection, sql, values);
}

// Posts a row put into insert or edit; a row that cannot be posted is not left pending for the
// next move of its table to post.
template<typename Fill> void writeRow(db::DataSet &ds, bool inserting, Fill &&fill)
{
    if (inserting)
        ds.insert();
    else
        ds.edit();
    try {
        fill();
        ds.post();
    } catch (...) {
        // The failure that stopped the row is the one to tell: the transaction it belongs to
        // is rolled back whatever leaving the row meets (a server refuses every statement
        // after a failed one).
        if (ds.state() != db::DataSetState::Browse) {
            try {
                ds.cancel();
            } catch (const std::exception &) { }
        }
        throw;
    }
}

// Each line under the current header takes the document's number and comment and is posted
// again (which books it inside a posting run, unless the run only re-totals its lines).
inline void stampLines(db::DataSet &lines, const QString &documentNo, const QString &comment)
{
    for (lines.first(); !lines.eof(); lines.next())
        writeRow(lines, false, [&] {
            put(lines, u"INV_NO", documentNo);
            put(lines, u"COMMENTS", comment);
        });
}

// Deletes every row a table shows (a detail: the rows of its master's current record), each
// through its own delete events, with the controls disabled and, when asked, the calculated
// fields off meanwhile; both are back afterwards, also when a delete fails.
inline void removeAllRows(db::DataSet &rows, bool calculationOff)
{
    if (!rows.active())
        return;
    const db::ControlsOff quiet(rows);
    const bool autoCalc = rows.autoCalcFields;
    if (calculationOff)
        rows.autoCalcFields = false;
    try {
        for (rows.first(); !rows.isEmpty(); rows.first())
            rows.remove();
    } catch (...) {
        rows.autoCalcFields = autoCalc;
        throw;
    }
    rows.autoCalcFields = autoCalc;
}

// Drops a pending insert or edit of an open data set (its cancel events run).
inline void cancelPending(db::DataSet &ds)
{
    if (ds.active() && ds.state() != db::DataSetState::Browse)
        ds.cancel();
}

inline void refreshIfBrowsing(db::DataSet &ds)
{
    if (ds.active() && ds.state() == db::DataSetState::Browse)
        ds.refresh();
}

// The assignments that move a stock row's quantity on hand by :mchange and value the new
// quantity at the row's last cost.
inline QString onHandMove()
{
    return QStringLiteral(
        "ON_HAND = Coalesce(ON_HAND, 0) + :mchange,\n"
        "TOTAL_COST = Coalesce(LAST_COST, 0) * (Coalesce(ON_HAND, 0) + :mchange)");
}

// One pass over the lines of the header with the line number and type given, through
// gDetailFilter (both bound as values), with the display frozen and the run's lines only
// re-totalled (LinesRetotalled): the cash-book, local, requisition, issue and stock-document
// postings stamp and book their lines through it. Afterwards, also on an error, the line table
// has its own filter back and the run books its lines as before.
void walkHeaderLines(TdmRivex &dm, db::Table &lines, const QVariant &lineNo,
    const QString &transType, const std::function<void()> &perLine);

// The lines of the header with the line number and type given (through walkHeaderLines) take
// the document's number, customer and comment.
void stampHeaderLines(TdmRivex &dm, db::Table &lines, const QVariant &lineNo,
    const QString &transType, const QString &documentNo, const QString &custNo,
    const QString &comment);

// Writes the rows a ledger rule gives a document, in order, each with what `document` holds for
// the whole document (reference, date, currency, rate, title and number).
void postRows(TdmRivex &dm, const ledger::Rows &rows, const LedgerLine &document);

} // namespace posting
