#pragma once

// The daily shift report with product columns (A4 landscape): one line per invoice or cash
// sale of the shift with its customer, its number, the quantities of up to thirteen
// configured products in thirteen columns and its amount, with the column totals at the end.
// The columns are the rows of RvShiftRpt (ITEMNO 1 to 13, the key PROD_CODE or, without one,
// DESCRIPTION), read at the report's first run and kept while the window lives; column 13
// also takes every product no other column matches.
//
// Invariants: it only reads; a sale's lines are its own by line number and type; customers,
// users, products and groups are joined outer, so every line counts.

#include "reports/ReportWindow.h"

#include <array>

class TfmShiftRpt : public ReportWindow
{
public:
    static constexpr int Columns = 13;

    TfmShiftRpt();

    // The column keys; empty until the report first ran.
    const std::array<QString, Columns> &ColumnKeys() const { return m_keys; }
    bool ColumnsLoaded() const { return m_loaded; }

    void ReportBeforePrint() override;
    void PageHeaderBand1BeforePrint();
    void QRGroup2BeforePrint();
    void DetailBand1BeforePrint(bool &print);
    void QRBand1BeforePrint();
    void QRBand1AfterPrint();
    void SummaryBand1BeforePrint();
    void SummaryBand1AfterPrint();

    report::Label *lblWarehouse;
    std::array<report::Label *, Columns> lblTitles {};
    std::array<report::Label *, Columns> lblColumns {}; // the transaction line
    report::Label *lblAmount;
    std::array<report::Label *, Columns> lblTotals {}; // the summary
    report::Label *lblTotalAmount;

private:
    void loadColumns();

    std::array<QString, Columns> m_keys;
    bool m_loaded = false;
    RunningTotals &m_transaction; // 13 columns and the amount
    RunningTotals &m_report;
};

extern TfmShiftRpt *fmShiftRpt;
