#pragma once

#include "backoffice/EnteredDocument.h"

#include "platform/db/DataSource.h"

#include <QDialog>

#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
namespace db {
class Table;
}
namespace entry {
struct ItemPanel;
}
namespace ui {
class DbGrid;
class DbNavigator;
} // namespace ui

// "Enter Orders/Prescriptions": sales orders of the cash customer, entered item by item as at
// the till, for the till to pick later (its order query lists the unsold "SOP" headers of
// RvLocal and copies their lines from RvOrders). Each line is priced at its product's current
// cost.
//
// Lines are posted as they are entered, outside any posting run, so they only move the order's
// totals; Save posts the header in one transaction, which
// numbers it from the order counter, writes its totals and stamps its lines with its number.
//
// Invariants: while the window is open the header table shows sales orders only, and it is
// unfiltered again after the window closes; an order of no value is never saved; a line taken
// out gives back the serial numbers captured for it.
class TfmEdOrders : public QDialog
{
    Q_OBJECT

public:
    explicit TfmEdOrders(QWidget *parent = nullptr);
    ~TfmEdOrders() override;

    db::DataSource ActiveSource; // the order headers (RvLocal)
    db::DataSource DataSource; // the order's lines (RvOrders)

    QLabel *txtLast; // the order's number, after "Order No : "
    QLabel *txtSubTotal; // its net, after "Total :"
    QFrame *pnItems; // the item box, the grid and the group buttons
    QLineEdit *txtItem; // "Stock Code/BarCode", upper case
    ui::DbGrid *dbItems;
    QFrame *ClearPanel; // "Clear Item", "Clear All", "Continue"
    QPushButton *sbDelete1, *sbDeleteAll, *sbContinue;
    QPushButton *bb1, *bb2, *bb3, *bb4, *bbPrior, *bbNext;
    ui::DbNavigator *nbNavigate;
    QPushButton *bbAdd, *bbSave, *bbCancel, *bbClose;

    // The four group codes of bb1..bb4.
    QString GroupCodes[4];

    // What the window enters: a sales order, the till's way.
    const PostingDocument &document() const { return *m_document; }

    void FormActivate();
    bool FormCloseQuery();
    void ActiveSourceStateChange();
    void ActiveSourceDataChange();
    void txtItemKeyPress(); // Enter in the item box: the order line entry
    void QuickGroupClick(int button); // bb1 .. bb4, 1 to 4
    void bbPriorClick();
    void bbNextClick();
    void FormKeyDown(int key);
    void dbItemsDblClick();
    void sbDelete1Click(); // Clear Item
    void sbDeleteAllClick(); // Clear All
    void sbContinueClick();
    void bbAddClick(); // New
    void bbSaveClick();
    void bbCancelClick();
    void bbCloseClick();

    // An order being entered keeps the window open; every other way out runs FormCloseQuery.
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
    void resetLabels();
    void showSubTotal();
    void focusItem();
    void cancelOrder();

    EnteredDocument m_document;
    std::unique_ptr<entry::ItemPanel> m_items;
    int m_listener = 0;
};

extern TfmEdOrders *fmEdOrders;
