#pragma once

#include "backoffice/EnteredDocument.h"
#include "backoffice/LaunchTarget.h"
#include "platform/db/DataSource.h"

#include <QDialog>

#include <memory>

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
namespace db {
class Table;
}
namespace entry {
struct ItemPanel;
}
namespace ui {
class DbEdit;
class DbGrid;
class DbLookupComboBox;
class DbNavigator;
class DbText;
} // namespace ui

// The back office's document entry: debtors invoices, cash sales, credit notes, delivery notes,
// purchase invoices (goods received) and purchase returns, entered line by line as the till
// enters items. The launcher chooses the document (its type, title and till way), the header table
// (ActiveSource) and its line table (DataSource) and the party list of dbCustLook.
//
// Every line is posted into the line table as soon as it is entered, outside any posting run, so
// it only changes the document's totals; the window sums them (EnteredTotals) and copies them
// into the header after each change. Stock, serial units and ledger rows are booked when the
// header is saved.
//
// Invariants: every filter binds its values; a removed line is logged (RvDelitems) and gives
// back only the serial numbers captured for it; a quantity of 0 divides nothing; a document
// keeps the title its launcher gave it (a cash sale is "Cash Sale (BOF)").
class TfmEdInvoice2 : public QDialog, public InvoiceTarget
{
    Q_OBJECT

public:
    explicit TfmEdInvoice2(QWidget *parent = nullptr);
    ~TfmEdInvoice2() override;

    db::DataSource ActiveSource; // the header table
    db::DataSource DataSource; // its line table

    QLabel *Label2; // the number label ("Invoice No : " ...)
    ui::DbText *DBText1; // TRANSNO
    QLineEdit *txtInvoiceNo; // the supplier's invoice number (purchase documents)
    QFrame *pnHeader;
    ui::DbEdit *DBEdit5; // TRANSDATE
    ui::DbLookupComboBox *dbCustLook; // CUSTNO, listing CUSTNAME of the party list
    QToolButton *sbSearch; // the customer search
    QGroupBox *gbDelivery; // "Delivery Details"
    ui::DbEdit *DBSrn; // DNOTENO, "D/Note No."
    ui::DbEdit *DBEdit1, *DBEdit2, *DBEdit3, *DBEdit4; // TRNSAMOUNT, TRANSDISC, TRANSVAT, TRANSNET
    QFrame *pnItems; // the item box, the grid and the group buttons
    QLineEdit *txtItem; // upper case
    ui::DbGrid *dbItems;
    QAction *Discount1, *Price1; // the grid's pop-up menu
    QFrame *ClearPanel; // "Clear Item", "Clear All", "Continue"
    QPushButton *sbDelete1, *sbDeleteAll, *sbContinue;
    QPushButton *bb1, *bb2, *bb3, *bb4, *bbPrior, *bbNext;
    ui::DbNavigator *nbNavigate;
    QPushButton *bbAdd, *bbSave, *bbCancel, *sbPrint, *bbClose;
    QAction *HideHeader1, *UnhideHeader1; // the Print button's pop-up menu

    void FormActivate();
    void ActiveSourceStateChange();
    void sbHidenClick(); // Enter in the item box
    void QuickGroupClick(int button); // bb1Click .. bb4Click, 1 to 4
    void bbPriorClick();
    void bbNextClick();
    void FormKeyDown(int key);
    void dbItemsDblClick();
    void sbDelete1Click();
    void sbDeleteAllClick();
    void sbContinueClick();
    void Discount1Click();
    void Price1Click();
    void sbSearchClick();
    void bbAddClick();
    void bbSaveClick();
    void bbCancelClick();
    void bbCloseClick();
    void sbPrintClick();
    void txtInvoiceNoExit();
    void HideHeader1Click();
    void UnhideHeader1Click();
    bool FormCloseQuery();

    // The four group codes of bb1..bb4.
    QString GroupCodes[4];

    // The document the launcher opened the window for, with what was typed for it.
    const PostingDocument &document() const { return *m_document; }

    // InvoiceTarget
    void setDocument(const PostingDocument &document) override { m_document.set(document); }
    void setCaption(const QString &text) override { setWindowTitle(text); }
    void setNumberLabel(const QString &text) override; // Label2
    void setActiveSource(db::DataSource *source) override;
    void setLineSource(db::DataSource *source) override;
    void setCustomerList(db::DataSource *source) override;
    void showTypedNumber(bool shown) override;
    void setTypedNumber(const QString &text) override;
    void focusTypedNumber() override;
    int show() override;

    // A document being entered keeps the window open; every other way out detaches the tables.
    void reject() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    db::Table *header() const;
    db::Table &lines() const;
    bool editing() const;
    bool purchase() const;
    void enterItem(const QString &code);
    double sellingRulePrice() const;
    void writeLine(bool quantityAsked);
    void appendLine();
    void askLineTotal();
    void refreshHeaderTotals();
    void focusItem();
    void takeShiftTakings(db::Table &h);
    void postAutoReceipt(db::Table &h);
    void invoiceNoLeft();

    bool is(QLatin1String type) const { return m_document->transType == type; }
    void setNumber(const QString &number);

    EnteredDocument m_document;
    std::unique_ptr<entry::ItemPanel> m_items;
    int m_listener = 0;
    bool m_leavingInvoiceNo = false; // while the number box's exit runs
    // The document's discount percent for the lines entered next: its own, never the till's, and
    // gone with the document.
    double m_lineDiscountPct = 0;
};

extern TfmEdInvoice2 *fmEdInvoice2;
