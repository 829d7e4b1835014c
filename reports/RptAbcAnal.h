#pragma once

// The sales analysis (A4 portrait): the lines of invoices and cash sales grouped by shift,
// warehouse, product group and product, with quantity, value before VAT, VAT and total per
// line; without gDetailedReport one line per product with the totals. The same window serves
// the daily sales list, the daily sales analysis, the A-B-C analysis and, with the purchase
// tables, the purchases analysis; callers may blank the shift and warehouse groups.
//
// Invariants: it only reads; a line belongs to its own document by line number and type;
// products, groups and warehouses are joined outer, so every line counts, and the grand total
// holds every line whether or not a group is blanked.

#include "reports/SalesCostReport.h"

class TfmAbcAnal : public ReportWindow
{
public:
    TfmAbcAnal();

    report::Label *QRLabelHeading; // "SALES ANALYSIS REPORT" or "PURCHASES ANALYSIS REPORT"
    report::Item *QRLabelPeriod; // "From : %s To : %s"
    report::Label *QRLabelProduct; // "Product", over the product names
    report::Group *QRGroupShift;
    report::Group *QRGroupWhouse;
    // The sales are grouped by shift, as the till's reports are; set by each launcher.
    bool ShiftGroups = true;

    void DetailBand1BeforePrint(bool &print);

private:
    // A line of a caption and four sums.
    void addSums(report::Band &band, std::function<QVariant()> caption, const RunningTotals &sums,
        double indent);

    RunningTotals &m_line;
    RunningTotals &m_product;
    RunningTotals &m_group;
    RunningTotals &m_warehouse;
    RunningTotals &m_shift;
    RunningTotals &m_report;
};

extern TfmAbcAnal *fmAbcAnal;
