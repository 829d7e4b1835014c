/*
 * Tests the stock movement report for January 2024. SetUp stocks P1 in warehouses 0001 and 0002,
 * P2, and P9 flagged PRODUCT. It writes item lines of several types, one of them in February, then
 * opens the report for 1 to 31 January. Tests compare the PDF with a golden file, check one totals
 * line per product without detail, and run ProductMovementReport for P1 in warehouse 0002.
 */
#include "reports/RptStockHist.h"

#include "StockFixture.h"

#include "pos/PrintDlg.h"
#include "reports/EdReports.h"
#include "support/GlobalWindows.h"

namespace {

class RptStockHistTest : public test::StockFixture
{
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        product("P1", {{"ON_HAND", 1.0}});
        product("P1", {{"ON_HAND", 5.0}}, "0002");
        product("P2", {{"ON_HAND", 0.0}});
        product("P9", {{"PRODUCT", true}});
        line("GRA", "G1", {2024, 1, 5}, "P1", 10, "First delivery");
        line("CSL", "C1", {2024, 1, 6}, "P1", 3);
        // Transfer T1 is two lines: 5 out of 0001 towards 0002, and 5 into 0002 from 0001.
        line("TRN", "T1", {2024, 1, 7}, "P1", -5, "To main", "0001", "0002");
        line("TRN", "T1", {2024, 1, 7}, "P1", 5, "", "0002", "0001");
        line("CRN", "R1", {2024, 1, 8}, "P1", 2);
        line("GRN", "G2", {2024, 1, 9}, "P1", -3);
        line("ADJ", "A1", {2024, 1, 9}, "P2", -1);
        // This line falls after mtoDate, so P2's totals leave out its 4.
        line("ADJ", "A2", {2024, 2, 1}, "P2", 4); // after the period
        // P9 is flagged PRODUCT and never appears in the listing.
        line("ISS", "I1", {2024, 1, 9}, "P9", 1); // ignores stock levels
        fmStockHist = new TfmStockHist;
        fmStockHist->SetQuery(TfmStockHist::QueryLines());
        fmStockHist->Query1.setParam("mfromDate", QDate(2024, 1, 1));
        fmStockHist->Query1.setParam("mtoDate", QDate(2024, 1, 31));
        fmStockHist->Query1.open();
    }
    void TearDown() override
    {
        test::dropGlobal(fmStockHist);
        StockFixture::TearDown();
    }
    static void line(const char *type, const char *number, const QDate &date, const char *code,
        double quantity, const char *memo = "", const char *warehouse = "0001",
        const char *other = "")
    {
        // The counter lives for the whole test run, so every written line gets a LINENO not used
        // before.
        static int lineNo = 0;
        insert("Rvitems",
            {{"TRANSTYPE", type}, {"INV_NO", number}, {"LINENO", ++lineNo}, {"INV_DATE", date},
                {"WHOUSE", warehouse}, {"WHOUSE2", other}, {"PROD_CODE", code},
                {"QUANTITY", quantity}, {"ITEM_MEMO", memo}});
    }
};

// In and out by type and sign, the destination of a transfer out, and the product's totals.
TEST_F(RptStockHistTest, PdfMatchesTheGoldenText)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    test::expectGoldenLines(
        pdfLinesOf(fmStockHist->Report, "movement"), "reports", "stock-movement.txt");
}

TEST_F(RptStockHistTest, WithoutDetailEachProductPrintsOneLineOfTotals)
{
    gDetailedReport = false;
    // For P1 in 0001, ins are 10 + 2 - 3 = 9, since the GRN of -3 reduces the ins. Outs are 3 + 5
    // = 8, giving a balance of 1.00. P2's ADJ of -1 is an out, giving -1.00.
    EXPECT_EQ(rows(fmStockHist->Report),
        QStringList(
            {"groupHeader:Warehouse : Branch Store", "groupFooter:Item P1|9.00|8.00|Balance|1.00",
                "groupFooter:Item P2|0.00|1.00|Balance|-1.00"}));
}

// The product window's report: one product of one warehouse since 2001, detailed, after the
// print question.
TEST_F(RptStockHistTest, TheProductWindowReportsOneProductOfOneWarehouse)
{
    fmPrintDlg = new TfmPrintDlg;
    fmRepForm = new TfmRepForm;
    // Detail is switched off first so the test shows ProductMovementReport turns it on.
    gDetailedReport = false;
    dialogs->answerModal(ui::mrNo).answerModal(ui::mrOk);
    ProductMovementReport("P1", "0002");
    const QStringList seen = rows(fmStockHist->Report);
    EXPECT_TRUE(gDetailedReport);
    EXPECT_EQ(fmRepForm->CurrentReport(), &fmStockHist->Report);
    // Only the transfer into 0002 concerns P1 there, giving ins of 5 and a balance of 5.00.
    EXPECT_EQ(seen,
        QStringList({"groupHeader:Warehouse : Main Store", "groupHeader:P1|Item P1",
            "detail:TRN|T1|07/01/2024|5.00|||", "groupFooter:5.00|0.00|Balance|5.00"}));
    test::dropGlobals(fmRepForm, fmPrintDlg);
}

} // namespace
