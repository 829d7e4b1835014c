/*
 * Builds the pay-out list on DailyListWindow, grouped by shift and cashier, with :mtype bound to
 * false in both the constructor and SetShift.
 */
#include "reports/RptDPayout.h"

TfmDPayoutRpt *fmDPayoutRpt = nullptr;

// The cashier's user row is joined outer, so a pay-out of a cashier without one still counts.
TfmDPayoutRpt::TfmDPayoutRpt()
    : DailyListWindow(QStringLiteral("Daily Cash Payout"),
        {{QStringLiteral("Select * From RvPayout a")},
            {QStringLiteral("Left Join RvUsers b On a.Cashier = b.\"User\"")},
            {QStringLiteral("Where a.Shiftno = :mshiftno")},
            {QStringLiteral("And a.Transtype = :mtype")},
            {QStringLiteral("And a.Tillno = :mtillno"), Line::Till},
            {QStringLiteral("Order by a.Shiftno, a.Tillno, a.Payoutno")}})
{
    // The key joins shift and cashier with '|', for example "12|C01". A change in either starts a
    // new group and its own Shift Total Paid.
    build([this] { return text(u"Shiftno") + u'|' + text(u"Cashier"); },
        {{"Shift No. :", u"Shiftno"}, {"Date : ", u"Date"}, {"Cashier", u"NAME"}},
        {{"Payout No.", u"Payoutno", 0, 60}, {"Time", u"Time", 70, 60},
            {"Amount", u"Amount", 140, 90, MoneyMask, true}, {"Till No.", u"Tillno", 250, 50},
            {"Details", u"Description", 310, 220}},
        "Shift Total Paid", u"Amount", QStringLiteral("*###,###,##0.00"));
    Query1.setParam(QStringLiteral("mtype"), false);
}

void TfmDPayoutRpt::SetShift(qint32 shiftNo)
{
    // :mtype is rebound after the base call, so it stays false whatever the base SetShift does to
    // the parameters.
    DailyListWindow::SetShift(shiftNo);
    Query1.setParam(QStringLiteral("mtype"), false);
}
