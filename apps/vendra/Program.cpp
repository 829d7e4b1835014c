/*
 * Builds the full program on top of the till's start-up. ProgramWindows hands VendraStartup the
 * cash-control, back-office and report windows to create, in order. ConnectProgram runs once
 * start-up has succeeded. It installs the cash-control services, registers each back-office window
 * under its class name so the Back Office page's launchers can find it, creates the page with
 * AttachBackOffice, and then gives the page's report and maintenance buttons their commands.
 * DisconnectProgram undoes the attachment before shutdown frees the windows.
 */
#include "apps/vendra/Program.h"

#include "backoffice/BackOffice.h"
#include "backoffice/Backupfm.h"
#include "backoffice/EdAccount.h"
#include "backoffice/EdBank.h"
#include "backoffice/EdBulkAllocate.h"
#include "backoffice/EdCashbook.h"
#include "backoffice/EdCategories.h"
#include "backoffice/EdCodes.h"
#include "backoffice/EdCpassword.h"
#include "backoffice/EdCustomer.h"
#include "backoffice/EdDateTime.h"
#include "backoffice/EdDeposits.h"
#include "backoffice/EdDiscounts.h"
#include "backoffice/EdDocuments.h"
#include "backoffice/EdEmployees.h"
#include "backoffice/EdGJournal.h"
#include "backoffice/EdInvoice2.h"
#include "backoffice/EdJournal.h"
#include "backoffice/EdLocalSetup.h"
#include "backoffice/EdOrders.h"
#include "backoffice/EdPaytypes.h"
#include "backoffice/EdPriceChange.h"
#include "backoffice/EdProduct.h"
#include "backoffice/EdPurchases.h"
#include "backoffice/EdReceipts.h"
#include "backoffice/EdSalesman.h"
#include "backoffice/EdSetup.h"
#include "backoffice/EdSpecial.h"
#include "backoffice/EdStockTake.h"
#include "backoffice/EdStockTransfer.h"
#include "backoffice/EdSuspend.h"
#include "backoffice/EdVat.h"
#include "backoffice/Edmessage.h"
#include "backoffice/LaunchTarget.h"
#include "backoffice/Maintenance.h"
#include "backoffice/PopMemo.h"
#include "backoffice/PopupSerial.h"
#include "backoffice/QSales.h"
#include "backoffice/Rptrct.h"
#include "backoffice/SrchDlg.h"
#include "backoffice/cybercon.h"
#include "backoffice/fmSpecialmn.h"
#include "backoffice/fmTrans.h"
#include "platform/ui/Application.h"
#include "pos/BackOfficeServices.h"
#include "pos/PrintDlg.h"
#include "pos/Startup.h"
#include "pos/TillServices.h"
#include "pos/VendraMain.h"
#include "reports/AccountReportCommands.h"
#include "reports/DSales.h"
#include "reports/DailyReportCommands.h"
#include "reports/EdReports.h"
#include "reports/PastelExport.h"
#include "reports/ReportCommand.h"
#include "reports/RptAbcAnal.h"
#include "reports/RptAcChart.h"
#include "reports/RptAgeing.h"
#include "reports/RptAnalysis.h"
#include "reports/RptBanks.h"
#include "reports/RptBudgets.h"
#include "reports/RptCStockTake.h"
#include "reports/RptCharts.h"
#include "reports/RptCustomers.h"
#include "reports/RptDDrops.h"
#include "reports/RptDPayout.h"
#include "reports/RptDSales.h"
#include "reports/RptDShift.h"
#include "reports/RptDShiftRec.h"
#include "reports/RptDVoid.h"
#include "reports/RptDsalesG.h"
#include "reports/RptInvAudit.h"
#include "reports/RptJournal.h"
#include "reports/RptLedger.h"
#include "reports/RptList.h"
#include "reports/RptOverdue.h"
#include "reports/RptOverlimit.h"
#include "reports/RptPastel.h"
#include "reports/RptPastel2.h"
#include "reports/RptProLoss.h"
#include "reports/RptProductLbl.h"
#include "reports/RptProducts.h"
#include "reports/RptPurchases.h"
#include "reports/RptReorder.h"
#include "reports/RptSSales.h"
#include "reports/RptSales.h"
#include "reports/RptSalesAnal.h"
#include "reports/RptSalesAnal2.h"
#include "reports/RptSerialno.h"
#include "reports/RptShift.h"
#include "reports/RptSpecial.h"
#include "reports/RptStatement.h"
#include "reports/RptStkLabels.h"
#include "reports/RptStockHist.h"
#include "reports/RptStockStatus.h"
#include "reports/RptStockTake.h"
#include "reports/RptStockVar.h"
#include "reports/RptTransJournal.h"
#include "reports/RptTransactions.h"
#include "reports/RptTransfers.h"
#include "reports/RptTrend.h"
#include "reports/RptTrendAnl.h"
#include "reports/RptTrialB.h"
#include "reports/StockReportCommands.h"
#include "till/CashServices.h"
#include "till/EdShiftRpt.h"
#include "till/pnLogout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Returns the creation entries in the order start-up creates them. Each window() entry names a
// window by its class and by the global through which the rest of the program reaches it.
std::vector<Creation> ProgramWindows()
{
    // The first entry is written out by hand instead of through window(): the cash control's
    // windows are created and freed together by their own pair of functions.
    return {
        {"TfmEdPayout", 8, CreateCashControlWindows, FreeCashControlWindows},
        window("TfmTrendRpt", fmTrendRpt),
        window("TfmSalesRpt", fmSalesRpt),
        window("TfmpnLogout", fmpnLogout),
        window("TfmDPayoutRpt", fmDPayoutRpt),
        window("TfmDDropsRpt", fmDDropsRpt),
        window("TfmDSalesRpt", fmDSalesRpt),
        window("TfmDVoidRpt", fmDVoidRpt),
        window("TfmTrendAnl", fmTrendAnl),
        window("TfmDShiftRpt", fmDShiftRpt),
        window("TfmEdSetup", fmEdSetup),
        window("TfmEdCPassword", fmEdCPassword),
        window("TfmDShiftRecRpt", fmDShiftRecRpt),
        window("TfmDCashierRecRpt", fmDCashierRecRpt),
        window("TfmBackup", fmBackup),
        window("TfmSSales", fmSSales),
        window("TfmRepForm", fmRepForm),
        window("TfmDsalesGRpt", fmDsalesGRpt),
        window("TfmShiftRpt", fmShiftRpt),
        window("TfmProLoss", fmProLoss),
        window("TfmAbcAnal", fmAbcAnal),
        window("TfmSalesAnal", fmSalesAnal),
        window("TfmSalesAnal2", fmSalesAnal2),
        window("TfmInvAudit", fmInvAudit),
        window("TfmTransJournalRpt", fmTransJournalRpt),
        window("TfmTransactions", fmTransactions),
        window("TmnSpecial", mnSpecial),
        window("TfmEdCustomer", fmEdCustomer),
        window("TfmSuspend", fmSuspend),
        window("TfmEdDiscounts", fmEdDiscounts),
        window("TfmEdMessage", fmEdMessage),
        window("TfmOverdueRpt", fmOverdueRpt),
        window("TfmOverLimitRpt", fmOverLimitRpt),
        window("TfmLocalSetup", fmLocalSetup),
        window("TfmEdPaytypes", fmEdPaytypes),
        window("TfmEdEmployees", fmEdEmployees),
        window("TfmEdAccount", fmEdAccount),
        window("TfmEdCategories", fmEdCategories),
        window("TfmEdBank", fmEdBank),
        window("TfmEdVat", fmEdVat),
        window("TfmEdReceipts", fmEdReceipts),
        window("TfmQSales", fmQSales),
        window("TfmReceipt", fmReceipt),
        window("TfmEdBulkAllocate", fmEdBulkAllocate),
        window("TfmEdDeposits", fmEdDeposits),
        window("TfmAgeing", fmAgeing),
        window("TfmStatement", fmStatement),
        window("TfmLedger", fmLedger),
        window("TfmTrialBalance", fmTrialBalance),
        window("TfmAnalysis", fmAnalysis),
        window("TfmJournal", fmJournal),
        window("TfmBudgets", fmBudgets),
        window("TxSearchDlg", xSearchDlg),
        window("TfmEdCashbook", fmEdCashbook),
        window("TfmEdGJournal", fmEdGJournal),
        window("TfmEdProduct", fmEdProduct),
        window("TfmEdCodes", fmEdCodes),
        // Created for its callers; no command opens it.
        window("TfmEdJournal", fmEdJournal),
        // The shift export for the accounting package; its two report windows are never shown.
        window("TfmPastelRpt", fmPastelRpt),
        window("TfmPastelRpt2", fmPastelRpt2),
        window("TPastelExport", PastelExport),
        // The branch update module, which F11 at the till opens.
        window("TfmEdTrans", fmEdTrans),
        // Created for its callers; no command opens it.
        window("TfmSpecialdlg", fmSpecialdlg),
        // Created with the others; no command opens them.
        window("TPopupSerial", PopupSerial),
        window("TfmEdPriceChange", fmEdPriceChange),
        window("TfmEdDateTime", fmEdDateTime),
        window("Tfmcybercon", fmcybercon),
        // Opened by the report launcher, the Back Office page and the windows below.
        window("TfmCustomersRpt", fmCustomersRpt),
        window("TfmBanks", fmBanks),
        window("TfmCharts", fmCharts),
        window("TfmAcCharts", fmAcCharts),
        window("TfmListRpt", fmListRpt),
        window("TPopMemo", PopMemo),
        window("TfmRptPurchases", fmRptPurchases),
        window("TfmEdInvoice2", fmEdInvoice2),
        window("TfmEdStockTake", fmEdStockTake),
        window("TfmEdPurchases", fmEdPurchases),
        window("TfmEdOrders", fmEdOrders),
        window("TfmStockSheets", fmStockSheets),
        window("TfmCStockTake", fmCStockTake),
        window("TfmStockVar", fmStockVar),
        window("TfmStockStatus", fmStockStatus),
        window("TfmStockHist", fmStockHist),
        window("TfmProducts", fmProducts),
        window("TfmSpecialRpt", fmSpecialRpt),
        window("TfmReorderrpt", fmReorderrpt),
        window("TfmSerialnorpt", fmSerialnorpt),
        window("TfmStkLabels", fmStkLabels),
        window("TfmProductLblRpt", fmProductLblRpt),
        window("TfmDsalesView", fmDsalesView),
        // The stock document note, which the stock windows and the reprint prepare and show.
        window("TfmRptTransfers", fmRptTransfers),
        window("TfmEdDocuments", fmEdDocuments),
        window("TfmEdSalesman", fmEdSalesman),
        window("TfmEdStockTransfer", fmEdStockTransfer),
    };
}

// Must run only after VendraStartup has succeeded, because it dereferences the created windows
// (fmpnLogout, fmEdShiftRpt, fmEdReceipts and the others) without checking them. Registrations
// come before AttachBackOffice because the page's first ApplyMenuRights asks the registry whether
// each launcher's window is built. A window registered later leaves its button disabled until the
// rights are applied again.
void ConnectProgram()
{
    // Sets up the cash control's services ahead of the till and back-office connections below.
    InstallCashControlServices();
    // Gives the logout window the password-change window it uses. Both are made by start-up, so
    // the link is made here, after both exist.
    fmpnLogout->ChangePasswordWindow = fmEdCPassword;
    // The till's sign-on/off service shows the logout window modally; the lambda reads fmpnLogout
    // at each call.
    tillServices().signOnOff = [] { ui::dialogs().showModal(*fmpnLogout); };
    // Company setup is registered as a show-only target: its launcher calls RunCompanySetup
    // instead of showing a window directly.
    RegisterBackOfficeWindow(QStringLiteral("TfmEdSetup"), [] { RunCompanySetup(); });
    // Because this target shows the window modally, the page's ShiftReportSetup launcher keeps the
    // manager menu disabled for as long as the window is up, and enables it again when showModal
    // returns.
    RegisterBackOfficeWindow(
        QStringLiteral("TfmEdShiftRpt"), [] { ui::dialogs().showModal(*fmEdShiftRpt); });
    // The page asks the backup password itself, as it does for every gated launcher.
    RegisterBackOfficeWindow(
        QStringLiteral("TfmBackup"), [] { ui::dialogs().showModal(*fmBackup); });
    // Registered as itself: the customer window is its own CustomerTarget. This lets the page set
    // its captions and data source as debtor or creditor before showing it.
    RegisterBackOfficeWindow(QStringLiteral("TfmEdCustomer"), fmEdCustomer);
    // Wraps a window in a ShowOnly target that shows it modally. A launcher that prepares a window
    // of a given kind (invoice, code table, receipts and so on) finds nothing of that kind in a
    // ShowOnly target, and its button stays disabled. So only windows the page simply shows are
    // registered this way.
    const auto shown = [](const char *name, QDialog *w) {
        RegisterBackOfficeWindow(QLatin1String(name), [w] { ui::dialogs().showModal(*w); });
    };
    // Each name must match the window field of the page's launcher table exactly, for instance
    // "TfmSuspend" for sbD6, since the page finds windows only by that string.
    shown("TfmSuspend", fmSuspend);
    shown("TfmEdDiscounts", fmEdDiscounts);
    shown("TfmEdMessage", fmEdMessage);
    shown("TfmLocalSetup", fmLocalSetup);
    shown("TfmEdPaytypes", fmEdPaytypes);
    shown("TfmEdEmployees", fmEdEmployees);
    shown("TfmEdAccount", fmEdAccount);
    shown("TfmEdCategories", fmEdCategories);
    shown("TfmEdBank", fmEdBank);
    shown("TfmEdVat", fmEdVat);
    shown("TfmEdProduct", fmEdProduct);
    // The code-table window registers itself, not a ShowOnly wrapper. "Add/Edit Groups",
    // "Warehouse Update", "Departments" and "Add/Edit Category" all prepare it as a code table
    // before it is shown.
    RegisterBackOfficeWindow(QStringLiteral("TfmEdCodes"), fmEdCodes);
    // The stock take launcher (sbP3) lifts the stock table's filter for as long as this modal show
    // runs, and filters the table again when it returns.
    shown("TfmEdStockTake", fmEdStockTake);
    shown("TfmEdPurchases", fmEdPurchases);
    shown("TfmEdOrders", fmEdOrders);
    // Opened by "Document Reprint" (sbPR14) after the reprint gate.
    shown("TfmEdDocuments", fmEdDocuments);
    // These four windows hand over a separate target object through target() instead of being the
    // target themselves. The page casts those objects to ReceiptTarget, OpenItemsTarget,
    // BulkAllocationTarget and DepositTarget.
    RegisterBackOfficeWindow(QStringLiteral("TfmEdReceipts"), &fmEdReceipts->target());
    // The quick-sales target supplies the lookup query that the receipt and payment launchers
    // rebuild. Without it, both of those buttons stay disabled.
    RegisterBackOfficeWindow(QStringLiteral("TfmQSales"), &fmQSales->target());
    RegisterBackOfficeWindow(QStringLiteral("TfmEdBulkAllocate"), &fmEdBulkAllocate->target());
    RegisterBackOfficeWindow(QStringLiteral("TfmEdDeposits"), &fmEdDeposits->target());
    // The cash book, general journal, invoice and stock transfer windows are themselves targets of
    // the kinds their launchers prepare. One invoice window serves eight buttons of the page, and
    // one transfer window serves three.
    RegisterBackOfficeWindow(QStringLiteral("TfmEdCashbook"), fmEdCashbook);
    RegisterBackOfficeWindow(QStringLiteral("TfmEdGJournal"), fmEdGJournal);
    RegisterBackOfficeWindow(QStringLiteral("TfmEdInvoice2"), fmEdInvoice2);
    RegisterBackOfficeWindow(QStringLiteral("TfmEdStockTransfer"), fmEdStockTransfer);
    // Hands the back-office services the backup routine that is run at exit.
    backOfficeServices().exitBackup = RunExitBackup;
    // Creates the page and installs its services. BackOffice is null before this call, so every
    // setCommand below must follow it. The page sets its own launchers and navigation itself; only
    // the report and maintenance commands come from here.
    AttachBackOffice();
    // The report commands of the daily reports; the manager's menu runs the daily sales
    // by group, which no button of the page runs.
    BackOffice->setDailySalesByGroup(sbMR3Click);
    // Each setCommand binds a command to a page button. The page runs it on a click only when the
    // button is enabled and its menu is in front, or through RunCommand, which checks the rights
    // and asks the gates along the menu path.
    BackOffice->setCommand(&TBackOffice::sbMR1, sbMR1Click);
    BackOffice->setCommand(&TBackOffice::sbMR2, sbMR2Click);
    BackOffice->setCommand(&TBackOffice::sbMR5, sbMR5Click);
    // "Trend Analysis" sits on the stock reports menu, but its command is set with the daily
    // report commands.
    BackOffice->setCommand(&TBackOffice::sbPR3, sbPR3Click);
    // "Daily Sales List" runs the daily sales analysis.
    BackOffice->setCommand(&TBackOffice::sbMR3, sbMR8Click);
    BackOffice->setCommand(&TBackOffice::sbMR4, sbMR4Click);
    BackOffice->setCommand(&TBackOffice::sbMR6, sbMR6Click);
    BackOffice->setCommand(&TBackOffice::sbMR8, sbMR8Click);
    BackOffice->setCommand(&TBackOffice::sbMR9, sbMR9Click);
    BackOffice->setCommand(&TBackOffice::sbMR7, sbMR7Click);
    // The stock report commands; the manager's menu runs "Stock Movement" and "Serial No's"
    // through them.
    BackOffice->setCommand(&TBackOffice::sbPR1, sbPR1Click);
    BackOffice->setCommand(&TBackOffice::sbPR2, sbPR2Click);
    BackOffice->setCommand(&TBackOffice::sbPR4, sbPR4Click);
    BackOffice->setCommand(&TBackOffice::sbPR5, sbPR5Click);
    BackOffice->setCommand(&TBackOffice::sbPR6, sbPR6Click);
    BackOffice->setCommand(&TBackOffice::sbPR7, sbPR7Click);
    BackOffice->setCommand(&TBackOffice::sbPR9, sbPR9Click);
    BackOffice->setCommand(&TBackOffice::sbPR10, sbPR10Click);
    BackOffice->setCommand(&TBackOffice::sbPR11, sbPR11Click);
    BackOffice->setCommand(&TBackOffice::sbPR13, sbPR13Click);
    WatchStockMovementFocus(*BackOffice->sbPR4);
    // The debtors' report commands of the two ledger reports, up to today.
    BackOffice->setCommand(&TBackOffice::sbDR3, sbDR3Click);
    BackOffice->setCommand(&TBackOffice::sbDR4, sbDR4Click);
    BackOffice->setCommand(&TBackOffice::sbDR5, [] { sbDR5Click(); });
    BackOffice->setCommand(&TBackOffice::sbDR6, [] { sbDR6Click(); });
    BackOffice->setCommand(&TBackOffice::sbDR7, [] { sbDR7Click(); });
    BackOffice->setCommand(&TBackOffice::sbCR5, [] { sbCR5Click(); });
    BackOffice->setCommand(&TBackOffice::sbCR6, [] { sbCR6Click(); });
    BackOffice->setCommand(&TBackOffice::sbCR7, [] { sbCR7Click(); });
    // The rest of the debtors' and creditors' report commands; the manager's menu runs the
    // debtors' transaction listing and ageing by these names too.
    BackOffice->setCommand(&TBackOffice::sbDR1, sbDR1Click);
    BackOffice->setCommand(&TBackOffice::sbDR2, sbDR2Click);
    BackOffice->setCommand(&TBackOffice::sbDR8, sbDR8Click);
    BackOffice->setCommand(&TBackOffice::sbCR1, sbCR1Click);
    BackOffice->setCommand(&TBackOffice::sbCR2, sbCR2Click);
    BackOffice->setCommand(&TBackOffice::sbCR8, sbCR8Click);
    BackOffice->setCommand(&TBackOffice::sbCR9, sbCR9Click);
    // "Clear Movement" on the technical menu; the page sets the technical menu's other maintenance
    // commands itself.
    BackOffice->setCommand(&TBackOffice::sbtm4, [] { ClearMovement(); });
    // "Pastel Link" runs the export window's own handler; the lambda reads PastelExport at each
    // press.
    BackOffice->setCommand(&TBackOffice::bbPastel, [] { PastelExport->bbPastelClick(); });
    // "Reports" on the accounting menu. The fifth special button (S5) also runs this command,
    // through RunCommand.
    BackOffice->setCommand(&TBackOffice::sbA11, [] { sbA11Click(); });
}

// main calls this even after a failed start-up, when ConnectProgram never ran and BackOffice is
// still null.
void DisconnectProgram()
{
    // Detaching clears the back-office services before deleting the page, so nothing calls into
    // the page while the windows are freed.
    if (BackOffice)
        DetachBackOffice();
}
