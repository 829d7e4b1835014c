#pragma once

// "STOCK MOVEMENT REPORT" (A4 portrait): the document lines of each product between two dates
// (:mfromDate, :mtoDate), a page per warehouse, with the quantities in and out and the balance
// of the period. Sales, invoices, issues and supplier returns, and adjustments and transfers
// with a negative quantity go out; every other line comes in with its sign. A transfer out shows
// the warehouse the goods went to. gDetailedReport prints each product's heading and lines;
// without it each product prints one line with its totals.

#include "reports/StockReport.h"

class TfmStockHist : public StockReport
{
public:
    TfmStockHist();

    // Query1's lines as the launchers and the "Stock Movement" command build them.
    static const std::vector<Line> &QueryLines();
    // The same for one product (:mprod) of one warehouse, as the product window builds them.
    static QString ProductSql();

private:
    void TakeLine();

    enum { In, Out, Balance, Values };
    RunningTotals *m_product = nullptr;
    double m_in = 0; // the current line's quantity under "Qty In"
    double m_out = 0; // under "Qty Out"
    bool m_outgoing = false;
};

extern TfmStockHist *fmStockHist;

// The product window's "&Movement": every line of one product in one warehouse from
// 1 January 2001 to today, detailed, made the current report, then the print question (Yes
// prints, otherwise preview).
void ProductMovementReport(const QString &prodCode, const QString &whouse);
