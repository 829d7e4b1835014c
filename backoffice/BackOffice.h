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
    // The buttons of the menus, menu by menu.
    QPushButton *sbP1, *sbP2, *sbP3, *sbP4, *sbP5, *sbP6, *sbP7, *sbP8, *sbP9, *sbP10;
    QPushButton *sbD1, *sbD2, *sbD3, *sbD4, *sbD5, *sbD6, *sbD7, *sbD8, *sbD9, *sbD10;
    QPushButton *sbC1, *sbC2, *sbC3, *sbc4, *sbC5, *sbC10;
    QPushButton *sbM1, *sbM2, *sbM3, *sbM4, *sbM5, *sbM6, *sbM7, *sbM8, *sbM9, *sbM10;
    QPushButton *sbA1, *sbA2, *sbA3, *sbA4, *sbA5, *sbA6, *sbA7, *sbA8, *sbA9, *sbA10, *sbA11,
        *sbA12;
    QPushButton *sbS1, *sbS2, *sbS3, *sbS4, *sbS5, *sbS6, *sbS7, *sbS8;
    QPushButton *sbtm1, *sbtm2, *sbtm3, *sbtm4, *sbtm5, *sbtm6, *sbtm7, *sbtm8;
    QPushButton *sbMR1, *sbMR2, *sbMR3, *sbMR4, *sbMR5, *sbMR6, *sbMR7, *sbMR8, *sbMR9, *bbPastel,
        *sbMR10;
    QPushButton *sbDR1, *sbDR2, *sbDR3, *sbDR4, *sbDR5, *sbDR6, *sbDR7, *sbDR8, *sbDR9, *sbDR10;
    QPushButton *sbPR1, *sbPR2, *sbPR3, *sbPR4, *sbPR5, *sbPR6, *sbPR7, *sbPR8, *sbPR9, *sbPR10,
        *sbPR11, *sbPR12, *sbPR13, *sbPR14, *sbPR15;
    QPushButton *sbCR1, *sbCR2, *sbCR5, *sbCR6, *sbCR7, *sbCR8, *sbCR9, *sbCR10;
    QMenu *popGroups; // right click on "Add/Edit Groups"
    QAction *Groups1, *SubGroups1;
    // Right click or the context-menu key on a report button: "Summary" or "Detailed".
    QMenu *PrintPreview;
    QAction *Print1, *Preview1;
    QPushButton *S1, *S2, *S3, *S4, *S5; // the special menu pnSpecial
    QFrame *pnReindex;
    QListWidget *FileList;
    QProgressBar *ProgressBar1;

    // A button of the page by its member (&TBackOffice::sbD9): how its command is given, asked
    // for and run, so that a wrong name does not build.
    using Button = QPushButton *TBackOffice::*;

    QGroupBox *menu(Menu m) const;
    // Every button of the page by its object name ("sbM1", "sbc4", "sbtm5", "S3"...), as a
    // script or a test finds it.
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
    bool HasRight(Button button) const;
    // A press on the page: the button is enabled, on the menu in front, and that menu unlocked.
    bool MenuCommandOpen(Button button) const;
    // The one check of a command reached from anywhere: its command is built, the user has the
    // rights of the button and of the path to its menu, and the gates before that menu are
    // passed (asked now unless open on the page or passed in this run).
    bool MayRun(Button button);
    // Runs a button's command, from the page or from elsewhere, after MayRun; a refusal of
    // rights is told, a refused gate tells its own message. True when it ran.
    bool RunCommand(Button button);
    // The same for the button of that object name (scripts and tests); false for no button.
    bool RunCommand(const QString &name);
    // Gives a button its command (the report commands and windows of the other libraries).
    void setCommand(Button button, std::function<void()> command);
    // Whether a button's command is built: its command given and the windows it opens
    // registered as the kinds its launcher prepares.
    bool CommandBuilt(Button button) const;
    bool CommandBuilt(const QString &name) const;
    // The daily sales by group, which the manager's menu runs and no button of the page: it
    // goes the way of "Daily Sales List" (sbMR3), with its rights and gates.
    void setDailySalesByGroup(std::function<void()> command);
    bool RunDailySalesByGroup();
    bool DailySalesByGroupBuilt() const { return bool(m_dailySalesByGroup); }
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
    void launch(int index); // of the launchers' table
    void launchWindow(int index); // a launcher without a row
    void prepareCodes(bool subGroups); // the right-click menu of "Add/Edit Groups"
    bool pathOpen(Menu m); // asks the gates before the menu that are not passed
    bool rightsOnPath(Menu m) const;
    bool hasRight(const QPushButton *button) const;
    bool commandBuilt(const QPushButton *button) const;
    bool menuCommandOpen(const QPushButton *button) const;
    // The check of MayRun for a command that goes the way of a button: its own command (open
    // on the page needs nothing more) or another one (the button's rights, path and gates).
    bool mayRunVia(const QPushButton *via, bool own);
    // Runs a built command after that check; the gates asked for it are passed for it alone.
    bool runVia(const QPushButton *via, bool own, const std::function<void()> &command);

    TVendraMain &m_main;
    QHash<QString, QPushButton *> m_buttons;
    QHash<const QPushButton *, Menu> m_buttonMenu;
    QHash<const QPushButton *, const char *> m_rightField; // the user's field of its right
    QHash<const QPushButton *, std::function<void()>> m_commands;
    std::function<void()> m_dailySalesByGroup;
    QSet<int> m_passed;
    bool m_codesPrepared = false; // the code window was given a table
};

extern TBackOffice *BackOffice;

// Builds the Back Office page into the main window and attaches it to the main window's
// activation, page changes and F12 (through the back-office services).
void AttachBackOffice();
void DetachBackOffice();
