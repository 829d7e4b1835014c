#pragma once

// The receipt query window: lists sales receipts and acts on the one chosen. gReceiptMode 1
// reprints it (the till's receipt printer, the A4 document, or the POS receipt layout in the
// preview); any other value voids a cash sale: a credit note that mirrors it line by line puts
// its stock and serial units back, the receipt is marked void, the shift's void column grows
// and a cash or cheque sale gets a reversing receipt; the credit note is then printed.
//
// Invariants: a void is posted whole or not at all (one transaction: credit note, its lines,
// stock, serial units, the receipt's void mark, the shift row, the reversing receipt, their
// ledger rows); the receipt is found by its type and internal line number, so a cash sale of
// another series with the same visible number is never touched; a receipt voided meanwhile by
// another till is refused; nothing is printed or asked while the transaction holds the
// database. Every Select ends with the window closed.

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QDialog>

class QPushButton;
namespace ui {
class DbGrid;
class DbNavigator;
} // namespace ui

// The lists the window is opened on.
enum class ReceiptList {
    ShiftReprint, // this till, shift and cashier: invoices and cash sales not voided
    ShiftVoid, // this till, shift and cashier: cash sales not voided
    AllCashSales, // every cash sale not voided
};

class TfmQueryRcts : public QDialog
{
    Q_OBJECT

public:
    explicit TfmQueryRcts(QWidget *parent = nullptr);
    ~TfmQueryRcts() override;

    db::Query ActiveQuery; // the list, one row per receipt
    db::Query VoidQuery; // the receipt's lines (:mlineno, type "CSL")
    db::Table TableSales; // marks the voided receipt
    db::DataSource dsActive;

    ui::DbGrid *DBGrid1;
    ui::DbNavigator *nbNavigate; // refresh only
    QPushButton *bbUp, *bbDown, *bbTop, *bbBottom, *bbSelect, *bbCancel;

    // Rebuilds the list's statement and parameters (this till, shift and cashier from the
    // shared variables) and sets the caption.
    void SetList(ReceiptList list);

    // Acts on the current row by gReceiptMode, then closes the window.
    void bbSelectClick();
    void Reprint();
    void VoidReceipt();

    void reject() override;
};

extern TfmQueryRcts *fmQueryRcts;

// The caller's protocol: the list is built and opened, the window shown modally, the list
// closed again.
void ShowReceiptQuery(ReceiptList list);
