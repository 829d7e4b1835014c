#pragma once

// The sales/cost analysis by shift and product group (A4 landscape): every invoice and cash
// sale line of the period with its quantity, value before VAT, VAT, value with VAT, cost,
// margin and profit, summed per product group and for the report. A cost of 0 shows a margin
// of 100.00 on a line or group and 0.00 on the total.
//
// Invariants: it only reads; a line belongs to its own document by line number and type;
// products and groups are joined outer, so every line counts. A run without detail lets the
// engine gather lines with the same product, warehouse, quantity, prices and rates into one
// row with their number (Lines); the report adds that row's values once for each line it
// stands for, as it adds a line's, so every sum is the sum of the lines' own values.

#include "reports/SalesCostReport.h"

class TfmSalesAnal : public SalesCostReport
{
public:
    TfmSalesAnal();

    // The query of a run by date (:mfromDate to :mtoDate) or by shift (:mshiftno), in
    // :mcurrency and :mtvsp, at the station's till away from "Z": every line of the period or
    // shift when `detailed`, else the lines gathered as the run without detail needs them.
    static std::vector<Line> QueryLines(bool byDate, bool detailed);

    report::Group *QRGroupShift; // blanked by a run over a period
    report::ExprText *QRExprShift; // "Shift No. : " and the shift, enabled for a shift run

    void QRGroupAnalBeforePrint(bool &print);
    void DetailBand1BeforePrint(bool &print);

private:
    RunningTotals &m_line;
    RunningTotals &m_group;
    RunningTotals &m_report;
};

extern TfmSalesAnal *fmSalesAnal;
