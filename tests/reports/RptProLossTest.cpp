#include "reports/RptProLoss.h"

#include "ReportFixture.h"

#include "data/StartingRows.h"
#include "data/VarGlobal.h"
#include "support/GlobalWindows.h"

namespace {

// A chart of four categories: "01" Sales 4000-4999, "02" Expenses 6000-6999, "06" Current
// Assets and "07" Current Liabilities both 8000-8099 (the bank 8010 lies in both), "08"
// Capital 9000-9999. Ledger lines of March 2026 in LOC; a line of 2025 and one in USD are not
// in the period's statements.
class RptProLossTest : public test::ReportFixture
{
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        const char *categories[][2] = {{"01", "Sales"}, {"02", "Expenses"},
            {"06", "Current Assets"}, {"07", "Current Liabilities"}, {"08", "Capital"}};
        for (const auto &c : categories)
            insert("RvCategories", {{"Code", c[0]}, {"Description", c[1]}});
        const char *ranges[][5] = {{"01", "10", "Turnover", "4000", "4999"},
            {"02", "20", "Operating Expenses", "6000", "6999"},
            {"06", "60", "Bank and Cash", "8000", "8099"},
            {"07", "70", "Bank Overdraft", "8000", "8099"},
            {"08", "80", "Share Capital", "9000", "9999"}};
        for (const auto &r : ranges)
            insert("RvCatAccounts",
                {{"CatCode", r[0]}, {"Code", r[1]}, {"Description", r[2]}, {"Low", r[3]},
                    {"High", r[4]}});
        account("4000", "Sales", "");
        account("6100", "Rent", "");
        account("8010", "Main Bank", "B");
        account("9000", "Capital", "");
        // 6200 has no chart row.
        ledger("4000", -1000);
        ledger("4000", 100);
        ledger("6100", -50);
        ledger("6200", 80);
        ledger("9000", -500);
        ledger("4000", -999, QDate(2025, 12, 31));
        ledger("4000", -999, QDate(2026, 3, 5), "USD");
        gFinReportMode = 1;
        gPeriodResult = 0;
        fmProLoss = new TfmProLoss;
        r = fmProLoss;
    }
    void TearDown() override
    {
        test::dropGlobal(fmProLoss);
        gFinReportMode = 0;
        gPeriodResult = 0;
        ReportFixture::TearDown();
    }
    static void account(const char *number, const char *name, const char *bsc)
    {
        insert("RvAcCharts", {{"ACCOUNTNO", number}, {"ACCOUNT", name}, {"BSCCODE", bsc}});
    }
    static void ledger(const char *account, double amount, QDate date = QDate(2026, 3, 5),
        const char *currency = "LOC")
    {
        static int number = 100;
        insert("RvGeneral",
            {{"TRANSNO", QString::number(++number)}, {"ACCOUNTNO", account}, {"TRANSDATE", date},
                {"TCURRENCY", currency}, {"TRNSAMOUNT", amount},
                {"TRANSTYPE", amount > 0 ? "DR" : "CR"}});
    }
    // Opens the statement of a mode over March 2026.
    void open(int mode)
    {
        gFinReportMode = mode;
        r->Query1.close();
        r->Query1.setSql(TfmProLoss::StatementSql(mode));
        r->Query1.setParam("mfromDate", QDate(2026, 3, 1));
        r->Query1.setParam("mtoDate", QDate(2026, 3, 31));
        r->Query1.setParam("mtype", "LOC");
        r->Query1.open();
        if (mode == 2) {
            r->QRLabelHeading->caption = "BALANCE SHEET";
            r->QRLabelResult->caption = "Balance Carried Forward ";
        }
    }
    TfmProLoss *r = nullptr;
};

TEST_F(RptProLossTest, ProfitAndLossBySignRule)
{
    open(1);
    const QStringList expected = {"groupHeader:Sales", "groupHeader:Turnover",
        // Sales: credits 1,000.00 less debits 100.00 print without sign.
        "groupFooter:4000|Sales|900.00|900.00", "groupFooter:Sales|900.00|900.00",
        "groupHeader:Expenses", "groupHeader:Operating Expenses",
        // An expense account with a net credit prints in the negative form.
        "groupFooter:6100|Rent|(50.00)|(50.00)",
        // An account without a chart row still prints and counts.
        "groupFooter:6200||80.00|80.00", "groupFooter:Expenses|30.00|30.00",
        "summary:Net Profit / (Loss) |870.00|870.00"};
    EXPECT_EQ(rows(r->Report), expected) << rows(r->Report).join('\n').toStdString();
}

TEST_F(RptProLossTest, ALossEndsInTheNegativeForm)
{
    ledger("6100", 1070);
    open(1);
    EXPECT_EQ(rows(r->Report).last(), "summary:Net Profit / (Loss) |(200.00)|(200.00)");
}

TEST_F(RptProLossTest, BankAccountShowsOnTheSideOfItsBalance)
{
    const struct
    {
        double amount;
        const char *assets, *liabilities;
    } cases[] = {{300, "groupFooter:8010|Main Bank|300.00|300.00", nullptr},
        {-300, nullptr, "groupFooter:8010|Main Bank|300.00|300.00"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.amount);
        db::Query clear(&dmRivex->dbRivex);
        clear.setSql("Delete From RvGeneral Where AccountNo = '8010'");
        clear.execSql();
        ledger("8010", c.amount);
        open(2);
        const QStringList all = rows(r->Report);
        const int assets = all.indexOf("groupHeader:Current Assets");
        const int liabilities = all.indexOf("groupHeader:Current Liabilities");
        const int capital = all.indexOf("groupHeader:Capital");
        ASSERT_TRUE(assets >= 0 && liabilities > assets && capital > liabilities)
            << all.join('\n').toStdString();
        const QStringList inAssets = all.mid(assets, liabilities - assets);
        const QStringList inLiabilities = all.mid(liabilities, capital - liabilities);
        EXPECT_EQ(inAssets.filter("8010").size(), c.assets ? 1 : 0);
        EXPECT_EQ(inLiabilities.filter("8010").size(), c.liabilities ? 1 : 0);
        if (c.assets)
            EXPECT_TRUE(inAssets.contains(c.assets)) << all.join('\n').toStdString();
        if (c.liabilities)
            EXPECT_TRUE(inLiabilities.contains(c.liabilities)) << all.join('\n').toStdString();
    }
}

TEST_F(RptProLossTest, BalanceSheetClosesWithThePeriodResult)
{
    ledger("8010", 300);
    gPeriodResult = -500; // a profit of 500.00
    open(2);
    const QStringList all = rows(r->Report);
    const QStringList last = all.mid(all.size() - 4);
    const QStringList expected = {"groupFooter:Capital|500.00|500.00", "groupFooter:500.00|500.00",
        "groupFooter:Net Profit / (Loss) - Current Period|500.00|500.00",
        // The outermost footer holds the capital's 500.00 and the profit's on its credit side.
        "groupFooter:1,000.00|1,000.00"};
    EXPECT_EQ(last, expected) << all.join('\n').toStdString();
    EXPECT_EQ(all.filter("Net Profit").size(), 1);
    EXPECT_EQ(all.filter("summary:").size(), 0);
}

TEST_F(RptProLossTest, ARunAfterAnAbortedRunStartsFromZero)
{
    // Enough accounts for several pages.
    for (int i = 0; i < 90; ++i)
        ledger(qPrintable(QString::number(6300 + i)), 10);
    open(1);
    const QStringList fresh = rows(r->Report);
    {
        auto pages = r->Report.layout();
        ASSERT_TRUE(pages->ensurePage(0));
        ASSERT_FALSE(pages->finished());
    }
    EXPECT_EQ(rows(r->Report), fresh);
    EXPECT_EQ(fresh.last(), "summary:Net Profit / (Loss) |(30.00)|(30.00)");
}

TEST_F(RptProLossTest, PrintsAsTheGoldenText)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    open(1);
    test::expectGoldenLines(
        test::pdfLines(r->Report, pdfPath("proloss")), "reports", "profit-and-loss.txt");
    ledger("8010", 300);
    gPeriodResult = -500;
    open(2);
    test::expectGoldenLines(
        test::pdfLines(r->Report, pdfPath("balance")), "reports", "balance-sheet.txt");
}

// The balance sheet over the chart a new installation's first start writes.
class StartingChartBalanceSheetTest : public test::ReportFixture
{
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        dmRivex->taSystemId.first(); // the fixture's company stands aside for the first start's
        dmRivex->taSystemId.remove();
        data::WriteStartingRows(*dmRivex, "Corner Shop", "OWNER");
        fmProLoss = new TfmProLoss;
    }
    void TearDown() override
    {
        test::dropGlobal(fmProLoss);
        gFinReportMode = 0;
        gPeriodResult = 0;
        ReportFixture::TearDown();
    }
    // The bank overdrawn by 800.00 paying an expense: the bank shows once, among the
    // liabilities, and the sheet closes at 0.00 with the period's loss.
    void expectOverdraftAmongTheLiabilities()
    {
        const QDate day(2026, 3, 5);
        for (const auto &[account, amount] : {std::pair {"1000", -800.0}, {"6000", 800.0}})
            insert("RvGeneral",
                {{"TRANSNO", "1"}, {"ACCOUNTNO", account}, {"TRANSDATE", day},
                    {"TCURRENCY", "LOC"}, {"TRNSAMOUNT", amount},
                    {"TRANSTYPE", amount > 0 ? "DR" : "CR"}});
        gFinReportMode = 2;
        gPeriodResult = 800; // the expense: a loss
        TfmProLoss *r = fmProLoss;
        r->Query1.setSql(TfmProLoss::StatementSql(2));
        r->Query1.setParam("mfromDate", QDate(2026, 3, 1));
        r->Query1.setParam("mtoDate", QDate(2026, 3, 31));
        r->Query1.setParam("mtype", "LOC");
        r->Query1.open();
        const QStringList all = rows(r->Report);
        const QStringList bank = all.filter("1000|");
        ASSERT_EQ(bank.size(), 1) << all.join('\n').toStdString();
        EXPECT_EQ(bank.front(), "groupFooter:1000|Cash Book|800.00|800.00");
        EXPECT_GT(all.indexOf(bank.front()), all.indexOf("groupHeader:Bank Overdraft"));
        EXPECT_EQ(all.last(), "groupFooter:0.00|0.00") << all.join('\n').toStdString();
    }
};

// A bank overdrawn by 800.00 paying an expense: the bank shows once, among the liabilities, and
// the sheet closes at 0.00 with the period's loss.
TEST_F(StartingChartBalanceSheetTest, AnOverdrawnBankShowsAmongTheLiabilities)
{
    expectOverdraftAmongTheLiabilities();
}

// A chart whose bank account lies only in an asset range (the overdraft range given over to
// loans): the bank overdrawn by 800.00 shows once, among the liabilities, and the sheet closes.
TEST_F(StartingChartBalanceSheetTest, ABankOnlyAmongTheAssetsShowsItsOverdraftAmongTheLiabilities)
{
    dmRivex->dbRivex.database().exec(
        "UPDATE RvCatAccounts SET Low = '2500', High = '2599', Description = 'Loans'"
        " WHERE CatCode = '07'");
    expectOverdraftAmongTheLiabilities();
}

TEST(ReportCurrency, OneNegativeFormWithoutSymbol)
{
    EXPECT_EQ(FormatCurrency(1234567.5), "1,234,567.50");
    EXPECT_EQ(FormatCurrency(-50), "(50.00)");
    EXPECT_EQ(FormatCurrency(0), "0.00");
}

} // namespace
