#include "data/Data.h"
#include "data/StartingRows.h"
#include "data/VarGlobal.h"
#include "platform/db/DbFixture.h"
#include "platform/db/Error.h"
#include "support/EnteredDocument.h"

namespace {

// The main data module open on a fresh data directory with the rows of its first start (a chart
// with debtors 1100, VAT 2100 and sales 4000), with the ledger table's inserts, edits and posts
// counted.
class LedgerLineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        oldDir = test::enterStation(tmp.path());
        dm = std::make_unique<TdmRivex>();
        test::entered().bind(*dm);
        dm->DataModuleCreate();
        data::WriteStartingRows(*dm, "Corner Shop", "OWNER");
        db::Table &g = dm->taGeneral;
        g.beforeInsert = [this](db::DataSet &) { ++inserts; };
        g.beforeEdit = [this](db::DataSet &) { ++edits; };
        auto refresh = g.afterPost;
        g.afterPost = [this, refresh](db::DataSet &ds) {
            ++posts;
            refresh(ds);
        };
    }
    void TearDown() override
    {
        test::entered().leave();
        dm.reset();
        QDir::setCurrent(oldDir);
    }

    // A row of the cash sale 305 of reference 17, as its posting writes it.
    void post(const char *account, const char *side, double amount)
    {
        dm->PostLedgerLine({17, account, side, amount, "CASHSALE", "LOC", QDate(2024, 3, 9), 1.0,
            "Cash Sale (POS)", "305"});
    }

    QTemporaryDir tmp;
    QString oldDir;
    std::unique_ptr<TdmRivex> dm;
    int inserts = 0, edits = 0, posts = 0;
};

QString str(db::DataSet &ds, const char16_t *field)
{
    return ds.fieldByName(field)->asString();
}

// A cash sale of net 232 with VAT 32 and one line of 200: debtors debited, VAT and income
// credited, one reference, amounts summing to zero; each row one insert and one post.
TEST_F(LedgerLineTest, ACashSaleWritesBalancedRowsOfOneShape)
{
    struct Row
    {
        const char *account;
        const char *side;
        double amount;
    };
    const Row rows[] = {{"1100", "DR", 232}, {"2100", "CR", -32}, {"4000", "CR", -200}};
    dm->dbRivex.startTransaction(); // ledger rows are written by a posting, in its transaction
    for (const Row &r : rows)
        post(r.account, r.side, r.amount);
    dm->dbRivex.commit();
    EXPECT_EQ(inserts, 3);
    EXPECT_EQ(posts, 3);
    EXPECT_EQ(edits, 0);

    db::Table &g = dm->taGeneral;
    ASSERT_EQ(g.recordCount(), 3);
    double sum = 0;
    int n = 0;
    for (g.first(); !g.eof(); g.next(), ++n) {
        const Row &r = rows[n];
        SCOPED_TRACE(r.account);
        EXPECT_EQ(str(g, u"TRANSNO"), "17");
        EXPECT_EQ(str(g, u"ACCOUNTNO"), r.account);
        EXPECT_EQ(str(g, u"TRANSTYPE"), r.side);
        EXPECT_DOUBLE_EQ(g.fieldByName(u"TRNSAMOUNT")->asFloat(), r.amount);
        EXPECT_EQ(str(g, u"COMMENTS"), "Cash Sale (POS) No : 305");
        EXPECT_EQ(str(g, u"REF_1"), "CASHSALE");
        EXPECT_EQ(g.fieldByName(u"TRANSDATE")->asDate(), QDate(2024, 3, 9));
        EXPECT_EQ(str(g, u"TCURRENCY"), "LOC");
        EXPECT_DOUBLE_EQ(g.fieldByName(u"TCURR_AMOUNT")->asFloat(), 1);
        EXPECT_EQ(str(g, u"DEPARTMENT"), "0000");
        EXPECT_EQ(g.fieldByName(u"LINENO")->asInteger(), 0); // a journal line's field only
        EXPECT_TRUE(g.fieldByName(u"REF_2")->isNull());
        EXPECT_GT(g.fieldByName(u"TRANSREC")->asInteger(), 0);
        if (r.amount > 0)
            EXPECT_EQ(str(g, u"TRANSTYPE"), "DR");
        else
            EXPECT_EQ(str(g, u"TRANSTYPE"), "CR");
        sum += g.fieldByName(u"TRNSAMOUNT")->asFloat();
    }
    EXPECT_NEAR(sum, 0, 0.005);
}

TEST_F(LedgerLineTest, TheRowTakesTheDocumentsCurrencyRateAndReference)
{
    struct Case
    {
        qint32 ref;
        const char *currency;
        std::optional<double> rate;
        const char *title;
        const char *docNo;
        const char *transno;
        const char *comment;
    };
    const Case cases[] = {
        {40000, "USD", 129.5, "Invoice", "12", "40000", "Invoice No : 12"},
        {2147483647, "LOC", 1, "Receipt", "7", "2147483647", "Receipt No : 7"},
        // A cash-book row leaves the rate empty.
        {5, "LOC", std::nullopt, "Cash Book Payment", "CHQ1", "5", "Cash Book Payment No : CHQ1"},
        // A comment longer than the field is cut at 50 characters.
        {6, "LOC", 1, "A Very Long Document Title For A Ledger Line", "123456789", "6",
            "A Very Long Document Title For A Ledger Line No : "},
    };
    db::Table &g = dm->taGeneral;
    // Written as a posting writes them, in its transaction; one row alone does not balance, so
    // it is rolled back once its shape is seen.
    dm->dbRivex.startTransaction();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.transno);
        LedgerLine line;
        line.refNo = c.ref;
        line.account = "1100";
        line.side = LedgerSide::Debit;
        line.amount = 10;
        line.currency = c.currency;
        line.currAmount = c.rate;
        line.title = c.title;
        line.docNo = c.docNo;
        line.date = QDate(2024, 1, 2);
        dm->PostLedgerLine(line);
        EXPECT_EQ(str(g, u"TRANSNO"), c.transno);
        EXPECT_EQ(str(g, u"TCURRENCY"), c.currency);
        EXPECT_EQ(str(g, u"COMMENTS"), c.comment);
        if (c.rate)
            EXPECT_DOUBLE_EQ(g.fieldByName(u"TCURR_AMOUNT")->asFloat(), *c.rate);
        else
            EXPECT_TRUE(g.fieldByName(u"TCURR_AMOUNT")->isNull());
    }
    dm->dbRivex.rollback();
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(posts, 4);
}

// A row the engine refuses is not left pending, to be written by the table's next move.
TEST_F(LedgerLineTest, ARefusedRowIsNeitherWrittenNorLeftPending)
{
    db::Table &g = dm->taGeneral;
    g.beforePost = [](db::DataSet &ds) {
        if (ds.fieldByName(u"ACCOUNTNO")->asString() == "4000")
            throw db::Error("RvGeneral", "The record is locked.");
    };
    post("1100", "DR", 5);
    EXPECT_THROW(post("4000", "CR", -5), db::Error);
    EXPECT_EQ(g.state(), db::DataSetState::Browse);
    post("2100", "CR", -5);
    g.first();
    QStringList accounts;
    for (g.first(); !g.eof(); g.next())
        accounts << str(g, u"ACCOUNTNO");
    EXPECT_EQ(accounts, QStringList({"1100", "2100"}));
}

// Inside the till sale's transaction a rollback takes every row of the sale back.
TEST_F(LedgerLineTest, RowsWrittenInsideATransactionGoWithIt)
{
    dm->dbRivex.startTransaction();
    post("1100", "DR", 232);
    post("4000", "CR", -232);
    dm->dbRivex.rollback();
    EXPECT_EQ(dm->taGeneral.recordCount(), 0);
    dm->dbRivex.startTransaction();
    post("1100", "DR", 232);
    post("4000", "CR", -232);
    dm->dbRivex.commit();
    EXPECT_EQ(dm->taGeneral.recordCount(), 2);
}

} // namespace
