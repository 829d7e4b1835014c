#pragma once

// Stock sales of a shift by group (A4 portrait): the lines of the shift's invoices and cash
// sales that are not void, by stock group and product, with quantity, value, discount, VAT and
// total per product, per group and for the shift. Without gDetailedReport one line per product
// (the item footer), the group lines and the shift line print.
//
// Invariants: it only reads; a sale's lines are its own by number, internal line number and
// type; products, groups and users are joined outer, so every line counts; the shift total is
// the sum of its group totals, and each group total the sum of its item totals.

#include "reports/ReportWindow.h"

class TfmDsalesGRpt : public ReportWindow
{
public:
    TfmDsalesGRpt();

    // Rewrites Query1 as the report command does (the till line only away from till "Z") and
    // sets :mshiftno.
    void SetShift(qint32 shiftNo);

    void QRGroup1BeforePrint();
    void DetailBand1BeforePrint(bool &print);

    report::Label *lblTill;

    // Quantity, value, discount, VAT and total.
    enum Slot { Quantity, Value, Discount, Vat, Total, Slots };

private:
    RunningTotals *m_item = nullptr;
    RunningTotals *m_group = nullptr;
    RunningTotals *m_shift = nullptr;
};

extern TfmDsalesGRpt *fmDsalesGRpt;
