#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

// The chooser of the employee who receives a stock transfer ("Select Salesman/Employee"): it
// lists the employees (RvEmployees) by name. "&Assign" puts the employee table on the one chosen
// and closes with OK; the close button closes with no result.
class TfmEdSalesman : public QDialog
{
    Q_OBJECT

public:
    explicit TfmEdSalesman(QWidget *parent = nullptr);
    ~TfmEdSalesman() override;

    QComboBox *DBComboBox1; // the employees' names, each with its code
    QPushButton *BitBtn1; // "&Assign"
    QPushButton *BitBtn2; // close

    void FormActivate();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent *event) override;
};

extern TfmEdSalesman *fmEdSalesman;
