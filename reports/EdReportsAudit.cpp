/*
 * Builds the reports of the Audit Trails tab. AuditItemsClick decides whether the code field
 * shows, then runs the selection through the auditItems table. The six document items share
 * auditDocuments, which maps the item and the ReportSource index to a transaction type and a
 * ledger kind in gLedgerKind; that kind picks the tables, labels and filters of the query.
 * Transaction goes to auditTransactions instead. The cash-sale and transaction popups rename their
 * slot, store the choice in gCashSalePayType or AuditType, and run the click again.
 */
#include "reports/EdReportsAudit.h"

#include "data/Data.h"
#include "data/Routines.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "platform/report/Report.h"
#include "platform/ui/DbFormat.h"
#include "reports/EdReportsPick.h"
#include "reports/RptInvAudit.h"
#include "reports/RptTransJournal.h"
#include "reports/RptTransactions.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

using namespace repform;

namespace repform {

// Orders has no entry in auditItems.
const QStringList AuditDesign = {QStringLiteral("Invoice"), QStringLiteral("Credit Note"),
    QStringLiteral("Journal"), QStringLiteral("Receipt"), QStringLiteral("Payment"),
    QStringLiteral("Cash Sale"), QStringLiteral("Transaction"), QStringLiteral("Orders")};

} // namespace repform

const std::vector<TfmRepForm::Item> &TfmRepForm::auditItems()
{
    // Six texts share auditDocuments, which tells them apart by calling selected again.
    static const std::vector<Item> items
        = {{"Invoice", &TfmRepForm::auditDocuments}, {"Credit Note", &TfmRepForm::auditDocuments},
            {"Journal", &TfmRepForm::auditDocuments}, {"Receipt", &TfmRepForm::auditDocuments},
            {"Payment", &TfmRepForm::auditDocuments}, {"Cash Sale", &TfmRepForm::auditDocuments},
            {"Transaction", &TfmRepForm::auditTransactions}};
    return items;
}

void TfmRepForm::AuditItemsClick()
{
    // Cleared before runClick; the builders set it again, CashSalemenu for a non-journal cash sale
    // and TransMenu for transactions.
    AuditItemsPopup = nullptr;
    const QString item = selected(AuditItems, AuditDesign);
    Label6->setText(QStringLiteral("Bank Code"));
    // Receipts, payments and transactions always show the field. A journal shows it only for the
    // Cashbook source, where the query filters on Bank. auditTransactions relabels the field to a
    // warehouse code.
    const bool code = item == QLatin1String("Receipt") || item == QLatin1String("Payment")
        || item == QLatin1String("Transaction")
        || (item == QLatin1String("Journal") && ReportSource.itemIndex() == Cashbook);
    Label6->setVisible(code);
    txtCustomer->setVisible(code);
    runClick(AuditItems, AuditDesign, auditItems());
}

void TfmRepForm::auditDocuments()
{
    const Pick p = pick(true);
    const QString item = selected(AuditItems, AuditDesign);
    const int source = ReportSource.itemIndex();
    // Checked, the journal window is used and sorts by type and number; unchecked, the invoice
    // audit window is used and sorts by department first.
    const bool journal = cbJournal->isChecked();

    // The document type and ledger by item and report source.
    struct Kind
    {
        const char *item, *title;
        // Indexed by the ReportSource index, clamped to 0..3.
        const char *type[4]; // Debtors, Creditors, Cashbook, the rest
        // A null entry keeps whatever gLedgerKind an earlier run left.
        const char *ledger[4]; // null: unchanged
    };
    // Example: a Journal with the Creditors source gives type JRV and ledger CR. With a source
    // past Cashbook it gives an empty type and keeps the earlier gLedgerKind.
    static const Kind kinds[] = {
        {"Invoice", "INVOICE AUDIT TRAIL", {"INV", "GRN", "GRN", "GRN"}, {"DR", "CR", "CR", "CR"}},
        {"Credit Note", "CREDIT NOTE AUDIT TRAIL", {"CRN", "SRN", "SRN", "SRN"},
            {"DR", "CR", "CR", "CR"}},
        {"Journal", "JOURNAL AUDIT TRAIL", {"JRN", "JRV", "JRN", ""}, {"DR", "CR", "CB", nullptr}},
        {"Receipt", "RECEIPT AUDIT TRAIL", {"RCT", "RCT", "RCT", "RCT"}, {"DR", "CB", "CB", "CB"}},
        {"Payment", "PAYMENT AUDIT TRAIL", {"PMT", "PMT", "PMT", "PMT"}, {"CB", "CR", "CB", "CB"}},
        {"Cash Sale", "CASH SALE AUDIT TRAIL", {"CSL", "CSL", "CSL", "CSL"},
            {"DR", "DR", "DR", "DR"}},
    };
    // Item texts are unique, so at most one entry matches; an item not in the table returns before
    // any window is created.
    const Kind *kind = nullptr;
    for (const Kind &k : kinds)
        if (item == QLatin1String(k.item))
            kind = &k;
    if (!kind)
        return;
    // A negative index reads column 0 and any index above 3 reads column 3; for example, index 5
    // uses the column for the rest.
    const int column = std::min(std::max(source, 0), 3);
    const QString type = QLatin1String(kind->type[column]);
    if (kind->ledger[column])
        gLedgerKind = QLatin1String(kind->ledger[column]);
    QString title = QLatin1String(kind->title);
    // Slot 5 holds the text CashSaleMenuClick wrote, so a pay type other than 0 appends that text,
    // put through ProperCase, to the title.
    if (item == QLatin1String("Cash Sale") && !journal) {
        AuditItemsPopup = CashSalemenu;
        if (gCashSalePayType != 0)
            title += QStringLiteral(" - ") + ProperCase(AuditItems.item(5));
    }

    // Both windows are reached through ReportWindow and these two labels, so the query below is
    // written once for either.
    ReportWindow *window;
    report::Label *titleLabel, *ledgerLabel;
    if (journal) {
        TfmTransJournalRpt &w = created(fmTransJournalRpt);
        window = &w;
        titleLabel = w.QRLabel2;
        ledgerLabel = w.QRLabel11;
    } else {
        TfmInvAudit &w = created(fmInvAudit);
        w.SalesPersonGroups = TillReports;
        window = &w;
        titleLabel = w.QRLabel2;
        ledgerLabel = w.QRLabel11;
    }
    titleLabel->caption = title;
    gReportCurrency = p.currency;

    // Anything other than CB or CR reads the sales tables as debtors.
    const bool cashbook = gLedgerKind == QLatin1String("CB");
    const bool creditors = gLedgerKind == QLatin1String("CR");
    // The audit trail reads a document's lines by its internal line number.
    const QString last = journal ? QStringLiteral("a.Ref_no") : QStringLiteral("a.Lineno");
    QStringList lines;
    if (cashbook) {
        ledgerLabel->caption = QStringLiteral("* CASHBOOK LEDGER *");
        // The two cashbook texts select the same columns and differ only in where TransNet and
        // TransLevy sit.
        lines << (type == QLatin1String("RCT")
                ? QStringLiteral("Select TransNo,TransDate,a.CustNo,CustName, TrnsAmount,"
                                 "TransDisc,TransVat, TransLevy, TransNet,TransType, a.TCurrency,"
                                 " a.Department, %1 From RvCashBook a")
                : QStringLiteral("Select TransNo,TransDate,a.CustNo,CustName, TrnsAmount,"
                                 "TransDisc,TransVat,TransNet, TransLevy,TransType, a.TCurrency,"
                                 " a.Department, %1 From RvCashBook a"))
                     .arg(last);
        // Cashbook runs filter on the typed bank code instead of the station's series.
        lines << QStringLiteral("Where TransType = :mType And TransDate >= :mfromDate And "
                                "TransDate <= :mtoDate And a.TCurrency =:mcurrency And Bank = "
                                ":mbank");
    } else {
        ledgerLabel->caption = creditors ? QStringLiteral("* CREDITORS LEDGER *")
                                         : QStringLiteral("* DEBTORS LEDGER *");
        // Journals end with Ref_no, creditors with department and line, and debtors also with till
        // number.
        const QString columns = journal
            ? QStringLiteral("a.Ref_no")
            : (creditors ? QStringLiteral("a.Department, a.Lineno")
                         : QStringLiteral("a.Department,a.Tillno, a.Lineno"));
        lines << QStringLiteral("Select TransNo,TransDate,a.CustNo,CustName,TrnsAmount,TransDisc,"
                                "TransVat, TransLevy, TransNet,TransType, a.Vsp,a.TCurrency, %1"
                                " From %2 a")
                     .arg(columns,
                         creditors ? QStringLiteral("RvPurchases") : QStringLiteral("RvSales"));
        // Every document prints, whether or not its account has a row.
        lines << (creditors ? QStringLiteral("Left Join RvSuppliers b On a.CustNo = b.CustNo")
                            : QStringLiteral("Left Join RvClients b On a.CustNo = b.CustNo"));
        lines << QStringLiteral("Where TransType = :mType And TransDate >= :mfromDate And "
                                "TransDate <= :mtoDate And a.TCurrency=:mcurrency And "
                                "a.vsp=:mtvsp");
    }
    // Till filters apply only to non-journal debtors runs with TillReports set. Example: till 3
    // and pay type 2 add both conditions, while till Z adds neither the till condition nor its
    // binding.
    const bool till = !journal && TillReports && gLedgerKind == QLatin1String("DR");
    const bool byTill = till && dmRivex->Station.tillNo != QLatin1String("Z");
    const bool byPayType = till && gCashSalePayType != 0;
    if (byTill)
        lines << QStringLiteral("And Tillno = :mtillno");
    if (byPayType)
        lines << QStringLiteral("And Paytype = :mpaytype");
    lines << (journal ? QStringLiteral("Order By TransType, TransNo")
                      : QStringLiteral("Order By a.Department, TransType, TransNo, Transdate"));
    window->Report.title = title.toLower();
    setLines(window->Query1, lines);

    db::Query &q = window->Query1;
    q.setParam(QStringLiteral("mType"), type);
    q.setParam(QStringLiteral("mcurrency"), gReportCurrency);
    q.setParam(QStringLiteral("mfromDate"), p.from);
    q.setParam(QStringLiteral("mtoDate"), p.to);
    if (cashbook)
        q.setParam(QStringLiteral("mbank"), txtCustomer->text());
    else
        q.setParam(QStringLiteral("mtvsp"), dmRivex->Station.series);
    if (byTill)
        q.setParam(QStringLiteral("mtillno"), dmRivex->Station.tillNo);
    if (byPayType)
        q.setParam(QStringLiteral("mpaytype"), gCashSalePayType);
    // Query2 is closed before Query1 opens. Only the invoice audit window has mType bound on it.
    window->Query2.close();
    if (!journal)
        window->Query2.setParam(QStringLiteral("mType"), type);
    q.open();
    SetReport(window->Report);
}

// Lists the local stock documents of AuditType within the period. A typed code becomes a warehouse
// filter and is shown on QRLabel6, which is enabled only when a code is given.
void TfmRepForm::auditTransactions()
{
    const Pick p = pick(true);
    Label6->setText(QStringLiteral("Whouse Code"));
    AuditItemsPopup = TransMenu;
    TfmTransactions &w = created(fmTransactions);
    // A document is listed once when any of its lines is in the warehouse.
    QStringList lines = {QStringLiteral("Select * From RvLocal a"),
        QStringLiteral("Where a.TransType = :mType And TransDate >= :mfromDate And TransDate <= "
                       ":mtoDate")};
    w.QRLabel6->enabled = !p.code.isEmpty();
    if (!p.code.isEmpty()) {
        w.QRLabel6->caption = QStringLiteral("Whouse : ") + p.code;
        lines << QStringLiteral("And Exists (Select 1 From RvItems b Where b.Lineno = a.Lineno"
                                " And b.Transtype = a.Transtype And b.Whouse = :mwhouse)")
              << QStringLiteral("Order By a.TransDate, a.TransType, a.TransNo");
    } else {
        lines << QStringLiteral("Order By TransDate, TransType, TransNo");
    }
    setLines(w.Query1, lines);
    // AuditType is the value TransMenuClick last stored, bound to both queries.
    w.Query1.setParam(QStringLiteral("mType"), AuditType);
    w.Query1.setParam(QStringLiteral("mfromDate"), p.from);
    w.Query1.setParam(QStringLiteral("mtoDate"), p.to);
    if (!p.code.isEmpty())
        w.Query1.setParam(QStringLiteral("mwhouse"), p.code);
    w.Query1.open();
    w.Query2.close();
    w.Query2.setParam(QStringLiteral("mType"), AuditType);
    // The title comes from the caption QRLabel2 holds, lowercased.
    w.Report.title = w.QRLabel2->caption.toLower();
    SetReport(w.Report);
}

void TfmRepForm::CashSaleMenuClick(int payType)
{
    // Indexed by the menu's pay type; 0 names the slot for every cash sale.
    const char *texts[] = {"All Cash Sales", "Cash Sales", "Cheque Sales", "C/Card Sales",
        "Voucher Sales", "Credit Sales"};
    // Outside 0..5 nothing is changed.
    if (payType < 0 || payType > 5)
        return;
    // Stored in the global and the member alike, then the slot is renamed and the click rerun. For
    // example, 2 names the slot Cheque Sales, and till runs gain the Paytype condition.
    gCashSalePayType = m_cashSalePayType = payType;
    AuditItems.setItem(5, QLatin1String(texts[payType]));
    AuditItemsClick();
}

void TfmRepForm::TransMenuClick(int item)
{
    struct Kind
    {
        int item;
        const char *type, *text;
    };
    // Only menu items 2 to 4 have an entry; any other value changes nothing. A match sets
    // AuditType, renames slot 6 and reruns the click.
    static const Kind kinds[] = {
        {2, "GRA", "Goods Received"}, {3, "ISS", "Goods Issued"}, {4, "TRN", "Goods Transfered"}};
    for (const Kind &k : kinds)
        if (k.item == item) {
            AuditType = QLatin1String(k.type);
            AuditItems.setItem(6, QLatin1String(k.text));
            AuditItemsClick();
        }
}
