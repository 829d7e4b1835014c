#include "reports/RptStockVar.h"

#include "StockFixture.h"

#include "platform/db/Table.h"
#include "platform/report/Preview.h"

#include <QPushButton>

namespace {

// The stock take of warehouse "0001": A is counted on two cards (5 and 7) with 10 on hand, B has
// no card and 10 on hand, C has -3 on hand and a count of 0, E's count matches its 6 on hand, and
// D ignores stock levels.
class RptStockVarTest : public test::StockFixture
{
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        product("A", {{"ON_HAND", 10.0}, {"AVG_COST", 2.5}, {"LAST_COST", 2.0}});
        product("B", {{"ON_HAND", 10.0}, {"AVG_COST", 1.0}});
        product("C", {{"ON_HAND", -3.0}, {"AVG_COST", 4.0}});
        product("D", {{"ON_HAND", 4.0}, {"PRODUCT", true}});
        product("E", {{"ON_HAND", 6.0}, {"AVG_COST", 3.0}});
        product("A", {{"ON_HAND", 1.0}}, "0002"); // another warehouse: not this report's
        count("1", "A", 5);
        count("2", "A", 7);
        count("3", "C", 0);
        count("4", "D", 9);
        count("5", "E", 6);
        r = std::make_unique<TfmStockVar>();
        r->Query1.setParam("mwhouse", "0001");
        r->Query1.open();
        dmRivex->taStockTake.refresh();
    }
    void TearDown() override
    {
        r.reset();
        StockFixture::TearDown();
    }
    static int adjustments()
    {
        return value("Select Count(*) From RvTrans Where TransType = 'ADJ'").toInt();
    }
    static int counts() { return value("Select Count(*) From RvStockTake").toInt(); }
    std::unique_ptr<TfmStockVar> r;
};

// The product lines, the cards under them and the totals; a run without the update leaves the
// counts and the stock as they are.
TEST_F(RptStockVarTest, ComparesTheSummedCountsWithTheStockOnHand)
{
    EXPECT_EQ(bandRows(r->Report, "groupFooter"),
        QStringList({"A|Item A|EA|10.00|12.00|2.00|2.50|5.00",
            "B|Item B|EA|10.00|0.00|-10.00|1.00|-10.00", "C|Item C|EA|-3.00|0.00|3.00|4.00|12.00",
            "E|Item E|EA|6.00|6.00|0.00|3.00|0.00", "Warehouse Variance|7.00"}));
    EXPECT_EQ(
        bandRows(r->Report, "subDetail"), QStringList({"1|5.00", "2|7.00", "3|0.00", "5|6.00"}));
    EXPECT_EQ(bandRows(r->Report, "summary"), QStringList {"Total Variance|7.00"});
    gDetailedReport = false;
    EXPECT_TRUE(bandRows(r->Report, "subDetail").isEmpty());
    EXPECT_EQ(counts(), 5);
    EXPECT_EQ(adjustments(), 0);
    EXPECT_EQ(onHand("B"), 10);
}

// With the update confirmed each product with a variance is adjusted by it, through one "ADJ"
// document each (a product without variance gets none: no document without a line), and the
// counts are emptied.
TEST_F(RptStockVarTest, TheConfirmedUpdatePostsEachVarianceAsAnAdjustment)
{
    gStockTakeUpdate = true;
    rows(r->Report);
    EXPECT_FALSE(gStockTakeUpdate);
    const struct
    {
        const char *code;
        double onHand;
        QVariant line; // the quantity of the product's ADJ line; none without variance
    } cases[] = {
        {"A", 12, 2.0},
        {"B", 0, -10.0},
        {"C", 0, 3.0},
        {"D", 4, QVariant()}, // ignores stock levels: no document at all
        {"E", 6, QVariant()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_DOUBLE_EQ(onHand(c.code), c.onHand);
        const QVariant line = value(
            "Select QUANTITY From Rvitems Where TRANSTYPE = 'ADJ' And PROD_CODE = :p", {c.code});
        EXPECT_EQ(line.isValid(), c.line.isValid());
        if (c.line.isValid()) {
            EXPECT_DOUBLE_EQ(line.toDouble(), c.line.toDouble());
        }
    }
    EXPECT_DOUBLE_EQ(onHand("A", "0002"), 1);
    EXPECT_EQ(adjustments(), 3);
    EXPECT_EQ(value("Select Count(*) From RvTrans Where Comments Like "
                    "'%Stock Take Update - Adjustment No : %'")
                  .toInt(),
        3);
    EXPECT_EQ(value("Select Count(*) From RvTrans h Where TransType = 'ADJ' And Not Exists"
                    " (Select 1 From Rvitems l Where l.LINENO = h.LINENO"
                    " And l.TRANSTYPE = 'ADJ')")
                  .toInt(),
        0);
    EXPECT_EQ(value("Select Count(*) From Rvitems Where TRANSTYPE = 'ADJ' And UNIT_PRICE = 2.5 "
                    "And PROD_CODE = 'A' And INV_NO <> ''")
                  .toInt(),
        1);
    EXPECT_EQ(counts(), 0);
    EXPECT_TRUE(dmRivex->taStockTake.active());
    EXPECT_FALSE(dmRivex->taStockTake.exclusive());
}

// A preview lays the report out once and its print uses those pages; a later run of the report
// (a second preview, a print) posts nothing more.
TEST_F(RptStockVarTest, PreviewThenPrintPostsOnce)
{
    gStockTakeUpdate = true;
    dialogs->answerModal(ui::mrCancel, [](QDialog &d) {
        auto &preview = dynamic_cast<report::PreviewWindow &>(d);
        preview.lastPage();
        EXPECT_TRUE(preview.layoutFinished());
    });
    r->Report.preview();
    EXPECT_EQ(adjustments(), 3);
    EXPECT_EQ(counts(), 0);
    EXPECT_DOUBLE_EQ(onHand("A"), 12);
    r->Query1.close();
    r->Query1.open();
    if (test::hasPdfToText())
        pdfLinesOf(r->Report, "again");
    else
        rows(r->Report);
    EXPECT_EQ(adjustments(), 3);
    EXPECT_DOUBLE_EQ(onHand("A"), 12);
    EXPECT_DOUBLE_EQ(onHand("E"), 6);
}

// The count table cannot be had alone (another workstation has it open): nothing is posted, the
// counts stay, and the table is open shared again.
TEST_F(RptStockVarTest, ACountTableThatCannotBeEmptiedLeavesTheStockUntouched)
{
    db::Table elsewhere(&dmRivex->dbRivex, "RvStockTake");
    elsewhere.open();
    gStockTakeUpdate = true;
    EXPECT_ANY_THROW(rows(r->Report));
    EXPECT_FALSE(gStockTakeUpdate);
    EXPECT_EQ(adjustments(), 0);
    EXPECT_EQ(value("Select Count(*) From Rvitems").toInt(), 0);
    EXPECT_DOUBLE_EQ(onHand("A"), 10);
    EXPECT_DOUBLE_EQ(onHand("B"), 10);
    EXPECT_EQ(counts(), 5);
    EXPECT_TRUE(dmRivex->taStockTake.active());
    EXPECT_EQ(dmRivex->taStockTake.recordCount(), 5);
    EXPECT_EQ(dmRivex->taTrans.state(), db::DataSetState::Browse);
}

// Posting one warehouse's stock take empties its counts only; the other warehouse is posted
// later from its own counts, and a run over a posted warehouse lists and posts nothing.
TEST_F(RptStockVarTest, PostingOneWarehouseKeepsTheOtherWarehousesCounts)
{
    product("BREAD", {{"ON_HAND", 20.0}, {"AVG_COST", 1.0}}, "0002");
    count("6", "BREAD", 18, "0002");
    const auto post = [&](const char *warehouse) {
        r->Query1.close();
        r->Query1.setParam("mwhouse", warehouse);
        r->Query1.open();
        gStockTakeUpdate = true;
        rows(r->Report);
        EXPECT_FALSE(gStockTakeUpdate);
    };
    post("0001");
    EXPECT_EQ(counts(), 1);
    EXPECT_DOUBLE_EQ(onHand("A"), 12);
    EXPECT_DOUBLE_EQ(onHand("BREAD", "0002"), 20);
    post("0002");
    EXPECT_EQ(counts(), 0);
    EXPECT_DOUBLE_EQ(onHand("BREAD", "0002"), 18);
    EXPECT_DOUBLE_EQ(onHand("A", "0002"), 0); // not counted in a warehouse that was
    const int posted = adjustments();

    // Again over 0001: nothing is listed at a physical 0, nothing is posted, and it says so.
    const int shown = int(dialogs->messages().size());
    post("0001");
    EXPECT_TRUE(bandRows(r->Report, "groupFooter").isEmpty());
    EXPECT_EQ(adjustments(), posted);
    EXPECT_DOUBLE_EQ(onHand("A"), 12);
    EXPECT_EQ(dialogs->messages().mid(shown),
        QStringList {"There are no stock take counts for this warehouse: nothing to post."});
}

// A partial count is not posted by mistake: the update question says how many products of the
// warehouse have no count (B here; D ignores stock levels) and would be set to 0.
TEST_F(RptStockVarTest, TheUpdateQuestionCountsTheProductsThatWouldBeSetToZero)
{
    const QString question = "Do you wish to update Stock with Physical Value ?";
    dialogs->answerNo();
    AskStockTakeUpdate("MPASSWORD", *r);
    EXPECT_EQ(dialogs->shown().back().text,
        question + "\r\r1 product(s) of the warehouse have no count and will be set to 0.");
    product("F", {{"ON_HAND", 2.0}});
    dialogs->answerNo();
    AskStockTakeUpdate("MPASSWORD", *r);
    EXPECT_EQ(dialogs->shown().back().text,
        question + "\r\r2 product(s) of the warehouse have no count and will be set to 0.");
    count("6", "B", 10);
    count("7", "F", 2);
    dialogs->answerNo();
    AskStockTakeUpdate("MPASSWORD", *r);
    EXPECT_EQ(dialogs->shown().back().text, question);
    EXPECT_FALSE(gStockTakeUpdate);
}

TEST_F(RptStockVarTest, AnEmptyWarehousePrintsNothing)
{
    r->Query1.close();
    r->Query1.setParam("mwhouse", "0009");
    r->Query1.open();
    EXPECT_EQ(pageCount(r->Report), 0);
}

} // namespace
