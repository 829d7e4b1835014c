#pragma once

#include <QObject>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The manager reports' selector pnSelector: "Select By" a shift (the number typed in
// txtFromDate) or a period (txtFromDate to txttoDate). The main window's activation shows it
// for users above level 7. Leaving a date edit in date mode makes its date the report period
// (gReportFromDate, gReportToDate); a double click there opens the date picker.
//
// Invariants: switching the mode never changes the report period; a date edit that does not
// hold a date raises the conversion error when it is left.
class TReportSelector : public QObject
{
public:
    // Builds the selector's controls into the panel.
    explicit TReportSelector(QFrame *panel);
    ~TReportSelector() override;

    QFrame *pnSelector;
    QGroupBox *rgBy; // "Select By": "Shift" (item 0), "Date" (item 1)
    QRadioButton *rbShift, *rbDate;
    QLabel *Label21; // "Shift" or "From"
    QLineEdit *txtFromDate;
    QLabel *Label22; // "To", shown in date mode
    QLineEdit *txttoDate;

    int ItemIndex() const;
    // Chooses an item of "Select By" as a click on it does.
    void SetItemIndex(int index);
    // Whether the main window shows the selector (its own setting, whatever its page).
    bool Shown() const;

    void rgByClick();
    void txtFromDateDblClick();
    void txttoDateDblClick();
    void txtFromDateExit();
    void txttoDateExit();
    // The manager reports' way in: shift mode on the current shift.
    void ShowCurrentShift();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

extern TReportSelector *ReportSelector;
