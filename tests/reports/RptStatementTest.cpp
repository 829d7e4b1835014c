/*
 * Tests customer statements. The fixture creates the global TfmStatement, sets mtoDate to
 * reportDate() and opens Query1 before each test. The tests read detail and group-footer rows in
 * summary and detailed form, and age the same documents from two run dates. They count page
 * numbers per statement and check that statement runs leave RvSales and RvGeneral unchanged.
 * Further tests check that PostBalanceRecords writes journals only, cover the creditors summary,
 * and compare the PDF text with a golden file.
 */
#include "reports/RptStatement.h"

#include "AccountsFixture.h"
#include "support/GlobalWindows.h"

namespace {

class RptStatementTest : public test::AccountsFixture
{
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        fmStatement = new TfmStatement;
        r = fmStatement;
        // mtoDate must be set before open; it is the date each statement is aged from.
        r->Query1.setParam("mtoDate", reportDate());
        r->Query1.open();
    }
    void TearDown() override
    {
        test::dropGlobal(fmStatement);
        AccountsFixture::TearDown();
    }
    TfmStatement *r = nullptr;
};

TEST_F(RptStatementTest, SummaryCountsWhatIsOpenAndLeavesOutRowsOfNothing)
{
    // In this run the invoice shows only what is still open: 100.00 less the 40.00 receipt R001
    // leaves 60.00. The running balance stays at 260.00.
    const QStringList details = bandRows(r->Report, "detail");
    // The part-paid invoice carries 60.00; the allocated receipt is counted (0) but not printed.
    EXPECT_TRUE(details.contains("02/03/2023|INV|1001|60.00|0.00|260.00"))
        << details.join('\n').toStdString();
    // R001 is fully allocated, so it counts 0 and prints no row.
    EXPECT_FALSE(details.join('\n').contains("R001"));
    // A deposit counts in full; a receipt of -50 is a debit, a journal of -20 a credit.
    EXPECT_TRUE(details.contains("15/03/2023|RCT|3001|0.00|1,000.00|-1,000.00"));
    EXPECT_TRUE(details.contains("20/03/2023|JRN|3002|0.00|20.00|-1,020.00"));
    EXPECT_TRUE(details.contains("21/03/2023|RCT|3003|50.00|0.00|-970.00"));
    // One balance per account, including C004 whose balance is 0, so four entries.
    const auto balances = r->AccountBalances();
    std::map<QString, double> byAccount;
    for (const auto &b : balances)
        byAccount[b.custNo] = b.balance;
    EXPECT_EQ(byAccount.size(), 4u);
    EXPECT_NEAR(byAccount["C001"], 260, 0.005);
    EXPECT_NEAR(byAccount["C002"], 36.40, 0.005);
    EXPECT_NEAR(byAccount["C003"], -970, 0.005);
    EXPECT_NEAR(byAccount["C004"], 0, 0.005);
}

TEST_F(RptStatementTest, DetailedCountsEveryDocumentInFull)
{
    gDetailedReport = true;
    const QStringList details = bandRows(r->Report, "detail");
    // Detailed, R001 prints in full at 40.00, and the invoice at its full 100.00 takes the balance
    // from 160.00 to 260.00.
    EXPECT_TRUE(details.contains("01/03/2023|RCT|R001|0.00|40.00|160.00"))
        << details.join('\n').toStdString();
    EXPECT_TRUE(details.contains("02/03/2023|INV|1001|100.00|0.00|260.00"));
    const QStringList feet = bandRows(r->Report, "groupFooter");
    // The aged parts add up to the balance: 452.40 + 0.00 - 116.00 - 300.00 = 36.40.
    EXPECT_TRUE(feet.contains("Over 90 Days|452.40|60 Days|0.00|30 Days|-116.00|Current|-300.00|"
                              "Balance|36.40"))
        << feet.join('\n').toStdString();
}

// Each run ages the documents from its own date and shows the company's address as it is then.
TEST_F(RptStatementTest, EachRunAgesFromItsDateWithTheCompanyAsItIsThen)
{
    gDetailedReport = true;
    const QString baraka = "Over 90 Days|452.40|60 Days|0.00|30 Days|-116.00|Current|-300.00|"
                           "Balance|36.40";
    const auto headerHas = [this](const QString &text) {
        auto pages = r->Report.layout();
        pages->finish();
        for (const report::Row &row : pages->page(0).rows)
            for (const report::Cell &c : row.cells)
                if (row.band == report::BandType::PageHeader && c.text == text)
                    return true;
        return false;
    };
    EXPECT_TRUE(bandRows(r->Report, "groupFooter").contains(baraka));
    EXPECT_TRUE(headerHas("Mombasa"));
    r->Query1.close();
    // The query is closed and reopened with 30 June as its new date, so the run ages from that
    // date.
    r->Query1.setParam("mtoDate", QDate(2023, 6, 30));
    r->Query1.open();
    // The company address is changed after the query is open and before the report is laid out.
    dmRivex->taSystemId.edit();
    dmRivex->taSystemId.fieldByName(u"ADDRESS2")->setValue("Malindi");
    dmRivex->taSystemId.post();
    const QStringList feet = bandRows(r->Report, "groupFooter");
    // Aged from 30 June, all 36.40 falls into Over 90 Days, while the balance stays 36.40.
    EXPECT_TRUE(feet.contains("Over 90 Days|36.40|60 Days|0.00|30 Days|0.00|Current|0.00|"
                              "Balance|36.40"))
        << feet.join('\n').toStdString();
    // The new address shows, so the header takes the company row at layout time rather than at
    // query open.
    EXPECT_TRUE(headerHas("Malindi"));
    EXPECT_FALSE(headerHas("Mombasa"));
}

// Every statement starts on a page of its own, counted from 1; its later pages repeat the
// account block.
TEST_F(RptStatementTest, PagesCountFromOneInEachStatement)
{
    // Seventy one-unit invoices push C001's statement past one page. The refresh is needed for the
    // query to see them.
    for (int i = 0; i < 70; ++i)
        document("C001", "INV", qPrintable(QString("X%1").arg(i)), {2023, 3, 3}, 1);
    r->Query1.refresh();
    auto pages = r->Report.layout();
    pages->finish();
    QStringList numbers;
    int blocks = 0;
    for (int p = 0; p < pages->pagesReady(); ++p)
        for (const report::Row &row : pages->page(p).rows) {
            for (const report::Cell &c : row.cells)
                if (c.text.startsWith("Page No. : "))
                    numbers << c.text.mid(11);
            blocks += row.band == report::BandType::ColumnHeader;
        }
    // C001 prints pages 1 and 2; each of the next three statements starts again at 1.
    EXPECT_EQ(numbers, (QStringList {"1", "2", "1", "1", "1"}));
    // Across all pages only one ColumnHeader row is counted.
    EXPECT_EQ(blocks, 1);
}

// A statement run only reads, also while the cut-off is set.
TEST_F(RptStatementTest, PreviewingAndPrintingAtTheCutoffWriteNothing)
{
    // The statement cut-off is switched on at the report's own date.
    gStatementCutoff = true;
    gCutoffDate = reportDate();
    const int sales = count("RvSales"), ledger = count("RvGeneral");
    // The first answer declines printing; the second closes the preview.
    dialogs->answerModal(ui::mrNo).answerModal(ui::mrCancel); // print question, preview
    sbDR6Click();
    rows(r->Report);
    if (test::hasPdfToText())
        test::pdfLines(r->Report, pdfPath("statement"));
    EXPECT_EQ(count("RvSales"), sales);
    EXPECT_EQ(count("RvGeneral"), ledger);
    // Running the command leaves the query's date as the fixture set it.
    EXPECT_EQ(r->Query1.param("mtoDate").toDate(), reportDate());
}

TEST_F(RptStatementTest, BalanceRecordsAreJournalsOfTheCutoffWithoutLedgerLines)
{
    // A window left open on its goods received names none of the records, and enters its own
    // document again afterwards.
    PostingDocument goods;
    goods.transType = "GRN";
    goods.title = "Stock Purchases GRN";
    // A GRN posting is held open around the call, so the test can see whether PostBalanceRecords
    // leaves it in place.
    const DocumentEntry open(*dmRivex, goods);
    const int ledger = count("RvGeneral");
    // PostBalanceRecords runs inside a transaction the caller starts and commits.
    dmRivex->dbRivex.startTransaction();
    TfmStatement::PostBalanceRecords({{"C001", 260}, {"C004", 0}}, {2023, 3, 31});
    dmRivex->dbRivex.commit();
    // The open GRN document is still current after the call, with module "IN".
    EXPECT_EQ(dmRivex->Posting().transType, "GRN");
    EXPECT_EQ(dmRivex->Posting().module, "IN");
    EXPECT_EQ(count("RvGeneral"), ledger);
    db::Query q(&dmRivex->dbRivex);
    q.setSql("Select CustNo, TransNet, TrnsAmount, TransDate, Comments From RvSales"
             " Where TransType = 'JRN' And TransDate = :d Order By CustNo");
    q.setParam("d", QDate(2023, 3, 31));
    q.open();
    // C004's zero balance still gets a record, so two journals are dated 31 March.
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.fieldByName(u"CustNo")->asString(), "C001");
    EXPECT_DOUBLE_EQ(q.fieldByName(u"TransNet")->asFloat(), 260);
    EXPECT_DOUBLE_EQ(q.fieldByName(u"TrnsAmount")->asFloat(), 260);
    EXPECT_TRUE(q.fieldByName(u"Comments")->asString().contains("Balance B/F"));
    // The comment names the balance brought forward and not the open GRN document.
    EXPECT_FALSE(q.fieldByName(u"Comments")->asString().contains("GRN"));
    q.next();
    EXPECT_EQ(q.fieldByName(u"CustNo")->asString(), "C004");
    EXPECT_DOUBLE_EQ(q.fieldByName(u"TransNet")->asFloat(), 0);
}

TEST_F(RptStatementTest, TheCreditorsSummaryLeavesOutSettledDocuments)
{
    // After creditor(), the summary run lists one document and the detailed run two. The RvSales
    // count stays the same throughout.
    creditor();
    const int sales = count("RvSales");
    runCommand(sbCR6Click);
    EXPECT_EQ(r->Query1.recordCount(), 1);
    gDetailedReport = true;
    runCommand(sbCR6Click);
    EXPECT_EQ(r->Query1.recordCount(), 2);
    EXPECT_EQ(count("RvSales"), sales);
}

TEST_F(RptStatementTest, PdfMatchesTheGoldenText)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    test::expectGoldenLines(
        test::pdfLines(r->Report, pdfPath("statement")), "reports", "statement-summary.txt");
}

} // namespace
