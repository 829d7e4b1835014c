#pragma once

// "Stock Take Variance Report" (A4 landscape): per product of the warehouse (products that
// ignore stock levels are left out), the counts of its cards added up against the quantity on
// hand, the quantity variance and its value at average cost, with the warehouse's and the
// report's total variance. gDetailedReport prints each card's count under its product.
//
// A run with the stock update confirmed (gStockTakeUpdate) also posts the variances, once: when
// the whole report has been laid out, the flag is cleared and, in one transaction, every product
// with a variance gets one "ADJ" document titled "Stock Take Update - Adjustment" with a line of
// its variance (a product without variance gets none) and the counts of the warehouses posted are
// emptied, those of other warehouses stay; when anything fails nothing is posted and the counts
// stay. The posting's messages come after the commit. A preview prints the pages it laid out and
// never runs the report again, and a later run without a new confirmation writes nothing. A run
// without the confirmation leaves the counts as they are: they are the only record of the stock
// take.
//
// Only a warehouse with counts takes part: once its variances are posted and its counts emptied,
// a new run lists nothing and posts nothing, rather than every product at a physical 0.

#include "reports/StockReport.h"

class TfmStockVar : public StockReport
{
public:
    TfmStockVar();

    struct Variance
    {
        QString whouse;
        QString prodCode;
        double quantity = 0; // physical - on hand
        double avgCost = 0;
    };
    // How many products the run set up in Query1 lists without a count: the update sets them
    // to 0.
    int UncountedProducts() const;

    // The variances of the products laid out so far in the current or last run, in order.
    const std::vector<Variance> &Variances() const { return m_variances; }

    // Posts the variances and empties the counts of their warehouses, all in one transaction of
    // dbRivex, or nothing, as a document of its own.
    static void PostVariances(const std::vector<Variance> &variances);

private:
    void ReportBeforePrint() override;
    void ReportAfterPrint();
    void OpenCounts();
    void ProductLine();
    static void PostVariance(const Variance &v);
    static void EmptyCounts(const QStringList &warehouses);

    RunningTotals *m_product = nullptr; // physical, quantity variance, value variance
    RunningTotals *m_warehouse = nullptr;
    RunningTotals *m_total = nullptr;
    std::vector<Variance> m_variances;
};

extern TfmStockVar *fmStockVar;

// The stock update question: gStockTakeUpdate is cleared, then set only when the user answers
// "Do you wish to update Stock with Physical Value ?" with Yes and gives the company password of
// the field named ("PASSWORD", "MPASSWORD") through the one password gate, which logs the
// accepted entry and tells a refusal. The question also tells how many products the report, its
// query set up, would set to 0 for want of a count.
void AskStockTakeUpdate(const char *passwordField, const TfmStockVar &report);
