#include "backoffice/EdLocalSetup.h"

#include "BackofficeTestSupport.h"
#include "platform/ui/DbCheckBox.h"

#include <QButtonGroup>
#include <QRadioButton>

namespace {

class EdLocalSetupTest : public test::PosFixture
{
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        gTillNo = "02";
        gWarehouse = "0001";
        w = std::make_unique<TfmLocalSetup>();
    }
    void TearDown() override
    {
        w.reset();
        gTillNo.clear();
        gWarehouse.clear();
        gAskPrice = gPosEnabled = gBackOfficeEnabled = gFiscalPrinter = gAutoPrintReceipt = false;
        PosFixture::TearDown();
    }
    std::unique_ptr<TfmLocalSetup> w;
};

TEST_F(EdLocalSetupTest, SaveReloadsTheSharedVariablesAtOnce)
{
    db::Table &s = dmRivex->taLastno;
    s.edit();
    s.fieldByName(u"TILLNO")->setValue("07");
    s.fieldByName(u"WHOUSE")->setValue("0002");
    s.fieldByName(u"ASKPRICE")->setValue(true);
    s.fieldByName(u"AUTOPRN")->setValue(true);
    s.fieldByName(u"FCourt")->setValue(true);
    s.fieldByName(u"POS")->setValue(false);
    w->BitBtn2Click();
    EXPECT_EQ(s.state(), db::DataSetState::Browse);
    EXPECT_EQ(gTillNo, "07");
    EXPECT_EQ(gWarehouse, "0002");
    EXPECT_TRUE(gAskPrice);
    EXPECT_TRUE(gAutoPrintReceipt);
    EXPECT_TRUE(gFiscalPrinter);
    EXPECT_FALSE(gPosEnabled);
    EXPECT_TRUE(gBackOfficeEnabled);
    db::Table file(&dmRivex->AdsCon, "RvLastno");
    file.open();
    EXPECT_EQ(file.fieldByName(u"TILLNO")->asString(), "07");
}

TEST_F(EdLocalSetupTest, CloseDropsWhatWasTyped)
{
    db::Table &s = dmRivex->taLastno;
    s.edit();
    s.fieldByName(u"TILLNO")->setValue("09");
    w->BitBtn1Click();
    EXPECT_EQ(s.state(), db::DataSetState::Browse);
    EXPECT_EQ(s.fieldByName(u"TILLNO")->asString(), "02");
    EXPECT_EQ(gTillNo, "02");
}

// The captions name settings by their meaning here; the table of captions binds.
TEST_F(EdLocalSetupTest, CaptionsAreBoundToTheirFields)
{
    EXPECT_EQ(w->cbOpenDrawer->dataField(), "TILLOPEN");
    EXPECT_EQ(w->cbDisableDrawer->dataField(), "TILLOPEN");
    const std::pair<const char *, const char *> boxes[] = {{"Enable Rounding", "CLOCKPRN"},
        {"Auto Print Receipt ?", "RECDET"}, {"CR Printing ", "AUTOPRN"},
        {"Enable Extended Price Edit", "AUTOAUTH"}, {"ForeCourt", "FCourt"}};
    for (const auto &[caption, field] : boxes) {
        auto *box = qobject_cast<ui::DbCheckBox *>(w->controlFor(field));
        ASSERT_TRUE(box) << field;
        EXPECT_EQ(box->text(), caption);
    }
    ASSERT_TRUE(w->controlFor("GST"));
    ASSERT_TRUE(w->controlFor("CSLCAT"));
    // One field behind both drawer boxes: ticking one ticks the other.
    w->cbOpenDrawer->click();
    EXPECT_TRUE(w->cbDisableDrawer->isChecked());
    // The columns follow PRNSIZE both ways.
    w->rgColumns->button(40)->click();
    EXPECT_EQ(dmRivex->taLastno.fieldByName(u"PRNSIZE")->asInteger(), 40);
    w->BitBtn1Click();
    EXPECT_FALSE(w->rgColumns->button(40)->isChecked());
    EXPECT_FALSE(w->cbDisableDrawer->isChecked());
}

// A device setting is stored as chosen; only the port map opens devices.
TEST_F(EdLocalSetupTest, DeviceSettingsAreStoredAsTyped)
{
    db::Table &s = dmRivex->taLastno;
    s.edit();
    s.fieldByName(u"PRNPORT")->setValue("COM2");
    s.fieldByName(u"DRAWTYPE")->setValue("5-Epson Slip Printer");
    w->BitBtn2Click();
    db::Table file(&dmRivex->AdsCon, "RvLastno");
    file.open();
    EXPECT_EQ(file.fieldByName(u"PRNPORT")->asString(), "COM2");
    EXPECT_EQ(file.fieldByName(u"DRAWTYPE")->asString(), "5-Epson Slip Printer");
}

} // namespace
