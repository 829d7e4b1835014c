#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The key of the last change of cashier: the signed-on user's code alone. It never holds a
// password, typed or stored.
extern QString gLoginKey;

// "Cashier SignOut": inside an open shift another cashier takes over the till. The incoming
// user is found by code and the password verified; the till-access rule of the login applies;
// the cash balance in the till is asked and checked before anything changes. An accepted
// sign-on is always logged in RvLogFile; with a balance above 0 it also records the balance on
// the shift rows, makes sure the incoming cashier's shift row exists, writes the station's
// cashier and reloads the shift and till from the station row.
//
// Invariants: a refused sign-on writes nothing and changes no shared variable but gLoginOk
// (cleared); one whose balance is no number, or whose rows cannot be written, changes nothing
// at all. The typed password is wiped from the window as soon as it has been checked;
// gUserPassword holds the incoming user's stored hash, never the typed text.
class TfmpnLogout : public QDialog
{
    Q_OBJECT

public:
    explicit TfmpnLogout(QWidget *parent = nullptr);
    ~TfmpnLogout() override;

    QLineEdit *txtLogged; // read-only: the user signed on now
    QLineEdit *Logname; // upper case: the incoming user's code
    QLineEdit *Password; // upper case, masked
    QPushButton *bbSave; // "&Login": enabled while a password is typed
    QPushButton *bbClose;
    QPushButton *bbChange; // "&Change Password"

    // The change-of-password window "&Change Password" opens modally; set by whoever creates
    // both windows, since it belongs to the back office.
    QDialog *ChangePasswordWindow = nullptr;

    void FormActivate();
    void PasswordChange();
    // One sign-on attempt. It ends with the window closed, unless the balance is no number or
    // the rows cannot be written: that error propagates, after the writes have been rolled
    // back, and the window stays for another try.
    void bbSaveClick();
    void bbCloseClick();
    void bbChangeClick();

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refuse(const QString &message);
};

extern TfmpnLogout *fmpnLogout;
