/*
 * Creates and frees the till's cash control windows, which are held in global pointers, and wires
 * the main window's till service callbacks to the routines that show them. FreeCashControlWindows
 * releases the windows in the reverse order of their creation and sets each pointer back to null,
 * so a second call deletes nothing.
 */
#include "till/CashServices.h"

#include "pos/TillServices.h"
#include "till/EdFuelSale.h"
#include "till/EdPayout.h"
#include "till/EdShiftRpt.h"
#include "till/PosRoutines.h"
#include "till/QShifts.h"
#include "till/QueryRcts.h"
#include "till/RptPayout.h"
#include "till/RptPosReceipt.h"
#include "till/pnDrops.h"

namespace {

template<typename T> void freeWindow(T *&window)
{
    // The pointer is taken by reference so the global itself is reset after its window is deleted.
    delete window;
    window = nullptr;
}

} // namespace

void CreateCashControlWindows()
{
    fmEdPayout = new TfmEdPayout;
    fmpnDrops = new TfmpnDrops;
    fmEdShiftRpt = new TfmEdShiftRpt;
    fmQShifts = new TfmQShifts;
    PosRct = new TPosRct;
    fmQueryRcts = new TfmQueryRcts;
    fmPayoutRpt = new TfmPayoutRpt;
    fmEdFuelSale = new TfmEdFuelSale;
}

void FreeCashControlWindows()
{
    freeWindow(fmEdFuelSale);
    freeWindow(fmPayoutRpt);
    freeWindow(fmQueryRcts);
    freeWindow(PosRct);
    freeWindow(fmQShifts);
    freeWindow(fmEdShiftRpt);
    freeWindow(fmpnDrops);
    freeWindow(fmEdPayout);
}

void InstallCashControlServices()
{
    TillServices &services = tillServices();
    services.payout = [] { ShowPayoutWindow(); };
    services.drops = [](bool headOffice) { ShowCashDrops(headOffice); };
    // The chooser writes the chosen shift into the caller's variable, and its result is passed
    // straight back.
    services.chooseShift = [](qint32 &shift) { return ChooseShiftToPrint(shift); };
    services.printShiftReport
        = [](int columns, qint32 shift) { PrintShiftReport(columns, shift); };
    services.reprint = [] { ShowReceiptQuery(ReceiptList::ShiftReprint); };
    // allTills offers every cash sale for voiding; otherwise only this shift's receipts are
    // listed.
    services.voidReceipt = [](bool allTills) {
        ShowReceiptQuery(allTills ? ReceiptList::AllCashSales : ReceiptList::ShiftVoid);
    };
}
