// The manager's menu on F12: its buttons, what each runs, its own gate and the rights it keeps.
#include "BackOfficeFixture.h"

#include "backoffice/fmSpecialmn.h"
#include "support/GlobalWindows.h"

#include <QGridLayout>
#include <QPushButton>

namespace {

class SpecialMenuTest : public test::BackOfficeFixture
{
protected:
    void SetUp() override
    {
        BackOfficeFixture::SetUp();
        mnSpecial = new TmnSpecial;
        registerAll();
    }
    void TearDown() override
    {
        test::dropGlobal(mnSpecial);
        BackOfficeFixture::TearDown();
    }
    // Presses F12 with the manager password, then the given buttons while the menu is up.
    void managerMenu(std::vector<std::function<void()>> presses)
    {
        typePassword(ManagerPassword);
        dialogs->answerModal(ui::mrCancel, [presses](QDialog &) {
            for (const auto &press : presses)
                press();
        });
        main->FormKeyDown(Qt::Key_F12);
    }
};

TEST_F(SpecialMenuTest, SixteenButtonsInTwoColumnsWithTheCloseBetween)
{
    EXPECT_EQ(mnSpecial->windowTitle(), "Manager's Menu");
    struct Case
    {
        QPushButton *button;
        const char *caption;
        int row, column;
    };
    const Case cases[] = {{mnSpecial->BitBtn1, "Receive Goods", 0, 0},
        {mnSpecial->BitBtn5, "Receipt Entry", 4, 0},
        {mnSpecial->BitBtn7, "Daily Payout List", 5, 0},
        {mnSpecial->BitBtn9, "Serial No. Report", 7, 0},
        {mnSpecial->BitBtn10, "Daily Sales List", 0, 2},
        {mnSpecial->BitBtn14, "Stock Movement", 4, 2},
        {mnSpecial->BitBtn16, "Daily Void List", 6, 2},
        {mnSpecial->BitBtn17, "Dump Serial No's", 7, 2}, {mnSpecial->BitBtn6, "Close", 7, 1}};
    auto *grid = static_cast<QGridLayout *>(mnSpecial->Panel1->layout());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.button->text(), c.caption);
        int row, column, rs, cs;
        grid->getItemPosition(grid->indexOf(c.button), &row, &column, &rs, &cs);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(column, c.column);
    }
    // The tab order follows the numbers: 1 to 5, the close button, then 7 to 17.
    QWidget *w = mnSpecial->BitBtn1;
    QStringList order;
    for (int i = 0; i < 17; ++i, w = w->nextInFocusChain())
        order << w->objectName();
    EXPECT_EQ(order.mid(4, 3), (QStringList {"BitBtn5", "BitBtn6", "BitBtn7"}));
    EXPECT_EQ(order.last(), "BitBtn17");
}

// F12 asks the manager password and logs it; the menu's buttons run other commands than their
// captions say; "Clear All" follows the menu.
TEST_F(SpecialMenuTest, F12OpensTheMenuBehindTheManagerPassword)
{
    everyRight();
    const int logRows = logCount();
    typePassword("WRONG");
    main->FormKeyDown(Qt::Key_F12);
    EXPECT_EQ(dialogs->lastMessage(), "You do not have Enough Access Rights for this Option !!");
    EXPECT_EQ(logCount(), logRows);
    enter("BREAD");
    managerMenu({[] { mnSpecial->BitBtn14->click(); }, [] { mnSpecial->BitBtn3->click(); }});
    EXPECT_TRUE(dmQuery->taTemp.isEmpty()); // "Clear All" after the menu
    EXPECT_EQ(logCount(), logRows + 1);
    EXPECT_EQ(recorded["TfmEdReceipts"]->props.value("setCaption"), "Debtors Receipt Entry");
    EXPECT_EQ(recorded["TfmEdCustomer"]->props.value("setCaption"), "Add/Edit a Debtor");
    EXPECT_EQ(fmPassword->windowTitle(), "Administrator Mode Entry");
    // The report commands come with the reports: their buttons are disabled until then.
    EXPECT_FALSE(mnSpecial->BitBtn5->isEnabled());
    EXPECT_FALSE(mnSpecial->BitBtn17->isEnabled());
    EXPECT_TRUE(mnSpecial->BitBtn11->isEnabled());
}

// "Receive Goods" asks the administrator password of its own command, "Daily Sales Analysis"
// the setup password of the document reprint, each under its own caption.
TEST_F(SpecialMenuTest, GatedCommandsAskTheirOwnPasswords)
{
    everyRight();
    size_t before = 0;
    managerMenu({[&] {
                     before = dialogs->shown().size();
                     typePassword(CompanyPassword);
                     mnSpecial->BitBtn1->click();
                 },
        [&] {
            typePassword(SetupPassword);
            mnSpecial->BitBtn11->click();
        }});
    QStringList captions;
    for (size_t i = before; i < dialogs->shown().size(); ++i)
        captions << dialogs->shown()[i].caption;
    EXPECT_TRUE(captions.contains("Administrator Mode Entry"));
    EXPECT_TRUE(captions.contains("Supervisor Mode Entry"));
    EXPECT_EQ(recorded["TfmEdStockTransfer"]->props.value("setCaption"), "Goods Received Entry");
    EXPECT_EQ(recorded["TfmEdDocuments"]->calls, QStringList {"show"});
}

// The menu runs a command only when the user could run it from its own button.
TEST_F(SpecialMenuTest, ACommandWithoutItsRightIsRefused)
{
    rights({2}); // the stock menu, but neither "Add/Edit Items" nor the debtors
    managerMenu({[] { mnSpecial->BitBtn4->click(); }, [] { mnSpecial->BitBtn3->click(); }});
    EXPECT_TRUE(recorded["TfmEdProduct"]->calls.isEmpty());
    EXPECT_TRUE(recorded["TfmEdCustomer"]->calls.isEmpty());
    EXPECT_EQ(dialogs->lastMessage(), "You do not have Enough Access Rights for this Option !!");
}

// "Daily Drop List" runs the daily sales by group, a command no button of the page runs: it
// goes the way of "Daily Sales List" in the manager reports, with that button's rights.
TEST_F(SpecialMenuTest, DailyDropListRunsTheDailySalesByGroup)
{
    int runs = 0;
    BackOffice->setDailySalesByGroup([&runs] { ++runs; });
    everyRight();
    managerMenu({[] {
        EXPECT_TRUE(mnSpecial->BitBtn8->isEnabled());
        mnSpecial->BitBtn8->click();
    }});
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(BackOffice->button("sbMR3")->isEnabled()); // its own command is not built
}

TEST_F(SpecialMenuTest, TheDailySalesByGroupNeedsTheManagerReportsRight)
{
    int runs = 0;
    BackOffice->setDailySalesByGroup([&runs] { ++runs; });
    rights({1}); // the manager menu, but not its reports
    managerMenu({[] { mnSpecial->BitBtn8->click(); }});
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(dialogs->lastMessage(), "You do not have Enough Access Rights for this Option !!");
}

// "Daily Void List": the setup password of its own, logged only when right, then the dump.
TEST_F(SpecialMenuTest, DailyVoidListAsksTheSetupPasswordFirst)
{
    everyRight();
    for (const QString &typed : {QStringLiteral("WRONG"), SetupPassword}) {
        SCOPED_TRACE(typed.toStdString());
        const bool right = typed == SetupPassword;
        int logRows = 0;
        size_t before = 0;
        managerMenu({[&] {
            logRows = logCount();
            before = dialogs->shown().size();
            typePassword(typed);
            if (right)
                dialogs->answerNo(); // the dump's own question
            mnSpecial->BitBtn16->click();
        }});
        EXPECT_EQ(dialogs->shown()[before].caption, "Setup Mode Entry");
        EXPECT_EQ(logCount(), logRows + (right ? 1 : 0));
        QStringList texts;
        for (size_t i = before; i < dialogs->shown().size(); ++i)
            texts << dialogs->shown()[i].text;
        EXPECT_EQ(texts.contains("You are not Authorised to Access this Option !!"), !right);
        bool asked = false;
        for (const QString &t : texts)
            asked = asked || t.contains("RvSerialno");
        EXPECT_EQ(asked, right);
    }
}

} // namespace
