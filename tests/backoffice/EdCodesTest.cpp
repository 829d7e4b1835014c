/*
 * Drives the shared code editor through the back-office page commands that open it. The fixture
 * registers the window under its class name so that commands launch it, and open() runs a test
 * body while the window is modal, then closes it. Each command picks the table, the caption and
 * whether the extra group box shows. A sub-groups switch lasts for one opening only, and Save
 * proper-cases the description while F2 matches text literally.
 */
#include "backoffice/EdCodes.h"

#include "BackOfficeFixture.h"
#include "platform/ui/DbEdit.h"

#include <QGroupBox>
#include <QLabel>

namespace {

using test::stored;

class EdCodesTest : public test::BackOfficeFixture
{
protected:
    void SetUp() override
    {
        BackOfficeFixture::SetUp();
        codes = std::make_unique<TfmEdCodes>();
        // Registered before any command runs, since RunCommand finds the window by this name.
        RegisterBackOfficeWindow("TfmEdCodes", codes.get());
        everyRight();
        gUserLevel = 9;
        page->gatePassed(TBackOffice::ManagerGate);
        page->gatePassed(TBackOffice::SetupGate);
    }
    void TearDown() override
    {
        // Unregistered before the window is destroyed so no command can reach a freed window.
        RegisterBackOfficeWindow("TfmEdCodes", static_cast<LaunchTarget *>(nullptr));
        codes.reset();
        BackOfficeFixture::TearDown();
    }
    // Opens the window by a command; `inside` runs while it is shown, then Close is pressed.
    QString open(const char *command, const std::function<void(TfmEdCodes &)> &inside = {})
    {
        QString seen;
        // The hook runs while the window is modal; seen joins its caption and active table name,
        // and Close ends the modal run so RunCommand returns.
        dialogs->answerModal(ui::mrCancel, [&](QDialog &) {
            seen = codes->windowTitle() + "|" + codes->activeSet()->name;
            if (inside)
                inside(*codes);
            codes->bbCloseClick();
        });
        page->RunCommand(command);
        return seen;
    }
    std::unique_ptr<TfmEdCodes> codes;
};

TEST_F(EdCodesTest, EachCommandEditsItsTableUnderItsCaption)
{
    struct Case
    {
        const char *command, *seen;
        bool other;
        const char *otherLabel;
    };
    // Each case gives the command, the expected caption|table, whether the extra group box shows,
    // and that box's label.
    for (const Case c : {Case {"sbP7", "Add/Edit Warehouse|taWhouse", true, "GL Code"},
             Case {"sbM5", "Add/Edit Departments|taDepartments", false, ""},
             Case {"sbM6", "Add/Edit Debtor/Creditor Categories|taLocations", false, ""},
             Case {"sbP1", "Add/Edit Group|taGroups", false, ""}}) {
        SCOPED_TRACE(c.command);
        bool otherShown = false;
        QString label;
        EXPECT_EQ(open(c.command,
                      [&](TfmEdCodes &w) {
                          otherShown = !w.gbOther->isHidden();
                          label = w.Label3->text();
                      }),
            c.seen);
        EXPECT_EQ(otherShown, c.other);
        if (c.other) {
            EXPECT_EQ(label, c.otherLabel);
        }
        EXPECT_EQ(codes->activeSource(), nullptr); // closing forgets the table
    }
    // Switches the next sbP1 to sub-groups; the two opens below show it lasts for one opening
    // only.
    page->SubGroups1Click();
    EXPECT_EQ(open("sbP1"), "Add/Edit Sub-Group|taSubGroups");
    // After that close, "Add/Edit Groups" starts from the groups again.
    EXPECT_EQ(open("sbP1"), "Add/Edit Group|taGroups");
    EXPECT_TRUE(dialogs->faults().isEmpty());
}

TEST_F(EdCodesTest, SaveProperCasesTheDescriptionAndF2FindsItLiterally)
{
    open("sbP7", [&](TfmEdCodes &w) {
        for (const auto &[code, name] :
            {std::pair {"0007", "MAIN store"}, {"0008", "back room"}}) {
            w.bbAddClick();
            w.activeSet()->fieldByName(u"CODE")->setValue(code);
            w.DBEdit2->setText(name);
            w.bbSaveClick();
        }
        // MAIN store is saved as Main Store, each word capitalised.
        EXPECT_EQ(stored("RvWarehouse", "CODE", "0007", "DESCRIPTION").toString(), "Main Store");
        // Answers are queued for the three F2 prompts in order; BACK finding 0008, stored as Back
        // Room, shows the match ignores case.
        dialogs->answerText("mai").answerText("m_i").answerText("BACK");
        w.FindRecord();
        EXPECT_EQ(w.activeSet()->fieldByName(u"CODE")->asString(), "0007");
        w.FindRecord(); // "_" is only a character
        EXPECT_EQ(w.activeSet()->fieldByName(u"CODE")->asString(), "0007");
        w.FindRecord();
        EXPECT_EQ(w.activeSet()->fieldByName(u"CODE")->asString(), "0008");
        EXPECT_EQ(gInputText, "BACK");
    });
    EXPECT_TRUE(dialogs->faults().isEmpty());
}

} // namespace
