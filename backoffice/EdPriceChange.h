#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

// "Price Update Notification": a product's cost, markup, margin and price before and after a
// purchase changed its cost (gOldCostPrice), with the choice to keep the sale price or take
// the new markup. It works on the stock table's current row and posts nothing; its caller
// posts. No command of the system opens it.
class TfmEdPriceChange : public QDialog
{
public:
    explicit TfmEdPriceChange(QWidget *parent = nullptr);

    QLineEdit *txtOldCost, *txtOldMarkup, *txtOldMargin, *txtOldPrice;
    QLineEdit *txtNewCost, *txtNewMarkup, *txtNewMargin, *txtNewPrice;
    QRadioButton *rbKeep, *rbChange; // rgAction
    QPushButton *bbSave, *bbClose;

    void FormActivate();
    void rgActionClick();
    // The new markup and the price it gives go into the row, put into edit first.
    void bbSaveClick();

protected:
    void showEvent(QShowEvent *event) override;
};

extern TfmEdPriceChange *fmEdPriceChange;
