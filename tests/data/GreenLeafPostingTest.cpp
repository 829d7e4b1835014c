#include "DataModuleFixture.h"

#include "platform/db/Error.h"
#include "support/StationRow.h"

namespace {

// An intake is driven through its tables: the header inserted, weighing lines posted, the
// header posted.
class GreenLeafPostingTest : public test::DataModuleFixture
{
protected:
    void start() { dm->taGreen.append(); }
    void addLine(double kgs, double price)
    {
        db::Table &t = dm->taGLeafs;
        t.append();
        t.fieldByName(u"Kgs")->setValue(kgs);
        t.fieldByName(u"Price")->setValue(price);
        t.post();
    }
    double header(const char16_t *field) { return dm->taGreen.fieldByName(field)->asFloat(); }
    QString number() { return dm->taGreen.fieldByName(u"Transno")->asString(); }
};

// A line's amount is its weight times its price to the nearest 0.05, whatever the station's
// switch says.
TEST_F(GreenLeafPostingTest, ALineIsWorthItsWeightTimesItsPriceToFiveCents)
{
    for (bool round : {false, true}) {
        test::setRounding(*dmRivex, round);
        start();
        addLine(3, 1.01);
        EXPECT_NEAR(dm->taGLeafs.fieldByName(u"Total")->asFloat(), 3.05, 1e-9);
        dialogs->answerYes();
        dm->taGreen.cancel();
    }
}

// The header takes the total weight and amount of its own lines and its number from NewKey6;
// posting it again stamps only lines added since.
TEST_F(GreenLeafPostingTest, TheHeaderIsNumberedTotalledAndStampsItsLinesOnce)
{
    const qint64 next = value("Select NewKey6 From RvNextInv").toLongLong();
    start();
    EXPECT_EQ(dm->taGreen.fieldByName(u"TransDate")->asDate(), QDate::currentDate());
    addLine(3, 1.01);
    addLine(2, 10);
    dm->PostDocument(dm->taGreen, dm->Posting());
    EXPECT_EQ(number(), QString::number(next));
    EXPECT_NEAR(header(u"Kilos"), 5, 1e-9);
    EXPECT_NEAR(header(u"Price"), 23.05, 1e-9);
    EXPECT_EQ(count("RvGLeafs", "TransNo = :n", {number()}), 2);
    EXPECT_EQ(value("Select NewKey6 From RvNextInv").toLongLong(), next + 1);

    // A line stamped by hand keeps its number; a new line takes the intake's.
    execute("Update RvGLeafs Set TransNo = 'X1' Where Kgs = 2");
    dm->taGLeafs.refresh();
    dm->taGreen.edit();
    addLine(1, 1);
    dm->PostDocument(dm->taGreen, dm->Posting());
    EXPECT_EQ(number(), QString::number(next));
    EXPECT_EQ(count("RvGLeafs", "TransNo = :n", {number()}), 2);
    EXPECT_EQ(count("RvGLeafs", "TransNo = 'X1'"), 1);
    EXPECT_NEAR(header(u"Kilos"), 6, 1e-9);
    EXPECT_FALSE(dm->taGLeafs.filtered());
}

TEST_F(GreenLeafPostingTest, CancellingANewIntakeAsksOnlyWhenItHasLines)
{
    start();
    dm->taGreen.cancel();
    start();
    addLine(1, 1);
    dialogs->answerNo();
    EXPECT_THROW(dm->taGreen.cancel(), SilentAbort);
    EXPECT_EQ(count("RvGLeafs"), 1);
    dialogs->answerYes();
    dm->taGreen.cancel();
    EXPECT_EQ(count("RvGLeafs"), 0);
    EXPECT_EQ(dialogs->shown().front().text,
        "Cancel Transaction being inserted and delete all line items?");
}

// A posting that fails part way leaves nothing: no number, no stamped line.
TEST_F(GreenLeafPostingTest, APostingThatFailsLeavesEveryTableUnchanged)
{
    start();
    addLine(3, 1.01);
    addLine(2, 10);
    const QStringList before = snapshot({"RvLineno"});
    int posts = 0;
    dm->taGLeafs.beforePost = [&posts](db::DataSet &) {
        if (++posts == 2)
            throw db::Error("RvGLeafs", "injected");
    };
    EXPECT_THROW(dm->PostDocument(dm->taGreen, dm->Posting()), db::Error);
    EXPECT_EQ(snapshot({"RvLineno"}), before);
    EXPECT_EQ(dm->taGreen.state(), db::DataSetState::Insert);
    dm->taGLeafs.beforePost = nullptr;
    dm->PostDocument(dm->taGreen, dm->Posting());
    EXPECT_EQ(count("RvGLeafs", "TransNo = :n", {number()}), 2);
}

} // namespace
