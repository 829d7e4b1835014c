#include "FixFixture.h"

#include "fix/EdUtilities.h"
#include "fix/Upgrade.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

using UpgradeTest = test::FixFixture;

TEST_F(UpgradeTest, OnlyTheAccessCodeOpensTheMaintenanceWindowAndAWrongOneIsRefused)
{
    fix::TfmReindex reindex;
    fix::fmReindex = &reindex;
    fix::TfmUpgrade gate;
    struct Case
    {
        const char *typed;
        bool opens;
    };
    const Case cases[] = {{"QUILLOPEN", true}, {"quillopen", true}, {"QUILLOPE", false},
        {"", false}, {"QUILLOPEN ", false}};
    for (const Case &c : cases) {
        dialogs->clear();
        if (c.opens)
            dialogs->answerModal(ui::mrCancel);
        gate.FormActivate();
        gate.txtPassword->insert(QString::fromLatin1(c.typed)); // as typed: upper-cased
        gate.bbOkayClick();
        ASSERT_EQ(dialogs->shown().size(), 1u) << c.typed;
        if (c.opens)
            EXPECT_EQ(dialogs->shown()[0].caption, "Reindex DataFiles");
        else
            EXPECT_EQ(dialogs->messages(), QStringList {"Access code refused."}) << c.typed;
        EXPECT_TRUE(gate.txtPassword->text().isEmpty()) << c.typed;
    }
    fix::fmReindex = nullptr;
}

// The access window takes the keyboard when it opens; a wrong code typed there and Enter is
// refused with a message, the right one in lower case and a click on OK opens the maintenance
// window.
TEST_F(UpgradeTest, TheCodeTypedIntoTheAccessWindowIsRefusedOrOpensTheMaintenanceWindow)
{
    Utility utility;
    typeAccessCode("QUILLOPE");
    EXPECT_EQ(dialogs->messages(), QStringList {"Access code refused."});
    EXPECT_TRUE(fix::fmUpgrade->txtPassword->text().isEmpty());

    dialogs->clear();
    dialogs->answerModal(ui::mrCancel);
    QTest::keyClicks(fix::fmUpgrade->txtPassword, "quillopen");
    EXPECT_EQ(fix::fmUpgrade->txtPassword->text(), "QUILLOPEN");
    test::click(fix::fmUpgrade->bbOkay);
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].caption, "Reindex DataFiles");
    EXPECT_TRUE(fix::fmUpgrade->txtPassword->text().isEmpty());
}

} // namespace
