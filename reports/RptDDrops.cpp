/*
 * Builds the cash-drop list on DailyListWindow. It passes the query lines, with the till filter
 * tagged Till. build then receives the shift group key, the header fields, the columns, and the
 * total's caption, summed field and mask.
 */
#include "reports/RptDDrops.h"

TfmDDropsRpt *fmDDropsRpt = nullptr;

// The cashier's user row is joined outer, so a drop of a cashier without one still counts.
TfmDDropsRpt::TfmDDropsRpt()
    : DailyListWindow(QStringLiteral("Daily Cash Drops"),
        {{QStringLiteral("Select * From RvDrops a")},
            {QStringLiteral("Left Join RvUsers b On a.Cashier = b.\"User\"")},
            {QStringLiteral("Where a.Shiftno = :mshiftno")},
            {QStringLiteral("And a.Tillno = :mtillno"), Line::Till},
            {QStringLiteral("Order By a.Shiftno, a.Tillno, a.Dropno")}})
{
    // The group key is the shift number alone, so all tills of a shift share one group and one
    // total.
    build([this] { return Query1.fieldByName(u"Shiftno")->value(); },
        {{"Shift No. :", u"Shiftno"}, {"Date : ", u"Date"}},
        {{"Drop No.", u"Dropno", 0, 60}, {"Time", u"Time", 70, 60}, {"Cashier", u"NAME", 140, 140},
            {"Amount", u"Amount", 290, 90, MoneyMask, true}, {"Till No.", u"Tillno", 400, 50}},
        "Shift Total Dropped", u"Amount", MoneyMask);
}
