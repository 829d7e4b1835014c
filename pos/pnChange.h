#pragma once

#include <QDialog>
#include <array>

class QLabel;
class QPushButton;

// How many of each note and coin make up a change: 500, 200, 100, 50, 20, 10, 5, 1, .50, .10
// and .05, in that order. Whole thousands are left out (the cash tender keeps the change below
// 1000) and a rest below .05 is not counted. Counted in whole cents, so a change such as 0.99999
// (a rounding trace of 1.00) counts as one 1. A change of 0 or less counts nothing.
using ChangeCounts = std::array<int, 11>;
ChangeCounts ChangeBreakdown(double change);

// The change of the sale just taken in cash, split into notes and coins. It reads the current
// row of the sales header table (AMOUNTPAID tendered, TRANSNET due) each time it is shown; the
// caller makes sure that row is the sale, shows the window modally and reads nothing back.
class TfmpnChange : public QDialog
{
    Q_OBJECT

public:
    explicit TfmpnChange(QWidget *parent = nullptr);
    ~TfmpnChange() override;

    QLabel *txtPaid, *txtDue, *txtChange;
    QLabel *txtfiveh, *txttwoh, *txtoneh, *txtfiftys, *txtTwentys, *txtTens, *txtFives, *txtOnes,
        *txtfiftyc, *txtTenc, *txtFivec;
    QPushButton *bbOk;

    void FormActivate();
    // Fills the window from a tendered amount and an amount due.
    void ShowChange(double paid, double due);

protected:
    void showEvent(QShowEvent *event) override;
};

extern TfmpnChange *fmpnChange;
