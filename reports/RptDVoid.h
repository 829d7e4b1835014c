#pragma once

// The daily void report of a shift: every sales row marked void (the voided receipts, the
// credit notes that voided them and their reversing receipts), each net amount with its own
// sign in "Shift Total Paid", and under each row, when gDetailedReport is set, its lines
// (Query2) with the memo of a line in a band of its own.
//
// Invariants: it only reads; a row's lines are its own, selected by its internal line number
// and type, so another document of the same visible number never lends it lines.

#include "reports/DailyList.h"

class TfmDVoidRpt : public DailyListWindow
{
public:
    TfmDVoidRpt();

    void DetailBand1BeforePrint();
    void SubDetailBeforePrint(bool &print);

    report::SubDetail *Lines = nullptr;
    report::Band *MemoBand = nullptr;
    report::DataText *LineName = nullptr; // the product name, or a service line's memo
};

extern TfmDVoidRpt *fmDVoidRpt;
