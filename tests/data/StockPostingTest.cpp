#include "DataModuleFixture.h"
#include "support/EnteredDocument.h"

#include "platform/db/Error.h"
#include "support/StationRow.h"

namespace {

struct StockLine
{
    QString code;
    double quantity = 1;
    QString warehouse = "0001";
};

// Products P1 and P2 in warehouse "0001", 10 of each on hand at a last cost of 2, with a stock
// value that does not match (99); the station's warehouse is "0001".
class StockPostingTest : public test::DataModuleFixture
{
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        test::enterModule("IN");
        test::setWarehouse(*dmRivex, "0001");
        for (const char *code : {"P1", "P2"})
            add(dm->taStocks,
                {{"WHOUSE", "0001"}, {"PROD_CODE", code}, {"ON_HAND", 10.0}, {"LAST_COST", 2.0},
                    {"TOTAL_COST", 99.0}});
    }
    void TearDown() override { DataModuleFixture::TearDown(); }

    void start(const QString &type, const QString &comment = {})
    {
        test::enterType(type);
        test::enterTitle("Stock Take Update - Adjustment");
        dm->taTrans.append();
        dm->taTrans.fieldByName(u"Comments")->setValue(comment);
        // A transfer is numbered by its caller, as the transfer window does.
        if (type == "TRN")
            dm->taTrans.fieldByName(u"TransNo")->setValue("T1");
    }
    void addLine(const StockLine &l)
    {
        db::Table &t = dm->taTransItems;
        t.append();
        t.fieldByName(u"WHOUSE")->setValue(l.warehouse);
        t.fieldByName(u"PROD_CODE")->setValue(l.code);
        t.fieldByName(u"QUANTITY")->setValue(l.quantity);
        t.post();
    }
    QString post(const QString &type, const std::vector<StockLine> &lines)
    {
        start(type);
        for (const StockLine &l : lines)
            addLine(l);
        dm->PostDocument(dm->taTrans, dm->Posting());
        return header(u"TransNo");
    }
    QString header(const char16_t *field) { return dm->taTrans.fieldByName(field)->asString(); }
};

// Each type moves the stock on hand its own way; the stock value follows the last cost.
TEST_F(StockPostingTest, EachTypeMovesTheStockOnHandItsOwnWay)
{
    struct Case
    {
        const char *type;
        double quantity;
        double onHand;
    };
    const Case cases[] = {
        {"ADJ", -3, 7},
        {"ADJ", 3, 13},
        {"GRA", -3, 13}, // the sign of a goods received advice is ignored
        {"GRA", 3, 13},
        {"ISS", 3, 7},
        {"ISS", -3, 7},
        {"TRN", 3, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.quantity));
        execute("Update RvStocks Set ON_HAND = 10, TOTAL_COST = 99");
        post(c.type, {{"P1", c.quantity}});
        EXPECT_EQ(stock("P1"), c.onHand);
        EXPECT_EQ(stock("P1", "TOTAL_COST"), 2 * c.onHand);
        EXPECT_EQ(stock("P2"), 10);
        EXPECT_FALSE(dm->BookingLines());
    }
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

TEST_F(StockPostingTest, ALineOfQuantityZeroLeavesItsStockRowUntouched)
{
    post("ADJ", {{"P1", 0}, {"P2", -1}});
    EXPECT_EQ(stock("P1"), 10);
    EXPECT_EQ(stock("P1", "TOTAL_COST"), 99);
    EXPECT_EQ(stock("P2"), 9);
}

// The stock table shows the new quantity of the row it stands on; standing on another row, it
// stays there and shows what it showed.
TEST_F(StockPostingTest, TheStockTableShowsTheRowItStandsOnAsMoved)
{
    db::Table &stocks = dm->taStocks;
    ASSERT_TRUE(stocks.locate("PROD_CODE", {"P1"}));
    post("ADJ", {{"P1", -3}});
    EXPECT_EQ(stocks.fieldByName(u"PROD_CODE")->asString(), "P1");
    EXPECT_EQ(stocks.fieldByName(u"ON_HAND")->asFloat(), 7);
    ASSERT_TRUE(stocks.locate("PROD_CODE", {"P2"}));
    post("ADJ", {{"P1", -3}});
    EXPECT_EQ(stocks.fieldByName(u"PROD_CODE")->asString(), "P2");
    EXPECT_EQ(stocks.fieldByName(u"ON_HAND")->asFloat(), 10);
    ASSERT_TRUE(stocks.locate("PROD_CODE", {"P1"}));
    EXPECT_EQ(stocks.fieldByName(u"ON_HAND")->asFloat(), 4);
}

// The adjustment counter numbers the document; the comment gains the title and number, and the
// lines take both.
TEST_F(StockPostingTest, AnAdjustmentIsNumberedAndStampsItsLines)
{
    const qint64 next = value("Select NewKey From RvNextAdj").toLongLong();
    start("ADJ", "Count");
    addLine({"P1", 2});
    addLine({"P2", -1});
    dm->PostDocument(dm->taTrans, dm->Posting());
    const QString number = QString::number(next);
    EXPECT_EQ(header(u"TransNo"), number);
    EXPECT_EQ(header(u"Comments"), "Count Stock Take Update - Adjustment No : " + number);
    EXPECT_EQ(header(u"Whouse"), "0001");
    EXPECT_EQ(header(u"Department"), "0000");
    EXPECT_EQ(count("Rvitems", "TRANSTYPE = 'ADJ' And INV_NO = :n And COMMENTS = :c",
                  {number, "Stock Take Update - Adjustment No : " + number}),
        2);
    EXPECT_EQ(value("Select NewKey From RvNextAdj").toLongLong(), next + 1);
}

// A transfer keeps the number its caller set and gets no comment.
TEST_F(StockPostingTest, ATransferKeepsItsCallersNumber)
{
    start("TRN", "Out");
    dm->taTrans.fieldByName(u"TransNo")->setValue("T9");
    addLine({"P1", 4});
    dm->PostDocument(dm->taTrans, dm->Posting());
    EXPECT_EQ(header(u"TransNo"), "T9");
    EXPECT_EQ(header(u"Comments"), "Out");
    EXPECT_EQ(count("Rvitems", "TRANSTYPE = 'TRN' And INV_NO = 'T9'"), 1);
    EXPECT_EQ(stock("P1"), 6);
}

// A product the warehouse does not hold is reported after the commit, and the rest is posted.
TEST_F(StockPostingTest, AMissingStockRowIsReportedAndThePostingGoesOn)
{
    post("ADJ", {{"P9", 1}, {"P1", 1, "0002"}, {"P2", 5}});
    EXPECT_EQ(dialogs->messages(),
        QStringList({"Error updating Product Code: P9", "Error updating Product Code: P1"}));
    EXPECT_EQ(dialogs->shownInTransaction, std::vector<bool>({false, false}));
    EXPECT_EQ(stock("P1"), 10);
    EXPECT_EQ(stock("P2"), 15);
}

// Whether a line's post books it is the posting's to say: a line posted outside a posting run
// is being entered and moves nothing; inside a run it moves its stock, except while the run only
// re-totals its lines. A run begun meanwhile books its own lines, and however the re-totalling
// ends the run books again. The document's save books every line not booked yet, once.
TEST_F(StockPostingTest, ALineIsBookedOnlyInsideARunThatDoesNotOnlyReTotalIt)
{
    start("ADJ");
    const auto enter = [this](double expected) {
        addLine({"P1", 1});
        EXPECT_EQ(stock("P1"), expected);
    };
    enter(10); // typed: outside any run
    {
        const PostingRun run(*dm, dm->Posting());
        EXPECT_TRUE(dm->BookingLines());
        enter(11);
        {
            const LinesRetotalled retotalled(*dm);
            EXPECT_FALSE(dm->BookingLines());
            enter(11);
            {
                const PostingRun nested(*dm, dm->Posting());
                enter(12);
            }
            enter(12);
        }
        try {
            const LinesRetotalled retotalled(*dm);
            throw db::Error("injected");
        } catch (const db::Error &) { }
        EXPECT_TRUE(dm->BookingLines());
        enter(13);
    }
    {
        const LinesRetotalled outside(*dm);
        EXPECT_FALSE(dm->BookingLines());
        enter(13);
    }
    dm->PostDocument(dm->taTrans, dm->Posting());
    EXPECT_EQ(stock("P1"), 17); // seven lines of 1, each booked once
    EXPECT_EQ(count("Rvitems", "TRANSTYPE = 'ADJ' And UPDATED = 1"), 7);
}

// Stock moves once: posting the document again, or a line posted inside a posting run before
// the header was, moves nothing more.
TEST_F(StockPostingTest, StockMovesOnceWhateverIsPostedAgain)
{
    start("ADJ");
    {
        const PostingRun run(*dm, dm->Posting());
        addLine({"P1", 2}); // booked as it is posted
    }
    EXPECT_EQ(stock("P1"), 12);
    addLine({"P2", 3});
    dm->PostDocument(dm->taTrans, dm->Posting());
    const QString number = header(u"TransNo");
    EXPECT_EQ(stock("P1"), 12);
    EXPECT_EQ(stock("P2"), 13);
    dm->taTrans.edit();
    dm->taTrans.fieldByName(u"Comments")->setValue("again");
    dm->PostDocument(dm->taTrans, dm->Posting());
    {
        const PostingRun run(*dm, dm->Posting());
        ASSERT_TRUE(dm->taTransItems.locate("PROD_CODE", {"P2"}));
        dm->taTransItems.edit();
        dm->taTransItems.post();
    }
    EXPECT_EQ(header(u"TransNo"), number);
    EXPECT_EQ(stock("P1"), 12);
    EXPECT_EQ(stock("P2"), 13);
}

// A new header while one is pending asks first; No keeps the pending one.
TEST_F(StockPostingTest, ANewHeaderWhileOneIsPendingAsksFirst)
{
    start("ADJ");
    addLine({"P1", 1});
    dialogs->answerNo();
    EXPECT_THROW(dm->taTrans.append(), SilentAbort);
    EXPECT_EQ(dm->taTrans.state(), db::DataSetState::Insert);
    EXPECT_EQ(stock("P1"), 10);
    dialogs->answerYes();
    dm->taTrans.append();
    EXPECT_EQ(dialogs->shown().back().text,
        "A Transaction is being processed. Save changes and start a new one?");
    EXPECT_EQ(stock("P1"), 11);
    EXPECT_EQ(count("RvTrans"), 1);
    dm->taTrans.cancel();
}

// Cancelling a new document asks only when it has lines, and takes only its own lines; the
// edit of a posted one keeps them.
TEST_F(StockPostingTest, CancellingANewDocumentTakesOnlyItsOwnLines)
{
    // An issue of the issue table with lines of the same type.
    test::enterType("ISS");
    dm->taIssues.append();
    dm->taIssItems.append();
    dm->taIssItems.fieldByName(u"PROD_CODE")->setValue("P1");
    dm->taIssItems.post();
    start("ISS");
    dm->taTrans.cancel(); // no lines: nothing asked
    start("ISS");
    addLine({"P1", 1});
    dialogs->answerNo();
    EXPECT_THROW(dm->taTrans.cancel(), SilentAbort);
    EXPECT_EQ(count("Rvitems", "TRANSTYPE = 'ISS'"), 2);
    dialogs->answerYes();
    dm->taTrans.cancel();
    EXPECT_EQ(count("Rvitems", "TRANSTYPE = 'ISS'"), 1);
    EXPECT_EQ(dm->taIssItems.recordCount(), 1);

    post("ADJ", {{"P1", 1}});
    dm->taTrans.edit();
    dm->taTrans.fieldByName(u"Comments")->setValue("x");
    dm->taTrans.cancel();
    EXPECT_EQ(count("Rvitems", "TRANSTYPE = 'ADJ'"), 1);
    test::enterType("ISS");
    dialogs->answerYes();
    dm->taIssues.cancel();
}

TEST_F(StockPostingTest, DeletingADocumentRemovesItsLines)
{
    post("ADJ", {{"P1", 1}, {"P2", 1}});
    dialogs->answerYes();
    dm->DeleteDocument(dm->taTrans, dm->Posting());
    EXPECT_EQ(count("RvTrans"), 0);
    EXPECT_EQ(count("Rvitems"), 0);
}

// A posting that fails part way leaves nothing: no number, no stamp, no stock moved.
TEST_F(StockPostingTest, APostingThatFailsLeavesEveryTableUnchanged)
{
    start("ADJ");
    addLine({"P1", 1});
    addLine({"P2", 1});
    const QStringList before = snapshot({"RvLineno"});
    dm->taStocks.afterRefresh = [](db::DataSet &) { throw db::Error("RvStocks", "injected"); };
    EXPECT_THROW(dm->PostDocument(dm->taTrans, dm->Posting()), db::Error);
    dm->taStocks.afterRefresh = nullptr;
    EXPECT_EQ(snapshot({"RvLineno"}), before);
    EXPECT_EQ(dm->taTrans.state(), db::DataSetState::Insert);
    dm->PostDocument(dm->taTrans, dm->Posting());
    EXPECT_EQ(stock("P1"), 11);
    EXPECT_EQ(stock("P2"), 11);
}

} // namespace
