#pragma once

#include "platform/db/DataSource.h"

#include <QDialog>

class QPushButton;
namespace ui {
class DbCheckBox;
class DbNavigator;
} // namespace ui

// The shift report setup: the station row's shift-report switches as check boxes. "&Save" posts
// the row; closing the window in any way cancels a change not saved, so the station row never
// stays in edit behind it.
class TfmEdShiftRpt : public QDialog
{
    Q_OBJECT

public:
    explicit TfmEdShiftRpt(QWidget *parent = nullptr);
    ~TfmEdShiftRpt() override;

    db::DataSource ActiveSource; // the station row, dmRivex->taLastno
    ui::DbCheckBox *DBCheckBox1; // "Print Sales Summary ?" SHFTOTREP
    ui::DbCheckBox *DBCheckBox2; // "Print Payout Summary ?" SHFPAYREP
    ui::DbCheckBox *DBCheckBox3; // "Print Credit Card Sales ?" SHFCARDREP
    ui::DbCheckBox *DBCheckBox4; // "Print Account Summary ?" SHFINVREP
    ui::DbCheckBox *DBCheckBox5; // "Print Total Banking ?" SHFBANKREP
    ui::DbCheckBox *DBCheckBox6; // "Print Zero Sundries ?" SHFZEROREP
    ui::DbCheckBox *DBCheckBox7; // "Print Trend Analysis ? " SHFTIMEREP
    ui::DbCheckBox *DBCheckBox8; // "Print Cashier Summary ?" SHFCASHREP
    ui::DbCheckBox *DBCheckBox9; // "Print Sundry Sales ?" SHFSUNREP
    ui::DbCheckBox *DBCheckBox10; // "Print Till Summary ?" SHFATTNREP
    ui::DbNavigator *nbNavigate; // Refresh only
    QPushButton *BitBtn1; // "&Save"
    QPushButton *BitBtn2; // "&Close"

    void BitBtn1Click();
    void BitBtn2Click();

    void done(int result) override; // cancels a change not saved
};

extern TfmEdShiftRpt *fmEdShiftRpt;
