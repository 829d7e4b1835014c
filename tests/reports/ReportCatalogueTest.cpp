// Every report query text of the report windows, prepared against the schema: each opens on an
// empty data directory and gives the columns its report reads, by the names the report uses
// (a second column of one name answers to NAME_1, NAME_2, ...). Each report window adds its
// queries here.
#include "pos/PosFixture.h"

#include "reports/RptAbcAnal.h"
#include "reports/RptAcChart.h"
#include "reports/RptAgeing.h"
#include "reports/RptAnalysis.h"
#include "reports/RptBanks.h"
#include "reports/RptBudgets.h"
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
#include "reports/RptProLoss.h"
#include "reports/RptSSales.h"
#include "reports/RptSales.h"
#include "reports/RptSalesAnal.h"
#include "reports/RptSalesAnal2.h"
#include "reports/RptShift.h"
#include "reports/RptStatement.h"
#include "reports/RptTransJournal.h"
#include "reports/RptTransactions.h"
#include "reports/RptTrend.h"
#include "reports/RptTrendAnl.h"
#include "reports/RptTrialB.h"
#include "reports/RptCStockTake.h"
#include "reports/RptProductLbl.h"
#include "reports/RptProducts.h"
#include "reports/RptReorder.h"
#include "reports/RptSerialno.h"
#include "reports/RptSpecial.h"
#include "reports/RptStkLabels.h"
#include "reports/RptStockHist.h"
#include "reports/RptStockStatus.h"
#include "reports/RptStockTake.h"
#include "reports/RptStockVar.h"
#include "till/RptPayout.h"

namespace {

// Owns one instance of each report window whose queries the catalogue test opens; the queries are
// members of these windows, so each window must outlive every use of its query in the test.
class ReportCatalogueTest : public test::PosFixture
{
protected:
    // Builds the windows only after PosFixture::SetUp has run, so any window that reads the
    // fixture's state while it is being constructed finds that state already set up.
    void SetUp() override
    {
        PosFixture::SetUp();
        // Each window is created afresh for every test; the case table takes pointers to their
        // query members, and those pointers stay valid until TearDown resets the windows.
        shift = std::make_unique<TfmShiftRpt>();
        reconciliation = std::make_unique<TfmDShiftRecRpt>();
        summary = std::make_unique<TfmSSales>();
        voucher = std::make_unique<TfmPayoutRpt>();
        cashierRec = std::make_unique<TfmDCashierRecRpt>();
        payouts = std::make_unique<TfmDPayoutRpt>();
        drops = std::make_unique<TfmDDropsRpt>();
        voids = std::make_unique<TfmDVoidRpt>();
        byGroup = std::make_unique<TfmDsalesGRpt>();
        hourly = std::make_unique<TfmTrendAnl>();
        trend = std::make_unique<TfmTrendRpt>();
        items = std::make_unique<TfmSalesRpt>();
        dailyShift = std::make_unique<TfmDShiftRpt>();
        dailySales = std::make_unique<TfmDSalesRpt>();
        overdue = std::make_unique<TfmOverdueRpt>();
        overLimit = std::make_unique<TfmOverLimitRpt>();
        proLoss = std::make_unique<TfmProLoss>();
        abc = std::make_unique<TfmAbcAnal>();
        salesCost = std::make_unique<TfmSalesAnal>();
        departmentCost = std::make_unique<TfmSalesAnal2>();
        invAudit = std::make_unique<TfmInvAudit>();
        journal = std::make_unique<TfmTransJournalRpt>();
        transactions = std::make_unique<TfmTransactions>();
        ageing = std::make_unique<TfmAgeing>();
        statement = std::make_unique<TfmStatement>();
        ledger = std::make_unique<TfmLedger>();
        trial = std::make_unique<TfmTrialBalance>();
        analysis = std::make_unique<TfmAnalysis>();
        ledgerJournal = std::make_unique<TfmJournal>();
        budgets = std::make_unique<TfmBudgets>();
        customersRpt = std::make_unique<TfmCustomersRpt>();
        banks = std::make_unique<TfmBanks>();
        charts = std::make_unique<TfmCharts>();
        acCharts = std::make_unique<TfmAcCharts>();
        listRpt = std::make_unique<TfmListRpt>();
        sheets = std::make_unique<TfmStockSheets>();
        findings = std::make_unique<TfmCStockTake>();
        variance = std::make_unique<TfmStockVar>();
        status = std::make_unique<TfmStockStatus>();
        movement = std::make_unique<TfmStockHist>();
        // A second TfmStockHist is kept so the class is checked twice: movement with the query
        // text it is built with, productMovement with the text of ProductSql().
        productMovement = std::make_unique<TfmStockHist>();
        // Replacing the SQL right after construction means the product case opens the ProductSql
        // text, for which only Whouse, Prod_code, Quantity, TransType and Whouse2 are required.
        productMovement->Query1.setSql(TfmStockHist::ProductSql());
        listing = std::make_unique<TfmProducts>();
        offers = std::make_unique<TfmSpecialRpt>();
        reorder = std::make_unique<TfmReorderrpt>();
        serials = std::make_unique<TfmSerialnorpt>();
        // As with productMovement, a second TfmSerialnorpt lets one class be checked with both its
        // built-in query text and its ProductSql() text.
        productSerials = std::make_unique<TfmSerialnorpt>();
        // The product case then requires only Prod_Code and Serialno, where the built-in query
        // must also give WHOUSE, DESCRIPTION and PROD_NAME.
        productSerials->Query1.setSql(TfmSerialnorpt::ProductSql());
        binLabels = std::make_unique<TfmStkLabels>();
        shelfLabels = std::make_unique<TfmProductLblRpt>();
    }
    // Destroys every window before the base fixture is torn down, the reverse of the order in
    // SetUp, so no window outlives the state its queries were opened against.
    void TearDown() override
    {
        // Calling reset() here, rather than leaving it to the fixture's destructor, makes each
        // window's destruction happen inside TearDown and ahead of PosFixture::TearDown.
        shift.reset();
        reconciliation.reset();
        summary.reset();
        voucher.reset();
        cashierRec.reset();
        payouts.reset();
        drops.reset();
        voids.reset();
        byGroup.reset();
        hourly.reset();
        trend.reset();
        items.reset();
        dailyShift.reset();
        dailySales.reset();
        overdue.reset();
        overLimit.reset();
        proLoss.reset();
        abc.reset();
        salesCost.reset();
        departmentCost.reset();
        invAudit.reset();
        journal.reset();
        transactions.reset();
        ageing.reset();
        statement.reset();
        ledger.reset();
        trial.reset();
        analysis.reset();
        ledgerJournal.reset();
        budgets.reset();
        customersRpt.reset();
        banks.reset();
        charts.reset();
        acCharts.reset();
        listRpt.reset();
        sheets.reset();
        findings.reset();
        variance.reset();
        status.reset();
        movement.reset();
        productMovement.reset();
        listing.reset();
        offers.reset();
        reorder.reset();
        serials.reset();
        productSerials.reset();
        binLabels.reset();
        shelfLabels.reset();
        // Runs last, once every window pointer above has been reset.
        PosFixture::TearDown();
    }
    // Outside the span from SetUp to TearDown these pointers are null; they hold no state other
    // than the windows themselves.
    std::unique_ptr<TfmShiftRpt> shift;
    std::unique_ptr<TfmDShiftRecRpt> reconciliation;
    std::unique_ptr<TfmSSales> summary;
    std::unique_ptr<TfmPayoutRpt> voucher;
    std::unique_ptr<TfmDCashierRecRpt> cashierRec;
    std::unique_ptr<TfmDPayoutRpt> payouts;
    std::unique_ptr<TfmDDropsRpt> drops;
    std::unique_ptr<TfmDVoidRpt> voids;
    std::unique_ptr<TfmDsalesGRpt> byGroup;
    std::unique_ptr<TfmTrendAnl> hourly;
    std::unique_ptr<TfmTrendRpt> trend;
    std::unique_ptr<TfmSalesRpt> items;
    std::unique_ptr<TfmDShiftRpt> dailyShift;
    std::unique_ptr<TfmDSalesRpt> dailySales;
    std::unique_ptr<TfmOverdueRpt> overdue;
    std::unique_ptr<TfmOverLimitRpt> overLimit;
    std::unique_ptr<TfmProLoss> proLoss;
    std::unique_ptr<TfmAbcAnal> abc;
    std::unique_ptr<TfmSalesAnal> salesCost;
    std::unique_ptr<TfmSalesAnal2> departmentCost;
    std::unique_ptr<TfmInvAudit> invAudit;
    std::unique_ptr<TfmTransJournalRpt> journal;
    std::unique_ptr<TfmTransactions> transactions;
    std::unique_ptr<TfmAgeing> ageing;
    std::unique_ptr<TfmStatement> statement;
    std::unique_ptr<TfmLedger> ledger;
    std::unique_ptr<TfmTrialBalance> trial;
    std::unique_ptr<TfmAnalysis> analysis;
    std::unique_ptr<TfmJournal> ledgerJournal;
    std::unique_ptr<TfmBudgets> budgets;
    std::unique_ptr<TfmCustomersRpt> customersRpt;
    std::unique_ptr<TfmBanks> banks;
    std::unique_ptr<TfmCharts> charts;
    std::unique_ptr<TfmAcCharts> acCharts;
    std::unique_ptr<TfmListRpt> listRpt;
    std::unique_ptr<TfmStockSheets> sheets;
    std::unique_ptr<TfmCStockTake> findings;
    std::unique_ptr<TfmStockVar> variance;
    std::unique_ptr<TfmStockStatus> status;
    // Both movement and productMovement are TfmStockHist, told apart only by the SQL set on
    // productMovement in SetUp.
    std::unique_ptr<TfmStockHist> movement;
    std::unique_ptr<TfmStockHist> productMovement;
    std::unique_ptr<TfmProducts> listing;
    std::unique_ptr<TfmSpecialRpt> offers;
    std::unique_ptr<TfmReorderrpt> reorder;
    // Both serials and productSerials are TfmSerialnorpt, told apart only by the SQL set on
    // productSerials in SetUp.
    std::unique_ptr<TfmSerialnorpt> serials;
    std::unique_ptr<TfmSerialnorpt> productSerials;
    std::unique_ptr<TfmStkLabels> binLabels;
    std::unique_ptr<TfmProductLblRpt> shelfLabels;
};

// A single test walks a table of cases, so covering another report's query means adding a row to
// cases and adding its window to the fixture.
TEST_F(ReportCatalogueTest, EveryQueryOpensWithTheColumnsItsReportReads)
{
    using T = db::FieldType;
    // Each case names a query by pointer into a window owned by the fixture, the columns it must
    // have and, for some, the type a column must have; the array is local and const, built afresh
    // on each run of the test.
    const struct
    {
        // Label attached to every failure of the case through SCOPED_TRACE; it is never looked up,
        // which is why the two product cases can use free text instead of a member name.
        const char *name;
        // Not owned: it points at a member of a window held by the fixture and is valid only until
        // TearDown.
        db::Query *query;
        // Column names as findField is asked for them; a repeated name takes a numeric suffix, so
        // TfmShiftRpt.Query1 expects CUSTNO_1 and CUSTNO_2, meaning its query gives CUSTNO three
        // times.
        QStringList fields;
        // Columns whose type tells which table they come from.
        std::vector<std::pair<const char *, T>> types;
    } cases[] = {
        {"TfmShiftRpt.Query1", &shift->Query1,
            {"SHIFTNO", "WHOUSE", "TRANSTYPE", "LINENO", "TRANSNO", "CUSTNAME", "PROD_CODE",
                "PROD_NAME", "QUANTITY", "UNIT_PRICE", "VAT", "DISC", "LEVY", "Total",
                "TRANSTYPE_1", "LINENO_1", "CUSTNO_1", "CUSTNO_2", "PROD_CODE_1", "WHOUSE_1",
                "UNIT_PRICE_1", "LEVY_1", "DESCRIPTION", "NAME"},
            // The line's levy percent, not the product's levy switch.
            {{"LEVY", T::Double}, {"LEVY_1", T::Boolean}, {"Total", T::Double}}},
        {"TfmDShiftRecRpt.Query1", &reconciliation->Query1,
            {"SHIFTNO", "Tillno", "Till", "CASHIER", "TRANSDATE", "TRANSNET", "PAYTYPE", "VOID",
                "SHIFTNO_1", "CASHIER_1"},
            {{"PAYTYPE", T::SmallInt}, {"VOID", T::Boolean}}},
        {"TfmDShiftRecRpt.Query2", &reconciliation->Query2, {"Amount", "Date", "Time"}, {}},
        {"TfmSSales.Query1", &summary->Query1,
            {"SHIFTNO", "PAYTYPE", "DESCRIPTION", "Tillno", "CASHIER", "NAME", "TRANSNO",
                "TRANSTIME", "CUSTNO", "TRNSAMOUNT", "TRANSVAT", "TRANSNET", "CUSTNO_1"},
            {{"CUSTNO", T::String}}},
        {"TfmPayoutRpt.Query1", &voucher->Query1,
            {"Payoutno", "Date", "Time", "Document", "Description", "Amount", "Tillno", "NAME",
                "Shiftno", "Transtype"},
            {{"Transtype", T::Boolean}}},
        {"TfmDCashierRecRpt.Query1", &cashierRec->Query1,
            {"SHIFTNO", "Tillno", "CASHIER", "TRANSDATE", "TRANSNET", "PAYTYPE", "VOID"},
            {{"VOID", T::Boolean}}},
        {"TfmDPayoutRpt.Query1", &payouts->Query1,
            {"Shiftno", "Cashier", "Date", "NAME", "Payoutno", "Time", "Amount", "Tillno",
                "Description"},
            {{"Transtype", T::Boolean}, {"Amount", T::Double}}},
        {"TfmDDropsRpt.Query1", &drops->Query1,
            {"Shiftno", "Date", "Dropno", "Time", "NAME", "Amount", "Tillno"},
            {{"Amount", T::Double}}},
        {"TfmDVoidRpt.Query1", &voids->Query1,
            {"SHIFTNO", "TRANSDATE", "TRANSNO", "TRANSTIME", "NAME", "TRANSNET", "Tillno",
                "TRANSTYPE", "LINENO"},
            {{"TRANSNET", T::Double}}},
        {"TfmDVoidRpt.Query2", &voids->Query2,
            {"PROD_CODE", "Prod_Name", "QUANTITY", "UNIT_PRICE", "DISC", "VAT", "PRODUCT",
                "Item_memo"},
            {{"PRODUCT", T::Boolean}}},
        {"TfmDsalesGRpt.Query1", &byGroup->Query1,
            {"SHIFTNO", "GROUPA", "DESCRIPTION", "PROD_CODE", "PROD_NAME", "QUANTITY",
                "UNIT_PRICE", "VAT", "DISC", "LEVY", "GrossValue", "DiscValue", "VatValue",
                "Total"},
            // The line's price and levy percent, not the product's.
            {{"LEVY", T::Double}, {"LEVY_1", T::Boolean}, {"Total", T::Double}}},
        {"TfmTrendAnl.Query1", &hourly->Query1,
            {"SHIFTNO", "TRANSDATE", "TRANSNO", "TRANSTIME", "TRNSAMOUNT", "TRANSVAT", "TRANSNET"},
            {{"TRANSTIME", T::Time}}},
        {"TfmTrendRpt.Query1", &trend->Query1,
            {"TRANSDATE", "TRANSTIME", "TRNSAMOUNT", "TRANSVAT", "TRANSNET"}, {}},
        {"TfmSalesRpt.Query1", &items->Query1,
            {"TRANSTYPE", "INV_NO", "INV_DATE", "QUANTITY", "UNIT_PRICE", "GROUPA", "DESCRIPTION",
                "PROD_NAME", "PROD_CODE"},
            {{"UNIT_PRICE", T::Double}}},
        {"TfmDShiftRpt.SalesQuery", &dailyShift->SalesQuery,
            {"SHIFTNO", "CUSTNO", "TRANSNO", "TRANSDATE", "TRNSAMOUNT", "TRANSVAT", "TRANSNET",
                "TRANSTYPE", "LINENO"},
            {}},
        {"TfmDShiftRpt.ItemsQuery", &dailyShift->ItemsQuery,
            {"PROD_CODE", "PROD_NAME", "QUANTITY", "UNIT_PRICE"}, {}},
        {"TfmDSalesRpt.Query1", &dailySales->Query1,
            {"Shiftno", "TRANSDATE", "TRANSNO", "TRANSTIME", "Tillno", "NAME", "TRANSNET",
                "TRANSTYPE", "LINENO"},
            {}},
        {"TfmDSalesRpt.Query2", &dailySales->Query2,
            {"PROD_NAME", "QUANTITY", "UNIT_PRICE", "VatValue", "Total"}, {}},
        {"TfmOverdueRpt.Query1", &overdue->Query1,
            {"CUSTNO", "CUSTNAME", "CURR_BAL", "TRANSNO", "TRANSTYPE", "TRANSDATE", "DUEDATE",
                "TRANSNET", "TRANSTIME"},
            {{"TRANSNET", T::Double}, {"CURR_BAL", T::Double}}},
        {"TfmOverLimitRpt.Query1", &overLimit->Query1,
            {"CustNo", "CustName", "TransNo", "TransType", "TransNet", "TransDate", "Transst",
                "Credit_lmt"},
            {{"Credit_lmt", T::Double}, {"TransNet", T::Double}}},
        {"TfmProLoss.Query1", &proLoss->Query1,
            {"TransNo", "TransDate", "AccountNo", "Account", "Bsccode", "TrnsAmount", "Transtype",
                "TCurrency", "CatCode", "Code", "Description", "Description_1", "Low", "High"},
            {{"TrnsAmount", T::Double}}},
        {"TfmProLoss.Query2", &proLoss->Query2, {"CatCode", "TrnsAmount"}, {}},
        {"TfmAbcAnal.Query1", &abc->Query1,
            {"Shiftno", "Transtype", "Inv_No", "Whouse", "Prod_Code", "Prod_Name", "Quantity",
                "GroupA", "Description", "Description_1", "GrossValue", "DiscValue", "VatValue",
                "Total"},
            {{"Shiftno", T::Integer}, {"Quantity", T::Double}}},
        {"TfmSalesAnal.Query1", &salesCost->Query1,
            {"Inv_No", "Transtype", "Prod_name", "Quantity", "Cost_Price", "GroupA", "Description",
                "Shiftno", "TransNo", "GrossValue", "DiscValue", "VatValue"},
            {{"Cost_Price", T::Double}, {"LEVY", T::Double}}},
        {"TfmSalesAnal2.Query1", &departmentCost->Query1,
            {"Inv_No", "Transtype", "TransNo", "Prod_name", "Quantity", "Cost_Price", "GroupA",
                "Department", "Description", "Description_1", "GrossValue", "DiscValue",
                "VatValue"},
            {{"Cost_Price", T::Double}, {"LEVY", T::Double}}},
        {"TfmInvAudit.Query1", &invAudit->Query1,
            {"TransNo", "TransDate", "CustNo", "CustName", "TrnsAmount", "TransDisc", "TransVat",
                "TransLevy", "TransNet", "TransType", "Tcurrency", "Department", "Lineno"},
            {{"Lineno", T::Integer}}},
        {"TfmInvAudit.Query2", &invAudit->Query2,
            {"Prod_code", "Prod_Name", "Quantity", "Unit_Price", "Disc", "Vat", "Product",
                "Item_memo"},
            {{"Product", T::Boolean}}},
        {"TfmTransJournalRpt.Query1", &journal->Query1,
            {"TransNo", "TransDate", "CustName", "TrnsAmount", "TransVat", "TransNet", "Ref_no"},
            {}},
        {"TfmTransJournalRpt.Query2", &journal->Query2,
            {"ACCOUNTNO", "ACCOUNT", "TRNSAMOUNT", "COMMENTS"}, {{"TRNSAMOUNT", T::Double}}},
        {"TfmTransactions.Query1", &transactions->Query1,
            {"TRANSTYPE", "TRANSNO", "LINENO", "VSP", "TRANSDATE", "DNOTENO", "DEPARTMENT"},
            {{"LINENO", T::Integer}}},
        {"TfmTransactions.Query2", &transactions->Query2,
            {"Prod_code", "Prod_Name", "Quantity", "Item_memo", "Whouse"}, {}},
        {"TfmAgeing.Query1", &ageing->Query1,
            {"CustNo", "CustName", "TransNo", "TransType", "TransNet", "TransDate", "Transst",
                "AmountPaid", "Location", "SalesMan", "Debit", "Credit"},
            {{"TransNet", T::Double}, {"TransDate", T::Date}}},
        {"TfmStatement.Query1", &statement->Query1,
            {"CustNo", "CustName", "TransNo", "TransType", "TransNet", "TransDate", "Transst",
                "AmountPaid", "Add1", "Add2", "Town", "Debit", "Credit"},
            {{"AmountPaid", T::Double}}},
        {"TfmLedger.Query1", &ledger->Query1,
            {"CustNo", "CustName", "TransNo", "TransType", "TransNet", "TransDate", "Add1", "Add2",
                "Town", "Comments", "Debit", "Credit"},
            {}},
        {"TfmTrialBalance.Query1", &trial->Query1, {"AccountNo", "Account", "TrnsAmount"},
            {}}, // the account's sum takes its type from its first value
        {"TfmAnalysis.Query1", &analysis->Query1,
            {"TransNo", "Transdate", "AccountNo", "TrnsAmount", "Comments", "Account", "Ref_1"},
            {}},
        {"TfmJournal.Query1", &ledgerJournal->Query1,
            {"TransNo", "TransDate", "AccountNo", "TrnsAmount", "Comments", "Account"}, {}},
        // The budget's own months come first; the chart's are BUDGET_1_1 and on.
        {"TfmBudgets.Query1", &budgets->Query1,
            {"DEPARTMENT", "DESCRIPTION", "Account", "SCODE1", "Description_1", "BUDGET_1",
                "BUDGET_12", "ACTUAL_1", "BUDGET_1_1", "Total"},
            {{"BUDGET_1", T::Double}}},
        {"TfmCustomersRpt.Query1", &customersRpt->Query1,
            {"CUSTNO", "CUSTNAME", "TELEPHONE", "SALESMAN", "ADD1", "ADD2", "TOWN", "EMAIL"}, {}},
        {"TfmBanks.Query1", &banks->Query1, {"CODE", "BANK", "BRANCH", "TOWN"}, {}},
        // The range's code and name come first; the category's are Code_1 and Description_1.
        {"TfmCharts.Query1", &charts->Query1,
            {"AccountNo", "Account", "CatCode", "Code", "Code_1", "Description", "Description_1",
                "Low", "High"},
            {}},
        {"TfmAcCharts.Query1", &acCharts->Query1, {"ACCOUNTNO", "ACCOUNT", "RPTFLG", "LEVELCD"},
            {}},
        {"TfmListRpt.Query1", &listRpt->Query1, {"Code", "Description"}, {}},
        // The warehouse's name, then the group's.
        {"TfmStockSheets.Query1", &sheets->Query1,
            {"WHOUSE", "GroupA", "DESCRIPTION", "Description_1", "PROD_CODE", "PROD_NAME",
                "BARCODE"},
            {{"PRODUCT", T::Boolean}}},
        {"TfmCStockTake.Query1", &findings->Query1,
            {"CARD", "WHOUSE", "PROD_CODE", "PROD_NAME", "QUANTITY", "AVG_COST", "DESCRIPTION",
                "Total"},
            {{"QUANTITY", T::Double}, {"Total", T::Double}}},
        {"TfmStockVar.Query1", &variance->Query1,
            {"PROD_CODE", "PROD_NAME", "WHOUSE", "UNIT", "ON_HAND", "AVG_COST", "LAST_COST",
                "Description", "Product", "Physical"},
            {{"ON_HAND", T::Double}, {"Product", T::Boolean}}},
        {"TfmStockVar.Query2", &variance->Query2, {"CARD", "WHOUSE", "PROD_CODE", "QUANTITY"},
            {{"QUANTITY", T::Double}}},
        {"TfmStockStatus.Query1", &status->Query1,
            {"Prod_code", "Prod_Name", "On_Hand", "Avg_Cost", "WHouse", "GroupA", "Description",
                "Description_1"},
            {{"On_Hand", T::Double}}},
        {"TfmStockHist.Query1", &movement->Query1,
            {"Whouse", "Prod_code", "Prod_Name", "Quantity", "TransType", "Inv_Date", "Inv_no",
                "Description", "Item_Memo", "Whouse2"},
            {{"Quantity", T::Double}, {"Inv_Date", T::Date}}},
        {"TfmStockHist product", &productMovement->Query1,
            {"Whouse", "Prod_code", "Quantity", "TransType", "Whouse2"}, {}},
        {"TfmProducts.Query1", &listing->Query1,
            {"WHOUSE", "DESCRIPTION", "PROD_CODE", "PROD_NAME", "BARCODE", "UNIT_PRICEINCL",
                "VAT_CODE", "Total", "VatValue"},
            {{"UNIT_PRICEINCL", T::Double}}},
        {"TfmSpecialRpt.Query1", &offers->Query1,
            {"WHOUSE", "DESCRIPTION", "PROD_NAME", "BARCODE", "Unit_priceincl", "SALE_PRICE",
                "SALETO"},
            {{"SALETO", T::Date}}},
        {"TfmReorderrpt.Query1", &reorder->Query1,
            {"WHOUSE", "DESCRIPTION", "PROD_CODE", "PROD_NAME", "BARCODE", "ON_HAND", "REODER_LVL",
                "EOQTY"},
            {{"REODER_LVL", T::Double}}},
        {"TfmSerialnorpt.Query1", &serials->Query1,
            {"WHOUSE", "DESCRIPTION", "Prod_Code", "PROD_NAME", "Serialno"},
            {{"Serialno", T::Double}}},
        {"TfmSerialnorpt product", &productSerials->Query1, {"Prod_Code", "Serialno"}, {}},
        {"TfmStkLabels.Query1", &binLabels->Query1, {"Binno", "Prod_Code", "Prod_name", "Whouse"},
            {}},
        {"TfmProductLblRpt.Query1", &shelfLabels->Query1,
            {"PROD_CODE", "PROD_NAME", "BARCODE", "UNIT_PRICE", "SALE_PRICE", "SALEFROM",
                "SALETO"},
            {{"SALEFROM", T::Date}}},
    };
    // Cases run in table order, and each one opens, checks and closes its query before the next
    // case opens.
    for (const auto &c : cases) {
        // Tags every failure raised in this iteration with the case's name, so a missing column is
        // reported together with the query that lacks it.
        SCOPED_TRACE(c.name);
        // A query that throws on open fails with its SQL text printed; because this is an ASSERT
        // it also ends the whole test, so the cases after it go unchecked until it opens.
        ASSERT_NO_THROW(c.query->open()) << c.query->sql().toStdString();
        // EXPECT rather than ASSERT, so every missing column of a case is reported in one run and
        // the type checks below still follow.
        for (const QString &field : c.fields)
            EXPECT_NE(c.query->findField(field), nullptr) << field.toStdString();
        // Types are checked through a separate lookup, so a column listed only here, such as
        // Transtype of TfmDPayoutRpt.Query1 or LEVY_1 of TfmDsalesGRpt.Query1, is still required
        // to exist.
        for (const auto &[field, type] : c.types) {
            // The names are plain const char pointers and are converted to QString as Latin-1
            // before the lookup.
            const db::Field *f = c.query->findField(QString::fromLatin1(field));
            // Stops the test here when the column is missing, so f is never dereferenced while
            // null.
            ASSERT_NE(f, nullptr) << field;
            // Compares the column's db::FieldType exactly; for example, TfmShiftRpt.Query1 must
            // give LEVY as Double and LEVY_1 as Boolean.
            EXPECT_EQ(f->dataType(), type) << field;
        }
        // Closes the query once its checks are done, before the next case opens its own.
        c.query->close();
    }
}

} // namespace
