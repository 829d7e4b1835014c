/*
 * Builds the reports of the Financial tab: trial balance, account analysis, journal, profit and
 * loss, balance sheet and budget. FinancialClick shows the code field only for Account Analysis
 * and passes the selection to runClick with financialItems. The trial balance and both statements
 * take an exchange rate from pick into gExchangeRate. The balance sheet first totals the period's
 * profit and loss lines into gPeriodResult and then opens its own lines. An empty statement leaves
 * a reason for it in m_emptyReason.
 */
#include "reports/EdReportsFinancial.h"

#include "data/Data.h"
#include "data/Routines.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbFormat.h"
#include "reports/EdReportsPick.h"
#include "reports/RptAnalysis.h"
#include "reports/RptBudgets.h"
#include "reports/RptJournal.h"
#include "reports/RptProLoss.h"
#include "reports/RptTrialB.h"

#include <QLabel>
#include <QLineEdit>

using namespace repform;

namespace repform {

const QStringList FinancialDesign
    = {QStringLiteral("Trial Balance"), QStringLiteral("Account Analysis"),
        QStringLiteral("Journal Audit Trail"), QStringLiteral("Profit / Loss Account"),
        QStringLiteral("Balance Sheet"), QStringLiteral("Budget")};

} // namespace repform

// Each of the six design texts has a builder here.
const std::vector<TfmRepForm::Item> &TfmRepForm::financialItems()
{
    static const std::vector<Item> items = {{"Trial Balance", &TfmRepForm::trialBalance},
        {"Account Analysis", &TfmRepForm::accountAnalysis},
        {"Journal Audit Trail", &TfmRepForm::journal},
        {"Profit / Loss Account", &TfmRepForm::profitLoss},
        {"Balance Sheet", &TfmRepForm::balanceSheet}, {"Budget", &TfmRepForm::budget}};
    return items;
}

void TfmRepForm::FinancialClick()
{
    const QString item = selected(Financial, FinancialDesign);
    Label6->setText(QStringLiteral("Account Code"));
    const bool code = item == QLatin1String("Account Analysis");
    Label6->setVisible(code);
    txtCustomer->setVisible(code);
    runClick(Financial, FinancialDesign, financialItems());
}

void TfmRepForm::trialBalance()
{
    // The typed rate is read from this pick into gExchangeRate.
    const Pick p = pick(true, true);
    TfmTrialBalance &w = created(fmTrialBalance);
    QStringList lines
        = {QStringLiteral("Select TransNo, TransDate,a.AccountNo, Account,TrnsAmount, Transtype,"
                          " TCurrency"),
            QStringLiteral("from RvGeneral a"),
            QStringLiteral("Left Join RvAcCharts b On a.AccountNo = b.AccountNo"),
            QStringLiteral("Where a.TransNo <> ''"), QStringLiteral("And Transdate >= :mfromDate"),
            QStringLiteral("And Transdate <= :mtoDate")};
    // With no currency, lines of every currency are read; the condition and its binding use the
    // same test.
    if (!p.currency.isEmpty())
        lines << QStringLiteral("And Tcurrency = :mtype");
    lines << QStringLiteral("Order By a.AccountNo,Transdate");
    setLines(w.Query1, lines);
    w.Query1.setParam(QStringLiteral("mfromDate"), p.from);
    w.Query1.setParam(QStringLiteral("mtoDate"), p.to);
    if (!p.currency.isEmpty())
        w.Query1.setParam(QStringLiteral("mtype"), p.currency);
    gExchangeRate = p.rate;
    w.Query1.open();
    SetReport(w.Report);
}

void TfmRepForm::accountAnalysis()
{
    const Pick p = pick(true);
    TfmAnalysis &w = created(fmAnalysis);
    QStringList lines = {QStringLiteral("Select TransNo, Transdate, a.AccountNo, TrnsAmount,"
                                        " Comments,Account,Ref_1,Tcurrency"),
        QStringLiteral("from RvGeneral a"),
        QStringLiteral("Left Join RvAcCharts b On a.AccountNo=b.AccountNo"),
        QStringLiteral("where a.TransNo <> ''"), QStringLiteral("And Transdate >= :mfromdate")};
    if (!p.code.isEmpty())
        lines << QStringLiteral("And a.AccountNo=:maccount");
    lines << QStringLiteral("And Transdate <=:mtodate") << QStringLiteral("And TCurrency = :mtype")
          << QStringLiteral("order by a.AccountNo,Transdate");
    setLines(w.Query1, lines);
    w.Query1.setParam(QStringLiteral("mfromdate"), p.from);
    w.Query1.setParam(QStringLiteral("mtodate"), p.to);
    if (!p.code.isEmpty())
        w.Query1.setParam(QStringLiteral("maccount"), p.code);
    // The currency is always LOC; the picked currency is not read here.
    w.Query1.setParam(QStringLiteral("mtype"), QStringLiteral("LOC"));
    w.Query1.open();
    SetReport(w.Report);
}

void TfmRepForm::journal()
{
    const Pick p = pick(true);
    TfmJournal &w = created(fmJournal);
    // The journal's query text is the window's own. It is closed first so the open below runs
    // again with the new values.
    w.Query1.close();
    w.Query1.setParam(QStringLiteral("mfromDate"), p.from);
    w.Query1.setParam(QStringLiteral("mtoDate"), p.to);
    w.Query1.setParam(QStringLiteral("mtype"), p.currency);
    w.Query1.open();
    SetReport(w.Report);
}

namespace {

// Binds mtype only for a non-empty currency, the same test statementOfAccounts passes to
// StatementLines.
void setStatementParams(db::Query &q, const QDate &from, const QDate &to, const QString &currency)
{
    q.setParam(QStringLiteral("mfromDate"), from);
    q.setParam(QStringLiteral("mtoDate"), to);
    if (!currency.isEmpty())
        q.setParam(QStringLiteral("mtype"), currency);
}

// Why a statement has no line to print: its categories have no account range in the chart,
// or no ledger line of the period falls in their ranges.
QString emptyStatementReason(int mode, const QDate &from, const QDate &to)
{
    // Category codes compare as text. The message below names the same split into 01 to 04 and 05
    // and above.
    db::Query ranges(&dmRivex->dbRivex);
    ranges.setSql(QStringLiteral("Select CatCode From RvCatAccounts Where CatCode %1")
                      .arg(mode == 2 ? QStringLiteral("> '04'") : QStringLiteral("< '05'")));
    ranges.open();
    const QString statement = mode == 2 ? QStringLiteral("The balance sheet")
                                        : QStringLiteral("The profit and loss statement");
    // With no category row the chart is blamed; otherwise the period, with dates formatted by
    // dateToStr.
    if (ranges.isEmpty())
        return QStringLiteral("%1 has nothing to show: the Chart of Accounts has no account "
                              "range in its categories (%2).")
            .arg(statement,
                mode == 2 ? QStringLiteral("05 and above") : QStringLiteral("01 to 04"));
    return QStringLiteral("%1 has nothing to show: no ledger line from %2 to %3 falls in the "
                          "account ranges of its categories.")
        .arg(statement, ui::Application::dateToStr(from), ui::Application::dateToStr(to));
}

} // namespace

void TfmRepForm::profitLoss()
{
    statementOfAccounts(1);
}

void TfmRepForm::balanceSheet()
{
    statementOfAccounts(2);
}

// Mode 1 is the profit and loss statement and mode 2 the balance sheet; the mode is also stored in
// gFinReportMode.
void TfmRepForm::statementOfAccounts(int mode)
{
    const Pick p = pick(true, true);
    TfmProLoss &w = created(fmProLoss);
    gFinReportMode = mode;
    gExchangeRate = p.rate;
    const bool currency = !p.currency.isEmpty();
    // Worked example with rate 1.5 and no currency: lines of +100 LOC, +40 USD and -200 LOC give
    // debits of 100 + 60 = 160 and credits of 200, so gPeriodResult = -40.
    if (mode == 2) {
        // The period's result, from the profit and loss lines; without a currency, amounts in
        // another currency count at the rate typed.
        setLines(w.Query2, TfmProLoss::StatementLines(1, currency));
        setStatementParams(w.Query2, p.from, p.to, p.currency);
        w.Query2.open();
        double debits = 0, credits = 0;
        for (w.Query2.first(); !w.Query2.eof(); w.Query2.next()) {
            double amount = w.Query2.fieldByName(u"TrnsAmount")->asFloat();
            if (!currency
                && w.Query2.fieldByName(u"TCurrency")->asString().trimmed()
                    != QLatin1String("LOC"))
                amount *= gExchangeRate;
            // Debits add positive amounts and credits subtract negative ones, so both totals stay
            // positive; a zero amount changes neither.
            if (amount > 0)
                debits += amount;
            else
                credits -= amount;
        }
        gPeriodResult = debits - credits;
    }
    // Query2 has already been read, so gPeriodResult is set before this query opens and the report
    // is handed over.
    setLines(w.Query1, TfmProLoss::StatementLines(mode, currency));
    setStatementParams(w.Query1, p.from, p.to, p.currency);
    if (mode == 2) {
        w.QRLabelHeading->caption = QStringLiteral("BALANCE SHEET");
        w.Report.title = QStringLiteral("Balance Sheet");
        w.QRLabelResult->caption = QStringLiteral("Balance Carried Forward ");
    } else {
        w.QRLabelHeading->caption = QStringLiteral("PROFIT & LOSS STATEMENT");
        w.Report.title = QStringLiteral("Profit & Loss Statement");
        w.QRLabelResult->caption = QStringLiteral("Net Profit / (Loss) ");
    }
    w.Query1.open();
    SetReport(w.Report);
    // The reason is written only when the statement query returns no rows.
    if (w.Query1.isEmpty())
        m_emptyReason = emptyStatementReason(mode, p.from, p.to);
}

void TfmRepForm::budget()
{
    // Budget takes no dates or currency; its window's query is reopened as it stands.
    TfmBudgets &w = created(fmBudgets);
    reopen(w.Query1);
    SetReport(w.Report);
}
