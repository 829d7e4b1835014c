#pragma once

#include <QDialog>
#include <QStringList>

#include <initializer_list>
#include <utility>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The "OK" (default) and "Cancel" buttons of a password window, made as OKBtn and CancelBtn,
// in a row at its right.
QHBoxLayout *okCancelRow(QWidget *parent, QPushButton *&ok, QPushButton *&cancel);

// The caption-and-edit rows of a password window, each caption the buddy of its edit.
QGridLayout *captionedRows(
    QWidget *parent, std::initializer_list<std::pair<const char *, QLineEdit *>> rows);

// The one password prompt behind every password gate. Its caption names the gate and stays
// until the next caller changes it ("Administrator Mode Entry" at creation).
//
// A gate calls AskPassword with the stored hashes it accepts (a company password, the user's
// own); the prompt upper-cases and masks what is typed, and checks it with db::verifyPassword.
// No caller ever sees the typed text.
//
// Invariants: the typed text is wiped from the edit (and its undo history) before AskPassword
// returns, whatever the outcome, and every showing starts with an empty edit. While CancelBtn
// is disabled (the suspended till), neither Escape nor closing the window cancels.
class TfmPassword : public QDialog
{
    Q_OBJECT

public:
    enum class Check {
        Cancelled, // closed without OK
        Refused, // OK with a text that matches none of the hashes
        Accepted, // OK with a text that matches one of them
    };

    explicit TfmPassword(QWidget *parent = nullptr);
    ~TfmPassword() override;

    QLabel *Label1; // "Enter password:"
    QLineEdit *Password; // upper case, shown as "*"
    QPushButton *OKBtn; // default, mrOk
    QPushButton *CancelBtn; // mrCancel

    // Shows the prompt modally under its standing caption and checks what was typed against
    // each stored hash in turn. An empty or non-hash stored value never matches.
    Check AskPassword(const QStringList &storedHashes);
    // The same under a new caption, which stays after the prompt closes.
    Check AskPassword(const QString &caption, const QStringList &storedHashes);

    void FormActivate();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
};

extern TfmPassword *fmPassword;
