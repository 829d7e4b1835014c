#include "backoffice/EdSetup.h"

#include "BackOfficeFixture.h"
#include "BackofficeTestSupport.h"
#include "backoffice/DbPasswordEdit.h"
#include "data/TextWriter.h"
#include "platform/ui/DbCheckBox.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbNavigator.h"
#include "support/GlobalWindows.h"
#include "support/WidgetDriving.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

using test::hashOf;
using test::stored;

// A box of the rights panel as the user sees it: caption and right, or hidden.
struct Box
{
    const char *caption;
    const char *field; // nullptr: hidden
};
struct Item
{
    const char *group;
    Box boxes[6];
};

const Item TillLayout[7] = {
    {"Allowed Menus",
        {{"Manager", "MENU1"}, {"Stocks", "MENU2"}, {"Debtors", "MENU3"}, {"Creditors", "MENU4"},
            {"Setup", "MENU5"}, {"Accounting", "MENU6"}}},
    {"Manager Menu Items",
        {{"Shift Rpt Setup", "MENU10"}, {"Default Setings", "MENU11"}, {"Departments", "MENU12"},
            {"Categories", "MENU13"}, {"Accounting", "MENU14"}, {"Reports", "MENU15"}}},
    {"Stocks Menu Items",
        {{"Add/Edit Updates", "MENU16"}, {"Purchases", "MENU17"}, {"Issues", "MENU18"},
            {"GRN", "MENU19"}, {"Transfers", "MENU20"}, {"Reports", "MENU21"}}},
    {"Debtors Menu Items",
        {{"Add/Edit Updates", "MENU22"}, {"Receipts/Deposits", "MENU23"}, {"Journals", "MENU24"},
            {"Invoices", "MENU25"}, {"Cash Sales", "MENU26"}, {"Reports", "MENU27"}}},
    {"Creditors Menu Items",
        {{"Suppliers", "MENU28"}, {"Payments", "MENU29"}, {"Journals", "MENU30"},
            {"Purchases", "MENU31"}, {"Returns", "MENU32"}, {"Reports", "MENU33"}}},
    {"Setup Menu Items",
        {{"Company", "MENU34"}, {"Global", "MENU35"}, {"Local", "MENU36"}, {"Unlock", "MENU37"},
            {"Backup", "MENU38"}, {"Technical", "MENU39"}}},
    {"Accounting Menu Items",
        {{"Journals", "MENU40"}, {"Accounts", "MENU41"}, {"Chart of Accounts", "MENU42"},
            {"Departments", "MENU43"}, {}, {}}},
};

const Item OfficeLayout[7] = {
    {"Allowed Menus",
        {{"Debtors", "MENU1"}, {"Creditors", "MENU2"}, {"Cashbook", "MENU3"}, {"Stocks", "MENU4"},
            {"Manager", "MENU5"}, {"Accounting", "MENU6"}}},
    {"Debtors Menu Items",
        {{"Customers", "MENU10"}, {"Receipts", "MENU11"}, {"Journals", "MENU12"},
            {"Suspend", "MENU13"}, {"Reports", "MENU14"}, {}}},
    {"Creditors Menu Items",
        {{"Suppliers", "MENU15"}, {"Payments", "MENU16"}, {"Journals", "MENU17"}, {}, {}, {}}},
    {"CashBook Menu Items",
        {{"Receipts", "MENU20"}, {"Payments", "MENU21"}, {"Journals", "MENU22"},
            {"Banks", "MENU23"}, {"Currencies", "MENU24"}, {}}},
    {"Stocks Menu Items",
        {{"Products/Items", "MENU25"}, {"Codes", "MENU26"}, {"Purchases", "MENU27"},
            {"Issues", "MENU28"}, {"Orders", "MENU29"}, {"Transfers", "MENU30"}}},
    {"Manager Menu Items",
        {{"Shift Report", "MENU31"}, {"Codes", "MENU32"}, {"Set Date/Message", "MENU33"}, {}, {},
            {}}},
    {"Accounting Menu Items",
        {{"Journals", "MENU40"}, {"Accounts", "MENU41"}, {"Chart of Accounts", "MENU42"},
            {"Departments", "MENU43"}, {}, {}}},
};

// ADMIN, granted the setup menu and the company setup, works the window as the main window's
// Back Office page opens it: its Setup menu behind the setup password, then "Company Setup".
// MARY holds one right.
class EdSetupTest : public test::BackOfficeFixture
{
protected:
    void SetUp() override
    {
        BackOfficeFixture::SetUp();
        test::addUser("ADMIN", "ADMINPW", "Administrator", {5, 34});
        test::addUser("MARY", "MARYPW", "Mary Cashier", {23});
        gUserCode = "ADMIN";
        main->FormActivate();
        windows.make(fmEdSetup);
        // As the program wires it.
        RegisterBackOfficeWindow("TfmEdSetup", [] { RunCompanySetup(); });
        gLoginOk = true;
        fmEdSetup->TillMenus = true;
    }
    void TearDown() override
    {
        windows.dropAll();
        BackOfficeFixture::TearDown();
    }

    // The Back Office tab, the Setup menu with its password typed and "Company Setup" clicked;
    // `use` works the window as it is shown, and closes it.
    void openSetup(const std::function<void()> &use, const QString &password = SetupPassword)
    {
        clickPage(1);
        dialogs->answerModal(ui::mrOk, [password](QDialog &) {
            test::typeInto(fmPassword->Password, password, Qt::Key_Return);
        });
        test::click(page->sbSetup);
        ASSERT_EQ(page->csMenu->currentWidget(), page->gbSetup);
        runFrom(page->sbS1, *fmEdSetup, use);
    }
    static void showPage(QWidget *page)
    {
        QTabBar *tabs = fmEdSetup->PageControl1->tabBar();
        const int index = fmEdSetup->PageControl1->indexOf(page);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        ASSERT_EQ(fmEdSetup->PageControl1->currentWidget(), page);
    }
    // The Users page, its navigator stepped from the first user to this one.
    static void showUsersPage(const QString &user)
    {
        showPage(fmEdSetup->Users);
        test::click(fmEdSetup->UsersNavigator->button(ui::DbNavigator::First));
        for (int i = 0; i < 10 && fmEdSetup->dbUser->text() != user; ++i)
            test::click(fmEdSetup->UsersNavigator->button(ui::DbNavigator::Next));
        ASSERT_EQ(fmEdSetup->dbUser->text(), user);
    }
    static void chooseItem(int item) { test::click(fmEdSetup->MenusItems[size_t(item)]); }
    // A text typed over a control's own, on its page.
    static void typeOver(QWidget *control, const QString &text)
    {
        ASSERT_TRUE(control);
        for (QWidget *page : {fmEdSetup->Company, fmEdSetup->General, fmEdSetup->Users,
                 fmEdSetup->Default, fmEdSetup->Access})
            if (page->isAncestorOf(control))
                showPage(page);
        test::click(control);
        QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
        test::typeInto(control, text);
    }

    // The rights ticked in the panel, item by item: "item/caption".
    QStringList tickedRights()
    {
        QStringList ticked;
        for (int item = 0; item < 7; ++item) {
            chooseItem(item);
            for (ui::DbCheckBox *box : fmEdSetup->Items)
                if (!box->isHidden() && box->isChecked())
                    ticked << QStringLiteral("%1/%2").arg(item).arg(box->text());
        }
        return ticked;
    }

    QStringList storedRights(const QString &user)
    {
        QStringList on;
        for (int n = 1; n <= 50; ++n)
            if (stored("Rvusers", "USER", user, QStringLiteral("MENU%1").arg(n)).toBool())
                on << QStringLiteral("MENU%1").arg(n);
        return on;
    }

    test::GlobalWindows windows;
};

// Both layouts, item by item: the group caption, each box's caption and right, hidden boxes.
// Opened from its menu at its own size, the window fits a 1024 x 768 screen, and its General
// page shows each of the twelve control-account lists at the height its text needs.
TEST_F(EdSetupTest, TheGeneralPageShowsEveryAccountListWhole)
{
    QList<int> short_;
    QSize size;
    openSetup([&] {
        showPage(fmEdSetup->General);
        const auto lists = fmEdSetup->General->findChildren<ui::DbLookupComboBox *>();
        EXPECT_EQ(lists.size(), 12);
        for (const ui::DbLookupComboBox *list : lists)
            if (!list->isVisible() || list->height() < list->minimumSizeHint().height())
                short_ << list->height();
        size = fmEdSetup->frameGeometry().size();
        test::click(fmEdSetup->CloseBtn);
    });
    EXPECT_TRUE(short_.isEmpty()) << short_.size() << " lists too low";
    EXPECT_LE(size.width(), 1024);
    EXPECT_LE(size.height(), 768);
}

TEST_F(EdSetupTest, RightsPanelShowsEachItemInTheLayoutOfTheDocumentMode)
{
    openSetup([this] {
        showUsersPage("MARY");
        const QStringList radioCaptions {
            "Menus", "Manager", "Stocks", "Debtors", "Creditors", "Setup", "Accounting"};
        for (bool posDocument : {true, false}) {
            fmEdSetup->TillMenus = posDocument;
            const Item *layout = posDocument ? TillLayout : OfficeLayout;
            for (int item = 0; item < 7; ++item) {
                SCOPED_TRACE(
                    QStringLiteral("%1 item %2").arg(posDocument).arg(item).toStdString());
                chooseItem(item);
                EXPECT_EQ(fmEdSetup->Menus->title(), "Menu");
                EXPECT_EQ(fmEdSetup->MenusItems[size_t(item)]->text(), radioCaptions[item]);
                EXPECT_EQ(fmEdSetup->gbItems->title(), layout[item].group);
                for (int i = 0; i < 6; ++i) {
                    const Box &expected = layout[item].boxes[i];
                    ui::DbCheckBox *box = fmEdSetup->Items[size_t(i)];
                    EXPECT_EQ(box->objectName(), QStringLiteral("Item%1").arg(i + 1));
                    EXPECT_EQ(box->isHidden(), expected.field == nullptr) << "Item" << i + 1;
                    if (expected.field) {
                        EXPECT_EQ(box->text(), expected.caption) << "Item" << i + 1;
                        EXPECT_EQ(box->dataField(), expected.field) << "Item" << i + 1;
                    }
                }
            }
        }
        test::click(fmEdSetup->CloseBtn);
    });
}

// MENU23 is "Receipts/Deposits" in the till layout and "Banks" in the back-office one; going
// through every item of both never moves or writes a right.
TEST_F(EdSetupTest, ChangingItemsNeverMovesARight)
{
    openSetup([this] {
        showUsersPage("MARY");
        fmEdSetup->TillMenus = true;
        EXPECT_EQ(tickedRights(), QStringList {"3/Receipts/Deposits"});
        fmEdSetup->TillMenus = false;
        EXPECT_EQ(tickedRights(), QStringList {"3/Banks"});
        EXPECT_EQ(dmRivex->taUsers.state(), db::DataSetState::Browse);
        EXPECT_FALSE(fmEdSetup->bbUserSave->isEnabled());
        test::click(fmEdSetup->CloseBtn);
    });
    EXPECT_EQ(storedRights("MARY"), QStringList {"MENU23"});
}

// A box clicked writes the right it shows; Save stores it and leaves every other right as it
// was.
TEST_F(EdSetupTest, TickingABoxGrantsTheRightItNames)
{
    struct Case
    {
        bool posDocument;
        int item, box;
        const char *right;
    };
    const Case cases[] = {{true, 0, 0, "MENU1"}, {true, 5, 0, "MENU34"}, {true, 6, 3, "MENU43"},
        {false, 3, 4, "MENU24"}, {false, 5, 2, "MENU33"}};
    openSetup([&] {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.right);
            test::addUser("MARY", "MARYPW", "Mary Cashier", {23});
            showUsersPage("MARY");
            fmEdSetup->TillMenus = c.posDocument;
            chooseItem(c.item);
            test::click(fmEdSetup->Items[size_t(c.box)]);
            EXPECT_TRUE(fmEdSetup->bbUserSave->isEnabled());
            test::click(fmEdSetup->Save);
            EXPECT_FALSE(fmEdSetup->bbUserSave->isEnabled());
            QStringList expected {c.right, "MENU23"};
            expected.sort();
            QStringList granted = storedRights("MARY");
            granted.sort();
            EXPECT_EQ(granted, expected);
        }
        test::click(fmEdSetup->CloseBtn);
    });
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
}

// A new user typed in lower case is stored in upper case, code and password alike; the
// password as the hash of the upper-cased text.
TEST_F(EdSetupTest, ANewUserIsStoredInUpperCaseWithItsPasswordHashed)
{
    openSetup([this] {
        showPage(fmEdSetup->Users);
        EXPECT_TRUE(fmEdSetup->dbUser->isReadOnly());
        EXPECT_FALSE(fmEdSetup->bbUserSave->isEnabled());
        EXPECT_FALSE(fmEdSetup->bbAdd->isHidden());

        test::click(fmEdSetup->bbAdd);
        EXPECT_FALSE(fmEdSetup->dbUser->isReadOnly());
        EXPECT_TRUE(fmEdSetup->bbAdd->isHidden());
        EXPECT_TRUE(fmEdSetup->bbUserSave->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), fmEdSetup->dbUser);
        test::typeInto(fmEdSetup->dbUser, "bob");
        typeOver(fmEdSetup->dbUserName, "Bob Baker");
        typeOver(fmEdSetup->dbPassword, "secret1");
        EXPECT_EQ(fmEdSetup->dbPassword->echoMode(), QLineEdit::Password);
        test::click(fmEdSetup->Save);

        EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
        EXPECT_EQ(fmEdSetup->dbUser->text(), "BOB");
        EXPECT_TRUE(fmEdSetup->dbPassword->text().isEmpty());
        EXPECT_FALSE(fmEdSetup->dbPassword->isUndoAvailable());
        EXPECT_TRUE(fmEdSetup->dbUser->isReadOnly());
        EXPECT_FALSE(fmEdSetup->bbAdd->isHidden());
        test::click(fmEdSetup->CloseBtn);
    });
    EXPECT_EQ(stored("Rvusers", "USER", "BOB", "NAME").toString(), "Bob Baker");
    const QString hash = stored("Rvusers", "USER", "BOB", "TPASSWORD").toString();
    EXPECT_TRUE(db::verifyPassword("SECRET1", hash));
    EXPECT_FALSE(hash.contains("SECRET1", Qt::CaseInsensitive));
    EXPECT_TRUE(storedRights("BOB").isEmpty()) << "a new user has no rights";
}

// The Users page's own Save, enabled while a user is edited, stores the user as the window's
// Save does.
TEST_F(EdSetupTest, TheUsersPagesOwnSaveStoresTheUser)
{
    openSetup([this] {
        showPage(fmEdSetup->Users);
        test::click(fmEdSetup->bbAdd);
        test::typeInto(fmEdSetup->dbUser, "ann");
        typeOver(fmEdSetup->dbUserName, "Ann Till");
        typeOver(fmEdSetup->dbPassword, "secret2");
        test::click(fmEdSetup->bbUserSave);
        EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
        EXPECT_FALSE(fmEdSetup->bbUserSave->isEnabled());
        test::click(fmEdSetup->CloseBtn);
    });
    EXPECT_EQ(stored("Rvusers", "USER", "ANN", "NAME").toString(), "Ann Till");
    EXPECT_TRUE(
        db::verifyPassword("SECRET2", stored("Rvusers", "USER", "ANN", "TPASSWORD").toString()));
}

// A user code on file, added again on the Users page, is refused by Save with a message naming
// the user on file; the keyboard stays on the code and no second user is stored.
TEST_F(EdSetupTest, AUserCodeOnFileIsRefused)
{
    openSetup([this] {
        showPage(fmEdSetup->Users);
        for (const char *name : {"Bob Baker", "Bob Other"}) {
            test::click(fmEdSetup->bbAdd);
            test::typeInto(fmEdSetup->dbUser, "bob");
            typeOver(fmEdSetup->dbUserName, name);
            test::click(fmEdSetup->Save);
        }
        EXPECT_EQ(dialogs->messages(), QStringList {"User BOB is already on file: Bob Baker."});
        EXPECT_EQ(QApplication::focusWidget(), fmEdSetup->dbUser);
        EXPECT_EQ(dmRivex->taUsers.state(), db::DataSetState::Insert);
        test::click(fmEdSetup->CloseBtn);
    });
    db::Query q(&dmRivex->dbRivex);
    q.setSql("Select NAME From Rvusers Where \"USER\" = 'BOB'");
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName(u"NAME")->asString(), "Bob Baker");
}

// A code set in lower case by any other way than the code's own control is upper-cased by Save
// as well.
TEST_F(EdSetupTest, SaveUpperCasesTheUserCode)
{
    fmEdSetup->FormActivate();
    fmEdSetup->PageControl1->setCurrentWidget(fmEdSetup->Users);
    fmEdSetup->bbAddClick();
    dmRivex->taUsers.fieldByName(u"USER")->setValue("kim");
    fmEdSetup->SaveClick();
    EXPECT_TRUE(stored("Rvusers", "USER", "KIM", "USER").isValid());
    EXPECT_FALSE(stored("Rvusers", "USER", "kim", "USER").isValid());
    fmEdSetup->CloseBtnClick();
}

// No control of any page ever shows a stored password, and saving without typing a new one
// keeps the stored ones.
TEST_F(EdSetupTest, NoStoredPasswordIsShownAndAnEmptyEditorKeepsIt)
{
    for (const char *field : {"PASSWORD", "MPASSWORD", "SPASSWORD", "BPASSWORD"}) {
        dmRivex->taSystemId.edit();
        dmRivex->taSystemId.fieldByName(QString::fromLatin1(field))->setValue(hashOf("GATE"));
        dmRivex->taSystemId.post();
    }
    // The setup menu's own password is the one just set.
    openSetup(
        [this] {
            showUsersPage("MARY");
            typeOver(fmEdSetup->dbUserName, "Mary Renamed");
            for (QWidget *tab : {fmEdSetup->Company, fmEdSetup->General, fmEdSetup->Users,
                     fmEdSetup->Default, fmEdSetup->Access}) {
                showPage(tab);
                for (QLineEdit *edit : fmEdSetup->findChildren<QLineEdit *>())
                    EXPECT_FALSE(edit->text().contains("$argon2"))
                        << edit->objectName().toStdString();
            }
            showPage(fmEdSetup->Users);
            test::click(fmEdSetup->Save);
            showPage(fmEdSetup->Access);
            test::click(fmEdSetup->Save);
            test::click(fmEdSetup->CloseBtn);
        },
        "gate");

    EXPECT_EQ(stored("Rvusers", "USER", "MARY", "NAME").toString(), "Mary Renamed");
    EXPECT_EQ(stored("Rvusers", "USER", "MARY", "TPASSWORD").toString(), hashOf("MARYPW"));
    for (const char *field : {"PASSWORD", "MPASSWORD", "SPASSWORD", "BPASSWORD"})
        EXPECT_EQ(stored("RvSystemid", {}, {}, field).toString(), hashOf("GATE")) << field;
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
}

// Each gate password typed on the Access page is stored as the hash of its upper-cased text;
// the ones left empty keep their value.
TEST_F(EdSetupTest, CompanyPasswordsAreSetAsHashes)
{
    struct Case
    {
        DbPasswordEdit *TfmEdSetup::*editor;
        const char *field;
        const char *typed;
    };
    const Case cases[] = {{&TfmEdSetup::dbAdminPassword, "PASSWORD", "admin1"},
        {&TfmEdSetup::dbManagerPassword, "MPASSWORD", "boss"},
        {&TfmEdSetup::dbSetupPassword, "SPASSWORD", "Setup9"},
        {&TfmEdSetup::dbBackupPassword, "BPASSWORD", "tape"}};
    openSetup([&] {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.field);
            const QVariantMap before {{"PASSWORD", stored("RvSystemid", {}, {}, "PASSWORD")},
                {"MPASSWORD", stored("RvSystemid", {}, {}, "MPASSWORD")},
                {"SPASSWORD", stored("RvSystemid", {}, {}, "SPASSWORD")},
                {"BPASSWORD", stored("RvSystemid", {}, {}, "BPASSWORD")}};
            DbPasswordEdit *editor = fmEdSetup->*c.editor;
            EXPECT_EQ(editor->echoMode(), QLineEdit::Password);
            typeOver(editor, c.typed);
            test::click(fmEdSetup->Save);

            const QString hash = stored("RvSystemid", {}, {}, c.field).toString();
            EXPECT_TRUE(db::verifyPassword(QString::fromLatin1(c.typed).toUpper(), hash));
            EXPECT_TRUE(editor->text().isEmpty());
            for (auto it = before.cbegin(); it != before.cend(); ++it) {
                if (it.key() == QLatin1String(c.field))
                    continue;
                EXPECT_EQ(stored("RvSystemid", {}, {}, it.key()), it.value())
                    << it.key().toStdString();
            }
        }
        test::click(fmEdSetup->CloseBtn);
    });
    EXPECT_FALSE(db::verifyPassword("admin1", stored("RvSystemid", {}, {}, "PASSWORD").toString()))
        << "the hash is of the upper-cased text";
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
}

// Save on the other pages stores the company row and the next numbers of the counters.
TEST_F(EdSetupTest, SaveStoresTheCompanySettingsAndTheNextNumbers)
{
    TdmRivex &dm = *dmRivex;
    struct Case
    {
        db::DataSource *source;
        const char *table, *field, *typed;
    };
    const Case cases[] = {{&dm.dsSystemId, "RvSystemid", "ADDRESS1", "P.O. Box 12"},
        {&dm.dsSystemId, "RvSystemid", "FINEPRINT", "Goods once sold"},
        {&dm.dsNextInv, "RvNextInv", "NewKey2", "500"},
        {&dm.dsNextRct, "RvNextRct", "NewKey4", "70"},
        {&dm.dsNextCrn, "RvNextCrn", "NewKey", "31"},
        {&dm.dsNextCsl, "RvNextCsl", "NewKey1", "9001"},
        {&dm.dsNextJrn, "RvNextJrn", "NewKey", "12"}, {&dm.dsNextDel, "RvNextDel", "NewKey", "44"},
        {&dm.dsNextGrn, "RvNextGrn", "NewKey", "45"},
        {&dm.dsNextIss, "RvNextIss", "NewKey", "46"}};
    openSetup([&] {
        for (const Case &c : cases) {
            auto *edit = qobject_cast<ui::DbEdit *>(fmEdSetup->controlFor(c.source, c.field));
            ASSERT_NE(edit, nullptr) << c.field;
            typeOver(edit, c.typed);
        }
        showPage(fmEdSetup->Default);
        test::click(fmEdSetup->Save);
        test::click(fmEdSetup->CloseBtn);
    });
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('\n').toStdString();
    for (const Case &c : cases)
        EXPECT_EQ(stored(c.table, {}, {}, c.field).toString(), c.typed) << c.field;
}

// While the window is open gLoginOk is false and its counters are open; closing drops what
// was not saved, closes the counters and sets gLoginOk again.
TEST_F(EdSetupTest, CloseDropsUnsavedChangesAndEndsTheSetupState)
{
    openSetup([this] {
        EXPECT_FALSE(gLoginOk);
        EXPECT_EQ(fmEdSetup->PageControl1->currentWidget(), fmEdSetup->Company);
        for (db::Table *t : TfmEdSetup::counterTables())
            EXPECT_TRUE(t->active()) << t->tableName().toStdString();
        typeOver(fmEdSetup->controlFor(&dmRivex->dsSystemId, "ADDRESS1"), "Unsaved");
        typeOver(fmEdSetup->dbAdminPassword, "UNSAVED");

        test::click(fmEdSetup->CloseBtn);
    });
    EXPECT_TRUE(gLoginOk);
    for (db::Table *t : TfmEdSetup::counterTables())
        EXPECT_FALSE(t->active()) << t->tableName().toStdString();
    EXPECT_EQ(dmRivex->taSystemId.state(), db::DataSetState::Browse);
    EXPECT_TRUE(stored("RvSystemid", {}, {}, "ADDRESS1").toString().isEmpty());
    EXPECT_EQ(stored("RvSystemid", {}, {}, "PASSWORD").toString(), hashOf(CompanyPassword));
    EXPECT_TRUE(fmEdSetup->dbAdminPassword->text().isEmpty());
}

// Delete asks first: No keeps the user, Yes removes that user alone.
TEST_F(EdSetupTest, DeleteRemovesTheUserOnlyWhenConfirmed)
{
    openSetup([this] {
        showUsersPage("MARY");
        dialogs->answerNo();
        test::click(fmEdSetup->bbDel);
        EXPECT_TRUE(stored("Rvusers", "USER", "MARY", "USER").isValid());
        EXPECT_EQ(fmEdSetup->dbUser->text(), "MARY");
        dialogs->answerYes();
        test::click(fmEdSetup->bbDel);
        EXPECT_NE(fmEdSetup->dbUser->text(), "MARY");
        test::click(fmEdSetup->CloseBtn);
    });
    EXPECT_FALSE(stored("Rvusers", "USER", "MARY", "USER").isValid());
    EXPECT_TRUE(stored("Rvusers", "USER", "ADMIN", "USER").isValid());
}

// The command opens the window only for a user whose own row grants the company setup; the
// menu's button is the way in only for such a user, so the refusals are the command's alone.
TEST_F(EdSetupTest, CompanySetupNeedsTheUsersCompanyRight)
{
    const QString refused = "You do not have Enough Access Rights for this Option !!";
    struct Case
    {
        const char *user;
        bool shown;
    };
    for (const Case &c : {Case {"ADMIN", true}, Case {"MARY", false}, Case {"GHOST", false}}) {
        SCOPED_TRACE(c.user);
        gUserCode = c.user;
        dialogs->clear();
        if (c.shown)
            dialogs->answerModal(ui::mrCancel);
        EXPECT_EQ(RunCompanySetup(), c.shown);
        EXPECT_EQ(dialogs->messages(), c.shown ? QStringList() : QStringList {refused});
        EXPECT_EQ(dialogs->shown().size(), 1u);
    }
}

// The company's lines typed and saved in the setup are what the very next receipt or voucher
// prints and the daily sales mail goes to, with no restart.
TEST_F(EdSetupTest, SavedCompanyLinesCountForTheNextPrintout)
{
    const std::pair<const char *, const char *> typed[]
        = {{"ADDRESS1", "P.O. Box 12"}, {"TELEPHONE", "020 123"},
            {"EMAIL2", "head@office.example"}, {"PINNO", "P999"}, {"VATNO", "V77"}};
    openSetup([&] {
        for (const auto &[field, text] : typed)
            typeOver(fmEdSetup->controlFor(&dmRivex->dsSystemId, field), text);
        showPage(fmEdSetup->Default);
        test::click(fmEdSetup->Save);
        test::click(fmEdSetup->CloseBtn);
    });
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('\n').toStdString();
    const StationSettings &station = dmRivex->Station;
    EXPECT_EQ(station.header.address1, "P.O. Box 12");
    EXPECT_EQ(station.header.phone, "020 123");
    EXPECT_EQ(station.salesMailTo, "head@office.example");
    EXPECT_EQ(textout::pinVatLine(), "PIN No. : P999         VAT No.: V77     ");
    const QStringList header = textout::companyHeader(false);
    EXPECT_TRUE(header.contains("P.O. Box 12")) << header.join('|').toStdString();
    EXPECT_TRUE(header.contains("Tel.: 020 123")) << header.join('|').toStdString();
}

} // namespace
