#pragma once

// What the reports dialog's tabs share when they build a query: the inputs of a pick, converted
// before any query is touched, and the small query steps every tab takes.

#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "reports/EdReports.h"

#include <QDate>
#include <QString>
#include <QStringList>

struct TfmRepForm::Pick
{
    QDate from, to;
    double rate = 0;
    QString currency; // as typed
    QString code; // customer, bank, warehouse, account or department code; empty: none
};

namespace repform {

// The "Select Report Source" choices the queries tell apart.
enum Source { Debtors, Creditors, Cashbook };

// A date typed into the dialog; anything else is the conversion error.
QDate strToDate(const QString &text);

// The window a report command created; the error when the windows are not created yet.
template<typename T> T &created(T *window)
{
    if (!window)
        throw db::Error(QStringLiteral("The report windows are not created"));
    return *window;
}

// Closes the query and gives it the lines as its text.
void setLines(db::Query &query, const QStringList &lines);

// Closes and opens the query again with its text and parameters.
void reopen(db::Query &query);

} // namespace repform
