#pragma once

// The hourly trend analysis (A4 portrait): the cash sales of one date and shift, of every till,
// voided ones included, spread over the 24 hours of the day (gross, VAT and net per hour) with
// their totals. The hour rows carry fixed 12-hour labels: "00H00" to "11H59", "12H00" to
// "12H59", then "01H00" to "11H59" again for the afternoon.
//
// Invariants: it only reads; every sale counts in the totals, and in the one hour whose range
// h:00:00 to h:59:59 holds its time (a time between two ranges counts in no hour), so the hour
// rows never sum to more than the totals.

#include "reports/ReportWindow.h"

#include <QTime>

#include <array>

class TfmTrendAnl : public ReportWindow
{
public:
    static constexpr int Hours = 24;

    TfmTrendAnl();

    // The command's parameters: :mshiftno and :mdate.
    void SetShift(qint32 shiftNo, const QDate &date);

    // The hour whose range holds the time, tried from 1 to 23 and then 0; -1 for none.
    static int HourOf(const QTime &time);
    // The From and To texts of an hour row.
    static QString FromText(int hour);
    static QString ToText(int hour);

    void DetailBand1BeforePrint(bool &print);
    void QRBand1BeforePrint(); // the hour table

    // Per hour: From, To, gross, VAT, net.
    std::array<std::array<report::Label *, 5>, Hours> lblHours {};
    std::array<report::Label *, 3> lblTotals {};

private:
    // Gross, VAT and net of each hour (3 x h + 0, 1, 2), then the three totals.
    RunningTotals &m_sums;
};

extern TfmTrendAnl *fmTrendAnl;
