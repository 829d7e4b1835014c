#pragma once

#include "pos/KeypadBase.h"

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

class QLabel;
class QTableWidget;
namespace ui {
class DbGrid;
}

// The cash drop window of the till's touch screen: the cashier chooses a pay type in the grid,
// sees what the drawer should hold of it, and drops an amount into the safe. One opening can
// record several drops; only Cancel closes it.
//
// The amount starts empty: nothing the till did before (a tender, a void) is proposed. Accept
// stays disabled until a pay type is chosen, and then while the amount is not above 0 or above
// the available cash of that pay type in the cashier's own shift row. It stores the drop
// (PostDrop: the shift row located again, the drop row and its number in one transaction),
// refreshes the figures, prints the voucher twice and opens the drawer. The head office (till "Z")
// also sees the expected figures and every till's totals.
class TfmpnDrops : public KeypadBase
{
    Q_OBJECT

public:
    explicit TfmpnDrops(QWidget *parent = nullptr);
    ~TfmpnDrops() override;

    QTableWidget *sgItems; // "Drop Type": the pay types; row N (from 1) chooses pay type N
    QLabel *Label1, *Label2, *Label3, *Label4;
    QLineEdit *txtQuantity; // "Amount Available", read-only (field 1)
    QLineEdit *txtDrawer; // "Amount Droped", read-only (field 2)
    QLineEdit *txtBatch; // "Drops Made", read-only (field 3)
    QLineEdit *txtRegno; // "Drop Amount" (field 4)
    ui::DbGrid *gtotals; // the shift rows of Query1 for the chosen pay type; head office only

    db::Query Query1; // the shift rows of the shift (and till): :mShiftno, :mtill
    db::DataSource dsQuery1;
    db::Query Query2; // the stored drop with its cashier's name, for the voucher

    // What the cashier panel does before showing the window: the grid query of this till, or of
    // every till at the head office, where the expected figures show too.
    void PrepareFor(bool headOffice);

    // The pay type chosen (0 until one is) and its available cash.
    int payType() const { return m_slot; }
    double availableCash() const { return m_available; }

    void FormActivate() override;
    // Chooses pay type n (the grid's row, from 1); a row without a pay type chooses none.
    void sgItemsClick(int n);
    void txtRegnoChange();
    void bbOkClick() override;
    // Writes one voucher of the drop Query2 holds.
    void PrintDropSlip();

    void done(int result) override; // closes Query1

private:
    void showSlot(bool tellMissingRow);
    void updateAccept();
    void Query1CalcFields(db::DataSet &ds);

    bool m_headOffice = false;
    int m_slot = 0;
    double m_available = 0;
};

extern TfmpnDrops *fmpnDrops;

// The drop voucher's lines for the row Query2 holds, as PrintDropSlip writes them.
QStringList DropSlipLines(const db::DataSet &row);

// The cashier panel's "Drops": prepares the window for this till or the head office and shows it
// modally.
void ShowCashDrops(bool headOffice);
