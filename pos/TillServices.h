#pragma once

#include <QtGlobal>

#include <functional>

// The till cash-control windows the cashier panel opens live in a library built above this
// one; the program connects them here at start-up. An empty entry means the window is not part
// of this build, and its button does nothing.
struct TillServices
{
    std::function<void()> payout; // the pay-out / pay-in window, caption already set
    std::function<void(bool headOffice)> drops; // cash drops; head office sees every till
    std::function<void()> signOnOff; // change of cashier
    std::function<void()> reprint; // receipts of this cashier's shift, to reprint
    std::function<void(bool allTills)> voidReceipt; // cash sales to void
    std::function<bool(qint32 &shift)> chooseShift; // true when a shift was selected
    std::function<void(int columns, qint32 shift)> printShiftReport; // 40 or 32 columns
};

TillServices &tillServices();
