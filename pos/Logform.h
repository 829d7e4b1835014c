#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The login dialog, shown once at start-up: checks the typed user code and password against
// the users table, records the user's identity and rights in the shared variables, appends a
// row to the log table and, in a company with several terminals, checks that the user may
// work at this station's till. The caller reads only gLoginOk once it has closed.
//
// Invariants: gLoginOk is set only by an accepted pair whose log row was written and that
// passed the till check; the typed password survives neither in gUserPassword (which holds
// the user's stored hash after an accepted pair) nor in the password field; from the fourth
// OK press on, the dialog closes when the press has been handled, whatever its result.
class TLogform : public QDialog
{
    Q_OBJECT

public:
    explicit TLogform(QWidget *parent = nullptr);
    ~TLogform() override;

    QLineEdit *Logname; // upper case
    QLineEdit *Password; // upper case, masked
    QPushButton *OKBtn; // the default button; enabled while a password is typed
    QPushButton *CancelBtn;

    // Proposes the last user of the log table ("ADMIN" when there is none) and empties the
    // password.
    void FormActivate();
    void PasswordChange();
    // One login attempt. Errors (a log row that cannot be written) propagate to the caller
    // after gLoginOk has been cleared; the buttons hand them to the default error handler.
    void OKBtnClick();
    void CancelBtnClick();

    // Escape and the window's own close act as the Cancel button.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void checkLogin();
    void refuse();
    void appendLogRow();

    bool m_closing = false; // this press ends the dialog once it has been handled
};

extern TLogform *Logform;
