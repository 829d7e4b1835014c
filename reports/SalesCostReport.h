#pragma once

// What the sales analyses share: the values of a document line as they print them, the amounts
// the posted line stores (its line-value rule only for a line that stores none), and, for the two
// sales/cost windows (A4 landscape), the columns "Quantity" to "Profit / Loss" with the cost,
// margin and profit of a set of sums.
//
// Invariants: every analysis reads a line's values from the one rule; a cost of 0 or less
// divides nothing: the margin shows the fixed value its line asks for.

#include "reports/ReportWindow.h"

// The running sums of an analysis level.
enum SaleColumn { SaleQuantity, SaleGross, SaleVat, SaleNett, SaleCost, SaleColumns };

// Adds the current line's values: Gross = GrossValue - DiscValue, V.A.T = VatValue, Nett =
// Gross + V.A.T (the levy left out) or, with the levy, the line's Total, and cost = Cost_Price
// x Quantity when the sums have a cost.
enum class Nett { WithoutLevy, WithLevy };
void AddSaleLine(const db::DataSet &line, RunningTotals &sums, Nett nett = Nett::WithoutLevy);

// The margin (Gross / cost - 1) x 100 with five significant digits and two decimals, or the
// fixed value when the cost is 0 or less.
QString FormatMargin(double gross, double cost, double whenNoCost);

class SalesCostReport : public ReportWindow
{
public:
    report::Label *QRLabelHeading = nullptr;
    report::Item *QRLabelPeriod = nullptr; // "From : %s To : %s"

protected:
    SalesCostReport(const QString &title, const QString &heading);

    // A line of values: the five sums, the margin (the fixed value when there is no cost) and
    // the profit (Gross - cost).
    void addValues(
        report::Band &band, const RunningTotals &sums, double marginWhenNoCost, bool bold = false);
    // A caption of the line, left of the values.
    report::ExprText &addCaption(
        report::Band &band, double x, double width, std::function<QVariant()> text, bool bold);
    // Type, number and product name of the current line, left of the values.
    void addLineColumns(report::Band &band);
    double valuesAt() const;
};
