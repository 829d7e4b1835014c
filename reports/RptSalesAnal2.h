#pragma once

// The sales/cost analysis by department and product group, or by department and document when
// gCostByInvoice is set (A4 landscape): the invoice lines of the period with quantity, value
// before VAT, VAT, value with VAT, cost, margin and profit, summed per group, per department
// and for the report. Its line values follow the line-value rule, as every sales analysis
// does; a cost of 0 shows a margin of 0.00 on every line.
//
// Invariants: it only reads; a line belongs to its own document by line number and type;
// products, groups and departments are joined outer, so every line counts.

#include "reports/SalesCostReport.h"

class TfmSalesAnal2 : public SalesCostReport
{
public:
    TfmSalesAnal2();

    void QRGroupDeptBeforePrint();
    void QRGroupAnalBeforePrint(bool &print);
    void DetailBand1BeforePrint(bool &print);

private:
    RunningTotals &m_line;
    RunningTotals &m_group;
    RunningTotals &m_department;
    RunningTotals &m_report;
};

extern TfmSalesAnal2 *fmSalesAnal2;
