#pragma once

// What the master-table listings share: a page header of company, heading, page number and
// "As At : " with today's date, the column captions under a rule, one detail line of fields
// per row, and the usual page footer. The heading (`QRLabel2`) is the launchers' to change.
//
// Invariants: a listing only reads and computes nothing; every row of its query prints.

#include "reports/ReportWindow.h"

class ListingReport : public ReportWindow
{
public:
    report::Label *QRLabel2 = nullptr; // the heading

protected:
    // A caption over a column; with a field, the detail prints that field under it.
    struct Column
    {
        QString caption;
        QString field;
        double left = 0;
        double width = 0;
    };
    enum class Footer { Printed, None };
    ListingReport(const QString &title, const QString &heading, const QStringList &sql,
        const std::vector<Column> &columns, Footer footer = Footer::Printed);

    report::Band &DetailBand() { return Report.band(report::BandType::Detail); }

    // A field of Query1 in the house font.
    report::DataText &AddField(
        report::Band &band, const QRectF &frame, const QString &field, bool bold = false);
};
