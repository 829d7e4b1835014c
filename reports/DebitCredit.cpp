#include "reports/DebitCredit.h"

#include <cmath>

bool IsDebit(const QString &transType, double net)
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

DebitCredit SplitDebitCredit(const QString &transType, double net)
{
    DebitCredit dc;
    (IsDebit(transType, net) ? dc.debit : dc.credit) = std::fabs(net);
    return dc;
}
