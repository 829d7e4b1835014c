#pragma once

#include <QDialog>

class QFrame;
class QPushButton;

// The manager's menu: sixteen back-office commands and reports for a manager at the till,
// opened by F12 after the manager password. Each button runs a command of the Back Office page
// by its button's name, through the page's one check of rights and gates; the manager password
// of F12 stands for the manager menu's gate while the menu is open. "Daily Void List" asks the
// setup password of its own before the serial-number dump. A button whose command is not built
// yet is disabled.
class TmnSpecial : public QDialog
{
    Q_OBJECT

public:
    explicit TmnSpecial(QWidget *parent = nullptr);
    ~TmnSpecial() override;

    QFrame *Panel1;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4, *BitBtn5, *BitBtn6, *BitBtn7, *BitBtn8,
        *BitBtn9, *BitBtn10, *BitBtn11, *BitBtn12, *BitBtn13, *BitBtn14, *BitBtn15, *BitBtn16,
        *BitBtn17;

    // Shows the menu modally, its commands run with the manager's gate passed.
    void Execute();
    // Runs the command of a button (BitBtn1Click .. BitBtn17Click, by the button's number).
    void BitBtnClick(int number);
    void BitBtn16Click();
    void BitBtn6Click();
    // Enables the buttons whose commands are built.
    void EnableBuilt();

protected:
    void showEvent(QShowEvent *event) override;
};

extern TmnSpecial *mnSpecial;
