#pragma once

#include "backoffice/EnteredDocument.h"
#include "platform/db/DataSource.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
namespace db {
class Table;
}
namespace ui {
class DbEdit;
class DbGrid;
class DbLookupComboBox;
class DbNavigator;
class DbText;
} // namespace ui

// "Stock Purchases": goods received from a supplier, entered as a goods-received note ("GRN").
// The user types the supplier's GRN number, the date, the supplier and a warehouse, then each
// product with a quantity and a purchase value including VAT; the window splits that value into
// its VAT and the value without VAT. Save posts the header, which stamps the lines with the
// number and books them into stock, serial units and the ledger, then offers the purchase
// advice.
//
// Invariants: the typed GRN number is the posted document's number; a line is added only for a
// product found in the chosen warehouse and a warehouse that exists (a code not found forgets
// the product entered before); a save is one transaction, and a failed one keeps the document
// and its lines as typed.
class TfmEdPurchases : public QDialog
{
    Q_OBJECT

public:
    explicit TfmEdPurchases(QWidget *parent = nullptr);
    ~TfmEdPurchases() override;

    db::DataSource ActiveSource; // the purchase headers
    db::DataSource dsPurItems; // their lines

    QLineEdit *txtInvno; // "GRN No."
    ui::DbText *DBEdit1; // TRANSNO
    ui::DbEdit *dbDate; // TRANSDATE
    ui::DbLookupComboBox *luSupplier; // CUSTNO, listing CUSTNAME of the suppliers
    QToolButton *sbSupplier;
    QFrame *pnItem; // the item panel
    QComboBox *dbWhouse; // warehouse descriptions
    QLineEdit *txtCode; // "Stock Code/Barcode", upper case
    QToolButton *SpeedButton2; // the product search
    QLineEdit *txtDescription, *txtBarcode, *txtSize, *txtCategory, *txtMeasure, *txtOnHand;
    QLineEdit *txtQuantity; // "Purchase Qty"
    QLineEdit *txtValueInc; // "Purchase Value Incl."
    QLineEdit *txtTaxValue; // "Total Tax Value"
    QLineEdit *txtValueExcl; // "Item Value Excl."
    QPushButton *bbInsert; // "Add"
    QLabel *txtTotal; // "0.00"
    ui::DbGrid *DBGrid1;
    QFrame *ClearPanel; // "Clear Item", "Clear All", "Continue"
    QPushButton *sbDelete1, *sbDeleteAll, *sbContinue;
    ui::DbNavigator *nbNavigate;
    QPushButton *bbSave, *bbCancel, *sbPrint, *bbClose;

    void FormActivate();
    void ActiveSourceStateChange();
    void txtInvnoExit();
    void sbSupplierClick();
    void dbWhouseExit();
    void SpeedButton2Click();
    void txtCodeExit();
    void txtValueIncExit();
    void bbInsertClick();
    void nbNavigateClick();
    void DBGrid1DblClick();
    void sbDelete1Click();
    void sbDeleteAllClick();
    void sbContinueClick();
    void bbSaveClick();
    void bbCancelClick();
    void sbPrintClick();
    void bbCloseClick();

    // Esc cancels a document being entered; closing gives the stock table its filter back.
    void reject() override;
    void done(int result) override;

    // What the window enters: goods received under the supplier's number, the office's way.
    const PostingDocument &document() const { return *m_document; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    db::Table &header() const;
    db::Table &lines() const;
    bool editing() const;
    // The code of the warehouse the drop-down names; empty when no warehouse has that name.
    QString warehouseCode() const;
    void forgetProduct();
    void clearEntry(bool all);
    void showTotal(double value);

    // The product being entered.
    QString m_code;
    double m_vatRate = 0;
    double m_tax = 0;
    double m_valueExcl = 0;
    bool m_askQuantity = false;
    int m_listener = 0;
    EnteredDocument m_document;
    std::optional<bool> m_stocksFilterKept; // the stock table's filter while the window is open
};

extern TfmEdPurchases *fmEdPurchases;
