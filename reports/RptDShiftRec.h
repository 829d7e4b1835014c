#pragma once

// The shift reconciliation report (A4 landscape): every invoice and cash sale of a shift, by
// till and cashier, in the column of its pay type, with totals per cashier, till and shift of
// the takings by pay type, the pay-outs (Query2, per cashier), the voided sales and the amount
// to bank: Total - Voucher - Debtor - Payout - Voided + the pay-ins. A pay-in (Transtype set)
// is money put into the drawer: it is no pay-out, it adds to the cash to bank.
//
// Invariants: it only reads; a sale counts whether or not its cashier has a shift row (the
// shift row is joined outer); a voided sale shows in its pay-type column and under "Voided",
// so "Total" includes it and "Banking" does not.

#include "reports/ReportWindow.h"

#include <array>

class TfmDShiftRecRpt : public ReportWindow
{
public:
    TfmDShiftRecRpt();

    // Pay types 1 to 5, pay-outs, voided, pay-ins (no column of their own).
    enum Slot { Cash, Cheque, Card, Voucher, Debtor, Payout, Voided, PayIn, Slots };
    // The nine columns of a total line: the five pay types, Total, Payout, Voided, Banking.
    using Row = std::array<report::Label *, 9>;

    void PageHeaderBand1BeforePrint();
    void QRGroup3BeforePrint();
    void DetailBand1BeforePrint(bool &print);
    void QRBand3BeforePrint();
    void QRBand3AfterPrint();
    void QRBand2BeforePrint();
    void QRBand2AfterPrint();
    void QRBand1BeforePrint();
    void SummaryBand1BeforePrint();

    report::Label *lblTill = nullptr;
    std::array<report::Label *, 6> lblDetail {}; // pay types 1 to 5 and voided
    Row cashierRow {}, tillRow {}, shiftRow {}, summaryRow {};
    report::Label *lblLessVoucher = nullptr, *lblLessDebtor = nullptr;

protected:
    // The daily cashier reconciliation: every shift, each total a block with its own titles,
    // no detail lines, no till caption, no summary, no page break after a shift, and
    // "Banking" = Total - Payout - Voided.
    struct Daily
    {
    };
    explicit TfmDShiftRecRpt(Daily);

    // The amount to bank of a total line whose pay types add up to total.
    virtual double Banking(const RunningTotals &sums, double total) const;

private:
    // The layout both reports share, on the report's own query; with totalBlocks each total is
    // a block with its own titles, no detail line prints and no shift starts a page.
    TfmDShiftRecRpt(const QString &title, QPageLayout::Orientation orientation,
        const QString &salesSql, bool totalBlocks);
    Row addTotalLine(report::Band &band, double top);
    void show(Row &row, const RunningTotals &sums) const;

    const bool m_totalBlocks;

    RunningTotals *m_cashier = nullptr;
    RunningTotals *m_till = nullptr;
    RunningTotals *m_shift = nullptr;
};

extern TfmDShiftRecRpt *fmDShiftRecRpt;

// The daily cashier reconciliation of every shift (A4 portrait); no command opens it, a caller
// opens Query1 and prints Report.
class TfmDCashierRecRpt : public TfmDShiftRecRpt
{
public:
    TfmDCashierRecRpt();

protected:
    double Banking(const RunningTotals &sums, double total) const override;
};

extern TfmDCashierRecRpt *fmDCashierRecRpt;
