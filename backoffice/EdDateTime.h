#pragma once

#include <QDialog>
#include <QTimer>

class QLineEdit;
class QPushButton;

// "Set System Date/Time": today's date and the time, brought up to date every second. Save
// only closes it; nothing is changed. No command of the system opens it.
class TfmEdDateTime : public QDialog
{
public:
    explicit TfmEdDateTime(QWidget *parent = nullptr);

    QLineEdit *txtDate, *txtTime;
    QPushButton *bbSave;
    QTimer Timer1;

    void Timer1Timer();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
};

extern TfmEdDateTime *fmEdDateTime;
