/*
 * Shared steps of the report tabs: a strict date conversion in the application's short date
 * format, and the close-first steps a query needs before its text or rows are redone.
 */
#include "reports/EdReportsPick.h"

#include "platform/ui/Application.h"

namespace repform {

QDate strToDate(const QString &text)
{
    const QDate d = QDate::fromString(text.trimmed(), ui::Application::shortDateFormat());
    if (!d.isValid())
        throw db::Error(QStringLiteral("'%1' is not a valid date").arg(text));
    return d;
}

void setLines(db::Query &query, const QStringList &lines)
{
    query.close();
    query.setSql(lines.join(u'\n'));
}

void reopen(db::Query &query)
{
    query.close();
    query.open();
}

} // namespace repform
