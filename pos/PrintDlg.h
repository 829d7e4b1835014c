#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The print question asked before a report, receipt or document prints. It has no logic of its
// own: a caller puts its question into Label1 (which keeps it until the next caller changes it),
// shows the window modally and reads the result, mrYes or mrNo, or another value when the window
// was closed some other way, which every caller takes as No. What the answer means is the
// caller's.
class TfmPrintDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TfmPrintDlg(QWidget *parent = nullptr);
    ~TfmPrintDlg() override;

    QLabel *Label1; // the question; "Print Receipt ? " at creation
    QPushButton *bbYes; // mrYes
    QPushButton *bbNo; // mrNo

    // Puts the question into Label1 and shows the window modally; returns the modal result.
    int Ask(const QString &question);

    void reject() override; // closing by the system keys gives mrCancel
};

extern TfmPrintDlg *fmPrintDlg;
