#pragma once

// What the stock report windows share: their fonts and alignment, the "As At" line with
// today's date, rows of column captions, and the warehouse group that opens each warehouse,
// usually on a page of its own, with a caption and the warehouse's name.

#include "reports/ReportWindow.h"

class StockReport : public ReportWindow
{
public:
    // A column of a report's rows: where it stands, its caption and whether it is right aligned.
    struct Column
    {
        double x;
        double width;
        const char *caption;
        bool right = false; // amounts and quantities
    };

    using ReportWindow::ReportWindow;

    // Query1's text from its lines, as the launchers build it: the warehouse condition only
    // away from the station that sees every till, its :mwhouse then set to the station's
    // warehouse.
    void SetQuery(const std::vector<Line> &lines) { SetQueryLines(Query1, lines); }
    // Every line, the design text.
    static QString LinesText(const std::vector<Line> &lines);

protected:
    // Bold captions at the top of each column, from y.
    static void addCaptions(report::Band &band, double y, std::initializer_list<Column> columns);

    // "As At : %s " with today's date.
    report::ExprText &addAsAtToday(report::Band &band, const QRectF &frame);
    // The page header: company, heading, page number and, when asked, the "As At" line; its
    // height is the room they take.
    report::Band &addStockPageHeader(const QString &heading, bool asAt,
        const QString &pagePrefix = QStringLiteral("Page No. : "));

    // A group on Query1's warehouse field whose header shows the caption and the warehouse's
    // name (nameField), bold, starting a new page when asked.
    report::Group &addWarehouseGroup(const QString &caption, const QString &field,
        const QString &nameField = QStringLiteral("DESCRIPTION"), bool newPage = true);

    // A field of Query1 in a row, right aligned under amounts when a mask is given.
    report::DataText &addRowField(report::Band &band, const Column &at, const QString &field,
        const QString &mask = {}, bool bold = false);
    // A computed amount (thousands separators, two decimals) under a column.
    report::ExprText &addAmount(
        report::Band &band, const Column &at, std::function<double()> value, bool bold = false);
};
