/*
 * Tests TfmEdPricing, the price-mode chooser. TfmEdPricing::Ask shows it modally and, on OK,
 * returns the chosen price and also leaves it in gLinePrice and in txtPrice; on Cancel it returns
 * std::nullopt. SetUp stores one stock row with a retail price of 116.5, PRICE_2 at 100 and
 * PRICE_3 at 90.25, so each button's expected price can be read from that row.
 */
#include "pos/EdPricing.h"

#include "PosFixture.h"
#include "support/GlobalWindows.h"

#include <QLineEdit>

namespace {

class EdPricingTest : public test::PosFixture
{
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        set(dmRivex->taStocks,
            {{"PROD_CODE", "P"}, {"WHOUSE", "0001"}, {"UNIT_PRICEINCL", 116.5}, {"PRICE_2", 100.0},
                {"PRICE_3", 90.25}});
        // The row is made current so the window reads its prices from it.
        dmRivex->taStocks.first();
        fmEdPricing = new TfmEdPricing;
    }
    void TearDown() override
    {
        test::dropGlobal(fmEdPricing);
        PosFixture::TearDown();
    }
};

// Opening chooses retail; each button chooses its price; the last choice stands at OK.
TEST_F(EdPricingTest, TheLastChoiceStands)
{
    const struct
    {
        const char *label;
        // Member function pointers, called in this order inside the modal run.
        std::vector<void (TfmEdPricing::*)()> clicks;
        double price;
        const char *text;
    } cases[] = {
        {"OK at once", {}, 116.5, "116.5"},
        {"wholesale", {&TfmEdPricing::bbWsaleClick}, 100, "100"},
        {"distributor", {&TfmEdPricing::bbDistClick}, 90.25, "90.25"},
        {"wholesale then retail", {&TfmEdPricing::bbWsaleClick, &TfmEdPricing::bbRetailClick},
            116.5, "116.5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Reset for each case, so a value left by an earlier case cannot pass.
        gLinePrice = 0;
        dialogs->answerModal(ui::mrOk, [&c](QDialog &) {
            // Activation is run by hand inside the scripted modal run, as a real showing would do,
            // and it chooses retail before any click.
            fmEdPricing->FormActivate();
            for (auto click : c.clicks)
                (fmEdPricing->*click)();
        });
        EXPECT_EQ(TfmEdPricing::Ask(), std::optional<double>(c.price));
        EXPECT_EQ(gLinePrice, c.price);
        // The text shows the shortest form, e.g. "100" and not "100.00".
        EXPECT_EQ(fmEdPricing->txtPrice->text(), c.text);
    }
    // Left without OK: the caller takes its retail price itself.
    dialogs->answerModal(ui::mrCancel);
    EXPECT_EQ(TfmEdPricing::Ask(), std::nullopt);
    EXPECT_EQ(fmEdPricing->windowTitle(), "Select Price Mode");
}

} // namespace
