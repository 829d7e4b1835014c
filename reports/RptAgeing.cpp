/*
 * Prints the debtors or creditors ageing analysis: documents up to :mtodate in one currency,
 * grouped by a category column and by account, with each row's balance placed in the column of its
 * age. Rows add into the account and category totals through AgeRow, and each category footer adds
 * its totals into the grand total. The category and account totals are zeroed at their group's
 * header. The design query covers debtors; runAgeing replaces the query text, heading and group
 * column for debtors or creditors, then runs the report. gDetailedReport chooses between every
 * document and one line per account with a balance.
 */
#include "reports/RptAgeing.h"

#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "reports/ReportCommand.h"

using namespace report;

TfmAgeing *fmAgeing = nullptr;

namespace {

// Columns: balance and the four ages, from the right.
constexpr double BalanceAt = 230, ColumnWidth = 62;

double columnAt(int value)
{
    return BalanceAt + value * ColumnWidth;
}

} // namespace

// Selects the same columns as runAgeing, fixed to sales documents and client accounts; sorting by
// Location then CustNo matches the two groups.
QString TfmAgeing::DesignSql()
{
    // A customer without a category still counts (joined outer).
    return QStringLiteral(
        "Select a.CustNo,CustName, a.TCurrency, TransNo,TransType,TransNet,TransDate,Transst,"
        " Add1,Add2,Town, Comments,Location, c.Description, Salesman, AmountPaid\n"
        "From RvSales a\n"
        "Left Join RvClients b On a.CustNo = b.CustNo\n"
        "Left Join RvLocations c On b.Location = c.Code\n"
        "Where a.TCurrency = :mcurrency\n"
        "And Transdate <= :mtodate\n"
        "Order By Location,a.CustNo,TransDate,Transtime,Transtype");
}

TfmAgeing::TfmAgeing()
    : AccountReport(QStringLiteral("Ageing Analysis"), Amounts::OpenInSummary)
{
    Query1.setSql(DesignSql());
    Query1.setParam(QStringLiteral("mcurrency"), QStringLiteral("LOC"));

    const double w = pageWidth();
    Band &head = Report.band(BandType::PageHeader);
    addCompanyName(head, {0, 0, w, 18});
    QRLabel2 = &addHeading(head, {0, 20, w, 16}, QStringLiteral("DEBTORS AGEING ANALYSIS"));
    QRLabel2->name = QStringLiteral("QRLabel2");
    addPageNumber(head, {w - 120, 20, 120, 12});
    Styled(head.addExpression({0, 38, w, 14},
               [this] {
                   // A launcher's as-at text wins; when it is empty, ReportDateText() is used.
                   const QString date = gAsAtDateText.isEmpty()
                       ? ReportDateText()
                       : gAsAtDateText;
                   return QStringLiteral("As At : %1 ").arg(date);
               }),
        Qt::AlignHCenter, false, 9);
    addCurrency(head, {0, 54, w, 14});
    const char *captions[]
        = {"Balance", "Current", "Over 30 Days", "Over 60 Days", "Over 90 Days"};
    // One caption per value column, balance first, at the same x as the values below.
    for (int i = 0; i < Values; ++i)
        Styled(head.addLabel(AmountFrame(columnAt(i), 72, ColumnWidth), captions[i]),
            Qt::AlignRight, true);
    head.addShape({0, 86, w, 1}, Shape::HorizontalLine);
    head.height = 90;

    // Breaks on the trimmed value of the column GroupField names, then on the account number, as
    // the query sorts them.
    Group &byCategory
        = Report.addGroup([this] { return Query1.fieldByName(GroupField)->asString().trimmed(); });
    Group &byAccount
        = Report.addGroup([this] { return Query1.fieldByName(u"CustNo")->asString(); });
    // The grand totals are zeroed only when a run starts; category and account totals are also
    // zeroed at each header of their group.
    m_grand = &totals(Values);
    m_category = &totals(Values, &byCategory);
    m_account = &totals(Values, &byAccount);

    byCategory.header.forceNewPage = true;
    byCategory.header.height = 16;
    Styled(byCategory.header.addExpression({0, 2, w, 12}, [this] { return GroupName(); }), {},
        true, 9);

    byAccount.header.height = 13;
    Styled(byAccount.header.addField({0, 1, 50, 12}, Query1, QStringLiteral("CustNo")), {}, true);
    Styled(
        byAccount.header.addField({52, 1, 200, 12}, Query1, QStringLiteral("CustName")), {}, true);
    onBand(byAccount.header, [](bool &print) { print = gDetailedReport; });

    Band &detail = Report.band(BandType::Detail);
    detail.height = 12;
    Styled(detail.addField({10, 0, 60, 12}, Query1, QStringLiteral("TransDate")));
    Styled(detail.addField({72, 0, 30, 12}, Query1, QStringLiteral("TransType")));
    Styled(detail.addField({104, 0, 70, 12}, Query1, QStringLiteral("TransNo")));
    // The amount the row adds, in the column of its age.
    for (int age = 0; age < AgeColumns; ++age)
        Styled(detail.addExpression(AmountFrame(columnAt(Aged + age), 0, ColumnWidth),
                   [this, age] {
                       // The row's balance shows only under the column RowAge() gives, offset by
                       // Aged past the balance column; the other age cells stay empty.
                       return RowAge() == age ? FormatAmount(Row().balance()) : QString();
                   }),
            Qt::AlignRight);
    onBand(detail, [this](bool &print) {
        // AgeRow adds the row to the account and category totals before the print decision, so
        // summary-form totals still count every row.
        AgeRow({m_account, m_category});
        print = gDetailedReport;
    });

    Band &accountFoot = byAccount.footer;
    accountFoot.height = 14;
    Styled(accountFoot.addExpression(
        {0, 1, 50, 12}, [this] { return gDetailedReport ? QString() : text(u"CustNo"); }));
    Styled(accountFoot.addField({52, 1, 175, 12}, Query1, QStringLiteral("CustName")));
    AddValues(accountFoot, 1, *m_account, false);
    onBand(accountFoot, [this](bool &print) {
        // In summary form an account whose balance is under half a cent either way, such as 0.004,
        // is left out.
        print = gDetailedReport || std::fabs((*m_account)[Balance]) >= 0.005;
    });

    Band &categoryFoot = byCategory.footer;
    categoryFoot.height = 18;
    categoryFoot.addShape({BalanceAt, 1, w - BalanceAt, 1}, Shape::HorizontalLine);
    Styled(categoryFoot.addLabel({52, 4, 170, 12}, QStringLiteral("TOTALS")), {}, true);
    AddValues(categoryFoot, 4, *m_category, true);
    // Each category's totals go into the grand total after its footer.
    onBand(categoryFoot, {}, [this](bool) { m_category->addInto(*m_grand); });

    Band &summary = Report.band(BandType::Summary);
    summary.height = 20;
    summary.addShape({BalanceAt, 1, w - BalanceAt, 1}, Shape::HorizontalLine);
    Styled(summary.addLabel({52, 5, 170, 12}, QStringLiteral("GRAND TOTALS")), {}, true);
    AddValues(summary, 5, *m_grand, true);

    addStandardPageFooter();
}

// Each value is read and formatted when the band prints; values is held by reference to a set the
// window owns.
void TfmAgeing::AddValues(Band &band, double top, const RunningTotals &values, bool bold)
{
    for (int i = 0; i < Values; ++i)
        Styled(band.addExpression(AmountFrame(columnAt(i), top, ColumnWidth),
                   [&values, i] { return FormatAmount(values[i]); }),
            Qt::AlignRight, bold);
}

// The code is the trimmed value of the grouping column; gAgeBySalesman chooses between a sales
// rep's name from the employees and a category's description from the locations.
QString TfmAgeing::GroupName() const
{
    const QString code = Query1.fieldByName(GroupField)->asString().trimmed();
    if (gAgeBySalesman)
        return QStringLiteral("Sales Rep. : ")
            + NameByCode(
                dmRivex->taEmployees, QStringLiteral("CODE"), code, QStringLiteral("EMPLOYEE"));
    return QStringLiteral("Category : ")
        + NameByCode(
            dmRivex->taLocations, QStringLiteral("Code"), code, QStringLiteral("Description"));
}

namespace {

// documents and accounts are table names placed into the query text; openOnly keeps only documents
// with at least half a cent unpaid.
void runAgeing(
    const QString &heading, const QString &documents, const QString &accounts, bool openOnly)
{
    // Throws instead of running when the window has not been created.
    if (!fmAgeing)
        throw db::Error(QStringLiteral("The ageing window is not created"));
    TfmAgeing &w = *fmAgeing;
    w.QRLabel2->caption = heading.toUpper();
    w.GroupField = QStringLiteral("Location");
    QStringList sql = {QStringLiteral("Select a.CustNo,CustName, a.TCurrency, TransNo,TransType,"
                                      "TransNet,TransDate,Transst, Add1,Add2,Town, Comments,"
                                      "Location, c.Description, Salesman, AmountPaid"),
        QStringLiteral("From %1 a").arg(documents),
        QStringLiteral("Left Join %1 b On a.CustNo = b.CustNo").arg(accounts),
        QStringLiteral("Left Join RvLocations c On b.Location = c.Code"),
        QStringLiteral("Where a.TCurrency = :mcurrency"),
        QStringLiteral("And Transdate <= :mtodate")};
    if (openOnly)
        sql << QStringLiteral("And Abs(Transnet-Amountpaid) >= 0.005");
    sql << QStringLiteral("Order By Location,a.CustNo,TransDate,Transtime,Transtype");
    // Closed first, so the new text and parameters apply when the query is reopened.
    w.Query1.close();
    w.Query1.setSql(sql.join(u'\n'));
    // Ageing always runs as at today's date.
    w.Query1.setParam(QStringLiteral("mtodate"), QDate::currentDate());
    w.Query1.setParam(QStringLiteral("mcurrency"), QStringLiteral("LOC"));
    w.Query1.open();
    RunReportCommand(w.Report);
}

} // namespace

void sbDR5Click()
{
    runAgeing(QStringLiteral("Debtors Ageing Analysis"), QStringLiteral("RvSales"),
        QStringLiteral("RvClients"), false);
}

void sbCR5Click()
{
    // Creditors show only open documents in summary form, while debtors always list every
    // document.
    runAgeing(QStringLiteral("Creditors Ageing Analysis"), QStringLiteral("RvPurchases"),
        QStringLiteral("RvSuppliers"), !gDetailedReport);
}
