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
    static QHash<QString, LaunchTarget *> registered;
    return registered;
}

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
    static std::vector<std::unique_ptr<ShowOnly>> targets;
    return targets;
}

// ---- the page ---------------------------------------------------------------------------------

struct MenuDef
{
    const char *name;
    const char *title;
    Menu parent; // MenuCount: reached from the left column
    const char *entry; // the button that brings it to the front
    Gate gate; // the gate in front of it
    bool lockedInDesign;
};
const MenuDef menuDefs[] = {
    {"gbStocks", "Stock Menu", Menu::MenuCount, "sbStocks", Gate::NoGate, false},
    {"gbDebtors", "Debtors Menu", Menu::MenuCount, "sbDebtors", Gate::NoGate, false},
    {"gbCreditors", "Creditors Menu", Menu::MenuCount, "sbCreditors", Gate::NoGate, false},
    {"gbManager", "Manager Menu", Menu::MenuCount, "sbManager", Gate::ManagerGate, true},
    {"gbAccounting", "Accounting Menu", Menu::Manager, "sbM8", Gate::AccountingGate, false},
    {"gbSetup", "Setup Menu", Menu::MenuCount, "sbSetup", Gate::SetupGate, true},
    {"gbTech", "Technical Menu", Menu::Setup, "sbS6", Gate::TechGate, false},
    {"mnReports", "Manager Reports", Menu::Manager, "sbM10", Gate::NoGate, true},
    {"dbReports", "Debtors Reports", Menu::Debtors, "sbD10", Gate::NoGate, false},
    {"Streports", "Stock Reports", Menu::Stocks, "sbP10", Gate::NoGate, false},
    {"gbCreditorsRpt", "Creditors Reports", Menu::Creditors, "sbC10", Gate::NoGate, false},
};

struct GateDef
{
    const char *caption;
    const char *field;
    const char *refusal; // null: the access-rights message
    bool captionBack; // "Administrator Mode Entry" afterwards
};
const GateDef gateDefs[] = {
    {"Manager Mode Entry", "MPASSWORD", nullptr, true},
    {"Setup Mode Entry", "SPASSWORD", nullptr, true},
    {"Administrator Mode Entry", "PASSWORD", nullptr, true},
    {"Administrator Mode Entry", "PASSWORD", nullptr, true},
    {"Backup Mode Entry", "BPASSWORD", nullptr, true},
    {"Supervisor Mode Entry", "SPASSWORD", nullptr, true},
    {"Setup Mode Entry", "SPASSWORD", "You are not Authorised to Access this Option !!", false},
};

struct ButtonDef
{
    const char *name;
    const char *caption;
};
const std::vector<ButtonDef> menuButtons[Menu::MenuCount] = {
    {{"sbP1", "Add/Edit Groups"}, {"sbP2", "Add/Edit Items"}, {"sbP3", "Stock Take"},
        {"sbP4", "Stock Purchase"}, {"sbP5", "Int. Stock Issues"}, {"sbP6", "Goods RCVD Entry"},
        {"sbP7", "Warehouse Update"}, {"sbP8", "Sales Orders"}, {"sbP9", "Stock Transfer"},
        {"sbP10", "Stock Reports"}},
    {{"sbD1", "Add/Edit Debtors"}, {"sbD2", "Add/Edit Vehicles"}, {"sbD3", "Deposit Entry"},
        {"sbD4", "Receipt Entry"}, {"sbD5", "Journal Entry"}, {"sbD6", "Debtor Suspend"},
        {"sbD7", "Credit Note"}, {"sbD8", "Sales Invoice"}, {"sbD9", "Cash Sales"},
        {"sbD10", "Reports"}},
    {{"sbC1", "Add/Edit Suppliers"}, {"sbC2", "Payment Entry"}, {"sbC3", "Journal Entry"},
        {"sbc4", "Purchase Invoice"}, {"sbC5", "Purchase Returns"}, {"sbC10", "Reports"}},
    {{"sbM1", "Shift Report Setup"}, {"sbM2", "Payment Types"}, {"sbM3", "Add/Edit Discounts"},
        {"sbM4", "Receipt Message"}, {"sbM5", "Departments"}, {"sbM6", "Add/Edit Category"},
        {"sbM7", "Add/Edit Staff"}, {"sbM8", "[Accounting]"}, {"sbM9", "VAT Update"},
        {"sbM10", "Reports"}},
    {{"sbA1", "G/L Account"}, {"sbA2", "Chart of Accounts"}, {"sbA3", "G/L Journals"},
        {"sbA4", "Invoice"}, {"sbA5", "Delivery Notes"}, {"sbA6", "Credit Notes"},
        {"sbA7", "Cashbook Receipt"}, {"sbA8", "Cashbook Payment"}, {"sbA9", "Cashbook Journal"},
        {"sbA10", "Banks"}, {"sbA11", "Reports"}, {"sbA12", "Exit"}},
    {{"sbS1", "Company Setup"}, {"sbS2", "Global Setup"}, {"sbS3", "Local Setup"},
        {"sbS4", "Unlock Till"}, {"sbS5", "Backup"}, {"sbS6", "Technical Log On"},
        {"sbS7", "Exit to Windows"}, {"sbS8", "Reports"}},
    {{"sbtm1", "Reindex Data"}, {"sbtm2", "Upgrade Files"}, {"sbtm3", "Price Re-Calc"},
        {"sbtm4", "Clear Movement"}, {"sbtm5", "Dump Serial No's"}, {"sbtm6", "Copy Branch Setup"},
        {"sbtm7", "Edit Branch Name"}, {"sbtm8", "<< Back"}},
    {{"sbMR1", "Daily Payout List"}, {"sbMR2", "Daily Drop List"}, {"sbMR3", "Daily Sales List"},
        {"sbMR4", "Daily Shift Report"}, {"sbMR5", "Daily Void Report"},
        {"sbMR6", "Sales/Cost Analysis"}, {"sbMR7", "Sales Analysis"},
        {"sbMR8", "Daily Sales Analysis"}, {"sbMR9", "Summary Shift Rpt"},
        {"bbPastel", "Pastel Link"}, {"sbMR10", "<< Back"}},
    {{"sbDR1", "Transaction Listing"}, {"sbDR2", "Debtors Listing"}, {"sbDR3", "Overdue Accounts"},
        {"sbDR4", "Overlimit Accounts"}, {"sbDR5", "Age Analysis"}, {"sbDR6", "Statements"},
        {"sbDR7", "Debtors Ledger"}, {"sbDR8", "Receipts"}, {"sbDR9", "Deposits"},
        {"sbDR10", "<< Back"}},
    {{"sbPR1", "Stock Status"}, {"sbPR2", "Stock Re-order"}, {"sbPR3", "Trend Analysis"},
        {"sbPR4", "Stock Movement"}, {"sbPR5", "Stock Listing"}, {"sbPR6", "StockTake Forms"},
        {"sbPR7", "Stock Variances"}, {"sbPR8", "Shelf Labels"}, {"sbPR9", "Item Labels"},
        {"sbPR10", "Special Offer List"}, {"sbPR11", "Stock Take"}, {"sbPR12", "Print Barcodes"},
        {"sbPR13", "Serial No's"}, {"sbPR14", "Document Reprint"}, {"sbPR15", "<< BACK"}},
    {{"sbCR1", "Transaction Listing"}, {"sbCR2", "Creditors Listing"}, {"sbCR5", "Age Analysis"},
        {"sbCR6", "Statements"}, {"sbCR7", "Creditors Ledger"}, {"sbCR8", "Payments"},
        {"sbCR9", "Purchases"}, {"sbCR10", "<< Back"}},
};

// Buttons of the page that have no command; they follow the user's rights and do nothing.
// "Shelf Labels" (sbPR8) and "Print Barcodes" (sbPR12) have no function either and stay
// disabled, as every button without a command that is not listed here.
const char *const withoutCommand[] = {"sbD2", "sbS2", "sbS4", "sbS8", "sbtm2", "sbtm6", "sbtm7"};

// Which yes/no field of the user's row enables which buttons.
const std::pair<const char *, std::vector<const char *>> menuRights[] = {
    {"MENU1", {"sbManager"}},
    {"MENU2", {"sbStocks"}},
    {"MENU3", {"sbDebtors"}},
    {"MENU4", {"sbCreditors"}},
    {"MENU5", {"sbSetup"}},
    {"MENU10", {"sbM1", "sbM4"}},
    {"MENU11", {"sbM2", "sbM3", "sbM7", "sbM9"}},
    {"MENU12", {"sbM5"}},
    {"MENU13", {"sbM6"}},
    {"MENU14", {"sbM8"}},
    {"MENU15", {"sbM10"}},
    {"MENU16", {"sbP1", "sbP2", "sbP3", "sbP7"}},
    {"MENU17", {"sbP4", "sbP8"}},
    {"MENU18", {"sbP5"}},
    {"MENU19", {"sbP6"}},
    {"MENU20", {"sbP9"}},
    {"MENU21", {"sbP10"}},
    {"MENU22", {"sbD1", "sbD2", "sbD6"}},
    {"MENU23", {"sbD3", "sbD4", "sbD7"}},
    {"MENU24", {"sbD5"}},
    {"MENU25", {"sbD8"}},
    {"MENU26", {"sbD9"}},
    {"MENU27", {"sbD10"}},
    {"MENU28", {"sbC1"}},
    {"MENU29", {"sbC2"}},
    {"MENU30", {"sbC3"}},
    {"MENU31", {"sbc4"}},
    {"MENU32", {"sbC5"}},
    {"MENU33", {"sbC10"}},
    {"MENU34", {"sbS1"}},
    {"MENU35", {"sbS2"}},
    {"MENU36", {"sbS3"}},
    {"MENU37", {"sbS4"}},
    {"MENU38", {"sbS5"}},
    {"MENU39", {"sbS6"}},
};

// Commands that no button of the page runs go the way of a button: the right-click
// preparations of "Add/Edit Groups" that of their button, the manager's menu's daily sales by
// group that of "Daily Sales List".
QString commandButton(const QString &name)
{
    if (name == QLatin1String("Groups1") || name == QLatin1String("SubGroups1"))
        return QStringLiteral("sbP1");
    if (name == QLatin1String("sbMR3Click"))
        return QStringLiteral("sbMR3");
    return name;
}

const char *rightOf(const QString &button)
{
    for (const auto &[field, buttons] : menuRights)
        for (const char *b : buttons)
            if (button == QLatin1String(b))
                return field;
    return nullptr;
}

// ---- launchers --------------------------------------------------------------------------------

enum class Family {
    Show, // shown with nothing set before
    Invoice,
    StockDocument,
    CodeTable, // prepared, then shown
    CodePrepare, // only prepared (the right-click menu of "Add/Edit Groups")
    CodeShow, // "Add/Edit Groups": shown as last prepared
    Customer,
    Deposit,
    Receipt,
    Cashbook,
    Journal,
    BulkAllocation,
    StockTake,
    ShiftReportSetup,
};

struct LauncherDef
{
    const char *button;
    Family family;
    int row; // the row of the family's own table
    const char *window;
    Gate gate;
};

enum class Posting { Keep, Set, Clear };

struct InvoiceRow
{
    Posting posDocument;
    const char *type, *caption, *title, *header, *numberLabel, *lines, *customers;
    bool typedNumber; // purchase types: the invoice number is typed
    bool clearSources; // both sources are cleared first
    bool posDocumentAfter; // gPosDocument is set again after the window closes
};
const InvoiceRow invoiceRows[] = {
    {Posting::Set, "INV", "Debtors Invoce Entry", "Debtors Invoice", "taSales",
        "Invoice No : ", "taItems", "dsClients", false, false, false},
    {Posting::Set, "DNO", "Delivery Note Entry", "Delivery Note", "taLocal",
        "Delivery No : ", "taOrders", "dsClients", false, false, false},
    {Posting::Keep, "CRN", "Debtors Credit Note Entry", "Debtors Credit Note", "taSales",
        "C/Note No : ", "taItems", "dsClients", false, false, false},
    {Posting::Clear, "CRN", "Credit Note Entry", "Sales Credit Note", "taSales",
        "C/Note No : ", "taItems", "dsClients", false, false, false},
    {Posting::Clear, "INV", "Debtors Invoice Entry", "Debtors Invoice", "taSales",
        "Invoice No : ", "taItems", "dsClients", false, true, false},
    {Posting::Clear, "CSL", "Cash Sale Entry", "Sales Cash Sale", "taSales",
        "C/Sale No : ", "taItems", "dsClients", false, true, true},
    {Posting::Clear, "GRN", "Purchases Invoice Entry", "Purchases Invoice", "taPurchases",
        "GRN No : ", "taPurItems", "dsSuppliers", true, false, false},
    {Posting::Clear, "SRN", "Purchases Returns Entry", "Purchases Returns", "taPurchases",
        "Return No : ", "taPurItems", "dsSuppliers", true, false, false},
};

struct StockDocumentRow
{
    const char *type, *title, *caption, *numberLabel;
    bool destination; // Label3 and cbTo shown
};
const StockDocumentRow stockDocumentRows[] = {
    {"ISS", "Stock Issue (POS)", "Enter Stock Issues", "Issue No :", false},
    {"GRA", "Goods Received Advice (POS)", "Goods Received Entry", "GRA No :", false},
    {"TRN", "Stock Transfer (POS)", "Enter Stock Transfers", "Transfer No :", true},
};

struct CodeTableRow
{
    const char *table, *caption;
    bool primaryIndex;
    const char *otherLabel, *otherField; // null: gbOther hidden
};
const CodeTableRow codeTableRows[] = {
    {"taWhouse", "Add/Edit Warehouse", true, "GL Code", "Department"},
    {"taDepartments", "Add/Edit Departments", true, nullptr, nullptr},
    {"taLocations", "Add/Edit Debtor/Creditor Categories", false, nullptr, nullptr},
    {"taGroups", "Add/Edit Group", true, nullptr, nullptr},
    {"taSubGroups", "Add/Edit Sub-Group", true, "GL Sub-Group", "GLCAT"},
};

struct CustomerRow
{
    const char *caption, *nameLabel, *codeLabel, *group, *source;
};
const CustomerRow customerRows[] = {
    {"Add/Edit a Debtor", "Customer's Name", "Customer Code", "Customer Details", "dsClients"},
    {"Add/Edit a Creditor", "Supplier's Name", "Supplier Code", "Supplier Details", "dsSuppliers"},
};

struct DepositRow
{
    Posting posDocument;
    const char *type, *title, *numberLabel, *caption, *source;
};
const DepositRow depositRows[] = {
    {Posting::Keep, "RCT", "Debtor Deposit (POS)", "Receipt No.", "Debtor Deposits Entry",
        "dsSales"},
    {Posting::Set, "JRN", "Debtor Journal (POS)", "Journal No.", "Debtors Journal Entry",
        "dsSales"},
    {Posting::Set, "JRV", "Creditors Journal (POS)", "Journal No.", "Creditors Journal Entry",
        "dsPurchases"},
};

struct ReceiptRow
{
    const char *source, *lookupTable, *header, *type, *title, *numberLabel, *caption;
    const char *openItems, *lookupItems;
};
const ReceiptRow receiptRows[] = {
    {"dsSales", "taClients", "taSales", "RCT", "Debtor Receipt (POS)", "Receipt No.",
        "Debtors Receipt Entry",
        "Select * from Rvsales\nWhere Custno = :mcustno\nAnd Transst <> 'PD'\n"
        "And (Transtype = 'CSL'\nor Transtype = 'INV')\nAnd Paytype <> 1\n"
        "Order by Transdate,Transtype,Transno",
        "Select * from RvSales\nWhere custno = :mcustno\nAnd Transst <> 'PD'\n"
        "And Transtype <> 'RCT'\nOrder by Transtype, transno,transdate"},
    {"dsPurchases", "taSuppliers", "taPurchases", "PMT", "Creditors Payment (POS)", "Payment No.",
        "Creditors Payment Entry",
        "Select * from RvPurchases\nWhere Custno = :mcustno\nAnd Transst <> 'PD'\n"
        "And Transtype = 'GRN'\nOrder by Transdate,Transtype,Transno",
        "Select * from RvPurchases\nWhere custno = :mcustno\nAnd Transst <> 'PD'\n"
        "And Transtype <> 'PMT'\nOrder by Transtype, transno,transdate"},
};

struct CashbookRow
{
    const char *type;
    bool series; // gNumberSeries := "N"
    const char *caption, *title, *numberLabel;
    bool typedNumber; // txtTransNo shown and active, the window shown without a new row
};
const CashbookRow cashbookRows[] = {
    {"RCT", true, "CashBook Receipt Entry", "CashBook Receipt", "Receipt No. : ", false},
    {"PMT", false, "CashBook Payment Entry", "CashBook Payment", "Payment No. : ", true},
    {"JRN", false, "CashBook Journal Entry", "CashBook Journal", "Journal No. : ", false},
};

// The customer's unpaid credits and debits; the type conditions are grouped, so only unpaid
// rows of this customer are offered, whatever their type.
const char *const bulkCredits
    = "Select Transtype, TransNo, Transdate, TransNet, Custno, Transst, LineNo\nfrom RvSales\n"
      "Where Custno = :mcustno\nAND (transtype = 'RCT'\nOR Transtype = 'CRN'\n"
      "OR Transnet <0)\nAnd Transst = 'NP'\nOrder by Transdate, Transtype, TransNo";
const char *const bulkDebits
    = "Select Transtype, TransNo, Transdate, TransNet, Custno, Transst, LineNo\nfrom RvSales\n"
      "Where Custno = :mcustno\nAnd (transtype = 'INV'\nOR Transtype = 'CSL'\n"
      "OR (Transtype = 'JRN' And Transnet >0))\nAnd Transst = 'NP'\n"
      "Order by Transdate, Transtype, TransNo";

const LauncherDef launchers[] = {
    {"sbP1", Family::CodeShow, 0, "TfmEdCodes", Gate::NoGate},
    {"sbP2", Family::Show, 0, "TfmEdProduct", Gate::NoGate},
    {"sbP3", Family::StockTake, 0, "TfmEdStockTake", Gate::NoGate},
    {"sbP4", Family::Show, 0, "TfmEdPurchases", Gate::NoGate},
    {"sbP5", Family::StockDocument, 0, "TfmEdStockTransfer", Gate::NoGate},
    {"sbP6", Family::StockDocument, 1, "TfmEdStockTransfer", Gate::GoodsGate},
    {"sbP7", Family::CodeTable, 0, "TfmEdCodes", Gate::NoGate},
    {"sbP8", Family::Show, 0, "TfmEdOrders", Gate::NoGate},
    {"sbP9", Family::StockDocument, 2, "TfmEdStockTransfer", Gate::NoGate},
    {"sbD1", Family::Customer, 0, "TfmEdCustomer", Gate::NoGate},
    {"sbD3", Family::Deposit, 0, "TfmEdDeposits", Gate::NoGate},
    {"sbD4", Family::Receipt, 0, "TfmEdReceipts", Gate::NoGate},
    {"sbD5", Family::Deposit, 1, "TfmEdDeposits", Gate::NoGate},
    {"sbD6", Family::Show, 0, "TfmSuspend", Gate::NoGate},
    {"sbD7", Family::Invoice, 3, "TfmEdInvoice2", Gate::NoGate},
    {"sbD8", Family::Invoice, 4, "TfmEdInvoice2", Gate::NoGate},
    {"sbD9", Family::Invoice, 5, "TfmEdInvoice2", Gate::NoGate},
    {"sbDR9", Family::BulkAllocation, 0, "TfmEdBulkAllocate", Gate::NoGate},
    {"sbC1", Family::Customer, 1, "TfmEdCustomer", Gate::NoGate},
    {"sbC2", Family::Receipt, 1, "TfmEdReceipts", Gate::NoGate},
    {"sbC3", Family::Deposit, 2, "TfmEdDeposits", Gate::NoGate},
    {"sbc4", Family::Invoice, 6, "TfmEdInvoice2", Gate::NoGate},
    {"sbC5", Family::Invoice, 7, "TfmEdInvoice2", Gate::NoGate},
    {"sbM1", Family::ShiftReportSetup, 0, "TfmEdShiftRpt", Gate::NoGate},
    {"sbM2", Family::Show, 0, "TfmEdPaytypes", Gate::NoGate},
    {"sbM3", Family::Show, 0, "TfmEdDiscounts", Gate::NoGate},
    {"sbM4", Family::Show, 0, "TfmEdMessage", Gate::NoGate},
    {"sbM5", Family::CodeTable, 1, "TfmEdCodes", Gate::NoGate},
    {"sbM6", Family::CodeTable, 2, "TfmEdCodes", Gate::NoGate},
    {"sbM7", Family::Show, 0, "TfmEdEmployees", Gate::NoGate},
    {"sbM9", Family::Show, 0, "TfmEdVat", Gate::NoGate},
    {"sbA1", Family::Show, 0, "TfmEdAccount", Gate::NoGate},
    {"sbA2", Family::Show, 0, "TfmEdCategories", Gate::NoGate},
    {"sbA3", Family::Journal, 0, "TfmEdGJournal", Gate::NoGate},
    {"sbA4", Family::Invoice, 0, "TfmEdInvoice2", Gate::NoGate},
    {"sbA5", Family::Invoice, 1, "TfmEdInvoice2", Gate::NoGate},
    {"sbA6", Family::Invoice, 2, "TfmEdInvoice2", Gate::NoGate},
    {"sbA7", Family::Cashbook, 0, "TfmEdCashbook", Gate::NoGate},
    {"sbA8", Family::Cashbook, 1, "TfmEdCashbook", Gate::NoGate},
    {"sbA9", Family::Cashbook, 2, "TfmEdCashbook", Gate::NoGate},
    {"sbA10", Family::Show, 0, "TfmEdBank", Gate::NoGate},
    {"sbS1", Family::Show, 0, "TfmEdSetup", Gate::NoGate},
    {"sbS3", Family::Show, 0, "TfmLocalSetup", Gate::NoGate},
    {"sbS5", Family::Show, 0, "TfmBackup", Gate::BackupGate},
    {"sbPR14", Family::Show, 0, "TfmEdDocuments", Gate::ReprintGate},
    {"Groups1", Family::CodePrepare, 3, "TfmEdCodes", Gate::NoGate},
    {"SubGroups1", Family::CodePrepare, 4, "TfmEdCodes", Gate::NoGate},
};

const LauncherDef *launcherOf(const QString &button)
{
    for (const LauncherDef &l : launchers)
        if (button == QLatin1String(l.button))
            return &l;
    return nullptr;
}

// The windows a launcher needs before its button can work.
bool windowsBuilt(const LauncherDef &l)
{
    if (!windows().value(QLatin1String(l.window)))
        return false;
    if (l.family == Family::Receipt)
        return windows().value(QStringLiteral("TfmQSales")) != nullptr;
    return true;
}

db::Table &table(const char *name)
{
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
    return source(("ds" + QByteArray(tableName).mid(2)).constData());
}

void setPosting(Posting p)
{
    if (p != Posting::Keep)
        gPosDocument = p == Posting::Set;
}

void printQuestion(const QString &text)
{
    if (fmPrintDlg)
        fmPrintDlg->Label1->setText(text);
}

void rebuild(db::Query *q, const char *sql)
{
    Q_ASSERT(q);
    q->close();
    q->setSql(QString::fromLatin1(sql));
}

// ---- the families -----------------------------------------------------------------------------

void invoiceFamily(const InvoiceRow &r, LaunchTarget &w)
{
    setPosting(r.posDocument);
    gModule = QStringLiteral("IN");
    gTransType = QLatin1String(r.type);
    gNumberSeries = QStringLiteral("N");
    w.set(QStringLiteral("Caption"), QString::fromLatin1(r.caption));
    gTransTitle = QLatin1String(r.title);
    db::Table &header = table(r.header);
    db::Filter filter = db::Filter::eq(QStringLiteral("TransType"), QLatin1String(r.type));
    if (QLatin1String(r.header) == QLatin1String("taSales"))
        filter = db::Filter::eq(QStringLiteral("VSP"), gVsp) && filter;
    header.setFilter(filter);
    header.setFiltered(true);
    w.set(QStringLiteral("Label2.Caption"), QString::fromLatin1(r.numberLabel));
    if (r.clearSources) {
        w.set(QStringLiteral("ActiveSource"), static_cast<db::DataSource *>(nullptr));
        w.set(QStringLiteral("DataSource"), static_cast<db::DataSource *>(nullptr));
    }
    w.set(QStringLiteral("ActiveSource"), sourceOf(r.header));
    w.set(QStringLiteral("DataSource"), sourceOf(r.lines));
    w.set(QStringLiteral("dbCustLook.ListSource"), source(r.customers));
    w.set(QStringLiteral("txtInvoiceNo.Visible"), r.typedNumber);
    if (r.typedNumber) {
        w.set(QStringLiteral("txtInvoiceNo.Text"), QString());
        w.set(QStringLiteral("ActiveControl"), QStringLiteral("txtInvoiceNo"));
    }
    if (fmEdSerialno) {
        fmEdSerialno->setActiveSource(nullptr);
        fmEdSerialno->setActiveSource(sourceOf(r.lines));
    }
    w.show();
    if (r.posDocumentAfter)
        gPosDocument = true;
}

void stockDocumentFamily(const StockDocumentRow &r, LaunchTarget &w, bool goodsReceived)
{
    gModule = QStringLiteral("IN");
    gSkipLinePosting = true;
    gTransType = QLatin1String(r.type);
    gTransTitle = QLatin1String(r.title);
    w.set(QStringLiteral("Caption"), QString::fromLatin1(r.caption));
    w.set(QStringLiteral("Last.Caption"), QString::fromLatin1(r.numberLabel));
    w.set(QStringLiteral("Label3.Visible"), r.destination);
    w.set(QStringLiteral("cbTo.Visible"), r.destination);
    if (!goodsReceived) {
        w.show();
        return;
    }
    printQuestion(QStringLiteral("Print GRA?"));
    w.set(QStringLiteral("Label2.Caption"), QStringLiteral("In Warehouse"));
    struct Back
    {
        LaunchTarget &w;
        ~Back() { w.set(QStringLiteral("Label2.Caption"), QStringLiteral("From Warehouse")); }
    } back {w};
    w.show();
}

void codeTableFamily(const CodeTableRow &r, LaunchTarget &w)
{
    db::Table &t = table(r.table);
    if (r.primaryIndex)
        t.setIndexName(QStringLiteral("Primary"));
    w.set(QStringLiteral("ActiveSource"), sourceOf(r.table));
    w.set(QStringLiteral("ActiveSource.Enabled"), true);
    w.set(QStringLiteral("List.Columns[1].FieldName"), QStringLiteral("Description"));
    w.set(QStringLiteral("Caption"), QString::fromLatin1(r.caption));
    w.set(QStringLiteral("DBEdit1.DataField"), QStringLiteral("Code"));
    w.set(QStringLiteral("DBEdit2.DataField"), QStringLiteral("Description"));
    w.set(QStringLiteral("DBEdit5.DataField"), QString());
    w.set(QStringLiteral("DBEdit5.Visible"), false);
    w.set(QStringLiteral("Label5.Visible"), false);
    w.set(QStringLiteral("gbOther.Visible"), r.otherLabel != nullptr);
    if (r.otherLabel) {
        w.set(QStringLiteral("Label3.Caption"), QString::fromLatin1(r.otherLabel));
        w.set(QStringLiteral("DBEdit3.DataField"), QString::fromLatin1(r.otherField));
    }
    t.first();
}

void customerFamily(const CustomerRow &r, LaunchTarget &w)
{
    w.set(QStringLiteral("Caption"), QString::fromLatin1(r.caption));
    w.set(QStringLiteral("Label2.Caption"), QString::fromLatin1(r.nameLabel));
    w.set(QStringLiteral("Label1.Caption"), QString::fromLatin1(r.codeLabel));
    w.set(QStringLiteral("CusData.Caption"), QString::fromLatin1(r.group));
    w.set(QStringLiteral("ActiveSource"), source(r.source));
    w.show();
}

void depositFamily(const DepositRow &r, LaunchTarget &w)
{
    setPosting(r.posDocument);
    gTransType = QLatin1String(r.type);
    gNumberSeries = QStringLiteral("N");
    gTransTitle = QLatin1String(r.title);
    w.set(QStringLiteral("Label1.Caption"), QString::fromLatin1(r.numberLabel));
    w.set(QStringLiteral("Caption"), QString::fromLatin1(r.caption));
    w.set(QStringLiteral("ActiveSource"), source(r.source));
    w.show();
}

void receiptFamily(const ReceiptRow &r, LaunchTarget &w)
{
    w.set(QStringLiteral("ActiveSource"), source(r.source));
    if (fmQClients)
        fmQClients->QSource.setDataSet(&table(r.lookupTable));
    gTransType = QLatin1String(r.type);
    gNumberSeries = QStringLiteral("N");
    gTransTitle = QLatin1String(r.title);
    w.set(QStringLiteral("Label1.Caption"), QString::fromLatin1(r.numberLabel));
    w.set(QStringLiteral("Caption"), QString::fromLatin1(r.caption));
    db::Table &header = table(r.header);
    header.setFilter(db::Filter::eq(QStringLiteral("Transtype"), gTransType));
    header.setFiltered(true);
    rebuild(w.query(QStringLiteral("Query1")), r.openItems);
    LaunchTarget *lookup = BackOfficeWindow(QStringLiteral("TfmQSales"));
    rebuild(lookup->query(QStringLiteral("Query1")), r.lookupItems);
    w.show();
}

void cashbookFamily(const CashbookRow &r, LaunchTarget &w)
{
    gModule = QStringLiteral("CB");
    db::Table &cashbook = dmRivex->taCashbook;
    cashbook.setFilter(db::Filter::eq(QStringLiteral("TransType"), QLatin1String(r.type)));
    cashbook.setFiltered(true);
    gTransType = QLatin1String(r.type);
    if (r.series)
        gNumberSeries = QStringLiteral("N");
    gTransTitle = QLatin1String(r.title);
    w.set(QStringLiteral("Caption"), QString::fromLatin1(r.caption));
    w.set(QStringLiteral("Label7.Caption"), QString::fromLatin1(r.numberLabel));
    w.set(QStringLiteral("txtTransNo.Text"), QString());
    w.set(QStringLiteral("txtTransNo.Visible"), r.typedNumber);
    if (r.typedNumber)
        w.set(QStringLiteral("ActiveControl"), QStringLiteral("txtTransNo"));
    w.set(QStringLiteral("ActiveSource"), &dmRivex->dsCashbook);
    dmRivex->taGrlLine.setMasterSource(&dmRivex->dsCashbook, dmRivex->taGrlLine.masterFields());
    if (r.typedNumber)
        w.show();
    else
        w.runEntry();
}

void bulkAllocation(LaunchTarget &w)
{
    gAllocationLedger = 0;
    w.set(QStringLiteral("Caption"), QStringLiteral("Bulk Receipt Allocation Module"));
    const QString customer = dmRivex->taClients.fieldByName(u"CUSTNO")->asString();
    for (const auto &[name, sql] : {std::pair {"Query1", bulkCredits}, {"Query2", bulkDebits}}) {
        db::Query *q = w.query(QLatin1String(name));
        rebuild(q, sql);
        q->setParam(QStringLiteral("mcustno"), customer);
        q->open();
    }
    w.set(QStringLiteral("ActiveSource"), &dmRivex->dsClients);
    w.show();
}

void stockTake(LaunchTarget &w)
{
    db::Table &stocks = dmRivex->taStocks;
    stocks.setFiltered(false);
    struct Again
    {
        db::Table &stocks;
        ~Again() { stocks.setFiltered(true); }
    } again {stocks};
    w.show();
}

} // namespace

void RegisterBackOfficeWindow(const QString &className, LaunchTarget *target)
{
    if (target)
        windows().insert(className, target);
    else
        windows().remove(className);
}

void RegisterBackOfficeWindow(const QString &className, std::function<void()> show)
{
    showOnlyTargets().push_back(std::make_unique<ShowOnly>(std::move(show)));
    RegisterBackOfficeWindow(className, showOnlyTargets().back().get());
}

LaunchTarget *BackOfficeWindow(const QString &className)
{
    return windows().value(className);
}

void WindowTarget::set(const QString &property, const LaunchValue &value)
{
    if (property == QLatin1String("Caption")) {
        m_window.setWindowTitle(text(value));
        return;
    }
    const auto setter = m_setters.constFind(property);
    Q_ASSERT_X(setter != m_setters.cend(), "WindowTarget::set", qPrintable(property));
    if (setter != m_setters.cend())
        (*setter)(value);
}

int WindowTarget::show()
{
    return ui::dialogs().showModal(m_window);
}

QString WindowTarget::text(const LaunchValue &value)
{
    const auto *s = std::get_if<QString>(&value);
    return s ? *s : QString();
}

db::DataSource *WindowTarget::source(const LaunchValue &value)
{
    const auto *s = std::get_if<db::DataSource *>(&value);
    return s ? *s : nullptr;
}

// ---- the page ---------------------------------------------------------------------------------

TBackOffice::TBackOffice(TVendraMain &main)
    : QObject(&main)
    , m_main(main)
{
    build(main);
    addLaunchers();
    wire();
}

TBackOffice::~TBackOffice() = default;

void TBackOffice::build(TVendraMain &main)
{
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
        m_buttons.insert(QLatin1String(columnNames[i][0]), *columnButtons[i]);
    }
    left->addWidget(Panel10);
    left->addStretch(1);
    // The special menu of category "S" users.
    auto *special = new QVBoxLayout(main.pnSpecial);
    auto *title = new QLabel(QStringLiteral("Menu"), main.pnSpecial);
    title->setAlignment(Qt::AlignCenter);
    special->addWidget(title);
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
            grid->addWidget(button, i / 2, i % 2);
            m_buttons.insert(button->objectName(), button);
            m_buttonMenu.insert(button->objectName(), Menu(m));
            ++i;
        }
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
        if (m == ManagerReports) {
            main.pnSelector->setParent(g);
            grid->addWidget(main.pnSelector, i / 2 + 1, 0, 1, 2);
            i += 2;
        }
        grid->setRowStretch(i / 2 + 2, 1);
        g->setEnabled(!menuDefs[m].lockedInDesign);
        csMenu->addWidget(g);
    }
    layout->addWidget(csMenu, 3);

    // "Add/Edit Groups" chooses the code table on its right click; "Global Setup" and "Upgrade
    // Files" carry the till's "Void Receipt".
    popGroups = new QMenu(page);
    Groups1 = popGroups->addAction(QStringLiteral("Groups"));
    Groups1->setObjectName(QStringLiteral("Groups1"));
    SubGroups1 = popGroups->addAction(QStringLiteral("Sub Groups"));
    SubGroups1->setObjectName(QStringLiteral("SubGroups1"));
    const auto popupOn = [this](QPushButton *b, QMenu *popup) {
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(b, &QWidget::customContextMenuRequested, this,
            [b, popup](const QPoint &p) { popup->popup(b->mapToGlobal(p)); });
        b->installEventFilter(new ContextMenuKey(b));
    };
    popupOn(button(QStringLiteral("sbP1")), popGroups);
    popupOn(button(QStringLiteral("sbS2")), main.popSpecial);
    popupOn(button(QStringLiteral("sbtm2")), main.popSpecial);
    // Every report button of the four report menus carries the detail switch; the last button
    // of each menu is its way back.
    PrintPreview = new QMenu(page);
    PrintPreview->setObjectName(QStringLiteral("PrintPreview"));
    Print1 = PrintPreview->addAction(QStringLiteral("Summary"));
    Print1->setObjectName(QStringLiteral("Print1"));
    Preview1 = PrintPreview->addAction(QStringLiteral("Detailed"));
    Preview1->setObjectName(QStringLiteral("Preview1"));
    for (QGroupBox *reports : {mnReports, dbReports, Streports, gbCreditorsRpt}) {
        const auto buttons = reports->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly);
        for (QPushButton *b : buttons)
            if (b != buttons.back())
                popupOn(b, PrintPreview);
    }
}

void TBackOffice::wire()
{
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
    for (auto it = m_buttonMenu.cbegin(); it != m_buttonMenu.cend(); ++it) {
        const QString name = it.key();
        connect(m_buttons.value(name), &QPushButton::clicked, this, [this, name] {
            ui::Application::instance()->run([&] {
                if (MenuCommandOpen(name) && m_commands.contains(name))
                    m_commands.value(name)();
            });
        });
    }
    // The navigation within the page.
    setCommand(QStringLiteral("sbM8"), [this] { sbM8Click(); });
    setCommand(QStringLiteral("sbA12"), [this] { sbA12Click(); });
    setCommand(QStringLiteral("sbS6"), [this] { sbS6Click(); });
    setCommand(QStringLiteral("sbtm8"), [this] { sbtm8Click(); });
    setCommand(QStringLiteral("sbS7"), [this] { sbS7Click(); });
    // The maintenance commands; "Clear Movement" comes with the statements.
    setCommand(QStringLiteral("sbtm1"), [this] { sbtm1Click(); });
    setCommand(QStringLiteral("sbtm3"), [] { PriceReCalc(); });
    setCommand(QStringLiteral("sbtm5"), [] { DumpSerialNumbers(); });
    // The report menus' way in and back; the report commands come with the reports.
    setCommand(QStringLiteral("sbM10"), [this] {
        printQuestion(QStringLiteral("Print Report ?"));
        mnReports->setEnabled(true);
        if (ReportSelector)
            ReportSelector->ShowCurrentShift();
        bringToFront(ManagerReports);
    });
    setCommand(QStringLiteral("sbMR10"), [this] {
        printQuestion(QStringLiteral("Print Receipt ?"));
        mnReports->setEnabled(false);
        gbManager->setEnabled(true);
        bringToFront(Manager);
    });
    const struct
    {
        const char *in, *back;
        Menu group, reports;
    } reportMenus[]
        = {{"sbP10", "sbPR15", Stocks, StockReports}, {"sbD10", "sbDR10", Debtors, DebtorReports},
            {"sbC10", "sbCR10", Creditors, CreditorReports}};
    for (const auto &r : reportMenus) {
        const Menu group = r.group, reports = r.reports;
        setCommand(QLatin1String(r.in), [this, reports] {
            printQuestion(QStringLiteral("Print Report ?"));
            bringToFront(reports);
        });
        setCommand(QLatin1String(r.back), [this, group] {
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
    for (int i = 0; i < int(std::size(launchers)); ++i)
        setCommand(QLatin1String(launchers[i].button), [this, i] { launch(i); });
}

QGroupBox *TBackOffice::menu(Menu m) const
{
    return static_cast<QGroupBox *>(csMenu->widget(m));
}

QPushButton *TBackOffice::button(const QString &name) const
{
    return m_buttons.value(name);
}

void TBackOffice::bringToFront(Menu m)
{
    csMenu->setCurrentWidget(menu(m));
}

bool TBackOffice::AskGate(Gate gate)
{
    const GateDef &g = gateDefs[gate];
    const bool accepted = PasswordGate(QLatin1String(g.caption), {CompanyPassword(g.field)}, true,
        g.refusal ? QString::fromLatin1(g.refusal) : QString());
    if (g.captionBack && fmPassword)
        fmPassword->setWindowTitle(QStringLiteral("Administrator Mode Entry"));
    if (accepted)
        m_passed.insert(gate);
    return accepted;
}

// ---- navigation -------------------------------------------------------------------------------

void TBackOffice::Panel10Enter()
{
    gbManager->setEnabled(false);
    mnReports->setEnabled(false);
    gbSetup->setEnabled(false);
}

void TBackOffice::PageChanged()
{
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
    struct Hide
    {
        QFrame *panel;
        ~Hide() { panel->hide(); }
    } hide {pnReindex};
    ReindexData(FileList, ProgressBar1);
}

void TBackOffice::S1Click()
{
    RunCommand(QStringLiteral("sbD9"));
}

void TBackOffice::S2Click()
{
    RunCommand(QStringLiteral("sbD8"));
}

void TBackOffice::S3Click()
{
    RunCommand(QStringLiteral("sbP6"));
}

void TBackOffice::S4Click()
{
    RunCommand(QStringLiteral("sbP9"));
}

void TBackOffice::S5Click()
{
    RunCommand(QStringLiteral("sbA11"));
}

void TBackOffice::Groups1Click()
{
    RunCommand(QStringLiteral("Groups1"));
}

void TBackOffice::SubGroups1Click()
{
    RunCommand(QStringLiteral("SubGroups1"));
}

void TBackOffice::Print1Click()
{
    gDetailedReport = false;
}

void TBackOffice::Preview1Click()
{
    gDetailedReport = true;
}

// ---- rights -----------------------------------------------------------------------------------

bool TBackOffice::HasRight(const QString &name) const
{
    const char *field = rightOf(name);
    if (!field)
        return true;
    db::Table &users = dmRivex->taUsers;
    // A user whose row cannot be found gets no rights at all.
    return !gUserCode.isEmpty() && users.locate(QStringLiteral("USER"), {gUserCode})
        && users.fieldByName(QString::fromLatin1(field))->asBoolean();
}

void TBackOffice::ApplyMenuRights()
{
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        const bool allowed = HasRight(it.key());
        bool built = !m_buttonMenu.contains(it.key()) || CommandBuilt(it.key());
        for (const char *b : withoutCommand)
            built = built || it.key() == QLatin1String(b);
        it.value()->setEnabled(allowed && built);
    }
    Groups1->setEnabled(CommandBuilt(QStringLiteral("Groups1")));
    SubGroups1->setEnabled(CommandBuilt(QStringLiteral("SubGroups1")));
    const char *specialTargets[] = {"sbD9", "sbD8", "sbP6", "sbP9", "sbA11"};
    QPushButton *specials[] = {S1, S2, S3, S4, S5};
    for (int i = 0; i < 5; ++i)
        specials[i]->setEnabled(CommandBuilt(QLatin1String(specialTargets[i])));
}

bool TBackOffice::MenuCommandOpen(const QString &name) const
{
    const QPushButton *b = button(name);
    // isEnabled() is false as well when the button's menu or csMenu is locked.
    return b && m_buttonMenu.contains(name) && b->isEnabled() && csMenu->currentWidget()
        && csMenu->currentWidget()->isAncestorOf(b);
}

bool TBackOffice::rightsOnPath(Menu m) const
{
    for (int at = m; at != MenuCount; at = menuDefs[at].parent)
        if (!HasRight(QLatin1String(menuDefs[at].entry)))
            return false;
    return true;
}

bool TBackOffice::pathOpen(Menu m)
{
    const MenuDef &def = menuDefs[m];
    if (def.parent != MenuCount && !pathOpen(def.parent))
        return false;
    if (def.gate == NoGate || m_passed.contains(def.gate))
        return true;
    // A locked menu unlocked on the page needs no second password.
    if (def.lockedInDesign && menu(m)->isEnabled() && csMenu->isEnabled())
        return true;
    return AskGate(def.gate);
}

bool TBackOffice::CommandBuilt(const QString &name) const
{
    if (!m_commands.contains(name))
        return false;
    const LauncherDef *l = launcherOf(name);
    return !l || windowsBuilt(*l);
}

bool TBackOffice::MayRun(const QString &name)
{
    if (!CommandBuilt(name))
        return false;
    if (MenuCommandOpen(name))
        return true;
    const QString via = commandButton(name);
    if (!m_buttonMenu.contains(via))
        return false;
    const auto refuse = [] {
        ui::dialogs().showMessage(
            QStringLiteral("You do not have Enough Access Rights for this Option !!"));
        return false;
    };
    if (!HasRight(name) || !HasRight(via) || !rightsOnPath(m_buttonMenu.value(via)))
        return refuse();
    return pathOpen(m_buttonMenu.value(via));
}

bool TBackOffice::RunCommand(const QString &name)
{
    // Gates asked for this command are passed for it alone.
    const QSet<int> kept = m_passed;
    struct Restore
    {
        QSet<int> &passed;
        QSet<int> kept;
        ~Restore() { passed = kept; }
    } restore {m_passed, kept};
    if (!MayRun(name))
        return false;
    m_commands.value(name)();
    return true;
}

void TBackOffice::setCommand(const QString &name, std::function<void()> command)
{
    m_commands.insert(name, std::move(command));
}

// ---- launchers --------------------------------------------------------------------------------

void TBackOffice::launch(int row)
{
    const LauncherDef &l = launchers[row];
    if (l.gate != NoGate && !AskGate(l.gate))
        return;
    LaunchTarget *w = BackOfficeWindow(QLatin1String(l.window));
    if (!w)
        return;
    switch (l.family) {
    case Family::Show:
        w->show();
        break;
    case Family::Invoice:
        invoiceFamily(invoiceRows[l.row], *w);
        break;
    case Family::StockDocument:
        stockDocumentFamily(stockDocumentRows[l.row], *w, l.row == 1);
        break;
    case Family::CodeTable:
        codeTableFamily(codeTableRows[l.row], *w);
        m_codesPrepared = true;
        w->show();
        break;
    case Family::CodePrepare:
        codeTableFamily(codeTableRows[l.row], *w);
        m_codesPrepared = true;
        break;
    case Family::CodeShow:
        if (!m_codesPrepared || !w->configured()) {
            codeTableFamily(codeTableRows[3], *w);
            m_codesPrepared = true;
        }
        w->show();
        break;
    case Family::Customer:
        customerFamily(customerRows[l.row], *w);
        break;
    case Family::Deposit:
        depositFamily(depositRows[l.row], *w);
        break;
    case Family::Receipt:
        receiptFamily(receiptRows[l.row], *w);
        break;
    case Family::Cashbook:
        cashbookFamily(cashbookRows[l.row], *w);
        break;
    case Family::Journal:
        gTransTitle = QStringLiteral("Manual G/Ledger Journal");
        w->runEntry();
        break;
    case Family::BulkAllocation:
        bulkAllocation(*w);
        break;
    case Family::StockTake:
        stockTake(*w);
        break;
    case Family::ShiftReportSetup: {
        // The manager menu is out of reach while its window is up.
        gbManager->setEnabled(false);
        struct Again
        {
            QGroupBox *menu;
            ~Again() { menu->setEnabled(true); }
        } again {gbManager};
        w->show();
        break;
    }
    }
}

// ---- attaching --------------------------------------------------------------------------------

void AttachBackOffice()
{
    Q_ASSERT(VendraMain && !BackOffice);
    BackOffice = new TBackOffice(*VendraMain);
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
    backOfficeServices().cancelEntries = [] {
        for (LaunchTarget *w : windows())
            if (!w->cancelEntry())
                return false;
        return true;
    };
    BackOffice->ApplyMenuRights();
}

void DetachBackOffice()
{
    backOfficeServices().applyMenuRights = nullptr;
    backOfficeServices().pageChanged = nullptr;
    backOfficeServices().managerMenu = nullptr;
    backOfficeServices().branchUpdate = nullptr;
    backOfficeServices().cancelEntries = nullptr;
    delete BackOffice;
    BackOffice = nullptr;
}
