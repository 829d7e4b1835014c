#pragma once

// One till receipt laid out as a report on a narrow roll, for the preview: the company, the
// lines with their price and total, the amount due, tendered and the change, and the amount in
// words. It reads the sale dmQuery->QSales is open on; the caller opens it (OpenSaleQuery) and
// previews the report.
//
// Invariants: it only reads; the amounts are those stored on the sale.

#include "platform/report/Report.h"

class TPosRct : public report::Report
{
public:
    // Needs dmQuery: the report is bound to its query QSales.
    TPosRct();

    // The summary band's amount in words (QRLabel6), set before the band prints.
    void SummaryBand1BeforePrint();
    report::Label *QRLabel6 = nullptr;
};

extern TPosRct *PosRct;
