#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// "Change Password": the logged-in user changes their own password. The old password is
// verified against the user's stored hash; the new one, at least 5 characters and typed twice,
// is stored as its hash in the user's row and becomes gUserPassword.
//
// Invariants: no password is ever shown; the three password fields are empty whenever the
// window opens or closes; a wrong old password changes nothing.
class TfmEdCPassword : public QDialog
{
    Q_OBJECT

public:
    explicit TfmEdCPassword(QWidget *parent = nullptr);
    ~TfmEdCPassword() override;

    QLineEdit *txtUser; // read-only: gUserName
    QLineEdit *txtOldPass; // the three password fields are masked and upper case
    QLineEdit *txtNewpass;
    QLineEdit *Password; // the confirmation
    QPushButton *OKBtn; // enabled once the confirmation has matched
    QPushButton *CancelBtn;

    void FormActivate();
    // The checks run when their field is left; each true when the field's text passes. A
    // failing check shows its message and keeps the focus on the field, its text selected.
    bool txtOldPassExit();
    bool txtNewpassExit();
    bool PasswordExit();
    void OKBtnClick();
    void CancelBtnClick();

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refuse(QLineEdit *field, const QString &message);
    void wipe();

    bool m_refocusing = false; // a refused field takes the focus back
};

extern TfmEdCPassword *fmEdCPassword;
