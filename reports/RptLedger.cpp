/*
 * Prints the ledger listing from Query1's documents of one currency up to a date, grouped by
 * account code in the query's order. Each detail row's before-print hook gets the row's debit and
 * credit from AgeRow, which is also handed the account's totals, adds their absolute values to the
 * account's debit and credit slots, and hides the row when both are zero. The footer reads the
 * debit, credit, Balance and Aged slots when it prints. m_continued is set after an account's
 * header prints and cleared after its footer, so the column header band repeats the account block
 * only on pages inside an account. runLedger points the query at the debtor or creditor tables and
 * runs it up to today.
 */
#include "reports/RptLedger.h"

#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "reports/ReportCommand.h"

using namespace report;

TfmLedger *fmLedger = nullptr;

namespace {

// The comments column starts 5 points after the credit column ends at 340.
constexpr double DebitAt = 200, CreditAt = 270, CommentsAt = 345, ColumnWidth = 70;

} // namespace

QString TfmLedger::DesignSql()
{
    // There is no lower date bound, so the totals cover every document up to :mtodate; the left
    // join keeps a document whose account is missing, with an empty address block.
    return QStringLiteral(
        "Select a.CustNo,CustName,TransNo,TransType,TransNet,a.Tcurrency,TransDate,Add1,Add2,"
        "Town, Comments, AmountPaid\n"
        "From RvSales a\n"
        "Left Join RvClients b On a.CustNo = b.CustNo\n"
        "Where a.Tcurrency = :mcurrency\n"
        "And Transdate <= :mtodate\n"
        "Order By a.CustNo,TransDate");
}

TfmLedger::TfmLedger()
    : AccountReport(QStringLiteral("Ledger Listing"), Amounts::Full)
{
    Query1.setSql(DesignSql());
    Query1.setParam(QStringLiteral("mcurrency"), QStringLiteral("LOC"));
    const double w = pageWidth();

    Band &head = addStandardPageHeader(QStringLiteral("DEBTORS LEDGER LISTING"), Period::AsAt);
    // The standard header's heading label is found by name and renamed so runLedger can set its
    // caption.
    QRLabel2 = static_cast<Label *>(head.item(u"lblHeading"));
    QRLabel2->name = QStringLiteral("QRLabel2");

    Band &columns = Report.band(BandType::ColumnHeader);
    AddAccountBlock(columns);
    onBand(columns, [this](bool &print) { print = m_continued; });

    Group &byAccount
        = Report.addGroup([this] { return Query1.fieldByName(u"CustNo")->asString(); });
    m_account = &totals(LedgerValues, &byAccount);
    AddAccountBlock(byAccount.header);
    onBand(byAccount.header, {}, [this](bool) { m_continued = true; });

    Band &detail = Report.band(BandType::Detail);
    detail.height = 12;
    Styled(detail.addField({0, 0, 60, 12}, Query1, QStringLiteral("TransDate")));
    Styled(detail.addField({62, 0, 30, 12}, Query1, QStringLiteral("TransType")));
    Styled(detail.addField({94, 0, 100, 12}, Query1, QStringLiteral("TransNo")));
    Styled(detail.addField(
               AmountFrame(DebitAt, 0, ColumnWidth), Query1, QStringLiteral("Debit"), MoneyMask),
        Qt::AlignRight);
    Styled(detail.addField(
               AmountFrame(CreditAt, 0, ColumnWidth), Query1, QStringLiteral("Credit"), MoneyMask),
        Qt::AlignRight);
    Styled(
        detail.addField({CommentsAt, 0, w - CommentsAt, 12}, Query1, QStringLiteral("Comments")));
    onBand(detail, [this](bool &print) {
        // The absolute values go into the totals, so both sums grow whatever sign AgeRow returns;
        // a row worth 0.004 in all is counted but not printed.
        const DebitCredit dc = AgeRow({m_account});
        (*m_account)[Debits] += std::fabs(dc.debit);
        (*m_account)[Credits] += std::fabs(dc.credit);
        print = std::fabs(dc.debit) + std::fabs(dc.credit) >= 0.005;
    });

    Band &foot = byAccount.footer;
    foot.height = 50;
    foot.addShape({DebitAt, 1, CommentsAt - DebitAt, 1}, Shape::HorizontalLine);
    // value(v) builds a closure that reads slot v when the footer prints, not when the band is
    // built.
    const auto value
        = [this](int v) { return [this, v] { return FormatAmount((*m_account)[v]); }; };
    Styled(foot.addExpression(AmountFrame(DebitAt, 3, ColumnWidth), value(Debits)), Qt::AlignRight,
        true);
    Styled(foot.addExpression(AmountFrame(CreditAt, 3, ColumnWidth), value(Credits)),
        Qt::AlignRight, true);
    Styled(foot.addLabel({CommentsAt, 3, 60, 12}, QStringLiteral("BALANCE")), {}, true);
    Styled(foot.addExpression(AmountFrame(CommentsAt + 60, 3, ColumnWidth), value(Balance)),
        Qt::AlignRight, true);
    const char *captions[] = {"Current", "Over 30 Days", "Over 60 Days", "Over 90 Days"};
    const double step = w / 4;
    // captions has four entries, so AgeColumns must not exceed four; each age column takes a
    // quarter of the page less a 6-point gap.
    for (int i = 0; i < AgeColumns; ++i) {
        Styled(foot.addLabel({i * step, 20, step - 6, 12}, captions[i]), Qt::AlignRight);
        Styled(foot.addExpression({i * step, 33, step - 6, 12}, value(Aged + i)), Qt::AlignRight);
    }
    // An account's last page ends its continuation block.
    onBand(foot, {}, [this](bool) { m_continued = false; });

    addStandardPageFooter();
}

void TfmLedger::AddAccountBlock(Band &band)
{
    band.height = 64;
    Styled(band.addLabel({0, 4, 80, 12}, QStringLiteral("Customer Code")), {}, true);
    Styled(band.addField({82, 4, 80, 12}, Query1, QStringLiteral("CustNo")), {}, true);
    Styled(band.addLabel({0, 16, 80, 12}, QStringLiteral("Customer")));
    Styled(band.addField({82, 16, 250, 12}, Query1, QStringLiteral("CustName")));
    Styled(band.addLabel({0, 28, 80, 12}, QStringLiteral("Address")));
    Styled(band.addField({82, 28, 150, 12}, Query1, QStringLiteral("Add1")));
    Styled(band.addField({234, 28, 150, 12}, Query1, QStringLiteral("Add2")));
    Styled(band.addField({386, 28, 100, 12}, Query1, QStringLiteral("Town")));
    const char *captions[] = {"DATE", "TYPE", "NUMBER", "DEBIT", "CREDIT", "COMMENTS"};
    const double at[] = {0, 62, 94, DebitAt, CreditAt, CommentsAt};
    for (int i = 0; i < 6; ++i)
        Styled(
            band.addLabel({at[i], 46, i == 3 || i == 4 ? ColumnWidth - 4 : 60.0, 12}, captions[i]),
            i == 3 || i == 4 ? Qt::AlignRight : Qt::AlignLeft, true);
    // The same block serves the account header and the continuation column header, so both look
    // alike.
    band.addShape({0, 60, pageWidth(), 1}, Shape::HorizontalLine);
}

namespace {

void runLedger(const QString &heading, const QString &documents, const QString &accounts)
{
    if (!fmLedger)
        throw db::Error(QStringLiteral("The ledger window is not created"));
    TfmLedger &w = *fmLedger;
    w.QRLabel2->caption = heading.toUpper();
    w.Query1.close();
    // The query is closed before its text changes; every RvSales and RvClients in the design text
    // is replaced, so the debtor call leaves it as it was and the creditor tables must have the
    // same columns.
    w.Query1.setSql(TfmLedger::DesignSql()
                        .replace(QStringLiteral("RvSales"), documents)
                        .replace(QStringLiteral("RvClients"), accounts));
    w.Query1.setParam(QStringLiteral("mcurrency"), QStringLiteral("LOC"));
    w.Query1.setParam(QStringLiteral("mtodate"), QDate::currentDate());
    w.Query1.open();
    RunReportCommand(w.Report);
}

} // namespace

void sbDR7Click()
{
    runLedger(QStringLiteral("Debtors Ledger Listing"), QStringLiteral("RvSales"),
        QStringLiteral("RvClients"));
}

void sbCR7Click()
{
    runLedger(QStringLiteral("Creditors Ledger Listing"), QStringLiteral("RvPurchases"),
        QStringLiteral("RvSuppliers"));
}
