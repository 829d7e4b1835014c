/*
 * Checks the utility's start-up and windows. CreateForms makes only the access window, and
 * CreateWorkForms then makes the maintenance, table edit, password and warehouse windows, each
 * kept in a global pointer that DestroyForms resets. The tests also check that nothing appears in
 * the data directory until the access code is accepted, and that a client configuration without
 * the code setting stops the start with a db::Error.
 */
#include "FixFixture.h"

#include "fix/EdPassWord.h"
#include "fix/EdTables.h"
#include "fix/EdUtilities.h"
#include "fix/EdWhouse.h"
#include "fix/Upgrade.h"
#include "fix/Vendrafix.h"

#include "platform/db/Error.h"

#include <QPushButton>

namespace {

using VendrafixTest = test::FixFixture;

TEST_F(VendrafixTest, CreatesItsFiveWindowsInOrder)
{
    fix::CreateForms();
    ASSERT_NE(fix::fmUpgrade, nullptr);
    EXPECT_EQ(fix::fmUpgrade->windowTitle(), "Vendra Upgrade Module");
    // The maintenance window is not made until CreateWorkForms is called.
    EXPECT_EQ(fix::fmReindex, nullptr);
    fix::CreateWorkForms();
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

TEST_F(VendrafixTest, TablesOpensTheTableEditorAndTheRepairsAreOnTheMaintenanceWindow)
{
    fix::CreateForms();
    fix::CreateWorkForms();
    fix::TfmReindex &w = *fix::fmReindex;
    // The three repair buttons are usable, and both speed buttons stay hidden.
    for (QPushButton *b : {w.BitBtn6, w.BitBtn5, w.BitBtn3})
        EXPECT_TRUE(b->isEnabled() && !b->isHidden()) << b->text().toStdString();
    EXPECT_TRUE(w.SpeedButton1->isHidden());
    EXPECT_TRUE(w.SpeedButton2->isHidden());
    // The scripted answer closes the Table Edit modal at once, so the click returns.
    dialogs->answerModal(ui::mrCancel);
    w.BitBtn3->click();
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown().front().kind, ui::ScriptedDialogs::Kind::Modal);
    EXPECT_EQ(dialogs->shown().front().caption, "Table Edit");
    fix::DestroyForms();
}

// Started on a data directory that has no tables yet, the utility makes nothing there until its
// access code is accepted: a wrong code leaves the folder as it was.
TEST_F(VendrafixTest, NothingIsMadeInTheDataDirectoryBeforeTheAccessCodeIsAccepted)
{
    SKIP_ON_SERVER("the data directory's files");
    const QString empty = tmp.path() + "/new-data";
    QDir().mkpath(empty);
    QFile ini(tmp.path() + "/config/vendra/client.ini");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    QByteArray config = ini.readAll();
    ini.close();
    // The data path in client.ini is pointed at an empty folder, so anything the start creates
    // would show up there.
    config.replace(QFile::encodeName(dataDir), QFile::encodeName(empty));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(config);
    ini.close();
    fix::CreateForms();
    test::showActive(*fix::fmUpgrade);
    test::typeInto(fix::fmUpgrade->txtPassword, "WRONG", Qt::Key_Return);
    EXPECT_EQ(dialogs->lastMessage(), "Access code refused.");
    // The wrong code leaves the folder with no entries at all, hidden ones included, and no work
    // windows.
    EXPECT_EQ(QDir(empty).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList());
    EXPECT_EQ(fix::fmReindex, nullptr);
    dialogs->answerModal(ui::mrCancel);
    test::typeInto(fix::fmUpgrade->txtPassword, "QUILLOPEN", Qt::Key_Return);
    EXPECT_NE(fix::fmReindex, nullptr);
    fix::DestroyForms();
}

TEST_F(VendrafixTest, AMissingAccessCodeSettingStopsTheStart)
{
    test::writeClientConfig(tmp.path(), dataDir); // without the access code
    try {
        // The start is expected to throw before any window exists, and the message must name
        // UtilityCode.
        fix::CreateForms();
        ADD_FAILURE() << "started without the access code setting";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.message().contains("UtilityCode")) << e.what();
    }
    EXPECT_EQ(fix::fmUpgrade, nullptr);
    EXPECT_EQ(fix::fmReindex, nullptr);
}

} // namespace
