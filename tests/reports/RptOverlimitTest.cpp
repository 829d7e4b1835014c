/*
 * Tests the debtors over credit limit report. SetUp gives Big Buyer a limit of 1,000.00 and a
 * balance of 900.00 from two invoices and a receipt, but leaves the query closed. Each test adds
 * documents and calls run, or reopens the query itself, before reading band rows or PDF lines. The
 * cases check which customers print, the sign each document type adds to a balance, the half-cent
 * threshold, and that totals do not carry over from one run to the next.
 */
#include "reports/RptOverlimit.h"

#include "ReportFixture.h"

namespace {

class RptOverlimitTest : public test::ReportFixture
{
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        customer("C100", "Big Buyer", 1000);
        document("C100", "INV", "1", 600);
        document("C100", "INV", "2", 500);
        document("C100", "RCT", "3", 200); // unallocated: the balance is 900
        r = new TfmOverLimitRpt;
        r->SetToday();
    }
    void TearDown() override
    {
        delete r;
        ReportFixture::TearDown();
    }
    static void customer(const char *code, const char *name, double limit)
    {
        insert("RvClients", {{"CUSTNO", code}, {"CUSTNAME", name}, {"CREDIT_LMT", limit}});
    }
    static void document(const char *custNo, const char *type, const char *number, double net,
        const char *state = "NP", const char *currency = "LOC")
    {
        // The counter is static, so LINENO keeps rising across every inserted document, including
        // those of earlier tests.
        static int lineNo = 0;
        insert("RvSales",
            {{"TRANSTYPE", type}, {"TRANSNO", number}, {"LINENO", ++lineNo},
                {"TRANSDATE", QDate(2024, 3, 4)}, {"CUSTNO", custNo}, {"TRANSNET", net},
                {"TRANSST", state}, {"TCURRENCY", currency}});
    }
    // The query is closed before it is opened so that documents added after an earlier open are
    // read.
    QStringList run()
    {
        r->Query1.close();
        r->Query1.open();
        return rows(r->Report);
    }
    TfmOverLimitRpt *r = nullptr;
};

TEST_F(RptOverlimitTest, ACustomerWithinTheLimitIsNotListed)
{
    // With documents present but no customer over its limit, only the summary prints, at zero.
    // After switching the currency to USD, no document matches and no page is produced at all.
    EXPECT_EQ(run(), QStringList {"summary:Total |0.00|0.00"});
    // With no document at all nothing prints.
    r->Query1.close();
    r->Query1.setParam("mcurr", "USD");
    r->Query1.open();
    EXPECT_EQ(pageCount(r->Report), 0);
}

TEST_F(RptOverlimitTest, ACustomerOverTheLimitIsListedWithBalanceAndAmountOver)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    // Worked: 900.00 + 150.00 gives a balance of 1,050.00 against the 1,000.00 limit, which is
    // 50.00 over.
    document("C100", "INV", "4", 150);
    r->Query1.close();
    r->Query1.open();
    const QStringList lines = test::pdfLines(r->Report, pdfPath("overlimit"));
    EXPECT_TRUE(lines.contains("C100 Big Buyer 1,000.00 1,050.00 50.00"))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("Total 1,050.00 50.00")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("DEBTORS OVER CREDIT LIMIT")
        || lines.contains("Debtors Over Credit Limit"));
}

// Each customer's balance follows the debit/credit rule; only those above their limit by half
// a cent or more print, and the totals add up what printed.
TEST_F(RptOverlimitTest, BalancesFollowTheDebitCreditRule)
{
    customer("C200", "At The Limit", 500);
    document("C200", "INV", "10", 300);
    // Worked: 300 + 200.004 gives 500.004, only 0.004 over the 500.00 limit, so C200 is not
    // listed.
    document("C200", "INV", "11", 200.004); // within half a cent of the limit
    customer("C300", "Negative Receipt", 100);
    document("C300", "INV", "20", 50);
    // Worked: 50 less a receipt of -60 gives 110.00, which is 10.00 over C300's limit of 100.00.
    document("C300", "RCT", "21", -60); // a refund paid out: owed again
    customer("C400", "Journals", 100);
    document("C400", "JRN", "30", 150);
    document("C400", "JRN", "31", -40); // 110
    document("C400", "CRN", "32", 5); // 105
    customer("C500", "Paid And Foreign", 0);
    // The paid invoice and the USD invoice do not add to C500's local balance, so C500 is not
    // listed. Totals: 110 + 105 gives 215.00, and 10 + 5 gives 15.00.
    document("C500", "INV", "40", 70, "PD");
    document("C500", "INV", "41", 90, "NP", "USD");
    EXPECT_EQ(run(),
        QStringList({"groupFooter:C300|Negative Receipt|100.00|110.00|10.00",
            "groupFooter:C400|Journals|100.00|105.00|5.00", "summary:Total |215.00|15.00"}));
}

TEST_F(RptOverlimitTest, EveryRunStartsItsTotalsFromZero)
{
    document("C100", "INV", "4", 150);
    const QStringList first = run();
    // A second run over the same data must print the same rows. A total left over from the first
    // run would double the summary.
    EXPECT_EQ(run(), first);
    EXPECT_TRUE(first.contains("summary:Total |1,050.00|50.00")) << first.join('\n').toStdString();
}

} // namespace
