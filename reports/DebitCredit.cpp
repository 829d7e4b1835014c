#include "reports/DebitCredit.h"

#include <algorithm>
#include <cmath>

bool IsDebitDocument(const QString &transType, double net)
{
    const QString t = transType.trimmed().toUpper();
    if (t == QLatin1String("INV") || t == QLatin1String("CSL") || t == QLatin1String("GRN"))
        return true;
    if (t == QLatin1String("JRN") || t == QLatin1String("JRV"))
        return net > 0;
    if (t == QLatin1String("PMT") || t == QLatin1String("RCT"))
        return net < 0;
    return false;
}

double OpenAmount(const QString &transSt, double net, double paid)
{
    const double whole = std::fabs(net);
    if (transSt.trimmed().toUpper() == QLatin1String("NP"))
        return whole;
    // A till sale keeps the amount tendered as paid: the change handed back settles nothing.
    return std::clamp(whole - std::fabs(paid), 0.0, whole);
}

DebitCredit SplitDebitCredit(const QString &transType, double net, double amount)
{
    DebitCredit dc;
    (IsDebitDocument(transType, net) ? dc.debit : dc.credit) = amount;
    return dc;
}

AgeColumn AgeOf(const QDate &reportDate, const QDate &documentDate)
{
    const qint64 days = documentDate.daysTo(reportDate);
    if (days < 30)
        return Current;
    if (days < 60)
        return Over30;
    if (days < 90)
        return Over60;
    return Over90;
}
