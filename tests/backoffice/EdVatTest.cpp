#include "backoffice/EdVat.h"

#include "BackofficeTestSupport.h"

namespace {

using test::stored;

class EdVatTest : public test::PosFixture
{
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        for (const char *code : {"A", "B", "C", "E"}) // no row for "D"
            insert("RvVatRate", {{"Code", code}, {"Description", "old"}, {"Rate", 0.0}});
        dmRivex->taVatRates.refresh();
        w = std::make_unique<TfmEdVat>();
        w->FormActivate();
    }
    void TearDown() override
    {
        w.reset();
        PosFixture::TearDown();
    }
    std::unique_ptr<TfmEdVat> w;
};

TEST_F(EdVatTest, SaveMirrorsTheRatesIntoTheVatRows)
{
    db::Table &company = dmRivex->taSystemId;
    EXPECT_EQ(company.state(), db::DataSetState::Edit);
    company.fieldByName(u"VATB")->setValue(16.0);
    company.fieldByName(u"VATD")->setValue(8.0);
    company.fieldByName(u"VATE")->setValue(0.0);
    w->bbSaveClick();
    EXPECT_EQ(company.state(), db::DataSetState::Browse);
    EXPECT_DOUBLE_EQ(stored("RvSystemid", {}, {}, "VATB").toDouble(), 16);
    EXPECT_DOUBLE_EQ(stored("RvVatRate", "Code", "B", "Rate").toDouble(), 16);
    EXPECT_EQ(stored("RvVatRate", "Code", "B", "Description").toString(), "B - 16.00 %");
    EXPECT_EQ(stored("RvVatRate", "Code", "E", "Description").toString(), "E - 0.00 %");
    EXPECT_FALSE(stored("RvVatRate", "Code", "D", "Code").isValid());
    EXPECT_EQ(w->result(), ui::mrOk);
}

// Rates typed and abandoned never reach the file, not even when another window later posts the
// company row.
TEST_F(EdVatTest, ClosingWithoutSaveDropsTheTypedRates)
{
    db::Table &company = dmRivex->taSystemId;
    company.fieldByName(u"VATA")->setValue(99.0);
    w->bbCancelClick();
    EXPECT_EQ(company.state(), db::DataSetState::Browse);
    company.edit();
    company.fieldByName(u"MSG1")->setValue("Other window");
    company.post();
    EXPECT_DOUBLE_EQ(stored("RvSystemid", {}, {}, "VATA").toDouble(), 0);
    EXPECT_DOUBLE_EQ(stored("RvVatRate", "Code", "A", "Rate").toDouble(), 0);
}

} // namespace
