#pragma once

#include <QTime>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;

// The elapsed-time window: Start notes the time, the clock runs every second, and while it
// runs the units show the time from the start; Stop notes the end. The rate and the amount due
// are fixed captions: nothing computes a charge. No command of the system opens it.
class Tfmcybercon : public QWidget
{
public:
    explicit Tfmcybercon(QWidget *parent = nullptr);

    QPushButton *bbStart, *bbSet, *bbStop, *bbAbout;
    QLabel *txtStart, *txtTime, *txtUnits, *txtStop;
    QTimer Timer;
    bool running = false;

    void bbStartClick();
    void bbStopClick();
    void bbAboutClick();
    void TimerTimer();
    // The units between two clock texts, start minus now as the window has always taken
    // them: negative while it runs, shown with a minus sign.
    static QString Units(const QString &start, const QString &now);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void stayOnTop(bool on);
};

extern Tfmcybercon *fmcybercon;
