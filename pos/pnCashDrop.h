#pragma once

#include <QDialog>
#include <QTimer>

class QFrame;
class QLabel;
class QPushButton;

// The large alert of the till: a borderless red window with one blinking yellow line and an OK
// button. The cash tender raises it with "TIME FOR A CASH DROP"; the value keypad and the
// pay-out, cash-drop and fuel sale windows reuse it with a text of their own.
//
// Invariants: Timer1 runs from creation to the end of the window, shown or not, and each tick
// toggles Label1; the window shows whatever text the last caller put into Label1.
class TfmpnDropCash : public QDialog
{
    Q_OBJECT

public:
    explicit TfmpnDropCash(QWidget *parent = nullptr);
    ~TfmpnDropCash() override;

    QFrame *Panel1;
    QLabel *Label1; // the text; callers set it before each showing
    QPushButton *bbOk; // closes with mrOk
    QTimer Timer1; // 500 ms, from creation

    void Timer1Timer();

    // Puts the text into Label1 and shows the window modally; returns the modal result.
    int ShowAlert(const QString &text);

    void reject() override; // Escape closes with mrCancel
};

extern TfmpnDropCash *fmpnDropCash;
