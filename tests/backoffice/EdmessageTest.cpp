/*
 * Drives the message window against the company row: OK posts the edited message lines to
 * RvSystemid, and Close drops an unsaved edit.
 */
#include "backoffice/Edmessage.h"

#include "BackofficeTestSupport.h"

namespace {

using test::stored;

class EdmessageTest : public test::PosFixture
{
};

TEST_F(EdmessageTest, OkSavesTheLinesAndCloseDropsThem)
{
    TfmEdMessage w;
    db::Table &company = dmRivex->taSystemId;
    company.edit();
    company.fieldByName(u"MSG1")->setValue("Thank you");
    company.fieldByName(u"MSG4")->setValue("Come again");
    w.OKBtnClick();
    EXPECT_EQ(stored("RvSystemid", {}, {}, "MSG1").toString(), "Thank you");
    EXPECT_EQ(stored("RvSystemid", {}, {}, "MSG4").toString(), "Come again");
    company.edit();
    company.fieldByName(u"MSG1")->setValue("Abandoned");
    // Close must cancel the pending edit, so both the open row and the stored row keep the text
    // that OK saved.
    w.CloseBtnClick();
    EXPECT_EQ(company.state(), db::DataSetState::Browse);
    EXPECT_EQ(company.fieldByName(u"MSG1")->asString(), "Thank you");
    EXPECT_EQ(stored("RvSystemid", {}, {}, "MSG1").toString(), "Thank you");
}

} // namespace
