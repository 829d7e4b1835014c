#include "reports/RptAgeing.h"
#include "reports/RptStatement.h"

#include "AccountsFixture.h"
#include "reports/ReportCommand.h"
#include "support/SheetReaders.h"

namespace {

class RptAgeingTest : public test::AccountsFixture
{
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        r = std::make_unique<TfmAgeing>();
        open();
    }
    void open()
    {
        r->Query1.close();
        r->Query1.setParam("mtodate", reportDate());
        r->Query1.open();
    }
    std::unique_ptr<TfmAgeing> r;
};

TEST_F(RptAgeingTest, SummaryListsEachAccountWithABalanceByCategory)
{
    const QStringList expected = {"groupHeader:Category : Retail",
        "groupFooter:C001|Acme Hardware|260.00|60.00|0.00|200.00|0.00",
        "groupFooter:TOTALS|260.00|60.00|0.00|200.00|0.00", "groupHeader:Category : Wholesale",
        "groupFooter:C002|Baraka Stores|36.40|0.00|-116.00|0.00|152.40",
        "groupFooter:TOTALS|36.40|0.00|-116.00|0.00|152.40",
        // A category without a row prints empty; C004 without a customer row, balance 0,
        // is left out but counted.
        "groupHeader:Category : ", "groupFooter:C003|Coast Traders|-970.00|-970.00|0.00|0.00|0.00",
        "groupFooter:TOTALS|-970.00|-970.00|0.00|0.00|0.00",
        "summary:GRAND TOTALS|-673.60|-910.00|-116.00|200.00|152.40"};
    QStringList got = rows(r->Report);
    // The customer without a row and without a category sorts first.
    ASSERT_GE(got.size(), 3);
    EXPECT_EQ(got.mid(0, 2),
        (QStringList {"groupHeader:Category : ", "groupFooter:TOTALS|0.00|0.00|0.00|0.00|0.00"}));
    EXPECT_EQ(got.mid(2), expected);
}

TEST_F(RptAgeingTest, DetailedCountsEveryDocumentInFullWithTheSameTotals)
{
    gDetailedReport = true;
    const QStringList feet = bandRows(r->Report, "groupFooter");
    EXPECT_TRUE(feet.contains("|Acme Hardware|260.00|100.00|-40.00|200.00|0.00"))
        << feet.join('\n').toStdString();
    EXPECT_TRUE(feet.contains("|Baraka Stores|36.40|-300.00|-116.00|0.00|452.40"));
    EXPECT_TRUE(feet.contains("||0.00|0.00|0.00|0.00|0.00")); // C004, no customer row
    EXPECT_EQ(bandRows(r->Report, "summary"),
        QStringList {"GRAND TOTALS|-673.60|-1,170.00|-156.00|200.00|452.40"});
    // The detail shows the amount the row adds, in the column of its age.
    EXPECT_TRUE(bandRows(r->Report, "detail").contains("01/03/2023|RCT|R001||-40.00||"))
        << bandRows(r->Report, "detail").join('\n').toStdString();
}

// A customer's ageing total equals the balance its statement shows, in both modes.
TEST_F(RptAgeingTest, EachTotalEqualsTheStatementBalance)
{
    TfmStatement statement;
    statement.Query1.setParam("mtoDate", reportDate());
    statement.Query1.open();
    for (const bool detailed : {false, true}) {
        gDetailedReport = detailed;
        std::map<QString, double> ageing;
        for (r->Query1.first(); !r->Query1.eof(); r->Query1.next())
            ageing[r->Query1.fieldByName(u"CustNo")->asString()]
                += r->Query1.fieldByName(u"Debit")->asFloat()
                - r->Query1.fieldByName(u"Credit")->asFloat();
        statement.Query1.refresh();
        const auto balances = statement.AccountBalances();
        ASSERT_EQ(balances.size(), ageing.size());
        for (const auto &b : balances)
            EXPECT_NEAR(b.balance, ageing[b.custNo], 0.005) << b.custNo.toStdString();
        EXPECT_NEAR(ageing["C002"], 36.40, 0.005);
    }
}

TEST_F(RptAgeingTest, BySalesRepNamesTheEmployeeOrNothing)
{
    gAgeBySalesman = true;
    r->GroupField = "SalesMan";
    r->Query1.close();
    r->Query1.setSql(TfmAgeing::DesignSql().replace("Order By Location", "Order By SalesMan"));
    open();
    EXPECT_EQ(bandRows(r->Report, "groupHeader"),
        (QStringList {"Sales Rep. : ", "Sales Rep. : Sam Otieno", "Sales Rep. : "}));
}

// The report commands: debtors or creditors up to today; the creditors' summary leaves out
// settled documents.
TEST_F(RptAgeingTest, TheCommandsAgeDebtorsOrCreditorsUpToToday)
{
    creditor();
    fmAgeing = r.get();
    runCommand(sbCR5Click);
    EXPECT_EQ(r->QRLabel2->caption, "CREDITORS AGEING ANALYSIS");
    EXPECT_EQ(r->Query1.recordCount(), 1);
    EXPECT_EQ(r->Query1.param("mtodate").toDate(), QDate::currentDate());
    runCommand(sbDR5Click);
    EXPECT_EQ(r->QRLabel2->caption, "DEBTORS AGEING ANALYSIS");
    EXPECT_EQ(r->Query1.recordCount(), 12); // every local-currency document
    fmAgeing = nullptr;
}

TEST_F(RptAgeingTest, PdfMatchesTheGoldenText)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    gAsAtDateText = "31st March 2023";
    test::expectGoldenLines(
        test::pdfLines(r->Report, pdfPath("ageing")), "reports", "ageing-summary.txt");
    gDetailedReport = true;
    test::expectGoldenLines(
        test::pdfLines(r->Report, pdfPath("ageing")), "reports", "ageing-detailed.txt");
}

// The ageing exported from its command's print: one row of captions, and every category's
// totals and the grand totals under the columns they total, as numbers in the spreadsheet.
TEST_F(RptAgeingTest, ExportedEachTotalStandsUnderItsColumn)
{
    fmAgeing = r.get();
    const QString csv = tmp.path() + "/ageing.csv", xlsx = tmp.path() + "/ageing.xlsx";
    const auto savedPrint = PrintReport;
    PrintReport = [&](report::Report &report) {
        report.exportTo(csv);
        report.exportTo(xlsx);
    };
    dialogs->answerModal(ui::mrYes);
    sbDR5Click();
    PrintReport = savedPrint;
    fmAgeing = nullptr;
    const auto records = test::readCsvStrictly(csv);
    const auto sheet = test::readSheet(xlsx);
    if (!records || !sheet)
        GTEST_SKIP() << "python3 or unzip is not installed";
    test::expectHeading(*records, test::captionsRow(*records, {"Balance"}),
        "DEBTORS AGEING ANALYSIS", "Test Stores");
    test::expectTotalsInTheirColumns(
        *records, *sheet, {"Balance", "Current", "Over 30 Days", "Over 60 Days", "Over 90 Days"},
        [](const QStringList &r) { return r.contains("TOTALS"); }, "GRAND TOTALS");
}

} // namespace
