#pragma once

#include <QDialog>
#include <array>
#include <vector>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QTabWidget;
class DbPasswordEdit;
namespace db {
class DataSource;
class Table;
} // namespace db
namespace ui {
class DbCheckBox;
class DbEdit;
class DbNavigator;
} // namespace ui

// "Company Initial Setup": the company row (settings, control accounts, switches and the four
// gate passwords), the next document numbers of the counter tables, and the users with their
// menu rights.
//
// Invariants: while the window is open gLoginOk is false, and the counter tables it shows are
// open; no stored password is ever shown: the password editors only set new ones, as hashes.
// Choosing an item of the rights panel only rebinds its six boxes, it never writes a right.
class TfmEdSetup : public QDialog
{
    Q_OBJECT

public:
    explicit TfmEdSetup(QWidget *parent = nullptr);
    ~TfmEdSetup() override;

    QTabWidget *PageControl1;
    QWidget *Company, *General, *Users, *Default, *Access; // the pages

    // Users page.
    ui::DbEdit *dbUser; // USER: upper case, editable only while a user is inserted
    ui::DbEdit *dbUserName; // NAME
    DbPasswordEdit *dbPassword; // TPASSWORD: sets a new password, never shows one
    ui::DbEdit *dbLevel; // LEVEL
    ui::DbEdit *dbCategory; // CATEGORY
    ui::DbEdit *dbAccess; // Access: the till the user may work at
    QGroupBox *Menus; // the radio group "Menu"
    QButtonGroup *MenusGroup;
    std::array<QRadioButton *, 7> MenusItems {};
    QGroupBox *gbItems; // the six rights of the chosen item
    std::array<ui::DbCheckBox *, 6> Items {}; // Item1 .. Item6
    ui::DbNavigator *UsersNavigator;
    QPushButton *bbAdd;
    QPushButton *bbDel;
    QPushButton *bbUserSave; // the page's own Save: enabled while a user is edited, saves it

    // Access page: the gate passwords.
    DbPasswordEdit *dbAdminPassword; // PASSWORD
    DbPasswordEdit *dbManagerPassword; // MPASSWORD
    DbPasswordEdit *dbSetupPassword; // SPASSWORD
    DbPasswordEdit *dbBackupPassword; // BPASSWORD

    QPushButton *Save; // the window's Save
    QPushButton *CloseBtn;

    // The control that edits a field of a data source, wherever it stands; nullptr when none.
    QWidget *controlFor(const db::DataSource *source, const QString &field) const;

    // The rights are shown as the till's menus group them (the program's own mode from its
    // start), or as the back office's menus do.
    bool TillMenus = true;

    void FormActivate();
    void UsersShow();
    // Shows the rights of the chosen item in the layout TillMenus selects.
    void MenusClick();
    void ActiveSourceStateChange();
    void bbAddClick();
    void bbDelClick();
    void SaveClick();
    void CloseBtnClick();

    // The counter tables the "Default" page shows, in their order on the page.
    static std::vector<db::Table *> counterTables();

    void reject() override;
    void done(int result) override; // the close: counters closed, gLoginOk set again

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildCompanyPage();
    void buildGeneralPage();
    void buildUsersPage();
    void buildDefaultPage();
    void buildAccessPage();

    struct Bound
    {
        const db::DataSource *source;
        QString field;
        QWidget *control;
    };
    std::vector<Bound> m_controls;
    int m_usersListener = 0;
};

extern TfmEdSetup *fmEdSetup;

// The "Company Setup" command: shows the setup window modally to a user whose own row grants
// the company setup right (MENU34); a user without the right, or without a row, is refused with
// "You do not have Enough Access Rights for this Option !!". True when the window was shown.
bool RunCompanySetup();
