/*
 * Builds the statement of account window and the helpers that carry balances forward. The report
 * groups Query1 by CustNo, with each account on a new page. The detail handler ages every row into
 * m_account through AgeRow, and the account footer prints the aged buckets and the balance.
 * m_pageCounter and m_continued drive the page numbers and the repeated account block; the page
 * header, the account header and the account footer update them. BalancesBefore sums balances per
 * customer and currency before a cut-off, and PostBalanceRecords writes them as header-only
 * documents inside a transaction the caller must already hold.
 */
#include "reports/RptStatement.h"

#include "data/Codes.h"
#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "reports/ReportCommand.h"

#include <cmath>

using namespace report;

TfmStatement *fmStatement = nullptr;

namespace {

// These are the x positions of the debit, credit and balance columns, each 80 wide.
constexpr double DebitAt = 250, CreditAt = 330, BalanceAt = 410, ColumnWidth = 80;

} // namespace

// sbCR6Click edits this text by exact substring, so "RvSales", "RvClients", "Order By
// a.CustNo,TransDate" and the line break before "Order By" must stay as written. :mtoDate is not
// set by the constructor; each caller sets it before opening.
QString TfmStatement::DebtorsSql()
{
    // A document whose customer has no row still counts, so that its balance is carried
    // forward at a cut-off and not lost with the rows that move to the history.
    return QStringLiteral(
        "Select a.CustNo,CustName,TransNo,TransType,a.TCurrency, TransNet,TransDate,Transst,"
        " Add1,Add2,Town, Comments, AmountPaid\n"
        "From RvSales a\n"
        "Left Join RvClients b On a.CustNo = b.CustNo\n"
        "Where Transdate <= :mtoDate\n"
        "And a.TCurrency = :mcurr\n"
        "Order By a.CustNo,TransDate");
}

TfmStatement::TfmStatement()
    : AccountReport(QString(), Amounts::OpenInSummary)
{
    Query1.setSql(DebtorsSql());
    // Only :mcurr is given a value here.
    Query1.setParam(QStringLiteral("mcurr"), QStringLiteral("LOC"));
    const double w = pageWidth();

    Band &head = Report.band(BandType::PageHeader);
    addCompanyName(head, {0, 0, w, 18});
    double y = 18;
    for (const char16_t *field : {u"ADDRESS1", u"ADDRESS2", u"TELEPHONE"}) {
        Styled(head.addExpression({0, y, w, 12}, companyText(field)), Qt::AlignHCenter, false, 9);
        y += 12;
    }
    QRLabel2 = &addHeading(head, {0, y + 4, w, 16}, QStringLiteral("STATEMENT OF ACCOUNT"));
    QRLabel2->name = QStringLiteral("QRLabel2");
    // The cache grows until index m_pageCounter exists. Each text is built from the cache size at
    // the moment it is pushed, so entry k reads "Page No. : k". For example, a counter of 3 with
    // an empty cache pushes entries 0 to 3 and returns "Page No. : 3".
    Styled(head.addExpression({w - 120, y + 4, 120, 12},
               [this] {
                   // Every statement counts its pages from 1 again: the few texts are made once.
                   while (int(m_pageTexts.size()) <= m_pageCounter)
                       m_pageTexts.push_back(
                           QStringLiteral("Page No. : %1").arg(m_pageTexts.size()));
                   return m_pageTexts[size_t(m_pageCounter)];
               }),
        Qt::AlignRight);
    addCurrency(head, {0, y + 22, w, 14});
    head.height = y + 40;
    // The counter advances only when the header really printed.
    onBand(head, {}, [this](bool printed) {
        if (printed)
            ++m_pageCounter;
    });

    Band &columns = Report.band(BandType::ColumnHeader);
    AddAccountBlock(columns);
    // The account block repeats at the top of a page only while m_continued is true, that is,
    // after the account's own header has printed. An account's first page therefore does not show
    // the block twice.
    onBand(columns, [this](bool &print) { print = m_continued; });

    Group &byAccount = Report.addGroup([this] { return text(u"CustNo"); });
    m_account = &totals(Values, &byAccount);
    // Every account starts on a new page.
    byAccount.header.forceNewPage = true;
    AddAccountBlock(byAccount.header);
    onBand(byAccount.header, {}, [this](bool) { m_continued = true; });

    Band &detail = Report.band(BandType::Detail);
    detail.height = 12;
    Styled(detail.addField({0, 0, 60, 12}, Query1, QStringLiteral("TransDate")));
    Styled(detail.addField({62, 0, 30, 12}, Query1, QStringLiteral("TransType")));
    Styled(detail.addField({94, 0, 80, 12}, Query1, QStringLiteral("TransNo")));
    Styled(detail.addField(
               AmountFrame(DebitAt, 0, ColumnWidth), Query1, QStringLiteral("Debit"), MoneyMask),
        Qt::AlignRight);
    Styled(detail.addField(
               AmountFrame(CreditAt, 0, ColumnWidth), Query1, QStringLiteral("Credit"), MoneyMask),
        Qt::AlignRight);
    Styled(detail.addExpression(AmountFrame(BalanceAt, 0, ColumnWidth),
               [this] { return FormatAmount((*m_account)[Balance]); }),
        Qt::AlignRight);
    // AgeRow adds the row into m_account before the print decision. A row whose debit and credit
    // together are under 0.005 in absolute value is still counted but does not print.
    onBand(detail, [this](bool &print) {
        const DebitCredit dc = AgeRow({m_account});
        print = std::fabs(dc.debit) + std::fabs(dc.credit) >= 0.005;
    });

    Band &foot = byAccount.footer;
    foot.height = 34;
    foot.addShape({0, 2, w, 1}, Shape::HorizontalLine);
    // The captions and values are paired by index. Each takes an equal fifth of the page, starting
    // at i·w/5, and is 6 narrower than its cell.
    const char *captions[] = {"Over 90 Days", "60 Days", "30 Days", "Current", "Balance"};
    const int values[] = {Aged + Over90, Aged + Over60, Aged + Over30, Aged + Current, Balance};
    const double step = w / 5;
    for (int i = 0; i < 5; ++i) {
        Styled(foot.addLabel({i * step, 5, step - 6, 12}, captions[i]), Qt::AlignRight, true);
        const int v = values[i];
        Styled(foot.addExpression({i * step, 19, step - 6, 12},
                   [this, v] { return FormatAmount((*m_account)[v]); }),
            Qt::AlignRight, true);
    }
    // The next statement starts its pages again at 1, without a continuation block.
    onBand(foot, {}, [this](bool) {
        // Setting the counter back to 1 makes the next account's first page read "Page No. : 1";
        // its header then increments the counter after printing.
        m_pageCounter = 1;
        m_continued = false;
    });

    addStandardPageFooter();
}

void TfmStatement::AddAccountBlock(Band &band)
{
    // The block is 86 high. The four address lines end at y = 66, the captions sit at 70, and the
    // rule is drawn at 83.
    band.height = 86;
    Styled(band.addLabel({0, 4, 70, 12}, QStringLiteral("CLIENT CODE")), {}, true);
    Styled(band.addField({72, 4, 80, 12}, Query1, QStringLiteral("CustNo")), {}, true);
    Styled(band.addLabel({BalanceAt - 40, 4, 40, 12}, QStringLiteral("DATE")), {}, true);
    Styled(
        band.addExpression({BalanceAt, 4, ColumnWidth, 12}, [this] { return ReportDateText(); }),
        {}, true);
    double y = 18;
    for (const char *field : {"CustName", "Add1", "Add2", "Town"}) {
        Styled(band.addField({0, y, 250, 12}, Query1, QLatin1String(field)));
        y += 12;
    }
    const char *captions[] = {"DATE", "TYPE", "NUMBER", "DEBIT", "CREDIT", "BALANCE"};
    const double at[] = {0, 62, 94, DebitAt, CreditAt, BalanceAt};
    // The first three captions are 60 wide and left-aligned. The amount captions are ColumnWidth −
    // 4 wide and right-aligned.
    for (int i = 0; i < 6; ++i)
        Styled(band.addLabel({at[i], y + 4, i < 3 ? 60.0 : ColumnWidth - 4, 12}, captions[i]),
            i < 3 ? Qt::AlignLeft : Qt::AlignRight, true);
    band.addShape({0, y + 17, pageWidth(), 1}, Shape::HorizontalLine);
}

// The walk starts at Query1's first row and leaves the cursor at eof. It relies on the rows being
// sorted by CustNo, so each customer is one contiguous run. The result is empty when the query is
// closed.
std::vector<TfmStatement::AccountBalance> TfmStatement::AccountBalances()
{
    std::vector<AccountBalance> out;
    if (!Query1.active())
        return out;
    for (Query1.first(); !Query1.eof(); Query1.next()) {
        const QString custNo = text(u"CustNo");
        if (out.empty() || out.back().custNo != custNo)
            out.push_back({custNo, 0});
        out.back().balance += Row().balance();
    }
    return out;
}

std::vector<TfmStatement::AccountBalance> TfmStatement::BalancesBefore(const QDate &cutoff)
{
    // This is a separate query over every currency. Sorting by CustNo and then TCurrency makes
    // each customer and currency pair one contiguous run, which the loop groups by comparing each
    // row with the last entry.
    db::Query q(&dmRivex->dbRivex);
    q.setSql(QStringLiteral("Select CustNo, TCurrency, TransType, TransNet From RvSales\n"
                            "Where TransDate < :mcutoff\n"
                            "Order By CustNo, TCurrency"));
    q.setParam(QStringLiteral("mcutoff"), cutoff);
    q.open();
    std::vector<AccountBalance> out;
    for (; !q.eof(); q.next()) {
        const QString custNo = q.fieldByName(u"CustNo")->asString();
        const QString currency = q.fieldByName(u"TCurrency")->asString();
        if (out.empty() || out.back().custNo != custNo || out.back().currency != currency)
            out.push_back({custNo, 0, currency});
        const double net = q.fieldByName(u"TransNet")->asFloat();
        // SplitDebitCredit turns the document type and net amount into a debit/credit pair, and
        // only its balance is summed.
        out.back().balance
            += SplitDebitCredit(q.fieldByName(u"TransType")->asString(), net, std::fabs(net))
                   .balance();
    }
    // Balances under 0.005 in absolute value are dropped, so a settled account gets no
    // carried-forward record.
    std::erase_if(out, [](const AccountBalance &b) { return std::fabs(b.balance) < 0.005; });
    return out;
}

PostingDocument TfmStatement::BalanceRecord()
{
    PostingDocument record;
    record.transType = TransType::Journal;
    record.module = ModuleCode::Statement;
    record.title = QStringLiteral("Balance B/F");
    return record;
}

void TfmStatement::PostBalanceRecords(
    const std::vector<AccountBalance> &balances, const QDate &date)
{
    TdmRivex &dm = *dmRivex;
    // The caller must already hold a transaction. Q_ASSERT checks this only in debug builds.
    Q_ASSERT(dm.dbRivex.inTransaction());
    db::Table &sales = dm.taSales;
    for (const AccountBalance &b : balances) {
        // Each balance is a header without lines, worth the balance it carries.
        PostingDocument record = BalanceRecord();
        // A PostingRun is made for each record before its row is inserted and lasts for that loop
        // pass.
        record.totals = DocumentTotals {b.balance, 0, 0, 0, b.balance};
        const PostingRun run(dm, record);
        sales.insert();
        try {
            sales.fieldByName(u"CUSTNO")->setValue(b.custNo);
            sales.fieldByName(u"TRANSDATE")->setValue(date);
            sales.fieldByName(u"TRNSAMOUNT")->setValue(b.balance);
            sales.fieldByName(u"TRANSNET")->setValue(b.balance);
            sales.fieldByName(u"TCURRENCY")->setValue(b.currency);
            // The exchange rate is set only when the currency table is open; otherwise TCURR_RATE
            // is left as the insert made it.
            if (dm.taCurrency.active())
                sales.fieldByName(u"TCURR_RATE")
                    ->setValue(dm.taCurrency
                                   .lookup(QStringLiteral("CODE"), {b.currency},
                                       QStringLiteral("CUR_RATE"))
                                   .toDouble());
            sales.post();
        } catch (...) {
            if (sales.state() != db::DataSetState::Browse)
                sales.cancel();
            throw;
        }
    }
}

void sbDR6Click()
{
    // Without the window there is no query to run, so the call throws db::Error.
    if (!fmStatement)
        throw db::Error(QStringLiteral("The statement window is not created"));
    TfmStatement &w = *fmStatement;
    w.Query1.close();
    w.Query1.setSql(TfmStatement::DebtorsSql());
    // The cut-off date is used when gStatementCutoff is set, otherwise today.
    w.Query1.setParam(
        QStringLiteral("mtoDate"), gStatementCutoff ? gCutoffDate : QDate::currentDate());
    w.Query1.setParam(QStringLiteral("mcurr"), QStringLiteral("LOC"));
    w.Query1.open();
    RunReportCommand(w.Report);
}

void sbCR6Click()
{
    if (!fmStatement)
        throw db::Error(QStringLiteral("The statement window is not created"));
    TfmStatement &w = *fmStatement;
    // The supplier SQL is the customer SQL with its table names and ordering replaced. The
    // selected column names stay as they are, so the supplier tables are read through the same
    // names.
    QString sql = TfmStatement::DebtorsSql()
                      .replace(QStringLiteral("RvSales"), QStringLiteral("RvPurchases"))
                      .replace(QStringLiteral("RvClients"), QStringLiteral("RvSuppliers"))
                      .replace(QStringLiteral("Order By a.CustNo,TransDate"),
                          QStringLiteral("Order By a.CustNo, TransDate, Lineno, TransNo"));
    // Without detail, only open documents remain: the filter goes in just before the ordering. For
    // example, Transnet 100 with Amountpaid 100 gives 0 and is left out.
    if (!gDetailedReport)
        sql.replace(QStringLiteral("\nOrder By"),
            QStringLiteral("\nAnd Abs(Transnet-Amountpaid) >= 0.005\nOrder By"));
    w.Query1.close();
    w.Query1.setSql(sql);
    // Unlike sbDR6Click, this always uses today's date, whatever gStatementCutoff holds.
    w.Query1.setParam(QStringLiteral("mtoDate"), QDate::currentDate());
    w.Query1.setParam(QStringLiteral("mcurr"), QStringLiteral("LOC"));
    w.Query1.open();
    RunReportCommand(w.Report);
}
