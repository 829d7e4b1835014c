/*
 * Tests the overdue accounts listing. SetUp adds two customers and six sales documents, some to be
 * listed and some to be left out. It then sets the report date to today and opens the query. The
 * tests compare the band rows (customer header, document lines, customer sum, grand total) or the
 * PDF text. The part-paid test adds its own row and reopens the query.
 */
#include "reports/RptOverdue.h"

#include "ReportFixture.h"

namespace {

class RptOverdueTest : public test::ReportFixture
{
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        insert("RvClients", {{"CUSTNO", "C100"}, {"CUSTNAME", "Big Buyer"}, {"CURR_BAL", 900.0}});
        insert("RvClients", {{"CUSTNO", "C200"}, {"CUSTNAME", "Small Shop"}, {"CURR_BAL", 45.5}});
        const QDate today = QDate::currentDate();
        document("C100", "INV", "101", 600, "NP", QDate(2024, 3, 4));
        document("C100", "CSL", "102", 1234.5, "PP", QDate(2024, 3, 5));
        document("C100", "INV", "103", 75, "PD", QDate(2024, 3, 6)); // paid
        document("C100", "RCT", "104", 200, "NP", QDate(2024, 3, 7)); // not an invoice
        document("C200", "INV", "201", 45.5, "NP", today); // dated today
        document("C200", "INV", "202", 10, "NP", today.addDays(1)); // after the date
        r = new TfmOverdueRpt;
        r->SetToday();
        r->Query1.open();
    }
    void TearDown() override
    {
        delete r;
        ReportFixture::TearDown();
    }
    static void document(const char *custNo, const char *type, const char *number, double net,
        const char *state, const QDate &date)
    {
        // The counter is static, so it keeps counting across every call and every test in the run.
        // Each inserted line then gets a LINENO not used before by this helper.
        static int lineNo = 0;
        insert("RvSales",
            {{"TRANSTYPE", type}, {"TRANSNO", number}, {"LINENO", ++lineNo}, {"TRANSDATE", date},
                {"DUEDATE", date.addDays(30)}, {"CUSTNO", custNo}, {"TRANSNET", net},
                {"TRANSST", state}, {"TCURRENCY", "LOC"}});
    }
    TfmOverdueRpt *r = nullptr;
};

TEST_F(RptOverdueTest, ListsUnpaidInvoicesAndCashSalesByCustomerWithTheirSums)
{
    const QString today = QDate::currentDate().toString("dd/MM/yyyy");
    const QString due = QDate::currentDate().addDays(30).toString("dd/MM/yyyy");
    // Worked: C100 lists 101 at 600.00 and 102 at 1,234.50, giving 1,834.50. C200 lists only 201
    // at 45.50, and 1,834.50 + 45.50 gives the summary 1,880.00. Each due date is the transaction
    // date plus 30 days, so 04/03/2024 is due on 03/04/2024.
    EXPECT_EQ(rows(r->Report),
        QStringList({"groupHeader:C100|Big Buyer|900.00",
            "detail:101|INV|04/03/2024|03/04/2024|600.00",
            "detail:102|CSL|05/03/2024|04/04/2024|1,234.50", "groupFooter:1,834.50",
            "groupHeader:C200|Small Shop|45.50", "detail:201|INV|" + today + "|" + due + "|45.50",
            "groupFooter:45.50", "summary:1,880.00"}));
}

// A part-paid invoice is listed with what is still open of it, as the statements count it.
TEST_F(RptOverdueTest, APartPaidInvoiceShowsWhatIsStillOpen)
{
    // Worked: 300.00 net less 120.00 already paid leaves 180.00 open. The summary grows from
    // 1,880.00 to 2,060.00.
    insert("RvSales",
        {{"TRANSTYPE", "INV"}, {"TRANSNO", "203"}, {"LINENO", 77},
            {"TRANSDATE", QDate(2024, 3, 8)}, {"DUEDATE", QDate(2024, 4, 7)}, {"CUSTNO", "C200"},
            {"TRANSNET", 300.0}, {"AMOUNTPAID", 120.0}, {"TRANSST", "PP"}, {"TCURRENCY", "LOC"}});
    // SetUp already opened the query, so it must be closed and opened again to see the row
    // inserted after it.
    r->Query1.close();
    r->Query1.open();
    const QStringList got = rows(r->Report);
    EXPECT_TRUE(got.contains("detail:203|INV|08/03/2024|07/04/2024|180.00"))
        << got.join('\n').toStdString();
    EXPECT_TRUE(got.contains("summary:2,060.00")) << got.join('\n').toStdString();
}

TEST_F(RptOverdueTest, ThePdfShowsTheHeadingDateAndSums)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    // The PDF is checked for the heading, the as-at date and the customer and grand sums as
    // pdftotext lays them out on whole lines.
    const QStringList lines = test::pdfLines(r->Report, pdfPath("overdue"));
    const QString text = lines.join('\n');
    EXPECT_TRUE(lines.contains("OverDue Accounts Listing")) << text.toStdString();
    EXPECT_TRUE(text.contains("As At : " + QDate::currentDate().toString("dd/MM/yyyy")))
        << text.toStdString();
    EXPECT_TRUE(lines.contains("C100 Big Buyer 900.00")) << text.toStdString();
    EXPECT_TRUE(lines.contains("1,834.50")) << text.toStdString();
    EXPECT_TRUE(lines.contains("1,880.00")) << text.toStdString();
}

} // namespace
