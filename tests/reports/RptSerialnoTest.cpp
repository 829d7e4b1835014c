/*
 * Tests the serial-number report. SetUp stocks S1 with three available units written out of order
 * plus one sold unit. It stocks S2 with one available unit in warehouse 0001 and one in 0002, then
 * opens the report's query. The first test checks the grouped listing, per-product counts and
 * summary, and that only footers remain without detail. The second drives ProductSerialReport
 * through scripted modal answers.
 */
#include "reports/RptSerialno.h"

#include "StockFixture.h"

#include "pos/PrintDlg.h"
#include "reports/EdReports.h"
#include "support/GlobalWindows.h"

namespace {

class RptSerialnoTest : public test::StockFixture
{
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        product("S1");
        product("S2");
        // The serials are written as 1002, 1001, 1003, so detail rows in the order 1001, 1002,
        // 1003 show the report sorts them.
        for (const double serial : {1002.0, 1001.0, 1003.0})
            unit("S1", serial);
        // Status "S" is left out of the listing, so S1 counts 3 and not 4.
        unit("S1", 1004, "S"); // sold
        unit("S2", 77);
        // This unit is in warehouse 0002, outside the station's warehouse, so S2 counts only 77.
        // The summary is then 3 + 1 = 4.
        unit("S2", 78, "A", "0002");
        fmSerialnorpt = new TfmSerialnorpt;
        fmSerialnorpt->SetQuery(TfmSerialnorpt::QueryLines());
        fmSerialnorpt->Query1.open();
    }
    void TearDown() override
    {
        test::dropGlobal(fmSerialnorpt);
        StockFixture::TearDown();
    }
    // Writes one RvBatch row of type GRA. It is available ("A") in warehouse 0001 unless told
    // otherwise.
    static void unit(
        const char *code, double serial, const char *status = "A", const char *warehouse = "0001")
    {
        insert("RvBatch",
            {{"Prod_Code", code}, {"Serialno", serial}, {"Status", status}, {"WHOUSE", warehouse},
                {"Transtype", "GRA"}});
    }
};

TEST_F(RptSerialnoTest, CountsTheAvailableNumbersOfEachProduct)
{
    EXPECT_EQ(rows(fmSerialnorpt->Report),
        QStringList(
            {"groupHeader:Warehouse : Branch Store", "groupHeader:S1|Item S1", "detail:1001",
                "detail:1002", "detail:1003", "groupFooter:Total : 3", "groupHeader:S2|Item S2",
                "detail:77", "groupFooter:Total : 1", "summary:Total Items : 4"}));
    // With gDetailedReport cleared, the detail band is dropped but the footers still count 3 and
    // 1.
    gDetailedReport = false;
    EXPECT_EQ(
        bandRows(fmSerialnorpt->Report, "groupFooter"), QStringList({"Total : 3", "Total : 1"}));
    EXPECT_TRUE(bandRows(fmSerialnorpt->Report, "detail").isEmpty());
}

// The product window's report: one product's available numbers in one warehouse, detailed.
TEST_F(RptSerialnoTest, TheProductWindowReportsOneProduct)
{
    fmPrintDlg = new TfmPrintDlg;
    fmRepForm = new TfmRepForm;
    gDetailedReport = false;
    // Two modal answers are queued in order: No to the print question, then Ok to the next modal
    // window.
    dialogs->answerModal(ui::mrNo).answerModal(ui::mrOk);
    ProductSerialReport("S2", "0002");
    // ProductSerialReport turns the detailed report on, even though it was off before the call.
    EXPECT_TRUE(gDetailedReport);
    EXPECT_EQ(fmRepForm->CurrentReport(), &fmSerialnorpt->Report);
    // Only serial 78 is listed; it is the S2 unit in the 0002 warehouse passed in.
    EXPECT_EQ(bandRows(fmSerialnorpt->Report, "detail"), QStringList {"78"});
    test::dropGlobals(fmRepForm, fmPrintDlg);
}

} // namespace
