#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
namespace ui {
class DbCheckBox;
class DbEdit;
class DbLookupComboBox;
class DbNavigator;
} // namespace ui

// "Pay Types Defination": the payment types (taPaytypes). The code is typed into a plain edit
// that accepts digits only; a code not on file is created on request. The fixed payment types
// 1 to 5 (cash, cheque, card, voucher, account) keep their description, customer account, pay
// group and direct banking.
class TfmEdPaytypes : public QDialog
{
    Q_OBJECT

public:
    explicit TfmEdPaytypes(QWidget *parent = nullptr);
    ~TfmEdPaytypes() override;

    QLineEdit *txtCode;
    ui::DbEdit *dbDescription;
    ui::DbEdit *dbPayGroup;
    ui::DbLookupComboBox *dbCustno; // "Debtors Ledger Customer Account"
    ui::DbCheckBox *cbDirect; // "Direct Banking"
    ui::DbNavigator *nbNavigate;
    QPushButton *bbSave; // "&Yes"
    QPushButton *bbClose;

    void FormActivate();
    void nbNavigateClick();
    // A typed character; false when it is refused (and named in a message).
    bool txtCodeKeyPress(QChar key);
    void txtCodeExit();
    void ActiveSourceStateChange();
    void bbSaveClick();
    void bbCloseClick();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_listener = 0;
};

extern TfmEdPaytypes *fmEdPaytypes;
