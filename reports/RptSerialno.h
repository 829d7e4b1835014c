#pragma once

// "Serial Number Analysis" (A4 portrait, six columns): the serial numbers of one status (:mtype,
// "A" available, "S" sold) by warehouse and product, each product with its count, and the
// number of serial numbers of the report. gDetailedReport prints the numbers themselves;
// without it only the products and their counts print. It prints its headings also when there
// is nothing to list.

#include "reports/StockReport.h"

class TfmSerialnorpt : public StockReport
{
public:
    TfmSerialnorpt();

    static const std::vector<Line> &QueryLines();
    // The same for serial numbers of every status (no :mtype).
    static const std::vector<Line> &EveryStatusLines();
    // The same for one product (:mprod), as the product window builds them.
    static QString ProductSql();

private:
    void ReportBeforePrint() override;

    RunningTotals *m_count = nullptr;
    int m_items = 0;
};

extern TfmSerialnorpt *fmSerialnorpt;

// The product window's "&Serial No's": the available serial numbers of one product in one
// warehouse, detailed, made the current report, then the print question (Yes prints, otherwise
// preview).
void ProductSerialReport(const QString &prodCode, const QString &whouse);
