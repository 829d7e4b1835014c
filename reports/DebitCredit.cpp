#include "reports/DebitCredit.h"

#include <algorithm>
#include <cmath>

namespace {

// Every row of a report passes here: the codes are compared where they stand, without copies,
// a character at a time while the text is plain ASCII, as codes are; a text with any other
// character is folded as Qt folds it.
bool isCode(QStringView text, const char *code)
{
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    qsizetype i = 0;
    for (; code[i]; ++i) {
        if (i == text.size())
            return false;
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            return text.compare(QLatin1String(code), Qt::CaseInsensitive) == 0;
        if (lower(c) != lower(char16_t(code[i])))
            return false;
    }
    return i == text.size();
}

} // namespace

bool IsDebitDocument(const QString &transType, double net)
{
    const QStringView t = QStringView(transType).trimmed();
    if (isCode(t, "INV") || isCode(t, "CSL") || isCode(t, "GRN"))
        return true;
    if (isCode(t, "JRN") || isCode(t, "JRV"))
        return net > 0;
    if (isCode(t, "PMT") || isCode(t, "RCT"))
        return net < 0;
    return false;
}

double OpenAmount(const QString &transSt, double net, double paid)
{
    const double whole = std::fabs(net);
    if (isCode(QStringView(transSt).trimmed(), "NP"))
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
