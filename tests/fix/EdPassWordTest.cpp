/*
 * Checks that the password prompt clears any text typed before it is activated, and that its close
 * query restores its fixed caption after another one was set.
 */
#include "FixFixture.h"

#include "fix/EdPassWord.h"

#include <QLineEdit>

namespace {

using EdPassWordTest = test::DialogsFixture;

TEST_F(EdPassWordTest, ThePasswordPromptStartsEmptyAndGetsItsCaptionBack)
{
    fix::TfmPassword p;
    p.Password->setText("TYPED");
    p.setWindowTitle("Other");
    p.FormActivate();
    EXPECT_TRUE(p.Password->text().isEmpty());
    p.FormCloseQuery();
    EXPECT_EQ(p.windowTitle(), "Administrator Mode Entry");
}

} // namespace
