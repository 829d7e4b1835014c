/*
 * Tests the change breakdown. ChangeBreakdown splits an amount into counts of eleven notes and
 * coins, and TfmpnChange shows paid, due, change and those counts in labels. FormActivate reads
 * the paid and net amounts from the current record of dmRivex's sales table. ShowChange takes the
 * two amounts directly.
 */
#include "pos/pnChange.h"

#include "PosFixture.h"
#include "data/PostingRun.h"
#include "support/GlobalWindows.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Counts in the order 500, 200, 100, 50, 20, 10, 5, 1, .50, .10, .05.
TEST(ChangeBreakdownTest, CountsNotesAndCoinsOfAChange)
{
    // An empty brace list means all eleven counts are zero. For example, 18.85 splits into 10 + 5
    // + 3×1 + .50 + 3×.10 + .05. The 1888.85 case counts only 888.85, and -5.00 gives nothing.
    const std::pair<double, ChangeCounts> cases[] = {
        {18.85, {0, 0, 0, 0, 0, 1, 1, 3, 1, 3, 1}},
        {0.30, {0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0}},
        {0.00, {}},
        {4.50, {0, 0, 0, 0, 0, 0, 0, 4, 1, 0, 0}},
        {999.95, {1, 2, 0, 1, 2, 0, 1, 4, 1, 4, 1}},
        {1888.85, {1, 1, 1, 1, 1, 1, 1, 3, 1, 3, 1}}, // whole thousands are not shown
        {1000.00, {}},
        {0.07, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}}, // a rest below .05 is not shown
        {0.04, {}},
        {0.99999999, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}}, // a rounding trace of 1.00
        {0.5 - 1e-12, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
        {50.0 - 31.15, {0, 0, 0, 0, 0, 1, 1, 3, 1, 3, 1}},
        {-5.00, {}},
    };
    for (const auto &[change, counts] : cases)
        EXPECT_EQ(ChangeBreakdown(change), counts) << change;
}

class ChangeWindowTest : public test::PosFixture
{
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        fmpnChange = new TfmpnChange;
    }
    void TearDown() override
    {
        test::dropGlobal(fmpnChange);
        PosFixture::TearDown();
    }
    QStringList counts() const
    {
        QStringList out;
        // These labels are listed in ChangeBreakdown's denomination order, so the result can be
        // compared with the same eleven counts.
        for (QLabel *l : {fmpnChange->txtfiveh, fmpnChange->txttwoh, fmpnChange->txtoneh,
                 fmpnChange->txtfiftys, fmpnChange->txtTwentys, fmpnChange->txtTens,
                 fmpnChange->txtFives, fmpnChange->txtOnes, fmpnChange->txtfiftyc,
                 fmpnChange->txtTenc, fmpnChange->txtFivec})
            out << l->text();
        return out;
    }
};

TEST_F(ChangeWindowTest, ShowsTheCurrentSaleOfTheSalesTable)
{
    db::Table &sales = dmRivex->taSales;
    // New headers draw their line number by the type of the sale entered.
    const DocumentEntry sale(*dmRivex, TillDocument("CSL", "Cash Sale (POS)"));
    // FormActivate reads the amounts from the unposted appended row.
    sales.append();
    sales.fieldByName(u"AMOUNTPAID")->setValue(50.0);
    sales.fieldByName(u"TRANSNET")->setValue(31.15);
    fmpnChange->FormActivate();
    // Cancelling discards the row, and the labels keep the values they have already read.
    sales.cancel();

    EXPECT_EQ(fmpnChange->windowTitle(), "Change Breakdown");
    EXPECT_EQ(fmpnChange->txtPaid->text(), "50.00");
    EXPECT_EQ(fmpnChange->txtDue->text(), "31.15");
    EXPECT_EQ(fmpnChange->txtChange->text(), "18.85");
    // 50.00 - 31.15 gives the same counts as the 18.85 case above.
    EXPECT_EQ(counts(), QStringList({"0", "0", "0", "0", "0", "1", "1", "3", "1", "3", "1"}));
}

TEST_F(ChangeWindowTest, AmountsWithThousandsSeparators)
{
    // 2000 - 1234.5 = 765.50, which is one 500, one 200, one 50, one 10, one 5 and one .50. The
    // amounts of a thousand or more are shown with a comma separator.
    fmpnChange->ShowChange(2000, 1234.5);
    EXPECT_EQ(fmpnChange->txtPaid->text(), "2,000.00");
    EXPECT_EQ(fmpnChange->txtDue->text(), "1,234.50");
    EXPECT_EQ(fmpnChange->txtChange->text(), "765.50");
    EXPECT_EQ(counts(), QStringList({"1", "1", "0", "1", "0", "1", "1", "0", "1", "0", "0"}));

    // When paid equals due, the change is 0.00, and every count label shows "0".
    fmpnChange->ShowChange(45.5, 45.5);
    EXPECT_EQ(fmpnChange->txtChange->text(), "0.00");
    EXPECT_EQ(counts(), QStringList(11, QStringLiteral("0")));
}

TEST_F(ChangeWindowTest, OkCloses)
{
    fmpnChange->show();
    fmpnChange->bbOk->click();
    EXPECT_FALSE(fmpnChange->isVisible());
    EXPECT_EQ(fmpnChange->result(), ui::mrOk);
}

} // namespace
