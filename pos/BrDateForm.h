#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QLabel;
class QLineEdit;
class QPushButton;

// The date picker: a month calendar under a "Month, Year" title with buttons that step one month
// back or forward. Every showing opens on today's date, whatever was set before; OK (mrOk) keeps
// the date picked, Cancel (mrCancel) and Escape leave it for the caller to ignore.
class TBrDateForm : public QDialog
{
    Q_OBJECT

public:
    explicit TBrDateForm(QWidget *parent = nullptr);
    ~TBrDateForm() override;

    QLabel *TitleLabel; // the calendar's month and year, "MMMM, yyyy"
    QPushButton *PrevMonthBtn;
    QPushButton *NextMonthBtn;
    QCalendarWidget *Calendar1; // weeks start on Sunday
    QPushButton *OkBtn; // "&OK", default: mrOk
    QPushButton *CancelBtn; // "&Cancel": mrCancel

    void SetDate(const QDate &date);
    QDate GetDate() const;

    // The picker's way with a date edit: the picker is shown (on today's date), and on OK the
    // date picked is written into the edit as "dd/mm/yyyy" and the edit's text selected. True on
    // OK; on any other result the edit is left unchanged.
    bool PickInto(QLineEdit *edit);

    // Runs at creation and on every showing: the calendar goes to today.
    void FormActivate();
    void PrevMonthBtnClick();
    void NextMonthBtnClick();
    void Calendar1Change(); // the title follows the calendar's date

protected:
    void showEvent(QShowEvent *event) override;
};

extern TBrDateForm *BrDateForm;
