/*
 * Tests the discount code maintenance window over dmRivex->taDiscounts. The add helper runs the
 * Add handler, sets Code, Rate and Description, and saves; the tests then read rows back with
 * stored or move the table's current row through FindRecord. The window is created after the
 * fixture's SetUp and destroyed before its TearDown.
 */
#include "backoffice/EdDiscounts.h"

#include "BackofficeTestSupport.h"
#include "platform/ui/DbEdit.h"

namespace {

using test::stored;

class EdDiscountsTest : public test::PosFixture
{
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        w = std::make_unique<TfmEdDiscounts>();
    }
    void TearDown() override
    {
        w.reset();
        PosFixture::TearDown();
    }
    // The description defaults to empty; Save replaces it with the code and its rate, except for
    // N.
    void add(const char *code, double rate, const char *description = "")
    {
        w->bbAddClick();
        db::Table &t = dmRivex->taDiscounts;
        t.fieldByName(u"Code")->setValue(code);
        t.fieldByName(u"Rate")->setValue(rate);
        t.fieldByName(u"Description")->setValue(description);
        w->bbSaveClick();
    }
    std::unique_ptr<TfmEdDiscounts> w;
};

TEST_F(EdDiscountsTest, SaveDescribesTheCodeByItsRateExceptN)
{
    // B at 5 is stored as "B - 5.00 %" and C's typed text becomes "C - 12.50 %", with the rate at
    // two decimals.
    add("B", 5);
    add("C", 12.5, "typed");
    add("N", 0, "No Discount");
    EXPECT_EQ(stored("RvDiscounts", "Code", "B", "Description").toString(), "B - 5.00 %");
    EXPECT_EQ(stored("RvDiscounts", "Code", "C", "Description").toString(), "C - 12.50 %");
    EXPECT_EQ(stored("RvDiscounts", "Code", "N", "Description").toString(), "No Discount");
    EXPECT_TRUE(w->dbDescription->isReadOnly());
}

TEST_F(EdDiscountsTest, F2FindsTheFirstDescriptionStartingWithTheAnswerLiterally)
{
    add("B", 5);
    add("N", 0, "No Discount");
    add("P", 10);
    // The answers are used in order by the four FindRecord calls; "no d" finding "No Discount"
    // shows the prefix match ignores case.
    dialogs->answerText("no d").answerText("b - 5").answerText("%").answerText("_");
    w->FindRecord();
    EXPECT_EQ(dmRivex->taDiscounts.fieldByName(u"Code")->asString(), "N");
    w->FindRecord();
    EXPECT_EQ(dmRivex->taDiscounts.fieldByName(u"Code")->asString(), "B");
    // A wild card is only a character: these match nothing and the row stays.
    w->FindRecord();
    w->FindRecord();
    EXPECT_EQ(dmRivex->taDiscounts.fieldByName(u"Code")->asString(), "B");
    EXPECT_EQ(dialogs->shown().at(0).caption, "Item Search");
    EXPECT_EQ(dialogs->shown().at(0).text, "Enter Item to Search");
}

} // namespace
