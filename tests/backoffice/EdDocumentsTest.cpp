/*
 * Tests the reprint window, where rgDoc picks a document type by index and txtNumber its number
 * before Print or Preview. SetUp creates the transfer report window and the document window, swaps
 * the global PrintReport for a lambda that records each report, and seeds a warehouse, an employee
 * and two documents both numbered 57, of types TRN and ISS. TearDown puts PrintReport back before
 * deleting the windows. The checks read the report's labels through captions and the recorded
 * reports in printed.
 */
#include "backoffice/EdDocuments.h"

#include "BackofficeTestSupport.h"

#include "reports/ReportCommand.h"
#include "reports/RptTransfers.h"
#include "support/GlobalWindows.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Transfer 57 from "0001" to "0002" received by John; issue 57 (same number, another type) out
// of "0002" with the employee "0000" that is not on file.
class EdDocumentsTest : public test::PosFixture
{
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        fmRptTransfers = new TfmRptTransfers;
        w = new TfmEdDocuments;
        // PrintReport is saved so that TearDown can restore it; until then every print only
        // records its report.
        savedPrint = PrintReport;
        PrintReport = [this](report::Report &r) { printed.push_back(&r); };
        insert("RvWarehouse", {{"CODE", "0002"}, {"DESCRIPTION", "Main Store"}});
        insert("RvEmployees", {{"CODE", "E01"}, {"EMPLOYEE", "John Receiver"}});
        document("TRN", "57", 3, "E01", {{-5, "0001", "0002"}, {5, "0002", ""}});
        document("ISS", "57", 4, "0000", {{-2, "0002", ""}});
    }
    void TearDown() override
    {
        PrintReport = savedPrint;
        delete w;
        test::dropGlobal(fmRptTransfers);
        PosFixture::TearDown();
    }

    struct Line
    {
        double quantity;
        QString whouse, whouse2;
    };
    // Writes one RvLocal header and one Rvitems row per line, all of product BREAD and sharing the
    // type, number and line number.
    static void document(const QString &type, const QString &number, int lineNo,
        const QString &custNo, const std::vector<Line> &lines)
    {
        insert("RvLocal",
            {{"TRANSTYPE", type}, {"TRANSNO", number}, {"LINENO", lineNo}, {"CUSTNO", custNo},
                {"TRANSDATE", QDate(2026, 3, 9)}});
        for (const Line &l : lines)
            insert("Rvitems",
                {{"TRANSTYPE", type}, {"INV_NO", number}, {"LINENO", lineNo},
                    {"PROD_CODE", "BREAD"}, {"QUANTITY", l.quantity}, {"WHOUSE", l.whouse},
                    {"WHOUSE2", l.whouse2}});
    }
    void choose(int index, const QString &number)
    {
        w->rgDoc.setItemIndex(index);
        w->txtNumber->setText(number);
    }
    QStringList captions() const
    {
        const TfmRptTransfers &n = *fmRptTransfers;
        // Labels 1, 3 and 4 of the transfer report, in that order.
        return {n.QRLabel1->caption, n.QRLabel3->caption, n.QRLabel4->caption};
    }

    TfmEdDocuments *w = nullptr;
    std::function<void(report::Report &)> savedPrint;
    std::vector<report::Report *> printed;
};

TEST_F(EdDocumentsTest, EachOpeningStartsAtTransferWithAnEmptyNumber)
{
    EXPECT_EQ(w->windowTitle(), "Re-print Selected Document");
    EXPECT_EQ(w->rgDoc.box->title(), "Selection");
    EXPECT_EQ(
        (QStringList {w->rgDoc.item(0), w->rgDoc.item(1), w->rgDoc.item(2), w->rgDoc.item(3)}),
        (QStringList {"TRN", "GRN", "GRA", "ISS"}));
    choose(3, "57");
    // Activation resets a choice of ISS 57 to index 0, TRN, with an empty number.
    w->FormActivate();
    EXPECT_EQ(w->rgDoc.itemIndex(), 0);
    EXPECT_TRUE(w->txtNumber->text().isEmpty());
}

// The captions come from the document itself, so an earlier print's receiver or destination
// never carries over.
TEST_F(EdDocumentsTest, ReprintNamesTheWarehousesAndReceiverOfTheChosenDocument)
{
    // The spaces around 57 still find TRN 57; 0002 gives "Main Store" and E01 "John Receiver", and
    // only the -5 line is queried.
    choose(0, " 57 ");
    w->bbPrint->click();
    ASSERT_EQ(printed, std::vector<report::Report *> {&fmRptTransfers->Report});
    EXPECT_EQ(captions(), (QStringList {"Branch Store", "Main Store", "John Receiver"}));
    EXPECT_EQ(fmRptTransfers->Query2.recordCount(), 1); // the outgoing line only

    // ISS 57 names 0002 as its source; with no destination and its employee not on file, those
    // captions are empty rather than left from TRN.
    choose(3, "57");
    w->bbPrint->click();
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(captions(), (QStringList {"Main Store", "", ""}));

    // Preview shows a modal, answered OK, and adds nothing to printed.
    dialogs->answerModal(ui::mrOk);
    w->bbPreview->click();
    EXPECT_EQ(dialogs->shown().back().kind, ui::ScriptedDialogs::Kind::Modal);
    EXPECT_EQ(printed.size(), 2u);
}

TEST_F(EdDocumentsTest, ANumberNotOnFileOfTheChosenTypeShowsNothing)
{
    // GRA 57 (index 2) and TRN 58 are not on file: Print and Preview each give one message, four
    // in all, and nothing is printed.
    for (const auto &[index, number] : {std::pair {2, "57"}, std::pair {0, "58"}}) {
        choose(index, number);
        w->bbPrint->click();
        w->bbPreview->click();
    }
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(dialogs->messages(),
        (QStringList {"Document GRA No. 57 was not found !!",
            "Document GRA No. 57 was not found !!", "Document TRN No. 58 was not found !!",
            "Document TRN No. 58 was not found !!"}));
}

} // namespace
