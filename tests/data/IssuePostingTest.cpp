#include "DataModuleFixture.h"
#include "support/EnteredDocument.h"

#include "data/Codes.h"
#include "platform/db/Error.h"
#include "support/StationRow.h"

namespace {

struct IssueLine
{
    QString warehouse;
    QString code;
    double quantity = 1;
    QString orderNo; // RECNO of the requisition line served
};

// Products P1 (20 in warehouse "0001", 30 in "0002") and P2 (8 in "0001"), each at an
// average cost of 4 and a last cost of 5; a requisition "R1" of 10 P1 and 4 P2 for customer C1.
class IssuePostingTest : public test::DataModuleFixture
{
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        test::enterModule("IN");
        addProduct("0001", "P1", 20);
        addProduct("0002", "P1", 30);
        addProduct("0001", "P2", 8);
        reqLines = postRequisition("R1", {{"0001", "P1", 10, {}}, {"0001", "P2", 4, {}}});
    }

    void addProduct(const QString &warehouse, const QString &code, double onHand)
    {
        add(dm->taStocks,
            {{"WHOUSE", warehouse}, {"PROD_CODE", code}, {"ON_HAND", onHand}, {"AVG_COST", 4.0},
                {"LAST_COST", 5.0}, {"CURR_COST", 5.0}});
    }

    // Enters a requisition the way every document is entered (lines posted outside any posting
    // run) and posts it; gives the RECNO of each of its lines.
    QStringList postRequisition(const QString &number, const std::vector<IssueLine> &lines)
    {
        test::enterType("REQ");
        test::enterTitle("Requisition");
        dm->taRequisition.append();
        dm->taRequisition.fieldByName(u"IMRNo")->setValue(number);
        dm->taRequisition.fieldByName(u"CustNo")->setValue("C1");
        QStringList recNos;
        for (const IssueLine &l : lines) {
            addLine(dm->taReqItems, l);
            recNos << dm->taReqItems.fieldByName(u"RECNO")->asString();
        }
        dm->PostDocument(dm->taRequisition, dm->Posting());
        return recNos;
    }

    void startIssue(const std::vector<IssueLine> &lines)
    {
        test::enterType("ISS");
        test::enterTitle("Stores Issue");
        dm->taIssues.append();
        dm->taIssues.fieldByName(u"Custno")->setValue("C2");
        for (const IssueLine &l : lines)
            addLine(dm->taIssItems, l);
    }
    QString postIssue(const std::vector<IssueLine> &lines)
    {
        startIssue(lines);
        dm->PostDocument(dm->taIssues, dm->Posting());
        return dm->taIssues.fieldByName(u"IssueNo")->asString();
    }

    static void addLine(db::Table &t, const IssueLine &l)
    {
        t.append();
        t.fieldByName(u"WHOUSE")->setValue(l.warehouse);
        t.fieldByName(u"PROD_CODE")->setValue(l.code);
        t.fieldByName(u"QUANTITY")->setValue(l.quantity);
        t.fieldByName(u"ORDER_NO")->setValue(l.orderNo);
        t.post();
    }

    double issued(const QString &recNo)
    {
        return value("Select SERVICE From Rvitems Where RECNO = :r", {recNo.toInt()}).toDouble();
    }
    qint64 issueCounter() { return value("Select NewKey From RvNextIss").toLongLong(); }

    QStringList reqLines;
};

TEST_F(IssuePostingTest, RequisitionLinesTakeItsNumberCustomerAndComment)
{
    EXPECT_EQ(count("Rvitems",
                  "TRANSTYPE = 'REQ' And INV_NO = 'R1' And CUSTNO = 'C1' And "
                  "COMMENTS = 'Requisition No : R1'"),
        2);
    EXPECT_EQ(dm->taRequisition.fieldByName(u"Department")->asString(), "0000");
    EXPECT_EQ(dm->taRequisition.fieldByName(u"IMRDate")->asDate(), QDate::currentDate());
    // A requisition moves no stock.
    EXPECT_EQ(stock("P1"), 20);
    EXPECT_FALSE(dm->BookingLines());
}

// Their prices exclude VAT; with the switch set their values round in every currency.
TEST_F(IssuePostingTest, IssueLinesRoundToFiveCentsInEveryCurrency)
{
    test::setRounding(*dmRivex, true);
    gCurrencyCode = "USD";
    startIssue({});
    for (db::Table *lines : {&dm->taIssItems, &dm->taReqItems}) {
        lines->append();
        lines->fieldByName(u"QUANTITY")->setValue(3);
        lines->fieldByName(u"UNIT_PRICE")->setValue(10.02);
        EXPECT_NEAR(lines->fieldByName(u"GrossValue")->asFloat(), 30.05, 1e-9);
        EXPECT_NEAR(lines->fieldByName(u"Total")->asFloat(), 30.05, 1e-9);
        lines->cancel();
    }
    dm->taIssues.cancel();
}

// Each issue takes its number from the issue counter, stamps its lines, takes them out of the
// stock of their own warehouse and adds what it issued to the requisition line it serves.
TEST_F(IssuePostingTest, AnIssueStampsItsLinesMovesStockAndGrowsTheRequisitionLines)
{
    const qint64 first = issueCounter();
    const QString no1 = postIssue({{"0001", "P1", 3, reqLines[0]}});
    EXPECT_EQ(no1, QString::number(first));
    EXPECT_EQ(issued(reqLines[0]), 3);
    const QString no2
        = postIssue({{"0001", "P1", 4, reqLines[0]}, {"0001", "P2", 4, " " + reqLines[1]}});
    EXPECT_EQ(no2, QString::number(first + 1));
    EXPECT_EQ(issueCounter(), first + 2);
    EXPECT_EQ(issued(reqLines[0]), 7);
    EXPECT_EQ(issued(reqLines[1]), 4);
    EXPECT_EQ(stock("P1"), 13);
    EXPECT_EQ(stock("P2"), 4);
    EXPECT_EQ(stock("P1", "ON_HAND", "0002"), 30);
    EXPECT_EQ(
        count("Rvitems", "TRANSTYPE = 'ISS' And INV_NO = :n And CUSTNO = 'C2' And COMMENTS = :c",
            {no2, "Stores Issue No : " + no2}),
        2);
    // SERVICE less QUANTITY: an issue line issues, it records nothing issued of itself.
    EXPECT_EQ(dm->taIssItems.fieldByName(u"PendingQuantity")->asFloat(), -4);
    EXPECT_FALSE(dm->BookingLines());
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

TEST_F(IssuePostingTest, AnIssueMovesOnlyTheStockOfItsLinesWarehouse)
{
    postIssue({{"0002", "P1", 5, reqLines[0]}});
    EXPECT_EQ(stock("P1", "ON_HAND", "0002"), 25);
    EXPECT_EQ(stock("P1", "ON_HAND", "0001"), 20);
}

// A product the warehouse does not hold is reported, after the commit, and the rest of the
// issue is posted.
TEST_F(IssuePostingTest, AMissingStockRowIsReportedAfterTheCommit)
{
    postIssue({{"0002", "P2", 2, reqLines[1]}, {"0001", "P1", 1, reqLines[0]}});
    EXPECT_EQ(dialogs->messages(), QStringList {"Error updating Product Code: P2"});
    EXPECT_EQ(dialogs->shownInTransaction, std::vector<bool> {false});
    EXPECT_EQ(stock("P1"), 19);
    EXPECT_EQ(stock("P2"), 8);
    EXPECT_EQ(issued(reqLines[1]), 2);
}

TEST_F(IssuePostingTest, ARequisitionNumberThatIsNoWholeNumberLeavesEveryTableUnchanged)
{
    const qint64 counter = issueCounter();
    startIssue({{"0001", "P1", 3, reqLines[0]}, {"0001", "P2", 1, "12A"}});
    try {
        dm->PostDocument(dm->taIssues, dm->Posting());
        FAIL() << "the issue was posted";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.message(), "'12A' is not a valid integer value");
    }
    EXPECT_EQ(issueCounter(), counter);
    EXPECT_EQ(count("RvIssues"), 0);
    EXPECT_EQ(stock("P1"), 20);
    EXPECT_EQ(stock("P2"), 8);
    EXPECT_EQ(issued(reqLines[0]), 0);
    EXPECT_EQ(count("Rvitems", "TRANSTYPE = 'ISS' And Coalesce(INV_NO, '') <> ''"), 0);
    // The typed issue stays, with its lines, to be corrected.
    EXPECT_EQ(dm->taIssues.state(), db::DataSetState::Insert);
    EXPECT_EQ(dm->taIssues.fieldByName(u"Custno")->asString(), "C2");
    EXPECT_EQ(count("Rvitems", "TRANSTYPE = 'ISS'"), 2);
    EXPECT_TRUE(dialogs->messages().isEmpty());
    EXPECT_FALSE(dm->BookingLines());
}

TEST_F(IssuePostingTest, AnIssuePostedAgainKeepsItsNumberAndMovesNothing)
{
    const QString number = postIssue({{"0001", "P1", 3, reqLines[0]}});
    dm->taIssues.edit();
    dm->taIssues.fieldByName(u"Collectedby")->setValue("JO");
    dm->PostDocument(dm->taIssues, dm->Posting());
    EXPECT_EQ(dm->taIssues.fieldByName(u"IssueNo")->asString(), number);
    EXPECT_EQ(stock("P1"), 17);
    EXPECT_EQ(issued(reqLines[0]), 3);
}

// A line posted inside a posting run books itself: the quantity whatever its sign, the issue
// columns at the average cost and the stock value at the last cost.
TEST_F(IssuePostingTest, ALinePostedInsideAPostingRunUpdatesItsStockRow)
{
    startIssue({});
    {
        const PostingRun run(*dm, dm->Posting());
        addLine(dm->taIssItems, {"0001", "P1", -3, reqLines[0]});
        EXPECT_EQ(stock("P1"), 17);
        EXPECT_EQ(stock("P1", "MTD_ISS"), 12);
        EXPECT_EQ(stock("P1", "YTD_ISS"), 12);
        EXPECT_EQ(stock("P1", "TOTAL_COST"), 85);
        addLine(dm->taIssItems, {"0001", "P9", 1, reqLines[0]});
    }
    EXPECT_EQ(dialogs->messages(), QStringList {"Error updating Product Code: P9"});
    dialogs->answerYes();
    dm->taIssues.cancel();
}

TEST_F(IssuePostingTest, CancellingANewIssueAsksBeforeItsLinesGo)
{
    startIssue({{"0001", "P1", 3, reqLines[0]}});
    dialogs->answerNo();
    EXPECT_THROW(dm->taIssues.cancel(), SilentAbort);
    EXPECT_EQ(dm->taIssues.state(), db::DataSetState::Insert);
    EXPECT_EQ(count("Rvitems", "TRANSTYPE = 'ISS'"), 1);
    dialogs->answerYes();
    dm->taIssues.cancel();
    EXPECT_EQ(count("Rvitems", "TRANSTYPE = 'ISS'"), 0);
    EXPECT_EQ(dialogs->shown().front().text,
        "Cancel Transaction being inserted and delete all line items?");
}

// The snapshot of the line being edited: filled by the edit of an issue line, emptied by a new
// line of any line table.
TEST_F(IssuePostingTest, EditingALineTakesItsSnapshotAndANewLineClearsIt)
{
    startIssue({{"0001", "P1", 3, reqLines[0]}});
    dm->taIssItems.edit();
    dm->taIssItems.fieldByName(u"QUANTITY")->setValue(5);
    EXPECT_EQ(dm->LineSnapshot.warehouse, "0001");
    EXPECT_EQ(dm->LineSnapshot.prodCode, "P1");
    EXPECT_EQ(dm->LineSnapshot.quantity, 3);
    dm->taIssItems.post();
    dm->taOrders.append();
    EXPECT_TRUE(dm->LineSnapshot.prodCode.isEmpty());
    EXPECT_EQ(dm->LineSnapshot.quantity, 0);
    dm->taOrders.cancel();
    dialogs->answerYes();
    dm->taIssues.cancel();
}

} // namespace
