#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class QAction;
class QFrame;
class QGroupBox;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class TVendraMain;

// The Back Office page of the main window: the left column of menu groups, the eleven menus on
// csMenu, the password gates in front of the locked ones, the special menu of category "S"
// users and every launcher that prepares a back-office window and shows it.
//
// Rights: a command runs only when the user could run it from its own button: the button's
// menu right, the rights of the buttons that lead to its menu, and the gates in front of that
// menu. A press on the page checks that its menu is in front and unlocked; a command reached
// from elsewhere (the special menu, the manager's menu) passes the same rights and asks the
// gates that stand before its menu (MayRun). Every gate verifies through the one password
// routine and writes its log row only on success.
class TBackOffice : public QObject
{
public:
    // The menus on csMenu, in the order of their pages.
    enum Menu {
        Stocks,
        Debtors,
        Creditors,
        Manager,
        Accounting,
        Setup,
        Tech,
        ManagerReports,
        DebtorReports,
        StockReports,
        CreditorReports,
        MenuCount
    };
    // The password gates of the page.
    enum Gate {
        NoGate = -1,
        ManagerGate,
        SetupGate,
        AccountingGate,
        GoodsGate,
        BackupGate,
        ReprintGate,
        TechGate
    };

    explicit TBackOffice(TVendraMain &main);
    ~TBackOffice() override;

    QFrame *Panel10; // the left column
    QPushButton *sbManager, *sbStocks, *sbDebtors, *sbCreditors, *sbSetup;
    QStackedWidget *csMenu;
    QGroupBox *gbStocks, *gbDebtors, *gbCreditors, *gbManager, *gbAccounting, *gbSetup, *gbTech,
        *mnReports, *dbReports, *Streports, *gbCreditorsRpt;
    QMenu *popGroups; // right click on "Add/Edit Groups"
    QAction *Groups1, *SubGroups1;
    // Right click or the context-menu key on a report button: "Summary" or "Detailed".
    QMenu *PrintPreview;
    QAction *Print1, *Preview1;
    QPushButton *S1, *S2, *S3, *S4, *S5; // the special menu pnSpecial
    QFrame *pnReindex;
    QListWidget *FileList;
    QProgressBar *ProgressBar1;

    QGroupBox *menu(Menu m) const;
    // Every button of the page by its name ("sbM1", "sbc4", "sbtm5", "S3"...).
    QPushButton *button(const QString &name) const;

    // Navigation.
    void Panel10Enter(); // the left column is entered: the locked menus lock again
    void sbStocksClick();
    void sbDebtorsClick();
    void sbCreditorsClick();
    void sbManagerClick();
    void sbSetupClick();
    void sbM8Click(); // "[Accounting]"
    void sbA12Click(); // "Exit" of the accounting menu
    void sbS6Click(); // "Technical Log On"
    void sbtm8Click(); // "<< Back" of the technical menu
    void sbS7Click(); // "Exit to Windows"
    void PageChanged(); // the page was shown or left
    void sbtm1Click(); // "Reindex Data", with its panel
    // The special menu.
    void S1Click();
    void S2Click();
    void S3Click();
    void S4Click();
    void S5Click();
    // The code window's preparations of the right-click menu of "Add/Edit Groups".
    void Groups1Click();
    void SubGroups1Click();
    // The detail switch of the reports: "Summary" clears gDetailedReport, "Detailed" sets it.
    void Print1Click();
    void Preview1Click();

    // Enables each button by the user's rights (and whether its command is built).
    void ApplyMenuRights();
    // The user's own right on a button (its MENU field; true for a button without one); a user
    // whose row cannot be found has none.
    bool HasRight(const QString &button) const;
    // A press on the page: the button is enabled, on the menu in front, and that menu unlocked.
    bool MenuCommandOpen(const QString &button) const;
    // The one check of a command reached from anywhere: its command is built, the user has the
    // rights of the button and of the path to its menu, and the gates before that menu are
    // passed (asked now unless open on the page or passed in this run).
    bool MayRun(const QString &button);
    // Runs a button's command by its name, from the page or from elsewhere, after MayRun; a
    // refusal of rights is told, a refused gate tells its own message. True when it ran.
    bool RunCommand(const QString &button);
    // Gives a button its command (the report commands and windows of the other libraries).
    void setCommand(const QString &button, std::function<void()> command);
    // Whether a button's command is built: its command given and the windows it opens
    // registered.
    bool CommandBuilt(const QString &button) const;
    // Marks a gate as passed for the commands run until forgetGates (the manager's menu after
    // F12's manager password, its "Daily Void List" after its setup password).
    void gatePassed(Gate gate) { m_passed.insert(gate); }
    void forgetGates() { m_passed.clear(); }

    // Asks the gate: the password prompt under its caption, the typed text verified against
    // its company password; the log row only on success; the prompt's caption afterwards.
    bool AskGate(Gate gate);

private:
    void build(TVendraMain &main);
    void wire();
    void bringToFront(Menu m);
    void addLaunchers();
    void launch(int row);
    bool pathOpen(Menu m); // asks the gates before the menu that are not passed
    bool rightsOnPath(Menu m) const;

    TVendraMain &m_main;
    QHash<QString, QPushButton *> m_buttons;
    QHash<QString, Menu> m_buttonMenu;
    QHash<QString, std::function<void()>> m_commands;
    QSet<int> m_passed;
    bool m_codesPrepared = false; // the code window was given a table
};

extern TBackOffice *BackOffice;

// Builds the Back Office page into the main window and attaches it to the main window's
// activation, page changes and F12 (through the back-office services).
void AttachBackOffice();
void DetachBackOffice();
