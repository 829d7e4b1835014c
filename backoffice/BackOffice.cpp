/*
 * Builds and runs the Back Office page of the till's main window. The page has a left column of
 * menu buttons, a special menu for category S users, and a stack of group-box menus whose buttons
 * are created from tables. Each menu button runs a command held in m_commands. Launcher commands
 * look their window up by class name in a registry filled through RegisterBackOfficeWindow,
 * prepare it from a row (document type, captions, data sources, filters) and show it. Password
 * gates in front of menus and per-user right fields decide which buttons are enabled and whether a
 * command may run. AttachBackOffice creates the page and publishes its services, and
 * DetachBackOffice withdraws them before deleting it.
 */
#include "backoffice/BackOffice.h"

#include "backoffice/LaunchTarget.h"
#include "backoffice/Maintenance.h"
#include "backoffice/fmSpecialmn.h"
#include "backoffice/fmTrans.h"
#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/db/DataSet.h"
#include "platform/db/Filter.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Application.h"
#include "pos/BackOfficeServices.h"
#include "pos/EdPassWord.h"
#include "pos/EdSerialno.h"
#include "pos/PasswordGate.h"
#include "pos/PrintDlg.h"
#include "pos/QClients.h"
#include "pos/ReportSelector.h"
#include "pos/VendraMain.h"

#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// Set by AttachBackOffice and reset by DetachBackOffice; null whenever no page is attached.
TBackOffice *BackOffice = nullptr;

namespace {

using Menu = TBackOffice::Menu;
using Gate = TBackOffice::Gate;

// The keyboard's context-menu key opens a button's popup as a right click does, under the
// button. Where the windowing system turns the key into a context-menu event itself, the popup
// is open before the key arrives and takes it.
class ContextMenuKey : public QObject
{
public:
    using QObject::QObject;

protected:
    // Only Key_Menu presses on a widget are taken. The request is emitted at the widget's centre
    // in widget coordinates, which is what the customContextMenuRequested handlers map to global,
    // and the key is consumed.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Menu) {
            emit w->customContextMenuRequested(w->rect().center());
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// ---- the registry of back-office windows ----------------------------------------------------

QHash<QString, LaunchTarget *> &windows()
{
    // Maps a window's class name to its launch target. The map owns no target, and an entry stays
    // until it is replaced or removed with a null target.
    static QHash<QString, LaunchTarget *> registered;
    return registered;
}

// Adapts a plain function to LaunchTarget for windows that need no preparation; show always
// returns 0.
class ShowOnly : public LaunchTarget
{
public:
    explicit ShowOnly(std::function<void()> show)
        : m_show(std::move(show))
    { }
    int show() override
    {
        m_show();
        return 0;
    }

private:
    std::function<void()> m_show;
};

std::vector<std::unique_ptr<ShowOnly>> &showOnlyTargets()
{
    // Owns every ShowOnly made by RegisterBackOfficeWindow. Nothing is ever removed from it, so
    // the registry's pointers to these targets stay valid until program end.
    static std::vector<std::unique_ptr<ShowOnly>> targets;
    return targets;
}

// ---- the page ---------------------------------------------------------------------------------

using T = TBackOffice;
using Button = TBackOffice::Button;

// One row per menu, indexed by Menu. build adds the group boxes to csMenu in this order, so
// csMenu->widget(m) and menuDefs[m] describe the same menu. rightsOnPath and pathOpen walk the
// parent and gate fields.
struct MenuDef
{
    const char *name;
    const char *title;
    Menu parent; // MenuCount: reached from the left column
    Button entry; // the button that brings it to the front
    Gate gate; // the gate in front of it
    // Set for the menus that are disabled when built and enabled on the page once reached: the
    // manager, setup and manager reports menus.
    bool lockedInDesign;
};
// For example, the accounting menu's path is sbM8 on the manager menu, then sbManager in the left
// column. Running an accounting command from elsewhere checks both buttons' rights and may ask the
// manager and accounting gates.
const MenuDef menuDefs[] = {
    {"gbStocks", "Stock Menu", Menu::MenuCount, &T::sbStocks, Gate::NoGate, false},
    {"gbDebtors", "Debtors Menu", Menu::MenuCount, &T::sbDebtors, Gate::NoGate, false},
    {"gbCreditors", "Creditors Menu", Menu::MenuCount, &T::sbCreditors, Gate::NoGate, false},
    {"gbManager", "Manager Menu", Menu::MenuCount, &T::sbManager, Gate::ManagerGate, true},
    {"gbAccounting", "Accounting Menu", Menu::Manager, &T::sbM8, Gate::AccountingGate, false},
    {"gbSetup", "Setup Menu", Menu::MenuCount, &T::sbSetup, Gate::SetupGate, true},
    {"gbTech", "Technical Menu", Menu::Setup, &T::sbS6, Gate::TechGate, false},
    {"mnReports", "Manager Reports", Menu::Manager, &T::sbM10, Gate::NoGate, true},
    {"dbReports", "Debtors Reports", Menu::Debtors, &T::sbD10, Gate::NoGate, false},
    {"Streports", "Stock Reports", Menu::Stocks, &T::sbP10, Gate::NoGate, false},
    {"gbCreditorsRpt", "Creditors Reports", Menu::Creditors, &T::sbC10, Gate::NoGate, false},
};

// Indexed by Gate, so the rows must follow the Gate enumeration. NoGate has no row, so callers
// check for it before AskGate.
struct GateDef
{
    const char *caption;
    const char *field;
    const char *refusal; // null: the access-rights message
    bool captionBack; // "Administrator Mode Entry" afterwards
};
// Only the last row has a refusal of its own. The others pass an empty string and get the
// access-rights message, and only the last row leaves the password window's title as it is.
const GateDef gateDefs[] = {
    {"Manager Mode Entry", "MPASSWORD", nullptr, true},
    {"Setup Mode Entry", "SPASSWORD", nullptr, true},
    {"Administrator Mode Entry", "PASSWORD", nullptr, true},
    {"Administrator Mode Entry", "PASSWORD", nullptr, true},
    {"Backup Mode Entry", "BPASSWORD", nullptr, true},
    {"Supervisor Mode Entry", "SPASSWORD", nullptr, true},
    {"Setup Mode Entry", "SPASSWORD", "You are not Authorised to Access this Option !!", false},
};

// A button of the page: its member, its object name (the member's own) and its caption.
struct ButtonDef
{
    Button member;
    const char *name;
    const char *caption;
};
// Stringises the member name, so each button's object name is the member's own; button(name) and
// RunCommand(name) rely on this.
#define VENDRA_BUTTON(member, caption) ButtonDef(&T::member, #member, caption)
// Indexed by Menu, like menuDefs. Buttons are laid out two per row in list order. In the four
// report menus the last entry must be the way back, because build leaves the last button without
// the detail popup.
const std::vector<ButtonDef> menuButtons[Menu::MenuCount] = {
    {VENDRA_BUTTON(sbP1, "Add/Edit Groups"), VENDRA_BUTTON(sbP2, "Add/Edit Items"),
        VENDRA_BUTTON(sbP3, "Stock Take"), VENDRA_BUTTON(sbP4, "Stock Purchase"),
        VENDRA_BUTTON(sbP5, "Int. Stock Issues"), VENDRA_BUTTON(sbP6, "Goods RCVD Entry"),
        VENDRA_BUTTON(sbP7, "Warehouse Update"), VENDRA_BUTTON(sbP8, "Sales Orders"),
        VENDRA_BUTTON(sbP9, "Stock Transfer"), VENDRA_BUTTON(sbP10, "Stock Reports")},
    {VENDRA_BUTTON(sbD1, "Add/Edit Debtors"), VENDRA_BUTTON(sbD2, "Add/Edit Vehicles"),
        VENDRA_BUTTON(sbD3, "Deposit Entry"), VENDRA_BUTTON(sbD4, "Receipt Entry"),
        VENDRA_BUTTON(sbD5, "Journal Entry"), VENDRA_BUTTON(sbD6, "Debtor Suspend"),
        VENDRA_BUTTON(sbD7, "Credit Note"), VENDRA_BUTTON(sbD8, "Sales Invoice"),
        VENDRA_BUTTON(sbD9, "Cash Sales"), VENDRA_BUTTON(sbD10, "Reports")},
    {VENDRA_BUTTON(sbC1, "Add/Edit Suppliers"), VENDRA_BUTTON(sbC2, "Payment Entry"),
        VENDRA_BUTTON(sbC3, "Journal Entry"), VENDRA_BUTTON(sbc4, "Purchase Invoice"),
        VENDRA_BUTTON(sbC5, "Purchase Returns"), VENDRA_BUTTON(sbC10, "Reports")},
    {VENDRA_BUTTON(sbM1, "Shift Report Setup"), VENDRA_BUTTON(sbM2, "Payment Types"),
        VENDRA_BUTTON(sbM3, "Add/Edit Discounts"), VENDRA_BUTTON(sbM4, "Receipt Message"),
        VENDRA_BUTTON(sbM5, "Departments"), VENDRA_BUTTON(sbM6, "Add/Edit Category"),
        VENDRA_BUTTON(sbM7, "Add/Edit Staff"), VENDRA_BUTTON(sbM8, "[Accounting]"),
        VENDRA_BUTTON(sbM9, "VAT Update"), VENDRA_BUTTON(sbM10, "Reports")},
    {VENDRA_BUTTON(sbA1, "G/L Account"), VENDRA_BUTTON(sbA2, "Chart of Accounts"),
        VENDRA_BUTTON(sbA3, "G/L Journals"), VENDRA_BUTTON(sbA4, "Invoice"),
        VENDRA_BUTTON(sbA5, "Delivery Notes"), VENDRA_BUTTON(sbA6, "Credit Notes"),
        VENDRA_BUTTON(sbA7, "Cashbook Receipt"), VENDRA_BUTTON(sbA8, "Cashbook Payment"),
        VENDRA_BUTTON(sbA9, "Cashbook Journal"), VENDRA_BUTTON(sbA10, "Banks"),
        VENDRA_BUTTON(sbA11, "Reports"), VENDRA_BUTTON(sbA12, "Exit")},
    {VENDRA_BUTTON(sbS1, "Company Setup"), VENDRA_BUTTON(sbS2, "Global Setup"),
        VENDRA_BUTTON(sbS3, "Local Setup"), VENDRA_BUTTON(sbS4, "Unlock Till"),
        VENDRA_BUTTON(sbS5, "Backup"), VENDRA_BUTTON(sbS6, "Technical Log On"),
        VENDRA_BUTTON(sbS7, "Exit to Windows"), VENDRA_BUTTON(sbS8, "Reports")},
    {VENDRA_BUTTON(sbtm1, "Reindex Data"), VENDRA_BUTTON(sbtm2, "Upgrade Files"),
        VENDRA_BUTTON(sbtm3, "Price Re-Calc"), VENDRA_BUTTON(sbtm4, "Clear Movement"),
        VENDRA_BUTTON(sbtm5, "Dump Serial No's"), VENDRA_BUTTON(sbtm6, "Copy Branch Setup"),
        VENDRA_BUTTON(sbtm7, "Edit Branch Name"), VENDRA_BUTTON(sbtm8, "<< Back")},
    {VENDRA_BUTTON(sbMR1, "Daily Payout List"), VENDRA_BUTTON(sbMR2, "Daily Drop List"),
        VENDRA_BUTTON(sbMR3, "Daily Sales List"), VENDRA_BUTTON(sbMR4, "Daily Shift Report"),
        VENDRA_BUTTON(sbMR5, "Daily Void Report"), VENDRA_BUTTON(sbMR6, "Sales/Cost Analysis"),
        VENDRA_BUTTON(sbMR7, "Sales Analysis"), VENDRA_BUTTON(sbMR8, "Daily Sales Analysis"),
        VENDRA_BUTTON(sbMR9, "Summary Shift Rpt"), VENDRA_BUTTON(bbPastel, "Pastel Link"),
        VENDRA_BUTTON(sbMR10, "<< Back")},
    {VENDRA_BUTTON(sbDR1, "Transaction Listing"), VENDRA_BUTTON(sbDR2, "Debtors Listing"),
        VENDRA_BUTTON(sbDR3, "Overdue Accounts"), VENDRA_BUTTON(sbDR4, "Overlimit Accounts"),
        VENDRA_BUTTON(sbDR5, "Age Analysis"), VENDRA_BUTTON(sbDR6, "Statements"),
        VENDRA_BUTTON(sbDR7, "Debtors Ledger"), VENDRA_BUTTON(sbDR8, "Receipts"),
        VENDRA_BUTTON(sbDR9, "Deposits"), VENDRA_BUTTON(sbDR10, "<< Back")},
    {VENDRA_BUTTON(sbPR1, "Stock Status"), VENDRA_BUTTON(sbPR2, "Stock Re-order"),
        VENDRA_BUTTON(sbPR3, "Trend Analysis"), VENDRA_BUTTON(sbPR4, "Stock Movement"),
        VENDRA_BUTTON(sbPR5, "Stock Listing"), VENDRA_BUTTON(sbPR6, "StockTake Forms"),
        VENDRA_BUTTON(sbPR7, "Stock Variances"), VENDRA_BUTTON(sbPR8, "Shelf Labels"),
        VENDRA_BUTTON(sbPR9, "Item Labels"), VENDRA_BUTTON(sbPR10, "Special Offer List"),
        VENDRA_BUTTON(sbPR11, "Stock Take"), VENDRA_BUTTON(sbPR12, "Print Barcodes"),
        VENDRA_BUTTON(sbPR13, "Serial No's"), VENDRA_BUTTON(sbPR14, "Document Reprint"),
        VENDRA_BUTTON(sbPR15, "<< BACK")},
    {VENDRA_BUTTON(sbCR1, "Transaction Listing"), VENDRA_BUTTON(sbCR2, "Creditors Listing"),
        VENDRA_BUTTON(sbCR5, "Age Analysis"), VENDRA_BUTTON(sbCR6, "Statements"),
        VENDRA_BUTTON(sbCR7, "Creditors Ledger"), VENDRA_BUTTON(sbCR8, "Payments"),
        VENDRA_BUTTON(sbCR9, "Purchases"), VENDRA_BUTTON(sbCR10, "<< Back")},
};
#undef VENDRA_BUTTON

// Buttons of the page that have no command; they follow the user's rights and do nothing.
// "Shelf Labels" (sbPR8) and "Print Barcodes" (sbPR12) have no function either and stay
// disabled, as every button without a command that is not listed here.
const Button withoutCommand[]
    = {&T::sbD2, &T::sbS2, &T::sbS4, &T::sbS8, &T::sbtm2, &T::sbtm6, &T::sbtm7};

// Which yes/no field of the user's row enables which buttons.
const std::pair<const char *, std::vector<Button>> menuRights[] = {
    {"MENU1", {&T::sbManager}},
    {"MENU2", {&T::sbStocks}},
    {"MENU3", {&T::sbDebtors}},
    {"MENU4", {&T::sbCreditors}},
    {"MENU5", {&T::sbSetup}},
    {"MENU10", {&T::sbM1, &T::sbM4}},
    {"MENU11", {&T::sbM2, &T::sbM3, &T::sbM7, &T::sbM9}},
    {"MENU12", {&T::sbM5}},
    {"MENU13", {&T::sbM6}},
    {"MENU14", {&T::sbM8}},
    {"MENU15", {&T::sbM10}},
    {"MENU16", {&T::sbP1, &T::sbP2, &T::sbP3, &T::sbP7}},
    {"MENU17", {&T::sbP4, &T::sbP8}},
    {"MENU18", {&T::sbP5}},
    {"MENU19", {&T::sbP6}},
    {"MENU20", {&T::sbP9}},
    {"MENU21", {&T::sbP10}},
    {"MENU22", {&T::sbD1, &T::sbD2, &T::sbD6}},
    {"MENU23", {&T::sbD3, &T::sbD4, &T::sbD7}},
    {"MENU24", {&T::sbD5}},
    {"MENU25", {&T::sbD8}},
    {"MENU26", {&T::sbD9}},
    {"MENU27", {&T::sbD10}},
    {"MENU28", {&T::sbC1}},
    {"MENU29", {&T::sbC2}},
    {"MENU30", {&T::sbC3}},
    {"MENU31", {&T::sbc4}},
    {"MENU32", {&T::sbC5}},
    {"MENU33", {&T::sbC10}},
    {"MENU34", {&T::sbS1}},
    {"MENU35", {&T::sbS2}},
    {"MENU36", {&T::sbS3}},
    {"MENU37", {&T::sbS4}},
    {"MENU38", {&T::sbS5}},
    {"MENU39", {&T::sbS6}},
};

// ---- launchers --------------------------------------------------------------------------------

// The document window of invoices, delivery and credit notes, cash sales, purchases and returns.
struct InvoiceRow
{
    bool till; // entered the till way: numbered and booked as the till's own documents
    const char *type, *caption, *title, *numberLabel;
    // Component names: the header and line tables are resolved through table() and sourceOf(), and
    // the customer list through source(). They must name components the data module holds.
    const char *header = "taSales", *lines = "taItems", *customers = "dsClients";
    bool typedNumber = false; // purchase types: the invoice number is typed
    bool clearSources = false; // both sources are cleared first
};
// Only the accounting menu's invoice and delivery note are till documents. Every other row,
// including the accounting credit note, has till false.
const InvoiceRow debtorsInvoice {.till = true,
    .type = "INV",
    .caption = "Debtors Invoce Entry",
    .title = "Debtors Invoice",
    .numberLabel = "Invoice No : "};
// The delivery note uses the local header and the order lines, which sourceOf turns into dsLocal
// and dsOrders.
const InvoiceRow deliveryNote {.till = true,
    .type = "DNO",
    .caption = "Delivery Note Entry",
    .title = "Delivery Note",
    .numberLabel = "Delivery No : ",
    .header = "taLocal",
    .lines = "taOrders"};
const InvoiceRow debtorsCreditNote {.till = false,
    .type = "CRN",
    .caption = "Debtors Credit Note Entry",
    .title = "Debtors Credit Note",
    .numberLabel = "C/Note No : "};
const InvoiceRow salesCreditNote {.till = false,
    .type = "CRN",
    .caption = "Credit Note Entry",
    .title = "Sales Credit Note",
    .numberLabel = "C/Note No : "};
const InvoiceRow salesInvoice {.till = false,
    .type = "INV",
    .caption = "Debtors Invoice Entry",
    .title = "Debtors Invoice",
    .numberLabel = "Invoice No : ",
    .clearSources = true};
const InvoiceRow cashSale {.till = false,
    .type = "CSL",
    .caption = "Cash Sale Entry",
    .title = "Sales Cash Sale",
    .numberLabel = "C/Sale No : ",
    .clearSources = true};
// Purchase rows use taPurchases and taPurItems with the supplier list. They show an empty, focused
// number field, because the invoice number is typed.
const InvoiceRow purchaseInvoice {.till = false,
    .type = "GRN",
    .caption = "Purchases Invoice Entry",
    .title = "Purchases Invoice",
    .numberLabel = "GRN No : ",
    .header = "taPurchases",
    .lines = "taPurItems",
    .customers = "dsSuppliers",
    .typedNumber = true};
const InvoiceRow purchaseReturn {.till = false,
    .type = "SRN",
    .caption = "Purchases Returns Entry",
    .title = "Purchases Returns",
    .numberLabel = "Return No : ",
    .header = "taPurchases",
    .lines = "taPurItems",
    .customers = "dsSuppliers",
    .typedNumber = true};

struct StockDocumentRow
{
    const char *type, *title, *caption, *numberLabel;
    bool destination = false; // Label3 and cbTo shown
    bool goodsReceived = false; // its own print question; "In Warehouse" while shown
};
const StockDocumentRow stockIssue {.type = "ISS",
    .title = "Stock Issue (POS)",
    .caption = "Enter Stock Issues",
    .numberLabel = "Issue No :"};
const StockDocumentRow goodsReceived {.type = "GRA",
    .title = "Goods Received Advice (POS)",
    .caption = "Goods Received Entry",
    .numberLabel = "GRA No :",
    .goodsReceived = true};
const StockDocumentRow stockTransfer {.type = "TRN",
    .title = "Stock Transfer (POS)",
    .caption = "Enter Stock Transfers",
    .numberLabel = "Transfer No :",
    .destination = true};

// A code/description table edited in the shared code window. otherLabel and otherField together
// show one extra field under gbOther.
struct CodeTableRow
{
    const char *table, *caption;
    bool primaryIndex = true;
    const char *otherLabel = nullptr, *otherField = nullptr; // null: gbOther hidden
};
const CodeTableRow warehouseTable {.table = "taWhouse",
    .caption = "Add/Edit Warehouse",
    .otherLabel = "GL Code",
    .otherField = "Department"};
const CodeTableRow departmentTable {.table = "taDepartments", .caption = "Add/Edit Departments"};
// Categories live in taLocations and keep whatever index the table has; the other code tables are
// switched to "Primary".
const CodeTableRow categoryTable {.table = "taLocations",
    .caption = "Add/Edit Debtor/Creditor Categories",
    .primaryIndex = false};
const CodeTableRow groupTable {.table = "taGroups", .caption = "Add/Edit Group"};
const CodeTableRow subGroupTable {.table = "taSubGroups",
    .caption = "Add/Edit Sub-Group",
    .otherLabel = "GL Sub-Group",
    .otherField = "GLCAT"};

struct CustomerRow
{
    const char *caption, *nameLabel, *codeLabel, *group, *source;
};
const CustomerRow debtors {.caption = "Add/Edit a Debtor",
    .nameLabel = "Customer's Name",
    .codeLabel = "Customer Code",
    .group = "Customer Details",
    .source = "dsClients"};
const CustomerRow creditors {.caption = "Add/Edit a Creditor",
    .nameLabel = "Supplier's Name",
    .codeLabel = "Supplier Code",
    .group = "Supplier Details",
    .source = "dsSuppliers"};

struct DepositRow
{
    bool till;
    const char *type, *title, *numberLabel, *caption;
    // All three rows are till documents; the creditor journal works on the purchases source.
    const char *source = "dsSales";
};
const DepositRow debtorDeposit {.till = true,
    .type = "RCT",
    .title = "Debtor Deposit (POS)",
    .numberLabel = "Receipt No.",
    .caption = "Debtor Deposits Entry"};
const DepositRow debtorJournal {.till = true,
    .type = "JRN",
    .title = "Debtor Journal (POS)",
    .numberLabel = "Journal No.",
    .caption = "Debtors Journal Entry"};
const DepositRow creditorJournal {.till = true,
    .type = "JRV",
    .title = "Creditors Journal (POS)",
    .numberLabel = "Journal No.",
    .caption = "Creditors Journal Entry",
    .source = "dsPurchases"};

// openItems replaces the entry window's own query and lookupItems the quick-sales lookup's query;
// both take a :mcustno parameter.
struct ReceiptRow
{
    const char *source, *lookupTable, *header, *type, *title, *numberLabel, *caption;
    const char *openItems, *lookupItems;
    // A debtor receipt is the till's own document: it opens on the station's bank whatever
    // window ran before.
    bool till = false;
};
// A debtor receipt's open items are the customer's unpaid cash sales and invoices whose Paytype is
// not 1, oldest first. The lookup offers every unpaid row that is not a receipt.
const ReceiptRow debtorReceipt {.source = "dsSales",
    .lookupTable = "taClients",
    .header = "taSales",
    .type = "RCT",
    .title = "Debtor Receipt (POS)",
    .numberLabel = "Receipt No.",
    .caption = "Debtors Receipt Entry",
    .openItems = "Select * from Rvsales\nWhere Custno = :mcustno\nAnd Transst <> 'PD'\n"
                 "And (Transtype = 'CSL'\nor Transtype = 'INV')\nAnd Paytype <> 1\n"
                 "Order by Transdate,Transtype,Transno",
    .lookupItems = "Select * from RvSales\nWhere custno = :mcustno\nAnd Transst <> 'PD'\n"
                   "And Transtype <> 'RCT'\nOrder by Transtype, transno,transdate",
    .till = true};
// Creditor payments list unpaid goods received notes. Unlike the debtor receipt, the payment is
// not entered as a till document.
const ReceiptRow creditorPayment {.source = "dsPurchases",
    .lookupTable = "taSuppliers",
    .header = "taPurchases",
    .type = "PMT",
    .title = "Creditors Payment (POS)",
    .numberLabel = "Payment No.",
    .caption = "Creditors Payment Entry",
    .openItems = "Select * from RvPurchases\nWhere Custno = :mcustno\nAnd Transst <> 'PD'\n"
                 "And Transtype = 'GRN'\nOrder by Transdate,Transtype,Transno",
    .lookupItems = "Select * from RvPurchases\nWhere custno = :mcustno\nAnd Transst <> 'PD'\n"
                   "And Transtype <> 'PMT'\nOrder by Transtype, transno,transdate"};

struct CashbookRow
{
    const char *type;
    const char *caption, *title, *numberLabel;
    bool typedNumber = false; // txtTransNo shown and active, the window shown without a new row
};
// Receipts and journals go straight through runEntry; only payments wait for a typed number.
const CashbookRow cashbookReceipt {.type = "RCT",
    .caption = "CashBook Receipt Entry",
    .title = "CashBook Receipt",
    .numberLabel = "Receipt No. : "};
const CashbookRow cashbookPayment {.type = "PMT",
    .caption = "CashBook Payment Entry",
    .title = "CashBook Payment",
    .numberLabel = "Payment No. : ",
    .typedNumber = true};
const CashbookRow cashbookJournal {.type = "JRN",
    .caption = "CashBook Journal Entry",
    .title = "CashBook Journal",
    .numberLabel = "Journal No. : "};

// The customer's unpaid credits and debits; the type conditions are grouped, so only unpaid
// rows of this customer are offered, whatever their type.
const char *const bulkCredits
    = "Select Transtype, TransNo, Transdate, TransNet, Custno, Transst, LineNo\nfrom RvSales\n"
      "Where Custno = :mcustno\nAND (transtype = 'RCT'\nOR Transtype = 'CRN'\n"
      "OR Transnet <0)\nAnd Transst = 'NP'\nOrder by Transdate, Transtype, TransNo";
// Debits are unpaid invoices, cash sales and positive journals. With bulkCredits they give the two
// lists the bulk allocation window is given.
const char *const bulkDebits
    = "Select Transtype, TransNo, Transdate, TransNet, Custno, Transst, LineNo\nfrom RvSales\n"
      "Where Custno = :mcustno\nAnd (transtype = 'INV'\nOR Transtype = 'CSL'\n"
      "OR (Transtype = 'JRN' And Transnet >0))\nAnd Transst = 'NP'\n"
      "Order by Transdate, Transtype, TransNo";

// What a launcher does besides preparing the window of its row (if it has one).
enum class Family {
    Show, // shown with nothing set before, or after its row's preparation
    CodeShow, // "Add/Edit Groups": shown as last prepared
    // Sets a manual general-ledger journal document when the window accepts one, then starts an
    // entry.
    Journal,
    // Rebuilds and opens the credit and debit queries for the current debtor.
    BulkAllocation,
    // Shows the window with the stock table unfiltered.
    StockTake,
    // Keeps the manager menu disabled while the window is up.
    ShiftReportSetup,
};

// A button that opens a back-office window; at most one row says how the window is prepared.
struct LauncherDef
{
    Button button;
    const char *window; // the class the window registered under
    Family family = Family::Show;
    Gate gate = Gate::NoGate; // asked before the window
    // At most one of these row pointers is set. launch checks them in this order, and falls back
    // to the family when none is set.
    const InvoiceRow *invoice = nullptr;
    const StockDocumentRow *stockDocument = nullptr;
    const CodeTableRow *codeTable = nullptr;
    const CustomerRow *customer = nullptr;
    const DepositRow *deposit = nullptr;
    const ReceiptRow *receipt = nullptr;
    const CashbookRow *cashbook = nullptr;
};
// addLaunchers binds row i's button to launch(i). A button listed twice would keep only the later
// row's command.
const LauncherDef launchers[] = {
    {.button = &T::sbP1, .window = "TfmEdCodes", .family = Family::CodeShow},
    {.button = &T::sbP2, .window = "TfmEdProduct"},
    {.button = &T::sbP3, .window = "TfmEdStockTake", .family = Family::StockTake},
    {.button = &T::sbP4, .window = "TfmEdPurchases"},
    {.button = &T::sbP5, .window = "TfmEdStockTransfer", .stockDocument = &stockIssue},
    {.button = &T::sbP6,
        .window = "TfmEdStockTransfer",
        .gate = Gate::GoodsGate,
        .stockDocument = &goodsReceived},
    {.button = &T::sbP7, .window = "TfmEdCodes", .codeTable = &warehouseTable},
    {.button = &T::sbP8, .window = "TfmEdOrders"},
    {.button = &T::sbP9, .window = "TfmEdStockTransfer", .stockDocument = &stockTransfer},
    {.button = &T::sbD1, .window = "TfmEdCustomer", .customer = &debtors},
    {.button = &T::sbD3, .window = "TfmEdDeposits", .deposit = &debtorDeposit},
    {.button = &T::sbD4, .window = "TfmEdReceipts", .receipt = &debtorReceipt},
    {.button = &T::sbD5, .window = "TfmEdDeposits", .deposit = &debtorJournal},
    {.button = &T::sbD6, .window = "TfmSuspend"},
    {.button = &T::sbD7, .window = "TfmEdInvoice2", .invoice = &salesCreditNote},
    {.button = &T::sbD8, .window = "TfmEdInvoice2", .invoice = &salesInvoice},
    {.button = &T::sbD9, .window = "TfmEdInvoice2", .invoice = &cashSale},
    {.button = &T::sbDR9, .window = "TfmEdBulkAllocate", .family = Family::BulkAllocation},
    {.button = &T::sbC1, .window = "TfmEdCustomer", .customer = &creditors},
    {.button = &T::sbC2, .window = "TfmEdReceipts", .receipt = &creditorPayment},
    {.button = &T::sbC3, .window = "TfmEdDeposits", .deposit = &creditorJournal},
    {.button = &T::sbc4, .window = "TfmEdInvoice2", .invoice = &purchaseInvoice},
    {.button = &T::sbC5, .window = "TfmEdInvoice2", .invoice = &purchaseReturn},
    {.button = &T::sbM1, .window = "TfmEdShiftRpt", .family = Family::ShiftReportSetup},
    {.button = &T::sbM2, .window = "TfmEdPaytypes"},
    {.button = &T::sbM3, .window = "TfmEdDiscounts"},
    {.button = &T::sbM4, .window = "TfmEdMessage"},
    {.button = &T::sbM5, .window = "TfmEdCodes", .codeTable = &departmentTable},
    {.button = &T::sbM6, .window = "TfmEdCodes", .codeTable = &categoryTable},
    {.button = &T::sbM7, .window = "TfmEdEmployees"},
    {.button = &T::sbM9, .window = "TfmEdVat"},
    {.button = &T::sbA1, .window = "TfmEdAccount"},
    {.button = &T::sbA2, .window = "TfmEdCategories"},
    {.button = &T::sbA3, .window = "TfmEdGJournal", .family = Family::Journal},
    {.button = &T::sbA4, .window = "TfmEdInvoice2", .invoice = &debtorsInvoice},
    {.button = &T::sbA5, .window = "TfmEdInvoice2", .invoice = &deliveryNote},
    {.button = &T::sbA6, .window = "TfmEdInvoice2", .invoice = &debtorsCreditNote},
    {.button = &T::sbA7, .window = "TfmEdCashbook", .cashbook = &cashbookReceipt},
    {.button = &T::sbA8, .window = "TfmEdCashbook", .cashbook = &cashbookPayment},
    {.button = &T::sbA9, .window = "TfmEdCashbook", .cashbook = &cashbookJournal},
    {.button = &T::sbA10, .window = "TfmEdBank"},
    {.button = &T::sbS1, .window = "TfmEdSetup"},
    {.button = &T::sbS3, .window = "TfmLocalSetup"},
    {.button = &T::sbS5, .window = "TfmBackup", .gate = Gate::BackupGate},
    {.button = &T::sbPR14, .window = "TfmEdDocuments", .gate = Gate::ReprintGate},
};

// The window registered under a class, as the kind a launcher prepares; null when none is
// registered or it is not of that kind.
template<class Kind> Kind *window(const char *className)
{
    // QHash::value gives null for a missing name, and dynamic_cast gives null for a target of
    // another kind, so both cases count as not built.
    return dynamic_cast<Kind *>(windows().value(QLatin1String(className)));
}

// The windows a launcher needs before its button can work, of the kinds it prepares.
bool windowsBuilt(const LauncherDef &l)
{
    // Checks the kinds in the same order launch prepares them. A launcher that passes here is
    // dereferenced there without another check.
    const char *w = l.window;
    if (l.invoice)
        return window<InvoiceTarget>(w);
    if (l.stockDocument)
        return window<StockDocumentTarget>(w);
    if (l.codeTable || l.family == Family::CodeShow)
        return window<CodeTableTarget>(w);
    if (l.customer)
        return window<CustomerTarget>(w);
    if (l.deposit)
        return window<DepositTarget>(w);
    // Receipts need the quick-sales lookup as well, because receiptFamily rebuilds its query too.
    if (l.receipt)
        return window<ReceiptTarget>(w) && window<OpenItemsTarget>("TfmQSales");
    if (l.cashbook)
        return window<CashbookTarget>(w);
    if (l.family == Family::BulkAllocation)
        return window<BulkAllocationTarget>(w);
    // The plain families only need some target registered under the name.
    return window<LaunchTarget>(w);
}

db::Table &table(const char *name)
{
    // Row names such as "taSales" are resolved by component name at each launch, so the data
    // module must hold them then.
    db::Table *t = dmRivex->component(QLatin1String(name));
    Q_ASSERT(t);
    return *t;
}

db::DataSource *source(const char *name)
{
    db::DataSource *s = dmRivex->dataSource(QLatin1String(name));
    Q_ASSERT(s);
    return s;
}

// The data source of a table component: "taSales" -> "dsSales".
db::DataSource *sourceOf(const char *tableName)
{
    // For example, "taPurItems" becomes "dsPurItems": the first two characters are dropped and
    // "ds" is put in front.
    return source(("ds" + QByteArray(tableName).mid(2)).constData());
}

// The document a launcher hands its window.
PostingDocument document(const char *type, const char *title, QLatin1String module, bool till)
{
    PostingDocument d;
    d.transType = QLatin1String(type);
    d.title = QLatin1String(title);
    d.module = module;
    d.till = till;
    return d;
}

void printQuestion(const QString &text)
{
    // The print dialog's question is changed only when that dialog exists. The report menus set it
    // on their way in and set it back to the receipt question on their way back.
    if (fmPrintDlg)
        fmPrintDlg->Label1->setText(text);
}

void rebuild(db::Query &q, const char *sql)
{
    // Closed first so the new SQL replaces the old. The query is left closed: bulkAllocation sets
    // the parameter and opens its own queries, and receiptFamily opens neither.
    q.close();
    q.setSql(QString::fromLatin1(sql));
}

// ---- the families -----------------------------------------------------------------------------

void invoiceFamily(const InvoiceRow &r, InvoiceTarget &w)
{
    // The document is set first, then the header filter, the sources and the number field, and the
    // window is shown last, so it opens on the prepared state.
    w.setDocument(document(r.type, r.title, ModuleCode::Inventory, r.till));
    w.setCaption(QString::fromLatin1(r.caption));
    db::Table &header = table(r.header);
    // For example, a cash sale on taSales is filtered on TransType = 'CSL' and on VSP equal to the
    // station's series, so only this station's cash sales are browsed. Purchase documents are
    // filtered on the type alone.
    db::Filter filter = db::Filter::eq(QStringLiteral("TransType"), QLatin1String(r.type));
    if (QLatin1String(r.header) == QLatin1String("taSales"))
        filter = db::Filter::eq(QStringLiteral("VSP"), dmRivex->Station.series) && filter;
    header.setFilter(filter);
    header.setFiltered(true);
    w.setNumberLabel(QString::fromLatin1(r.numberLabel));
    // Both sources are detached first, so the window drops its old bindings before the header and
    // lines are set again.
    if (r.clearSources) {
        w.setActiveSource(nullptr);
        w.setLineSource(nullptr);
    }
    w.setActiveSource(sourceOf(r.header));
    w.setLineSource(sourceOf(r.lines));
    w.setCustomerList(source(r.customers));
    w.showTypedNumber(r.typedNumber);
    if (r.typedNumber) {
        w.setTypedNumber(QString());
        w.focusTypedNumber();
    }
    // The serial-number popup follows the document's lines; like the sources above, it is reset to
    // null first.
    if (fmEdSerialno) {
        fmEdSerialno->setActiveSource(nullptr);
        fmEdSerialno->setActiveSource(sourceOf(r.lines));
    }
    w.show();
}

void stockDocumentFamily(const StockDocumentRow &r, StockDocumentTarget &w)
{
    // Stock documents are entered the till's way.
    w.setDocument(document(r.type, r.title, ModuleCode::Inventory, true));
    w.setCaption(QString::fromLatin1(r.caption));
    w.setNumberLabel(QString::fromLatin1(r.numberLabel));
    w.showDestination(r.destination);
    // Issues and transfers are shown at once. Goods received also change the print question and
    // the warehouse label.
    if (!r.goodsReceived) {
        w.show();
        return;
    }
    printQuestion(QStringLiteral("Print GRA?"));
    w.setWarehouseLabel(QStringLiteral("In Warehouse"));
    // Restores the label when show returns or throws, so the next issue or transfer opens on "From
    // Warehouse".
    struct Back
    {
        StockDocumentTarget &w;
        ~Back() { w.setWarehouseLabel(QStringLiteral("From Warehouse")); }
    } back {w};
    w.show();
}

void codeTableFamily(const CodeTableRow &r, CodeTableTarget &w)
{
    db::Table &t = table(r.table);
    if (r.primaryIndex)
        t.setIndexName(QStringLiteral("Primary"));
    w.setTableSource(sourceOf(r.table));
    w.setListField(QStringLiteral("Description"));
    w.setCaption(QString::fromLatin1(r.caption));
    w.setCodeField(QStringLiteral("Code"));
    w.setDescriptionField(QStringLiteral("Description"));
    // The extra field is always cleared and hidden; only the "other" field differs between tables.
    w.setExtraField(QString());
    w.showExtraField(false);
    w.showOther(r.otherLabel != nullptr);
    if (r.otherLabel) {
        w.setOtherLabel(QString::fromLatin1(r.otherLabel));
        w.setOtherField(QString::fromLatin1(r.otherField));
    }
    // Moves to the first row so the window starts at the top of the newly bound table. Nothing is
    // shown here: the caller shows the window.
    t.first();
}

void customerFamily(const CustomerRow &r, CustomerTarget &w)
{
    w.setCaption(QString::fromLatin1(r.caption));
    w.setNameLabel(QString::fromLatin1(r.nameLabel));
    w.setCodeLabel(QString::fromLatin1(r.codeLabel));
    w.setDetailsCaption(QString::fromLatin1(r.group));
    // Debtors and creditors share one window; only the captions and the data source change.
    w.setTableSource(source(r.source));
    w.show();
}

void depositFamily(const DepositRow &r, DepositTarget &w)
{
    w.setDocument(document(r.type, r.title, ModuleCode::Inventory, r.till));
    w.setNumberLabel(QString::fromLatin1(r.numberLabel));
    w.setCaption(QString::fromLatin1(r.caption));
    w.setActiveSource(source(r.source));
    w.show();
}

void receiptFamily(const ReceiptRow &r, ReceiptTarget &w, OpenItemsTarget &lookup)
{
    w.setActiveSource(source(r.source));
    // The customer search dialog, when it exists, is pointed at the clients or suppliers table to
    // match the ledger being entered.
    if (fmQClients)
        fmQClients->QSource.setDataSet(&table(r.lookupTable));
    w.setDocument(document(r.type, r.title, ModuleCode::Inventory, r.till));
    w.setNumberLabel(QString::fromLatin1(r.numberLabel));
    w.setCaption(QString::fromLatin1(r.caption));
    db::Table &header = table(r.header);
    // The header is filtered on the type alone; unlike sales invoices, receipts are not limited to
    // the station's series.
    header.setFilter(db::Filter::eq(QStringLiteral("Transtype"), QLatin1String(r.type)));
    header.setFiltered(true);
    rebuild(w.openItems(), r.openItems);
    rebuild(lookup.openItems(), r.lookupItems);
    w.show();
}

void cashbookFamily(const CashbookRow &r, CashbookTarget &w)
{
    db::Table &cashbook = dmRivex->taCashbook;
    // Because of the type filter, each of the three cash-book buttons browses only its own rows.
    cashbook.setFilter(db::Filter::eq(QStringLiteral("TransType"), QLatin1String(r.type)));
    cashbook.setFiltered(true);
    w.setDocument(document(r.type, r.title, ModuleCode::CashBook, false));
    w.setCaption(QString::fromLatin1(r.caption));
    w.setNumberLabel(QString::fromLatin1(r.numberLabel));
    w.setTypedNumber(QString());
    w.showTypedNumber(r.typedNumber);
    if (r.typedNumber)
        w.focusTypedNumber();
    w.setActiveSource(&dmRivex->dsCashbook);
    // Re-links the journal lines to the cash book with the master fields they already use, so the
    // lines follow the cash-book row being entered.
    dmRivex->taGrlLine.setMasterSource(&dmRivex->dsCashbook, dmRivex->taGrlLine.masterFields());
    // A payment is shown with an empty typed number; receipts and journals go straight through
    // runEntry.
    if (r.typedNumber)
        w.show();
    else
        w.runEntry();
}

void bulkAllocation(BulkAllocationTarget &w)
{
    gAllocationLedger = 0;
    w.setCaption(QStringLiteral("Bulk Receipt Allocation Module"));
    // The customer is whatever row taClients is on when the command runs.
    const QString customer = dmRivex->taClients.fieldByName(u"CUSTNO")->asString();
    // Both queries get the same treatment: new SQL, the customer parameter, then open.
    for (const auto &[q, sql] : {std::pair<db::Query *, const char *> {&w.credits(), bulkCredits},
             {&w.debits(), bulkDebits}}) {
        rebuild(*q, sql);
        q->setParam(QStringLiteral("mcustno"), customer);
        q->open();
    }
    w.setActiveSource(&dmRivex->dsClients);
    w.show();
}

void stockTake(LaunchTarget &w)
{
    db::Table &stocks = dmRivex->taStocks;
    // The stock take works on every stock row, so the filter is lifted for as long as show runs.
    stocks.setFiltered(false);
    struct Again
    {
        db::Table &stocks;
        // Records the exceptions in flight at construction, so db::cleanUp can tell a normal
        // return from unwinding when it filters again.
        int uncaught = std::uncaught_exceptions();
        ~Again()
        {
            db::cleanUp([this] { stocks.setFiltered(true); }, uncaught);
        }
    } again {stocks};
    w.show();
}

} // namespace

void RegisterBackOfficeWindow(const QString &className, LaunchTarget *target)
{
    // A null target removes the name, after which the launcher's button counts as not built.
    if (target)
        windows().insert(className, target);
    else
        windows().remove(className);
}

void RegisterBackOfficeWindow(const QString &className, std::function<void()> show)
{
    // Each call adds a new owned target. Registering the same name again replaces the registry
    // entry, but the older target stays alive in the vector.
    showOnlyTargets().push_back(std::make_unique<ShowOnly>(std::move(show)));
    RegisterBackOfficeWindow(className, showOnlyTargets().back().get());
}

LaunchTarget *BackOfficeWindow(const QString &className)
{
    // Null when nothing is registered under the name.
    return windows().value(className);
}

// ---- the page ---------------------------------------------------------------------------------

TBackOffice::TBackOffice(TVendraMain &main)
    : QObject(&main)
    , m_main(main)
{
    // build creates the buttons that addLaunchers and wire refer to by member, and wire connects
    // every menu button build made. Commands set later are found at click time.
    build(main);
    addLaunchers();
    wire();
}

TBackOffice::~TBackOffice() = default;

void TBackOffice::build(TVendraMain &main)
{
    // Everything is laid out on the main window's MSystem page. The left column and the special
    // menu take one share of the width, and the stacked menus take three.
    QWidget *page = main.MSystem;
    auto *layout = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;
    Panel10 = new QFrame(page);
    Panel10->setObjectName(QStringLiteral("Panel10"));
    auto *column = new QVBoxLayout(Panel10);
    const auto bigButton = [](QWidget *parent, const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(name);
        b->setMinimumHeight(44);
        QFont f = b->font();
        f.setPointSize(12);
        f.setBold(true);
        b->setFont(f);
        return b;
    };
    QPushButton **columnButtons[] = {&sbManager, &sbStocks, &sbDebtors, &sbCreditors, &sbSetup};
    const char *columnNames[][2] = {{"sbManager", "Manager"}, {"sbStocks", "Stock"},
        {"sbDebtors", "Debtors"}, {"sbCreditors", "Creditors"}, {"sbSetup", "Setup"}};
    for (int i = 0; i < 5; ++i) {
        *columnButtons[i] = bigButton(
            Panel10, QLatin1String(columnNames[i][0]), QLatin1String(columnNames[i][1]));
        column->addWidget(*columnButtons[i]);
        // The column buttons are registered by name but not in m_buttonMenu, so they are no menu
        // commands: ApplyMenuRights treats them as built, and only their right decides.
        m_buttons.insert(QLatin1String(columnNames[i][0]), *columnButtons[i]);
    }
    left->addWidget(Panel10);
    left->addStretch(1);
    // The special menu of category "S" users.
    auto *special = new QVBoxLayout(main.pnSpecial);
    auto *title = new QLabel(QStringLiteral("Menu"), main.pnSpecial);
    title->setAlignment(Qt::AlignCenter);
    special->addWidget(title);
    // The special buttons are kept out of m_buttons; ApplyMenuRights enables each one from its
    // target's command alone.
    QPushButton **specials[] = {&S1, &S2, &S3, &S4, &S5};
    const char *specialNames[][2] = {{"S1", "Cash Sales"}, {"S2", "Invoices"},
        {"S3", "Goods Received"}, {"S4", "Transfers"}, {"S5", "Reports"}};
    for (int i = 0; i < 5; ++i) {
        *specials[i] = bigButton(
            main.pnSpecial, QLatin1String(specialNames[i][0]), QLatin1String(specialNames[i][1]));
        special->addWidget(*specials[i]);
    }
    left->addWidget(main.pnSpecial);
    layout->addLayout(left, 1);

    csMenu = new QStackedWidget(page);
    csMenu->setObjectName(QStringLiteral("csMenu"));
    // Lists the members in menuDefs order, since groups[m], menuDefs[m] and csMenu's widget m must
    // be the same menu.
    QGroupBox **groups[] = {&gbStocks, &gbDebtors, &gbCreditors, &gbManager, &gbAccounting,
        &gbSetup, &gbTech, &mnReports, &dbReports, &Streports, &gbCreditorsRpt};
    for (int m = 0; m < MenuCount; ++m) {
        auto *g = new QGroupBox(QLatin1String(menuDefs[m].title), csMenu);
        g->setObjectName(QLatin1String(menuDefs[m].name));
        *groups[m] = g;
        auto *grid = new QGridLayout(g);
        int i = 0;
        for (const ButtonDef &b : menuButtons[m]) {
            QPushButton *button = bigButton(g, QLatin1String(b.name), QLatin1String(b.caption));
            this->*b.member = button;
            // Two buttons per row: the fifth button (i = 4) goes to row 2, column 0.
            grid->addWidget(button, i / 2, i % 2);
            m_buttons.insert(button->objectName(), button);
            m_buttonMenu.insert(button, Menu(m));
            ++i;
        }
        // The technical menu gets the reindex panel below its buttons, hidden until sbtm1 runs.
        if (m == Tech) {
            pnReindex = new QFrame(g);
            pnReindex->setObjectName(QStringLiteral("pnReindex"));
            auto *box = new QVBoxLayout(pnReindex);
            FileList = new QListWidget(pnReindex);
            FileList->setObjectName(QStringLiteral("FileList"));
            ProgressBar1 = new QProgressBar(pnReindex);
            ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
            box->addWidget(FileList);
            box->addWidget(ProgressBar1);
            pnReindex->hide();
            grid->addWidget(pnReindex, i / 2 + 1, 0, 1, 2);
            ++i;
        }
        // The manager reports menu takes over the main window's report selector and reparents it
        // into this box.
        if (m == ManagerReports) {
            main.pnSelector->setParent(g);
            grid->addWidget(main.pnSelector, i / 2 + 1, 0, 1, 2);
            i += 2;
        }
        // For example, the stock menu's ten buttons fill rows 0 to 4 and the stretch goes to row
        // 7, keeping the buttons at the top.
        grid->setRowStretch(i / 2 + 2, 1);
        // Locked menus start disabled and are enabled from the page once they are reached.
        g->setEnabled(!menuDefs[m].lockedInDesign);
        csMenu->addWidget(g);
    }
    layout->addWidget(csMenu, 3);
    // Keyed by button pointer, so the buttons must already be built above.
    for (const auto &[field, buttons] : menuRights)
        for (Button b : buttons)
            m_rightField.insert(this->*b, field);

    // "Add/Edit Groups" chooses the code table on its right click; "Global Setup" and "Upgrade
    // Files" carry the till's "Void Receipt".
    popGroups = new QMenu(page);
    Groups1 = popGroups->addAction(QStringLiteral("Groups"));
    Groups1->setObjectName(QStringLiteral("Groups1"));
    SubGroups1 = popGroups->addAction(QStringLiteral("Sub Groups"));
    SubGroups1->setObjectName(QStringLiteral("SubGroups1"));
    // Each popup button gets both the right click and the context-menu key; each key filter is
    // owned by its button.
    const auto popupOn = [this](QPushButton *b, QMenu *popup) {
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(b, &QWidget::customContextMenuRequested, this,
            [b, popup](const QPoint &p) { popup->popup(b->mapToGlobal(p)); });
        b->installEventFilter(new ContextMenuKey(b));
    };
    popupOn(sbP1, popGroups);
    popupOn(sbS2, main.popSpecial);
    popupOn(sbtm2, main.popSpecial);
    // Every report button of the four report menus carries the detail switch; the last button
    // of each menu is its way back, and the windows and the export among them print no report.
    PrintPreview = new QMenu(page);
    PrintPreview->setObjectName(QStringLiteral("PrintPreview"));
    Print1 = PrintPreview->addAction(QStringLiteral("Summary"));
    Print1->setObjectName(QStringLiteral("Print1"));
    Preview1 = PrintPreview->addAction(QStringLiteral("Detailed"));
    Preview1->setObjectName(QStringLiteral("Preview1"));
    const QList<QPushButton *> notReports = {sbMR7, bbPastel, sbDR9, sbPR14};
    for (QGroupBox *reports : {mnReports, dbReports, Streports, gbCreditorsRpt}) {
        // Direct children come back in creation order, so buttons.back() is the last button made
        // for the menu, its way back.
        const auto buttons = reports->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly);
        for (QPushButton *b : buttons)
            if (b != buttons.back() && !notReports.contains(b))
                popupOn(b, PrintPreview);
    }
}

void TBackOffice::wire()
{
    // The column, special and code-popup handlers run through ui::Application::run, as the menu
    // commands do. Only the detail switch's actions connect straight to their slots.
    const auto on = [this](QPushButton *b, void (TBackOffice::*handler)()) {
        connect(b, &QPushButton::clicked, this,
            [this, handler] { ui::Application::instance()->run([&] { (this->*handler)(); }); });
    };
    on(sbManager, &TBackOffice::sbManagerClick);
    on(sbStocks, &TBackOffice::sbStocksClick);
    on(sbDebtors, &TBackOffice::sbDebtorsClick);
    on(sbCreditors, &TBackOffice::sbCreditorsClick);
    on(sbSetup, &TBackOffice::sbSetupClick);
    on(S1, &TBackOffice::S1Click);
    on(S2, &TBackOffice::S2Click);
    on(S3, &TBackOffice::S3Click);
    on(S4, &TBackOffice::S4Click);
    on(S5, &TBackOffice::S5Click);
    connect(Groups1, &QAction::triggered, this,
        [this] { ui::Application::instance()->run([&] { Groups1Click(); }); });
    connect(SubGroups1, &QAction::triggered, this,
        [this] { ui::Application::instance()->run([&] { SubGroups1Click(); }); });
    connect(Print1, &QAction::triggered, this, &TBackOffice::Print1Click);
    connect(Preview1, &QAction::triggered, this, &TBackOffice::Preview1Click);
    // One connection per menu button. The command is looked up at click time, so commands set
    // after wire (the reports') still run, and a button without one does nothing.
    for (auto it = m_buttonMenu.cbegin(); it != m_buttonMenu.cend(); ++it) {
        const QPushButton *b = it.key();
        connect(b, &QPushButton::clicked, this, [this, b] {
            ui::Application::instance()->run([&] {
                // A click counts only when the button is enabled and inside the menu in front;
                // other routes run commands through RunCommand.
                if (menuCommandOpen(b) && m_commands.contains(b))
                    m_commands.value(b)();
            });
        });
    }
    // The navigation within the page.
    setCommand(&T::sbM8, [this] { sbM8Click(); });
    setCommand(&T::sbA12, [this] { sbA12Click(); });
    setCommand(&T::sbS6, [this] { sbS6Click(); });
    setCommand(&T::sbtm8, [this] { sbtm8Click(); });
    setCommand(&T::sbS7, [this] { sbS7Click(); });
    // The maintenance commands; "Clear Movement" comes with the statements.
    setCommand(&T::sbtm1, [this] { sbtm1Click(); });
    setCommand(&T::sbtm3, [] { PriceReCalc(); });
    setCommand(&T::sbtm5, [] { DumpSerialNumbers(); });
    // The report menus' way in and back; the report commands come with the reports.
    setCommand(&T::sbM10, [this] {
        printQuestion(QStringLiteral("Print Report ?"));
        mnReports->setEnabled(true);
        if (ReportSelector)
            ReportSelector->ShowCurrentShift();
        bringToFront(ManagerReports);
    });
    // The way back sets the receipt question again, relocks the reports menu and unlocks the
    // manager menu.
    setCommand(&T::sbMR10, [this] {
        printQuestion(QStringLiteral("Print Receipt ?"));
        mnReports->setEnabled(false);
        gbManager->setEnabled(true);
        bringToFront(Manager);
    });
    const struct
    {
        Button in, back;
        Menu group, reports;
    } reportMenus[] = {{&T::sbP10, &T::sbPR15, Stocks, StockReports},
        {&T::sbD10, &T::sbDR10, Debtors, DebtorReports},
        {&T::sbC10, &T::sbCR10, Creditors, CreditorReports}};
    // The three other report menus have no lock, so their way in and back only change the print
    // question and the front menu.
    for (const auto &r : reportMenus) {
        const Menu group = r.group, reports = r.reports;
        setCommand(r.in, [this, reports] {
            printQuestion(QStringLiteral("Print Report ?"));
            bringToFront(reports);
        });
        setCommand(r.back, [this, group] {
            printQuestion(QStringLiteral("Print Receipt ?"));
            bringToFront(group);
        });
    }
    connect(csMenu, &QStackedWidget::currentChanged, this, [this](int) {
        // Leaving a locked menu locks it again (not for its own sub-menus, whose way back
        // returns to it).
        QWidget *now = csMenu->currentWidget();
        const bool managerSide = now == gbManager || now == gbAccounting || now == mnReports;
        const bool setupSide = now == gbSetup || now == gbTech;
        // For example, moving from the manager menu to the stock menu disables gbManager and
        // mnReports.
        if (!managerSide) {
            gbManager->setEnabled(false);
            mnReports->setEnabled(false);
        }
        if (!setupSide)
            gbSetup->setEnabled(false);
    });
}

void TBackOffice::addLaunchers()
{
    // Captures the row index, so launch reads launchers[i] at each press.
    for (int i = 0; i < int(std::size(launchers)); ++i)
        setCommand(launchers[i].button, [this, i] { launch(i); });
}

QGroupBox *TBackOffice::menu(Menu m) const
{
    // Relies on csMenu holding only the menu boxes, in Menu order.
    return static_cast<QGroupBox *>(csMenu->widget(m));
}

QPushButton *TBackOffice::button(const QString &name) const
{
    // Null for a name that is not a column or menu button; the special S buttons are not
    // registered.
    return m_buttons.value(name);
}

void TBackOffice::bringToFront(Menu m)
{
    csMenu->setCurrentWidget(menu(m));
}

bool TBackOffice::AskGate(Gate gate)
{
    // The password is read from the company field named by the gate's row each time the gate is
    // asked.
    const GateDef &g = gateDefs[gate];
    const bool accepted = PasswordGate(QLatin1String(g.caption), {CompanyPassword(g.field)}, true,
        g.refusal ? QString::fromLatin1(g.refusal) : QString());
    // Most gates put the password window's title back to the administrator caption afterwards; the
    // last row leaves it as it is.
    if (g.captionBack && fmPassword)
        fmPassword->setWindowTitle(QStringLiteral("Administrator Mode Entry"));
    // An accepted gate is remembered in m_passed. runVia forgets gates passed during its command,
    // while those asked from page clicks stay remembered.
    if (accepted)
        m_passed.insert(gate);
    return accepted;
}

// ---- navigation -------------------------------------------------------------------------------

void TBackOffice::Panel10Enter()
{
    // Relocks the gated menus whenever the left column is used, so each visit to the manager or
    // setup menu asks its password again.
    gbManager->setEnabled(false);
    mnReports->setEnabled(false);
    gbSetup->setEnabled(false);
}

void TBackOffice::PageChanged()
{
    // Returning to the back-office page re-enables the menu stack, but the gated menus stay
    // locked.
    if (m_main.MPages->currentWidget() == m_main.MSystem)
        csMenu->setEnabled(true);
    Panel10Enter();
}

void TBackOffice::sbStocksClick()
{
    Panel10Enter();
    csMenu->setEnabled(true);
    bringToFront(Stocks);
}

void TBackOffice::sbDebtorsClick()
{
    Panel10Enter();
    csMenu->setEnabled(true);
    bringToFront(Debtors);
}

void TBackOffice::sbCreditorsClick()
{
    Panel10Enter();
    csMenu->setEnabled(true);
    bringToFront(Creditors);
}

void TBackOffice::sbManagerClick()
{
    Panel10Enter();
    // The stack is disabled while the password is asked; when the password is refused, the stack
    // stays disabled and the manager box stays locked.
    csMenu->setEnabled(false);
    if (!AskGate(ManagerGate)) {
        gbManager->setEnabled(false);
        return;
    }
    csMenu->setEnabled(true);
    bringToFront(Manager);
    gbManager->setEnabled(true);
}

void TBackOffice::sbSetupClick()
{
    Panel10Enter();
    csMenu->setEnabled(false);
    // The setup menu follows the same pattern as the manager menu, with the setup gate.
    if (!AskGate(SetupGate)) {
        csMenu->setEnabled(false);
        gbSetup->setEnabled(false);
        return;
    }
    csMenu->setEnabled(true);
    bringToFront(Setup);
    gbSetup->setEnabled(true);
}

void TBackOffice::sbM8Click()
{
    if (!AskGate(AccountingGate))
        return;
    bringToFront(Accounting);
    // The left column is disabled while the accounting menu is up; Exit (sbA12) enables it again
    // and returns to the manager menu.
    Panel10->setEnabled(false);
}

void TBackOffice::sbA12Click()
{
    bringToFront(Manager);
    gbManager->setEnabled(true);
    Panel10->setEnabled(true);
}

void TBackOffice::sbS6Click()
{
    // The technical menu has no lock of its own; the gate is asked at each entry.
    if (!AskGate(TechGate))
        return;
    bringToFront(Tech);
}

void TBackOffice::sbtm8Click()
{
    bringToFront(Setup);
    gbSetup->setEnabled(true);
}

void TBackOffice::sbS7Click()
{
    m_main.close(); // the exit sequence decides
}

void TBackOffice::sbtm1Click()
{
    pnReindex->show();
    // The panel is hidden again when reindexing returns or throws.
    struct Hide
    {
        QFrame *panel;
        ~Hide() { panel->hide(); }
    } hide {pnReindex};
    ReindexData(FileList, ProgressBar1);
}

void TBackOffice::S1Click()
{
    // The special buttons run their target's command through RunCommand. That menu is not in
    // front, so the rights along its path are checked and any gates on it are asked.
    RunCommand(&T::sbD9);
}

void TBackOffice::S2Click()
{
    RunCommand(&T::sbD8);
}

void TBackOffice::S3Click()
{
    RunCommand(&T::sbP6);
}

void TBackOffice::S4Click()
{
    RunCommand(&T::sbP9);
}

void TBackOffice::S5Click()
{
    RunCommand(&T::sbA11);
}

// The right-click preparations of "Add/Edit Groups" go the way of their button.
void TBackOffice::Groups1Click()
{
    // Without the code window the action does nothing. With it, the groups preparation runs only
    // if the user may reach "Add/Edit Groups", and the window is not shown; the next click on that
    // button shows what was prepared.
    if (window<CodeTableTarget>("TfmEdCodes"))
        runVia(sbP1, false, [this] { prepareCodes(false); });
}

// Prepares sub-groups the same way, so the next "Add/Edit Groups" click shows the sub-groups.
void TBackOffice::SubGroups1Click()
{
    if (window<CodeTableTarget>("TfmEdCodes"))
        runVia(sbP1, false, [this] { prepareCodes(true); });
}

void TBackOffice::Print1Click()
{
    // The Summary action clears the global detail flag that the reports read; Detailed sets it.
    gDetailedReport = false;
}

void TBackOffice::Preview1Click()
{
    gDetailedReport = true;
}

// ---- rights -----------------------------------------------------------------------------------

bool TBackOffice::hasRight(const QPushButton *button) const
{
    // A button without a right field is always allowed.
    const char *field = m_rightField.value(button);
    if (!field)
        return true;
    db::Table &users = dmRivex->taUsers;
    // A user whose row cannot be found gets no rights at all.
    return !gUserCode.isEmpty() && users.locate(QStringLiteral("USER"), {gUserCode})
        && users.fieldByName(QString::fromLatin1(field))->asBoolean();
}

bool TBackOffice::HasRight(Button button) const
{
    return hasRight(this->*button);
}

void TBackOffice::ApplyMenuRights()
{
    for (QPushButton *b : std::as_const(m_buttons)) {
        // A menu button is enabled only if the user has its right and its command is set with its
        // window registered. The listed commandless buttons count as built, so they follow the
        // rights alone.
        bool built = !m_buttonMenu.contains(b) || commandBuilt(b);
        for (Button without : withoutCommand)
            built = built || b == this->*without;
        b->setEnabled(hasRight(b) && built);
    }
    // The Groups and Sub Groups actions follow the code window alone.
    const bool codes = window<CodeTableTarget>("TfmEdCodes") != nullptr;
    Groups1->setEnabled(codes);
    SubGroups1->setEnabled(codes);
    const std::pair<QPushButton *, Button> specials[]
        = {{S1, &T::sbD9}, {S2, &T::sbD8}, {S3, &T::sbP6}, {S4, &T::sbP9}, {S5, &T::sbA11}};
    for (const auto &[special, target] : specials)
        special->setEnabled(CommandBuilt(target));
}

bool TBackOffice::menuCommandOpen(const QPushButton *b) const
{
    // isEnabled() is false as well when the button's menu or csMenu is locked.
    return b && m_buttonMenu.contains(b) && b->isEnabled() && csMenu->currentWidget()
        && csMenu->currentWidget()->isAncestorOf(b);
}

bool TBackOffice::MenuCommandOpen(Button button) const
{
    return menuCommandOpen(this->*button);
}

bool TBackOffice::rightsOnPath(Menu m) const
{
    // Walks from the menu up through its parents to the left column, requiring the right of each
    // entry button. For the technical menu, that is sbS6 and then sbSetup.
    for (int at = m; at != MenuCount; at = menuDefs[at].parent)
        if (!hasRight(this->*menuDefs[at].entry))
            return false;
    return true;
}

bool TBackOffice::pathOpen(Menu m)
{
    const MenuDef &def = menuDefs[m];
    // Parents are opened first, so a refused manager gate stops the walk before the accounting
    // gate is asked.
    if (def.parent != MenuCount && !pathOpen(def.parent))
        return false;
    if (def.gate == NoGate || m_passed.contains(def.gate))
        return true;
    // A locked menu unlocked on the page needs no second password.
    if (def.lockedInDesign && menu(m)->isEnabled() && csMenu->isEnabled())
        return true;
    return AskGate(def.gate);
}

bool TBackOffice::commandBuilt(const QPushButton *b) const
{
    if (!m_commands.contains(b))
        return false;
    // A launcher button is built only when its window is; any other command only needs to be set.
    for (const LauncherDef &l : launchers)
        if (this->*l.button == b)
            return windowsBuilt(l);
    return true;
}

bool TBackOffice::CommandBuilt(Button button) const
{
    return commandBuilt(this->*button);
}

bool TBackOffice::CommandBuilt(const QString &name) const
{
    return commandBuilt(button(name));
}

bool TBackOffice::mayRunVia(const QPushButton *via, bool own)
{
    // A button clickable in the front menu has already been through its rights and gates on the
    // page.
    if (own && menuCommandOpen(via))
        return true;
    // Buttons outside the menus, such as the left column's, cannot be run this way.
    if (!m_buttonMenu.contains(via))
        return false;
    // Rights are checked along the whole path before any password is asked.
    if (!hasRight(via) || !rightsOnPath(m_buttonMenu.value(via))) {
        ui::dialogs().showMessage(
            QStringLiteral("You do not have Enough Access Rights for this Option !!"));
        return false;
    }
    return pathOpen(m_buttonMenu.value(via));
}

bool TBackOffice::MayRun(Button button)
{
    const QPushButton *b = this->*button;
    // Checks without running the command. Gates asked here stay passed, since only runVia restores
    // m_passed.
    return commandBuilt(b) && mayRunVia(b, true);
}

bool TBackOffice::runVia(const QPushButton *via, bool own, const std::function<void()> &command)
{
    // Gates asked for this command are passed for it alone.
    const QSet<int> kept = m_passed;
    // Restores the set on every exit, including a refusal or an exception thrown by the command.
    struct Restore
    {
        QSet<int> &passed;
        QSet<int> kept;
        ~Restore() { passed = kept; }
    } restore {m_passed, kept};
    if (!mayRunVia(via, own))
        return false;
    command();
    return true;
}

bool TBackOffice::RunCommand(Button button)
{
    const QPushButton *b = this->*button;
    // A button without a command fails commandBuilt, so an empty function is never run.
    return commandBuilt(b) && runVia(b, true, m_commands.value(b));
}

bool TBackOffice::RunCommand(const QString &name)
{
    const QPushButton *b = button(name);
    // An unknown name gives false.
    return b && commandBuilt(b) && runVia(b, true, m_commands.value(b));
}

void TBackOffice::setCommand(Button button, std::function<void()> command)
{
    // Replaces any command already set for the button; the menu connections read it at click time.
    m_commands.insert(this->*button, std::move(command));
}

void TBackOffice::setDailySalesByGroup(std::function<void()> command)
{
    m_dailySalesByGroup = std::move(command);
}

bool TBackOffice::RunDailySalesByGroup()
{
    // Runs as if from "Daily Sales List" (sbMR3): that button's rights and its menu path's gates
    // apply, although the button itself runs another command.
    return m_dailySalesByGroup && runVia(sbMR3, false, m_dailySalesByGroup);
}

// ---- launchers --------------------------------------------------------------------------------

void TBackOffice::launch(int index)
{
    const LauncherDef &l = launchers[index];
    // The launcher's own gate (goods received, backup, reprint) is asked at each press; launch
    // does not consult m_passed.
    if (l.gate != NoGate && !AskGate(l.gate))
        return;
    // A window that is not there, or not of the kind the launcher prepares, is not built.
    if (!windowsBuilt(l))
        return;
    const char *name = l.window;
    if (l.invoice)
        invoiceFamily(*l.invoice, *window<InvoiceTarget>(name));
    else if (l.stockDocument)
        stockDocumentFamily(*l.stockDocument, *window<StockDocumentTarget>(name));
    else if (l.codeTable) {
        codeTableFamily(*l.codeTable, *window<CodeTableTarget>(name));
        // Marks the code window as prepared, so a later "Add/Edit Groups" shows this table instead
        // of resetting to groups.
        m_codesPrepared = true;
        // Shown here because codeTableFamily only prepares the window.
        window<CodeTableTarget>(name)->show();
    } else if (l.customer)
        customerFamily(*l.customer, *window<CustomerTarget>(name));
    else if (l.deposit)
        depositFamily(*l.deposit, *window<DepositTarget>(name));
    else if (l.receipt)
        receiptFamily(
            *l.receipt, *window<ReceiptTarget>(name), *window<OpenItemsTarget>("TfmQSales"));
    else if (l.cashbook)
        cashbookFamily(*l.cashbook, *window<CashbookTarget>(name));
    else
        launchWindow(index);
}

void TBackOffice::launchWindow(int index)
{
    const LauncherDef &l = launchers[index];
    const char *name = l.window;
    // windowsBuilt has already confirmed a target of the needed kind, so the casts below are not
    // checked again.
    LaunchTarget &w = *window<LaunchTarget>(name);
    switch (l.family) {
    case Family::Show:
        w.show();
        break;
    case Family::CodeShow: {
        auto &codes = *window<CodeTableTarget>(name);
        // Groups are prepared only the first time or when the window reports it is not configured.
        // Otherwise the table last prepared, by any code-table button or by the popup, is shown.
        if (!m_codesPrepared || !codes.configured()) {
            codeTableFamily(groupTable, codes);
            m_codesPrepared = true;
        }
        codes.show();
        break;
    }
    case Family::Journal:
        // A window that is not a DocumentTarget still gets runEntry, just without the journal
        // document.
        if (auto *journal = dynamic_cast<DocumentTarget *>(&w))
            journal->setDocument(
                document("JRN", "Manual G/Ledger Journal", ModuleCode::Inventory, false));
        w.runEntry();
        break;
    case Family::BulkAllocation:
        bulkAllocation(*window<BulkAllocationTarget>(name));
        break;
    case Family::StockTake:
        stockTake(w);
        break;
    case Family::ShiftReportSetup: {
        // The manager menu is out of reach while its window is up.
        gbManager->setEnabled(false);
        struct Again
        {
            QGroupBox *menu;
            ~Again() { menu->setEnabled(true); }
        } again {gbManager};
        w.show();
        break;
    }
    }
}

void TBackOffice::prepareCodes(bool subGroups)
{
    codeTableFamily(
        subGroups ? subGroupTable : groupTable, *window<CodeTableTarget>("TfmEdCodes"));
    // Read by the CodeShow launcher.
    m_codesPrepared = true;
}

// ---- attaching --------------------------------------------------------------------------------

void AttachBackOffice()
{
    // Only one page may exist at a time, and it needs the main window.
    Q_ASSERT(VendraMain && !BackOffice);
    BackOffice = new TBackOffice(*VendraMain);
    // Each service calls through the global BackOffice, so the services stay usable only until
    // DetachBackOffice clears them.
    backOfficeServices().applyMenuRights = [] { BackOffice->ApplyMenuRights(); };
    backOfficeServices().pageChanged = [] { BackOffice->PageChanged(); };
    backOfficeServices().managerMenu = [] {
        if (mnSpecial)
            mnSpecial->Execute();
    };
    backOfficeServices().branchUpdate = [] {
        if (fmEdTrans)
            ui::dialogs().showModal(*fmEdTrans);
    };
    // Asks every registered window to cancel its entry and stops at the first that refuses. The
    // order is the hash's, not the order of registration.
    backOfficeServices().cancelEntries = [] {
        for (LaunchTarget *w : windows())
            if (!w->cancelEntry())
                return false;
        return true;
    };
    // Applied once the services are in place. It reads the registry, so windows registered after
    // this keep their buttons disabled until the rights are applied again.
    BackOffice->ApplyMenuRights();
}

void DetachBackOffice()
{
    // The services are cleared before the page is deleted, so no service call reaches a deleted
    // page.
    backOfficeServices().applyMenuRights = nullptr;
    backOfficeServices().pageChanged = nullptr;
    backOfficeServices().managerMenu = nullptr;
    backOfficeServices().branchUpdate = nullptr;
    backOfficeServices().cancelEntries = nullptr;
    delete BackOffice;
    BackOffice = nullptr;
}
