#pragma once

#include "data/LedgerGuard.h"
#include "data/LineValues.h"
#include "data/MasterKeys.h"
#include "data/PostingRun.h"
#include "data/StationSettings.h"
#include "ledger/LedgerAccounts.h"
#include "ledger/LedgerRules.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QDate>
#include <QHash>
#include <QLatin1String>
#include <functional>
#include <optional>
#include <vector>

// Every table component of the data directory and the station: its name, table file,
// connection, order (an index by name or a list of fields), master data source and link
// fields, and its place in the opening order (0: opened only while a number is drawn).
// clang-format off
#define VENDRA_RIVEX_TABLES(X) \
    X(AccCharts, "RvAcCharts.ADT", dbRivex, Index, "PRIMARY", "", "", 1) \
    X(Assets, "RvAssets.ADT", dbRivex, Index, "PRIMARY", "", "", 2) \
    X(Banks, "RvBanks.ADT", dbRivex, Index, "PRIMARY", "", "", 3) \
    X(Budgets, "RvBudgets.ADT", dbRivex, Index, "PRIMARY", "dsDepartments", "CODE", 4) \
    X(Cashbook, "RvCashbook.ADT", dbRivex, Index, "PRIMARY", "", "", 5) \
    X(CatAccounts, "RvCatAccounts.ADT", dbRivex, Index, "CATCODE", "dsCategories", "Code", 6) \
    X(CatAssets, "RvCatAssets.ADT", dbRivex, Index, "PRIMARY", "", "", 7) \
    X(Categories, "RvCategories.ADT", dbRivex, Index, "PRIMARY", "", "", 8) \
    X(CCards, "RvCCards.ADT", dbRivex, Index, "PRIMARY", "", "", 9) \
    X(Clients, "RvClients.ADT", dbRivex, Index, "PRIMARY", "", "", 10) \
    X(Currency, "RvCurrency.ADT", dbRivex, Index, "PRIMARY", "", "", 11) \
    X(Delitems, "RvDelitems.ADT", dbRivex, Index, "PRIMARY", "", "", 12) \
    X(Departments, "RvDepartments.ADT", dbRivex, Index, "PRIMARY", "", "", 13) \
    X(DepMethods, "RvDepreciate.ADT", dbRivex, Index, "PRIMARY", "", "", 14) \
    X(Drops, "RvDrops.ADT", dbRivex, Index, "PRIMARY", "", "", 15) \
    X(Employees, "RvEmployees.ADT", dbRivex, Index, "PRIMARY", "", "", 16) \
    X(General, "RvGeneral.ADT", dbRivex, Index, "PRIMARY", "", "", 17) \
    X(Gjournal, "RvGeneral.ADT", dbRivex, Index, "IDXGLINENO", "dsJournals", "LINENO", 18) \
    X(GrlItems, "Rvitems.ADT", dbRivex, Index, "IDXITEMS_LINENO_TRANSTYPE", "dsSales", "LINENO;TRANSTYPE", 19) \
    X(GrlLine, "RvGrlItems.ADT", dbRivex, Index, "IDXLINENO_TRANSTYPE", "dsCashbook", "LINENO;TRANSTYPE", 20) \
    X(Groups, "RvGroups.ADT", dbRivex, Index, "PRIMARY", "", "", 21) \
    X(Header, "RvHeader.ADT", dbRivex, Index, "PRIMARY", "dsSales", "TRANSTYPE;TRANSNO;LINENO", 22) \
    X(IssItems, "Rvitems.ADT", dbRivex, Index, "IDXITEMS_LINENO_TRANSTYPE", "dsIssues", "Lineno;Transtype", 23) \
    X(Issues, "RvIssues.ADT", dbRivex, Index, "IDXLINENO_TRANSTYPE", "", "", 24) \
    X(Items, "Rvitems.ADT", dbRivex, Index, "IDXITEMS_LINENO_TRANSTYPE", "dsSales", "LINENO;TRANSTYPE", 25) \
    X(Journals, "RvJournals.ADT", dbRivex, Index, "PRIMARY", "", "", 26) \
    X(Lastno, "RvLastno.ADT", AdsCon, Index, "PRIMARY", "", "", 27) \
    X(Local, "RvLocal.ADT", dbRivex, Index, "PRIMARY", "", "", 28) \
    X(Locations, "RvLocations.ADT", dbRivex, Index, "PRIMARY", "", "", 29) \
    X(RvLogFile, "RvLogFile.ADT", dbRivex, Index, "", "", "", 30) \
    X(NextAdj, "RvNextAdj.ADT", dbRivex, Index, "", "", "", 31) \
    X(NextCrn, "RvNextCrn.ADT", dbRivex, Index, "", "", "", 32) \
    X(NextCsl, "RvNextCsl.ADT", dbRivex, Index, "", "", "", 33) \
    X(NextDel, "RvNextDel.ADT", dbRivex, Index, "", "", "", 34) \
    X(NextGJrn, "RvNextGJrn.ADT", dbRivex, Index, "", "", "", 35) \
    X(NextGrlNo, "RvNextGrlNo.ADT", dbRivex, Index, "", "", "", 36) \
    X(NextGrn, "RvNextGrn.ADT", dbRivex, Index, "", "", "", 37) \
    X(NextInv, "RvNextInv.ADT", dbRivex, Index, "", "", "", 38) \
    X(NextJrn, "RvNextJrn.ADT", dbRivex, Index, "", "", "", 39) \
    X(NextOrd, "RvNextOrd.ADT", dbRivex, Index, "", "", "", 40) \
    X(NextRct, "RvNextRct.ADT", dbRivex, Index, "", "", "", 41) \
    X(Orders, "RvOrders.ADT", dbRivex, Index, "IDXLINENO_TRANSTYPE", "dsLocal", "LINENO;TRANSTYPE", 42) \
    X(PayDetails, "RvPayDetails.ADT", dbRivex, Index, "PRIMARY", "", "", 43) \
    X(Payout, "RvPayout.ADT", dbRivex, Index, "PRIMARY", "", "", 44) \
    X(Paytypes, "RvPaytypes.ADT", dbRivex, Index, "PRIMARY", "", "", 45) \
    X(Purchases, "RvPurchases.ADT", dbRivex, Index, "PRIMARY", "", "", 46) \
    X(PurItems, "Rvitems.ADT", dbRivex, Index, "IDXITEMS_LINENO_TRANSTYPE", "dsPurchases", "LINENO;TRANSTYPE", 47) \
    X(ReqItems, "Rvitems.ADT", dbRivex, Index, "IDXITEMS_LINENO_TRANSTYPE", "dsRequisition", "Lineno;Transtype", 48) \
    X(Requisition, "RvRequests.ADT", dbRivex, Index, "PRIMARY", "", "", 49) \
    X(Sales, "RvSales.ADT", dbRivex, Index, "IDXLINENO_TYPE_TRANSNO", "", "", 50) \
    X(Shifts, "RvShifts.ADT", dbRivex, Index, "PRIMARY", "", "", 51) \
    X(Stocks, "RvStocks.ADT", dbRivex, Index, "PRIMARY", "", "", 52) \
    X(StockTake, "RvStockTake.ADT", dbRivex, Index, "PRIMARY", "", "", 53) \
    X(Suppliers, "RvSuppliers.ADT", dbRivex, Index, "PRIMARY", "", "", 54) \
    X(SystemId, "RvSystemid.ADT", dbRivex, Index, "PRIMARY", "", "", 55) \
    X(TempSales, "RvTempsales.ADT", dbRivex, Index, "PRIMARY", "", "", 56) \
    X(Trans, "RvTrans.ADT", dbRivex, Fields, "LINENO;TRANSTYPE", "", "", 57) \
    X(TransItems, "Rvitems.ADT", dbRivex, Index, "IDXItems_LINENO_TRANSTYPE", "dsTrans", "LineNo;TransType", 58) \
    X(Users, "Rvusers.ADT", dbRivex, Index, "PRIMARY", "", "", 59) \
    X(VatRates, "RvVatRate.ADT", dbRivex, Index, "PRIMARY", "", "", 60) \
    X(Whouse, "RvWarehouse.ADT", dbRivex, Index, "PRIMARY", "", "", 61) \
    X(Suspend, "RvSuspend.ADT", dbRivex, Index, "PRIMARY", "", "", 62) \
    X(GLeafs, "RvGLeafs.ADT", dbRivex, Index, "LINENO", "dsGreen", "Lineno", 63) \
    X(Green, "RvGreen.ADT", dbRivex, Index, "PRIMARY", "", "", 64) \
    X(BCenter, "RvBCenter.ADT", dbRivex, Index, "PRIMARY", "", "", 65) \
    X(Discounts, "RvDiscounts", dbRivex, Index, "PRIMARY", "", "", 66) \
    X(BCategory, "RvBCategory.adt", dbRivex, Index, "PRIMARY", "", "", 67) \
    X(Batch, "RvBatch.ADT", dbRivex, Index, "PRIMARY", "", "", 68) \
    X(Warranty, "RvWarranty.ADT", dbRivex, Index, "PRIMARY", "", "", 69) \
    X(SubGroups, "RvSubGroups.adt", dbRivex, Index, "PRIMARY", "", "", 70) \
    X(ShiftRpt, "RvShiftRpt.ADT", dbRivex, Index, "PRIMARY", "", "", 71) \
    X(Barcodes, "RvBarcodes.ADT", dbRivex, Index, "PROD_CODE", "dsStocks", "PROD_CODE", 72) \
    X(Tills, "RvTills.ADT", dbRivex, Index, "PRIMARY", "", "", 73) \
    X(Serialno, "RvSerialno.ADT", dbRivex, Index, "PRIMARY", "", "", 74) \
    X(NextIss, "RvNextIss.ADT", dbRivex, Index, "", "", "", 0) \
    X(Lineno, "RvLineno.ADT", dbRivex, Index, "", "", "", 0)
// clang-format on

// How a line component's calculated fields follow from its QUANTITY, UNIT_PRICE, DISC, VAT and
// LEVY. Each component names its own; CalcLineFields does the work for all of them.
enum class LineRule {
    // Price including VAT: sales, purchase, order and open-sale lines. A line with quantity 0
    // gets no values at all.
    PriceInclVat,
    // The same for every row, quantity 0 included: the sale queries.
    PriceInclVatEveryRow,
    // Price excluding VAT, rounded whenever the station asks, in any currency: requisition and
    // issue lines.
    PriceExclVat,
    // GrossValue and Total := quantity x price, rounded whenever the station asks: journal
    // account lines.
    Extension,
    // Total := quantity x price in whole cents, never on the 0.05 grid: stock-document lines.
    PlainTotal,
    // The amounts a posted sales line stores (AMOUNTEXCL, AMOUNTDISC, AMOUNTVAT, AMOUNTLEVY,
    // AMOUNTINCL), so a report adds what was booked; a row that stores none is computed as
    // PriceInclVatEveryRow: the reports of posted sales.
    Stored,
};

// The one routine behind the line values of every line component and sale query: computes the
// current row's values by the rule and writes them into whichever of GrossValue, DiscValue,
// VatValue, LevyValue and Total the data set declares. ServiceValue is never filled.
void CalcLineFields(db::DataSet &line, LineRule rule, bool roundsCash);
// The same with the rounding of the open data module's station (none without one).
void CalcLineFields(db::DataSet &line, LineRule rule);
// Stores the current sales line's amounts (AMOUNTEXCL, AMOUNTDISC, AMOUNTVAT, AMOUNTLEVY,
// AMOUNTINCL) as the PriceInclVat rule computes its values, zeros for a quantity of 0, so what a
// document is booked with is what its lines keep.
void StoreLineAmounts(db::DataSet &line, bool roundsCash);
// The amounts a sales line of these inputs stores in a document of this currency, and stores
// them: a header given its lines' totals before they are written sums the same values its lines
// then store.
data::LineValues SalesLineAmounts(
    const data::LineInputs &in, const QString &currency, bool roundsCash);
void StoreLineAmounts(db::DataSet &line, const data::LineValues &amounts);

// Walks every row of a data set with its controls disabled, then returns to the row it stood on
// (when it stood on one).
void WalkRows(db::DataSet &ds, const std::function<void()> &perRow);

// One general-ledger row, complete: what PostLedgerLine writes in one insert.
struct LedgerLine
{
    qint32 refNo = 0; // the document's ledger reference: TRANSNO
    QString account; // ACCOUNTNO
    QString side; // "DR" or "CR"
    double amount = 0; // signed as the side says
    QString ref1; // REF_1
    QString currency; // TCURRENCY
    QDate date; // TRANSDATE
    std::optional<double> currAmount; // TCURR_AMOUNT; none leaves it empty (cash-book rows)
    QString title; // the document's title ...
    QString docNo; // ... and number: the comment "%s No : %s"
};

// The header tables whose documents are numbered, each with its own rule (DocumentNumberSource).
enum class DocumentTable {
    Sales, // RvSales: cash sales, invoices, credit notes, receipts, debtor journals
    Purchases, // RvPurchases: goods received, returns, payments, creditor journals
    Local, // RvLocal: orders, delivery notes, the stock documents of the transfer window
    Cashbook, // RvCashbook: numbered only as a cash-book document of its own (module "CB")
    Journals, // RvJournals: general journals
    Trans, // RvTrans: goods received advices, issues, adjustments
    Issues, // RvIssues: issues (number in IssueNo)
    Requisitions, // RvRequests: an internal line number only
    Green, // RvGreen: green-leaf intake (number in Transno)
};

// The documents that share a series of numbers: the header table's rows of one type (of every
// row when no type field is named), and the field that carries their number.
struct DocumentSeries
{
    QString table;
    QString numberField;
    QString typeField;
    QString type;
};

// Where the visible number of a document comes from.
struct NumberSource
{
    enum class From {
        Counter, // the counter table's field
        InvoiceNo, // the supplier's document number typed for it (the posting's number)
        PaymentNo, // the cheque or payment number typed for it (the posting's number)
        OwnLineNo, // the row's own LINENO as text
        Caller, // the number the caller put on the row stays
    };
    From from = From::Caller;
    db::Table *counter = nullptr; // for From::Counter
    QString field; // for From::Counter: "NewKey", "NewKey3" ...
};

// The main data module: owner of the two connections, every shared table component with its
// data source, the parameter queries, and the table events every window relies on.
//
// Invariants: the open order is fixed; at start-up either every table of that order opens or
// the error is raised and start-up ends; a counter is drawn under the engine's write lock and
// its table is closed again afterwards, whatever happens. Line values are never stored: they
// are computed whenever a line is read or edited, and a document's totals are summed from its
// lines when they are asked for.
class TdmRivex
{
public:
    TdmRivex();
    ~TdmRivex();
    TdmRivex(const TdmRivex &) = delete;
    TdmRivex &operator=(const TdmRivex &) = delete;

    db::Connection dbRivex; // the data directory of the alias "Rivex"
    db::Connection AdsCon; // the working directory: the station row

#define VENDRA_DECLARE(Name, ...)                                                                 \
    db::Table ta##Name;                                                                           \
    db::DataSource ds##Name;
    VENDRA_RIVEX_TABLES(VENDRA_DECLARE)
#undef VENDRA_DECLARE
    db::DataSource &dsGJournal = dsGjournal; // the one data source named irregularly

    db::Query BatchQuery;
    db::Query SerialQuery;
    db::Query Query1;
    db::Query SalesCount;

    // Creates the tables a new data directory or station lacks, with the one row of each
    // counter table, then opens the module.
    void DataModuleCreate();
    void DataModuleDestroy();
    void Openfiles();
    void CloseFiles();

    // Removes the working lines this station typed for a journal that was never saved nor
    // cancelled (the program ended under it), but those of the journal keepLine: they were
    // never ledger. Gives the number of lines removed.
    int RemoveLeftJournalLines(const QVariant &keepLine = {});

    // The company's ledger accounts, read when the tables open and again whenever the company
    // row is saved; every posting books to these.
    LedgerAccounts Accounts;
    void LoadLedgerAccounts();

    // This station's settings, read when the tables open and again whenever the station row or
    // the company row is saved; every posting stamps its rows with these.
    StationSettings Station;
    void LoadStationSettings();

    // Draws the next number of a counter field: the counter table is opened, the number drawn
    // (inside the caller's transaction when one is open) and the table closed again.
    qint64 DrawCounter(db::Table &counter, const QString &field);

    // The totals of the lines of the document posted or entered, chosen by its type and module
    // (Posting()): what its header is worth and what its window shows.
    DocumentTotals EnteredTotals();

    // ---- Document numbering ------------------------------------------------------------
    // Every number is drawn through DrawCounter: atomic across workstations, and inside the
    // caller's transaction when one is open (the till sale), so a rollback gives it back.
    // A document draws its numbers once: a header posted before keeps them when posted again.

    // "New" + the type whose internal line number was drawn last ("NewCsl").
    QString NewKeyFieldName;

    // Draws the next internal line number of a document type from RvLineno (field "New" + the
    // type, found whatever its case). A type without such a field raises the engine's
    // field-not-found error and nothing is drawn.
    qint32 NewLineNo(const QString &transType);
    // Gives a new header row of the table its LINENO: of the document's type, except a general
    // journal ("JRN") and a green-leaf intake ("TRN"), which always draw from their own type.
    // A row that already has a line number keeps it.
    void AssignLineNo(DocumentTable table, db::DataSet &header);

    // Draws a number of the counter field that no document of the series carries: the counter's
    // own, or, when a document holds it (the counter was set back), the first free one after
    // it (after `resumeFrom` of it, when given); the counter then stands past the number given.
    qint32 DrawFreeNumber(db::Table &counter, const QString &field, const DocumentSeries &series,
        const std::function<qint64(qint64)> &resumeFrom = {});

    // A cash sale's number, drawn from the RvNextCsl counter field of its series. A number that
    // another cash sale holds (another series reached it first, or the counter was set back) is
    // never given again: the series goes on past it. Inside the posting's transaction, as every
    // draw.
    qint32 DrawCashSaleNumber(const QString &field);

    // Draws the next ledger reference from RvNextGrlNo into gLedgerRefNo and returns it.
    qint32 DrawLedgerRef();

    // Where a header of the table and type takes its visible number: the counters of the
    // document types, the typed supplier or payment number, the row's own line number, or the
    // caller's number for a type that has no rule. Till cash sales (Posting().till) take the
    // cash-sale counter of the station's category (Station.cashSaleCategory, "NewKey" + it).
    NumberSource DocumentNumberSource(DocumentTable table, const QString &transType);

    // Numbers the header row about to be posted: its visible number, its ledger reference
    // (sales, purchase, cash-book and general-journal headers), its comment and REF_NO, as the
    // table's rule says. Returns true when it drew them now; false when the header was posted
    // before (a row in edit whose number field holds a number) and keeps its numbers, comment
    // and reference (gLedgerRefNo then takes its stored reference), or when the table numbers
    // nothing (a cash-book row outside module "CB"). A new row takes the counter's number even
    // when its caller put one there; a type without a rule keeps the caller's. The visible number
    // is drawn before the ledger reference, so a counter field that does not exist fails before
    // any number is consumed; the error reaches the post, which then writes nothing. The sales
    // header's totals (its lines', or those its posting was given) come before this call.
    bool NumberDocument(DocumentTable table, db::DataSet &header);

    // ---- General ledger ----------------------------------------------------------------

    // Writes the row as given, complete, in one insert: the way every ledger writer adds rows.
    // A row that cannot be posted is not left pending: the insert is cancelled and the error
    // goes to the caller.
    void PostLedgerLine(const LedgerLine &line);

    // Adds a document's net to the takings column "Cash1" to "Cash5" of the station's shift row
    // (its shift, cashier and till); a shift row not on file is left alone.
    void AddShiftTakings(int column, double net);

    // Called when a new ledger account row is inserted: the chart-of-accounts window puts the
    // input focus on the control that edits ACCOUNTNO.
    std::function<void()> AccChartsNewRecordFocus;

    // ---- Sales documents (SalesPosting.cpp) --------------------------------------------
    // The events of taSales, taHeader and taItems post a sales-side document: a header's first
    // post numbers it and writes its side (shift takings, line stamps, delivery header, the
    // cash-book row of a receipt, its ledger rows); each line, posted inside its document's
    // posting run (BookingLines), books its stock, serial units and income row once. A header
    // posted again keeps its numbers and amounts and books nothing.

    // Posts a document header in one transaction of dbRivex, with everything its events write
    // (numbers, header side, the stock, serial units and ledger rows of its lines): all of it
    // or nothing. Inside a transaction the caller already holds, the post simply joins it.
    // When its own transaction fails it is rolled back, the header is put back into insert or
    // edit with the values typed, the posting flags are given back and the error passes on; the
    // posting's messages are shown only after the commit. `alongside`, when given, runs in the
    // same transaction right after the header is posted: what it writes (the items a receipt
    // settles, a shift row) goes with the document or not at all.
    void PostDocument(db::DataSet &header, PostingDocument document,
        const std::function<void()> &alongside = {});
    // The table of a header component (taSales when it is none of the others).
    DocumentTable documentTableOf(const db::DataSet &header) const;

    // Deletes the document the header table stands on (sales, purchase, general journal, local
    // or stock document) in one transaction of dbRivex: the delete guard's question comes
    // first, then the header, its delivery header and its lines go together, or, when anything
    // fails, none of them. Inside a transaction the caller already holds, the delete simply
    // joins it. Windows delete a document through it.
    void DeleteDocument(db::DataSet &header, PostingDocument document);

    // The document the events book: the current posting run's. Outside a run (a row inserted
    // or a line typed into a window before its posting) the newest document entry's. Outside
    // both the action is refused (db::Error "No document is being entered"): a row written by
    // an action that forgot to hold its entry would otherwise carry another document's type.
    const PostingDocument &Posting() const;

    // Whether a line posted now is booked (its stock, serial units and income row): only inside
    // a posting run that is not merely re-totalling its lines (LinesRetotalled). A line typed
    // into a window is posted outside any run: it moves its document's totals and nothing else
    // until the document's posting books it.
    bool BookingLines() const;

    // Deletes the detail rows of the current document, chosen by its type, module and till
    // flag (Posting()), and the serial numbers captured for its current line. The totals are
    // frozen meanwhile and thawed again, also when a delete fails.
    void DeleteItems();

    // The lines of the sales header taSales stands on take its number and comment, and each is
    // posted again, which books it inside the posting run (BookingLines). An office document's
    // first post does it; a till document's window does it inside the same posting.
    void StampSalesLines(const db::DataSet &header);

    // Cancels a pending insert or edit of taSales (the cancel guard runs); windows call it.
    void taSalesAfterCancel(db::DataSet &ds);

    // Books one sales-side line of the document's type into its stock row (warehouse, product) at
    // the unit price given, and the serial units of the current taItems line into RvSerialno
    // and RvBatch. A stock row that is missing or cannot be written is reported with "Error
    // updating Product Code: %S" and the booking goes on; any other error passes on.
    void UpdateStockForSaleLine(
        const QString &warehouse, const QString &prodCode, double price, double quantity);

    // Gives the serial units of a sales line (PROD_CODE, SERIALNO to TOSERIALNO of `line`) back
    // to stock: available again, as received ("GRA"); a line without a range changes nothing.
    void ReleaseSerialUnits(const db::DataSet &line);

    // What the units of a serial range become: their type and status, and when given the
    // warehouse they are in and the dates they were sold (a null clears it) or bought.
    struct SerialUnitState
    {
        QString type;
        QString status;
        std::optional<QString> warehouse;
        std::optional<QVariant> dateSold;
        std::optional<QVariant> datePurchased;
    };
    // The one statement every posting and import moves serial units by: the product's units
    // from `from` to `to` (another product's units with the same numbers are left alone) take
    // the state; gives the number of units changed.
    int SetSerialUnits(
        const QString &prodCode, double from, double to, const SerialUnitState &state);
    // The product's units from `from` to `to` leave the register.
    void RemoveSerialUnits(const QString &prodCode, double from, double to);

    // Puts taShifts on the row of the shift, cashier and till, appending it with every takings
    // column at 0 when there is none.
    void EnsureShiftRow(qint32 shiftNo, const QString &cashier, const QString &till);

    // Set while a posting writes a header with the totals it was given and copies its lines
    // under it afterwards (the till's sale, a void, a branch's document): the header then takes
    // the totals its posting was given rather than its lines' totals (it has none yet), lines
    // may be added under it once it is posted, and a line's post books the line without walking
    // the document again for totals nobody reads. Any other header is worth its own lines.
    bool CopyingPostedLines = false;

    // ---- The line being edited ---------------------------------------------------------
    // The warehouse, product code, quantity and unit price of a line as they were before it
    // was edited: the before-edit events of the sales, issue and requisition lines fill it and
    // every new line of any line table clears it. No booking depends on it: a purchase line is
    // booked by the first posting of its header, whatever line was edited last.
    struct EditedLine
    {
        QString warehouse;
        QString prodCode;
        double quantity = 0;
        double unitPrice = 0;
        void clear() { *this = {}; }
        void fill(const db::DataSet &line);
    };
    EditedLine LineSnapshot;

    // ---- Purchase lines (PurchaseLines.cpp) --------------------------------------------
    // The events of taPurItems: a goods-received or return document's lines are booked into stock,
    // costs and serial units once, when its header is first posted: that posting calls
    // BookPurchaseLines, inside its transaction.

    // Stamps every line of the purchase header with its number and comment and posts it again,
    // which books it inside the header's posting run; refuses first, before any line is
    // touched, a serialised line without its serial range.
    // Only the header's first posting may call it.
    void BookPurchaseLines(const db::DataSet &header);

    // Refuses, with the conversion error, a document whose serialised lines lack their serial
    // range; the header's posting may call it before it writes anything.
    void CheckPurchaseSerials();

    // Books the current taPurItems line of the document's type ("GRN" or "SRN") into the stock row
    // of the warehouse and product at the unit cost given (VAT included, local currency) and
    // its serial range into RvSerialno and RvBatch. A stock row that is not there is reported
    // with "Error updating Product Code: %S" and the serial units are still booked; any other
    // error passes on.
    void UpdateStockForPurchaseLine(
        const QString &warehouse, const QString &prodCode, double quantity, double cost);

    // ---- Cash book (CashbookPosting.cpp) -----------------------------------------------
    // The events of taCashbook, of its allocation lines taGrlLine and of the journal account
    // lines taGrlItems. A cash-book row its own window posts in module "CB" is numbered,
    // totalled from its allocation lines and booked to the ledger once, at its first post; a
    // row another document's posting writes (the cash-book row of a supplier payment or of a
    // debtor receipt) only takes its defaults, whatever module that posting runs under.

    // Called when a new allocation line is inserted: the cash-book window puts the input focus
    // on the control that edits its ACCOUNTNO.
    std::function<void()> GrlLineNewRecordFocus;

    // Cancels the pending edits of the journal account lines, the ledger, the chart and the
    // cash book; windows call it.
    void taCashbookAfterCancel(db::DataSet &ds);

    // ---- Purchase documents (PurchasePosting.cpp) --------------------------------------
    // The events of taPurchases: a goods received, purchase return, supplier payment or
    // creditor journal is numbered once, when first posted, and only that posting books its
    // lines, the payment's cash-book row and the document's ledger rows.

    // Cancels the pending edits of every table a purchase, payment or receipt window leaves;
    // those windows call it, and so does a cancel of taPurchases.
    void taPurchasesAfterCancel(db::DataSet &ds);

    // ---- General journals (JournalPosting.cpp) -----------------------------------------
    // The events of taJournals and of its lines taGjournal: the station's working lines while
    // a journal is typed, its ledger rows once it is posted.

    // Called when a new journal line is about to be inserted: the journal window puts the input
    // focus on the control that edits its ACCOUNTNO.
    std::function<void()> GjournalBeforeInsertFocus;

    // Cancels the pending edits of the journal lines and the journal; the journal window calls
    // it, and so does a cancel of taJournals.
    void taJournalsAfterCancel(db::DataSet &ds);

    // ---- Orders and local documents (LocalPosting.cpp) ---------------------------------
    // Cancels a pending insert or edit of taLocal (its cancel guard runs); the order and stock
    // transfer windows call it.
    void taLocalAfterCancel(db::DataSet &ds);

    // ---- Stock notes of the transfer window (TransferPosting.cpp) ----------------------
    // Posts the note being entered as the document given, the local header taLocal ("TRN", "ISS"
    // or "GRA", put into edit when it is browsed) with the customer number given and its working
    // lines taOrders, through PostDocument: one transaction, all of it or nothing, messages
    // after the commit. Each working line becomes a posted line in Rvitems in the source
    // warehouse (negative for a transfer or an issue; a transfer's names its destination) and,
    // for a transfer, an incoming line in the destination; each posted line moves its stock row
    // (created when missing) and its serial units. A transfer without both warehouses is
    // refused before anything is written. The working lines are those of the header's own line
    // number and type; a note without any, or whose lines were not each written, is refused and
    // rolled back. The run only re-totals the posted lines while they are written
    // (LinesRetotalled): each moves its stock and serial units itself.
    void PostStockNote(const PostingDocument &document, const QString &custNo,
        const QString &fromWarehouse, const QString &toWarehouse);

    // ---- Messages of a posting ---------------------------------------------------------
    // A posting that cannot update a stock row says so and goes on. Nothing may wait on the
    // user while a transaction holds the database, so the owner of a posting's transaction
    // holds its messages and shows them after the commit, or drops them with a rollback.
    void ReportPostingMessage(const QString &text);
    void HoldPostingMessages();
    void ShowHeldMessages(); // shows what was held, in order, and stops holding
    void DropHeldMessages();

    // The components in their opening order, and every component by name ("taSales").
    const std::vector<db::Table *> &openOrder() const
    {
        return m_openOrder;
    }
    db::Table *component(const QString &name) const;
    db::DataSource *dataSource(const QString &name) const;

    // Why a post of the master row would be refused now (another row holds its key), naming
    // that row; empty when it may be posted. Every master component's post is refused so.
    QString MasterKeyRefusal(const db::DataSet &row) const
    {
        return m_masterKeys.refusal(row);
    }

private:
    void declareFields();
    void declareLookups();
    void declareCalcFields();
    void declareQueries();
    void bindEvents();
    void ensureTables();
    void taStocksAfterPost(db::DataSet &ds);
    void taDepartmentsAfterPost(db::DataSet &ds);
    // Re-reads a table after a post and brings it back to the posted row, switching its filter
    // off and on again when it is filtered.
    static void rereadAfterPost(db::DataSet &ds);
    // Sales documents (SalesPosting.cpp).
    void bindSalesEvents();
    void settlePendingDocument(db::DataSet &ds, const QString &question);
    void taSalesBeforeInsert(db::DataSet &ds);
    void taSalesBeforeImplicitPost(db::DataSet &ds);
    void taSalesNewRecord(db::DataSet &ds);
    void taSalesBeforePost(db::DataSet &ds);
    void taSalesAfterPost(db::DataSet &ds);
    void taSalesBeforeCancel(db::DataSet &ds);
    void taSalesBeforeDelete(db::DataSet &ds);
    void taSalesAfterScroll(db::DataSet &ds);
    void taHeaderNewRecord(db::DataSet &ds);
    DocumentTotals sumHeaderLines();
    void refuseLineUnderPostedHeader() const;
    void taItemsBeforeInsert(db::DataSet &ds);
    void taItemsNewRecord(db::DataSet &ds);
    void taItemsBeforePost(db::DataSet &ds);
    void taItemsAfterPost(db::DataSet &ds);
    void taItemsBeforeDelete(db::DataSet &ds);
    void postShiftTakings(const db::DataSet &header);
    void markOrderSold();
    void writeDeliveryHeader(const db::DataSet &header);
    // What every new sales, purchase and local header starts with: series, local currency,
    // department, line number, today's date (and time, but for a local document), amounts at 0,
    // not paid, the document's type and, but for a purchase, the rate of its currency.
    void putHeaderDefaults(DocumentTable table, db::DataSet &ds);
    // The cash-book row a receipt (or a payment) owns, the one pending since it was started (or
    // a new one when a failed posting dropped it): written here alone, so the cash-book events
    // neither number nor book it again.
    void writeSettlementCashbook(const db::DataSet &header, bool payment);
    void postSalesHeaderLedger(const db::DataSet &header);
    void PostSaleLineToLedger();
    void bookSerialUnits(const QString &warehouse, const QString &prodCode);
    void releaseSerialUnits(const db::DataSet &line);
    void makeUnitsAvailable(const QString &prodCode, double from, double to);
    // The serial units of a product's range given back: deleted when they came in with the
    // document (received), available again otherwise.
    void giveBackSerialUnits(const QString &prodCode, double from, double to, bool received);
    void releaseCapturedSerials();
    struct BankRow
    {
        bool found = false;
        QString code; // CODE
        QString account; // NACC
        QString currency; // TCURRENCY
    };
    // The bank of the document posted, as RvBanks has it; none when it is not on file.
    BankRow receiptBank();
    // The ledger account of a bank: its own NACC when the chart of accounts has it, else the
    // cash-book account (a bank without an account included).
    QString bankLedgerAccount(const BankRow &bank);
    // The ledger rows of a settlement, a debtor receipt or a creditor payment, under the
    // document's reference: the control account is settled by the full TRANSNET, the bank moves
    // by TRANSNET less the settlement discount TRANSDISC, and the discount goes to sales for a
    // receipt (allowed, debit) or to purchases for a payment (received, credit). A receipt's VAT
    // and levy were booked by the documents it settles and are not booked again.
    void postSettlementLedger(const db::DataSet &header, bool receipt);
    // Cash book (CashbookPosting.cpp).
    void bindCashbookEvents();
    void taCashbookNewRecord(db::DataSet &ds);
    void taCashbookBeforePost(db::DataSet &ds);
    void taCashbookAfterPost(db::DataSet &ds);
    void taCashbookBeforeCancel(db::DataSet &ds);
    void taCashbookBeforeDelete(db::DataSet &ds);
    void taGrlLineNewRecord(db::DataSet &ds);
    void taGrlLineAfterPost(db::DataSet &ds);
    void taGrlItemsNewRecord(db::DataSet &ds);
    void taGrlItemsAfterPost(db::DataSet &ds);
    bool ownCashbookPosting() const;
    void postCashbookLedger(const db::DataSet &row);
    void stampAllocationLines(const db::DataSet &row);
    // Purchase documents (PurchasePosting.cpp).
    void bindPurchaseEvents();
    void taPurchasesNewRecord(db::DataSet &ds);
    void taPurchasesBeforePost(db::DataSet &ds);
    void taPurchasesAfterPost(db::DataSet &ds);
    void taPurchasesBeforeCancel(db::DataSet &ds);
    void taPurchasesBeforeDelete(db::DataSet &ds);
    void postPurchaseLedger(const db::DataSet &header);
    int journalLineCount(const db::DataSet &header);
    void removePurchaseLines(const db::DataSet &header, bool cancelling);
    // Requisitions and issues (IssuePosting.cpp): driven through their tables, the headers
    // posted through PostDocument like every document.
    void bindIssueEvents();
    void taRequisitionNewRecord(db::DataSet &ds);
    void taRequisitionAfterPost(db::DataSet &ds);
    void taReqItemsNewRecord(db::DataSet &ds);
    void taReqItemsAfterPost(db::DataSet &ds);
    void taIssuesNewRecord(db::DataSet &ds);
    void taIssuesBeforePost(db::DataSet &ds);
    void taIssuesAfterPost(db::DataSet &ds);
    void taIssItemsNewRecord(db::DataSet &ds);
    void taIssItemsAfterPost(db::DataSet &ds);
    void stockDocumentBeforeCancel(db::DataSet &header, const db::Table &lines);
    void issueStockPass();
    void issueRequisitionPass();
    void UpdateStockForIssueLine(const QString &whouse, const QString &prodCode, double quantity);
    // General journals (JournalPosting.cpp).
    void bindJournalEvents();
    void taJournalsNewRecord(db::DataSet &ds);
    void taJournalsBeforePost(db::DataSet &ds);
    void taJournalsAfterPost(db::DataSet &ds);
    void taJournalsBeforeCancel(db::DataSet &ds);
    void taJournalsBeforeDelete(db::DataSet &ds);
    void taGjournalNewRecord(db::DataSet &ds);
    void followJournalEntry();
    void postJournalLines(const db::DataSet &journal);
    void removeWorkingLines(const QVariant &lineNo);
    void removeJournalLines(const db::DataSet &journal);
    // Stock documents (StockPosting.cpp).
    void bindStockEvents();
    void taTransNewRecord(db::DataSet &ds);
    void taTransBeforePost(db::DataSet &ds);
    void taTransAfterPost(db::DataSet &ds);
    void taTransBeforeCancel(db::DataSet &ds);
    void removeStockDocumentLines(const db::DataSet &header);
    void taTransItemsNewRecord(db::DataSet &ds);
    void taTransItemsAfterPost(db::DataSet &ds);
    // Moves one stock-document line's quantity into the stock row of its warehouse and product
    // by the document's type; a row that is not there is reported and the posting goes on.
    void UpdateStockForAdjustLine(const QString &whouse, const QString &prodCode, double quantity);
    // Runs one update of the stock row of the warehouse and product (the assignments are the
    // posting's own text; every value is bound); gives the number of rows it changed.
    int changeStockRow(const QString &warehouse, const QString &prodCode,
        const QString &assignments, const QVariantList &values);
    // The same, `notUpdated` called when it changed no row, maybe later: on a server the
    // update is sent without waiting for its count, unless a stock table may show the row.
    void changeStockRowAhead(const QString &warehouse, const QString &prodCode,
        const QString &assignments, const QVariantList &values, std::function<void()> notUpdated);
    // The same, a row that is not there reported ("Error updating Product Code: %S").
    bool updateStockRow(const QString &warehouse, const QString &prodCode,
        const QString &assignments, const QVariantList &values);
    // The numbers captured (RvSerialno) for the product's range are used up by its line.
    void consumeCapturedSerials(const QString &prodCode, double from, double to);
    // Registers one received unit of the product (RvBatch), available in the warehouse, of
    // the document's type and dated as given.
    void registerSerialUnit(
        const QString &prodCode, double serialNo, const QString &warehouse, const QVariant &date);
    // Stock notes of the transfer window (TransferPosting.cpp).
    struct StockNoteKey
    {
        qint64 lineNo;
        QString transType;
    };
    void postStockNoteLines(
        const StockNoteKey &note, const QString &fromWarehouse, const QString &toWarehouse);
    void writeStockNoteLine(const QString &warehouse, double quantity, const QString &destination,
        const QString &source = {});
    void bookStockNoteStock(
        const QString &warehouse, const QString &prodCode, double quantity, const QString &source);
    void bookStockNoteSerialUnits(const QString &warehouse, const QString &prodCode);
    // Orders and local documents (LocalPosting.cpp).
    void bindLocalEvents();
    void taLocalNewRecord(db::DataSet &ds);
    void taLocalBeforePost(db::DataSet &ds);
    void taLocalAfterPost(db::DataSet &ds);
    void taLocalBeforeCancel(db::DataSet &ds);
    void taOrdersNewRecord(db::DataSet &ds);
    void taOrdersBeforeDelete(db::DataSet &ds);
    // Green-leaf intake (GreenLeafPosting.cpp).
    void bindGreenLeafEvents();
    DocumentTotals sumGreenLeafLines();
    void taGreenBeforePost(db::DataSet &ds);
    void taGreenAfterPost(db::DataSet &ds);
    // Purchase lines (PurchaseLines.cpp).
    void bindPurchaseLineEvents();
    void taPurItemsNewRecord(db::DataSet &ds);
    void taPurItemsBeforeInsert(db::DataSet &ds);
    void taPurItemsAfterPost(db::DataSet &ds);
    void taPurItemsBeforeDelete(db::DataSet &ds);
    bool bookPurchaseStock(
        const QString &warehouse, const QString &prodCode, double quantity, double cost);
    void bookPurchaseSerialUnits(
        const QString &warehouse, const QString &prodCode, qint64 first, qint64 last);
    // Record defaults and product price rules (Defaults.cpp).
    void bindDefaultEvents();
    void taAccChartsNewRecord(db::DataSet &ds);
    void taAssetsNewRecord(db::DataSet &ds);
    void taBanksNewRecord(db::DataSet &ds);
    void taBudgetsNewRecord(db::DataSet &ds);
    void taClientsNewRecord(db::DataSet &ds);
    void taDelitemsNewRecord(db::DataSet &ds);
    void taDropsNewRecord(db::DataSet &ds);
    void taGeneralNewRecord(db::DataSet &ds);
    void taLastnoNewRecord(db::DataSet &ds);
    void taPaytypesNewRecord(db::DataSet &ds);
    void taPayoutNewRecord(db::DataSet &ds);
    void taShiftsNewRecord(db::DataSet &ds);
    void taStocksNewRecord(db::DataSet &ds);
    void taStockTakeNewRecord(db::DataSet &ds);
    void taSuppliersNewRecord(db::DataSet &ds);
    void taSuspendNewRecord(db::DataSet &ds);
    void taSystemIdNewRecord(db::DataSet &ds);
    void taUsersNewRecord(db::DataSet &ds);
    void taStocksUNIT_PRICEChange(db::Field &sender);
    void taStocksCURR_COSTChange(db::Field &sender);
    void taStocksAfterEdit(db::DataSet &ds);
    void taStocksBeforePost(db::DataSet &ds);
    void taStocksCalcFields(db::DataSet &ds);
    void taVatRatesBeforePost(db::DataSet &ds);
    void taDiscountsBeforePost(db::DataSet &ds);
    void taBudgetsCalcFields(db::DataSet &ds);
    void applyPriceRule();
    void taItemsCalcFields(db::DataSet &ds);
    void taPurItemsCalcFields(db::DataSet &ds);
    void taOrdersCalcFields(db::DataSet &ds);
    void taGrlItemsCalcFields(db::DataSet &ds);
    void taTransItemsCalcFields(db::DataSet &ds);
    void taIssItemsCalcFields(db::DataSet &ds);
    void taReqItemsCalcFields(db::DataSet &ds);
    DocumentTotals sumLineValues(db::Table &lines);

    // ---- Posting hand-over state ------------------------------------------------------
    // What a before-post event hands to its after-post event, or a posting to the line events
    // it sets off. This is the one description of it; whether a line's post books it is
    // described here too.
    //
    // Header "numbered now" flags: m_salesNumberedNow (taSales), m_purchaseNumberedNow
    // (taPurchases), m_cashbookNumberedNow (taCashbook, its own window's posting only),
    // m_issueNumberedNow (taIssues), m_transNumberedNow (taTrans). Set by the header's
    // BeforePost, which first clears it, to whether it drew the header's numbers now (its first
    // post); read and cleared (std::exchange) by its AfterPost, which writes the document's side
    // only then. A header posted again keeps its numbers and books nothing.
    //
    // Line "booking" flags: m_bookingLine (taItems), m_bookingTransLine (taTransItems). Set by
    // the line's BeforePost when BookingLines() and the line's UPDATED is clear (UPDATED
    // is then set on the row being posted); read and cleared by its AfterPost, which books the
    // line's stock, serial units and (sales) income row. A line is booked once.
    //
    // m_bookingPurchaseLines: set by BookPurchaseLines while it stamps the lines of a purchase
    // header being posted for the first time, cleared by the same call whatever happens; read by
    // taPurItems' AfterPost: the only time a purchase line is booked.
    //
    // m_deleteConfirmed: set by DeleteDocument once the user confirmed, before its transaction;
    // read and cleared by the header's delete guard, cleared by DeleteDocument on failure.
    //
    // m_documentCashbookRow: set for a scope (QScopedValueRollback) while a sales or purchase
    // posting writes the cash-book row it owns; read by the cash-book events, which then leave
    // that row to its writer.
    //
    // Whether a line's post books it (BookingLines): decided by the posting, never by a window.
    // Outside a posting run a line is being entered (the windows post their lines as they are
    // typed): it only moves the totals. Inside a run it is booked, unless the run's own code
    // holds a LinesRetotalled scope, kept in the run and given back when the scope ends: while
    // walkHeaderLines walks a header's lines, while PostStockNote writes its posted lines, while
    // a sales header's BeforePost stores a line still being entered, while the stock-take
    // variance enters the lines its header's post books. A run begun inside such a scope books
    // its own lines. Read by the line BeforePost/AfterPost events.
    //
    // The public CopyingPostedLines (the till's sale) is set by its caller around one posting
    // and cleared by it afterwards; its own comment says what it changes.
    bool m_salesNumberedNow = false;
    bool m_purchaseNumberedNow = false;
    bool m_cashbookNumberedNow = false;
    bool m_issueNumberedNow = false;
    bool m_transNumberedNow = false;
    bool m_bookingLine = false;
    bool m_bookingTransLine = false;
    bool m_bookingPurchaseLines = false;
    bool m_deleteConfirmed = false;
    bool m_documentCashbookRow = false;
    bool m_holdMessages = false;
    QStringList m_heldMessages;
    // Refuses the commit of a posting whose ledger rows do not balance per reference.
    LedgerGuard m_ledgerGuard {dbRivex};
    // Refuses a master row whose key another row holds.
    data::MasterKeyGuard m_masterKeys {dbRivex};

    // The posting run whose document the events book; none outside a posting.
    friend class PostingRun;
    friend class LinesRetotalled;
    PostingRun *m_run = nullptr;
    // A sales line's income account by warehouse and product, kept while a SaleAccountsKept
    // scope holds; none outside one.
    friend class SaleAccountsKept;
    QHash<QString, QString> *m_keptSaleAccounts = nullptr;
    QString saleLineAccount();
    // The documents windows are entering, oldest first.
    friend class DocumentEntry;
    std::vector<DocumentEntry *> m_entries;
    // Posting()'s document, or none where nothing is being entered: for events that only read.
    const PostingDocument *currentDocument() const;

    std::vector<db::Table *> m_openOrder;
    QHash<QString, db::Table *> m_components;
    QHash<QString, db::DataSource *> m_sources;
};

extern TdmRivex *dmRivex;
