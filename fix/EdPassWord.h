#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace fix {

// The password prompt "Administrator Mode Entry" of the utility. No command shows it and
// nothing reads what is typed into it; it is created at start-up in its place in the order.
class TfmPassword : public QDialog
{
public:
    explicit TfmPassword(QWidget *parent = nullptr);

    QLabel *Label1; // "Enter password:"
    QLineEdit *Password; // upper case, shown as "*"
    QPushButton *OKBtn; // default, mrOk
    QPushButton *CancelBtn; // mrCancel

    void FormActivate();
    void FormCloseQuery();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
};

extern TfmPassword *fmPassword;

} // namespace fix
