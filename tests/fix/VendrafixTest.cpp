#include "FixFixture.h"

#include "fix/EdPassWord.h"
#include "fix/EdTables.h"
#include "fix/EdUtilities.h"
#include "fix/EdWhouse.h"
#include "fix/Upgrade.h"
#include "fix/Vendrafix.h"

#include "platform/db/Error.h"

namespace {

using VendrafixTest = test::FixFixture;

TEST_F(VendrafixTest, CreatesItsFiveWindowsInOrder)
{
    fix::CreateForms();
    ASSERT_NE(fix::fmUpgrade, nullptr);
    EXPECT_EQ(fix::fmUpgrade->windowTitle(), "Vendra Upgrade Module");
    ASSERT_NE(fix::fmReindex, nullptr);
    EXPECT_EQ(fix::fmReindex->windowTitle(), "Reindex DataFiles");
    ASSERT_NE(fix::fmEditTable, nullptr);
    ASSERT_NE(fix::fmPassword, nullptr);
    EXPECT_EQ(fix::fmPassword->windowTitle(), "Administrator Mode Entry");
    ASSERT_NE(fix::fmEdWhouse, nullptr);
    EXPECT_TRUE(fix::fmEdWhouse->CnQuery1.connected());
    fix::DestroyForms();
    EXPECT_EQ(fix::fmUpgrade, nullptr);
    EXPECT_EQ(fix::fmEdWhouse, nullptr);
}

TEST_F(VendrafixTest, AMissingAccessCodeSettingStopsTheStart)
{
    test::writeClientConfig(tmp.path(), dataDir); // without the access code
    try {
        fix::CreateForms();
        ADD_FAILURE() << "started without the access code setting";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.message().contains("UtilityCode")) << e.what();
    }
    EXPECT_EQ(fix::fmUpgrade, nullptr);
    EXPECT_EQ(fix::fmReindex, nullptr);
}

} // namespace
