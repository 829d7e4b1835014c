#include "reports/AccountReportCommands.h"

#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "reports/RptAbcAnal.h"
#include "reports/RptCustomers.h"
#include "reports/RptInvAudit.h"
#include "reports/RptOverdue.h"
#include "reports/RptOverlimit.h"

namespace {

using Line = ReportWindow::Line;

// The documents and accounts of one ledger, and the ledger's caption on the audit trail.
struct Ledger
{
    QString documents, accounts, caption;
};
const Ledger Debtors {
    QStringLiteral("RvSales"), QStringLiteral("RvClients"), QStringLiteral("* DEBTORS LEDGER *")};
const Ledger Creditors {QStringLiteral("RvPurchases"), QStringLiteral("RvSuppliers"),
    QStringLiteral("* CREDITORS LEDGER *")};

template<typename Window> Window &created(Window *window)
{
    if (!window)
        throw db::Error(QStringLiteral("The report windows are not created"));
    return *window;
}

// The audit trail window with its heading and ledger; its line query stays in its own form,
// which reads each document's lines by its internal line number and type.
TfmInvAudit &auditWindow(const QString &heading, const Ledger &ledger)
{
    TfmInvAudit &w = created(fmInvAudit);
    w.SalesPersonGroups = true;
    w.Query2.close();
    w.QRLabel2->caption = heading.toUpper();
    w.QRLabel11->caption = ledger.caption;
    w.Report.title = heading;
    return w;
}

// The ledger's documents of the type condition over the last year in the local currency, with
// the further conditions; a document prints whether or not its account has a row.
std::vector<Line> auditLines(const Ledger &ledger, const QString &shiftColumn,
    const QString &typeCondition, std::vector<Line> conditions)
{
    std::vector<Line> lines
        = {{QStringLiteral("Select TransNo,TransDate,a.CustNo,CustName,TrnsAmount,TransDisc,"
                           "TransVat, TransLevy, TransNet,TransType, VSP,a.Tcurrency, %1"
                           "a.Department, a.Lineno")
                   .arg(shiftColumn)},
            {QStringLiteral("From %1 a").arg(ledger.documents)},
            {QStringLiteral("Left Join %1 b On a.CustNo = b.CustNo").arg(ledger.accounts)},
            {typeCondition}, {QStringLiteral("And TransDate >= :mfromDate")},
            {QStringLiteral("And TransDate <= :mtoDate")},
            {QStringLiteral("And a.Tcurrency = :mcurrency")}};
    lines.insert(lines.end(), conditions.begin(), conditions.end());
    lines.push_back({QStringLiteral("Order By a.Department, TransDate, TransType, TransNo")});
    return lines;
}

void runAudit(
    TfmInvAudit &w, const std::vector<Line> &lines, const QString &param, const QVariant &value)
{
    const QDate today = QDate::currentDate();
    SetReportQuery(w, lines,
        {{QStringLiteral("mfromDate"), today.addDays(-365)}, {QStringLiteral("mtoDate"), today},
            {QStringLiteral("mcurrency"), QStringLiteral("LOC")}, {param, value}});
    RunReportCommand(w);
}

// One document type of a ledger over the last year: receipts, goods received or payments.
void runTypeAudit(const QString &heading, const Ledger &ledger, const QString &type,
    std::vector<Line> conditions = {})
{
    TfmInvAudit &w = auditWindow(heading, ledger);
    w.Query2.setParam(QStringLiteral("mType"), type);
    runAudit(w,
        auditLines(ledger, {}, QStringLiteral("Where TransType = :mType"), std::move(conditions)),
        QStringLiteral("mType"), type);
}

void runListing(const QString &heading, const QString &accounts)
{
    TfmCustomersRpt &w = created(fmCustomersRpt);
    w.QRLabel2->caption = heading.toUpper();
    w.Report.title = heading;
    SetReportQuery(w,
        {{QStringLiteral("Select * from %1").arg(accounts)}, {QStringLiteral("Order by CustNo")}},
        {});
    RunReportCommand(w);
}

} // namespace

// The invoices and cash sales of the report shift (the previous one below level 9, or the one
// typed in the manager reports' selector) at this till; the station's own shift is left as it
// is.
void sbDR1Click()
{
    TfmInvAudit &w = auditWindow(QStringLiteral("Debtors Sales Audit Trail"), Debtors);
    runAudit(w,
        auditLines(Debtors, QStringLiteral("a.Shiftno, "),
            QStringLiteral("Where ((TransType = 'INV') or (TransType = 'CSL'))"),
            {{QStringLiteral("And a.Shiftno = :mshiftno")},
                {QStringLiteral("And a.Tillno = :mtillno"), Line::Till}}),
        QStringLiteral("mshiftno"), TakeReportShift(ReportedShift()));
}

void sbDR2Click()
{
    runListing(QStringLiteral("Debtors Listing"), Debtors.accounts);
}

void sbDR3Click()
{
    TfmOverdueRpt &w = created(fmOverdueRpt);
    w.SetToday();
    RunReportCommand(w);
}

void sbDR4Click()
{
    TfmOverLimitRpt &w = created(fmOverLimitRpt);
    w.SetToday();
    RunReportCommand(w);
}

void sbDR8Click()
{
    runTypeAudit(QStringLiteral("Receipts Audit Trail"), Debtors, QStringLiteral("RCT"),
        {{QStringLiteral("And a.Tillno = :mtillno"), Line::Till}});
}

void sbCR1Click()
{
    runTypeAudit(
        QStringLiteral("Creditors Purchases Audit Trail"), Creditors, QStringLiteral("GRN"));
}

void sbCR2Click()
{
    runListing(QStringLiteral("Creditors Listing"), Creditors.accounts);
}

void sbCR8Click()
{
    runTypeAudit(QStringLiteral("Payment Audit Trail"), Creditors, QStringLiteral("PMT"));
}

// The goods received of the current shift at this till, by warehouse, group and product; the
// window prints its own report and its heading is the sales analysis' again afterwards.
void sbCR9Click()
{
    TfmAbcAnal &w = created(fmAbcAnal);
    w.ShiftGroups = true;
    struct Heading
    {
        report::Label &label;
        ~Heading() { label.caption = QStringLiteral("SALES ANALYSIS REPORT"); }
    } heading {*w.QRLabelHeading};
    gReportCurrency = QStringLiteral("LOC");
    SetReportQuery(w,
        DocumentLines(Creditors.documents, Creditors.accounts, AnalysisColumns,
            {{QStringLiteral("Left Join RvWarehouse g On c.Whouse = g.Code")},
                {QStringLiteral("Where a.Shiftno = :mshiftno")},
                {QStringLiteral("And (a.TransType = 'GRN' )")}, {QStringLiteral("And a.Void = 0")},
                {QStringLiteral("And a.Tcurrency = :mcurrency")},
                {QStringLiteral("And a.Vsp = c.Vsp")},
                {QStringLiteral("And a.Tillno = :mtillno"), Line::Till},
                {QStringLiteral("And c.vsp = :mtvsp")},
                {QStringLiteral("Order by a.Shiftno, c.Whouse, d.GroupA, c.Prod_Code")}}),
        {{QStringLiteral("mshiftno"), dmRivex->Station.shiftNo},
            {QStringLiteral("mcurrency"), gReportCurrency},
            {QStringLiteral("mtvsp"), dmRivex->Station.series}});
    // The order breaks by shift and warehouse, whatever an earlier run by date blanked.
    w.SetGroupExpression(*w.QRGroupShift, true);
    w.SetGroupExpression(*w.QRGroupWhouse, true);
    w.Query1.close();
    w.Query1.open();
    w.QRLabelHeading->caption = QStringLiteral("PURCHASES ANALYSIS REPORT");
    w.QRLabelPeriod->enabled = false;
    gDetailedReport = false;
    PrintOrPreview(w.Report);
}
