#pragma once

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

#include <QDialog>

class QPushButton;
namespace ui {
class DbGrid;
} // namespace ui

// The order query ("Order Query Screen"): the sales orders not yet sold, by number, with their
// item counts and amounts; a double click shows an order's items. Accept takes the current
// order into AcceptedOrderNo; the till (F9) then picks it for its sale and copies the lines that
// Query3 delivers for it into the open sale. Each opening reads the orders afresh.
//
// Invariants: Accept on an empty list accepts nothing (AcceptedOrderNo is empty, and the sale
// keeps whatever order it had); every query binds its values; the window never writes a
// record.
class TfmQOrders : public QDialog
{
    Q_OBJECT

public:
    explicit TfmQOrders(QWidget *parent = nullptr);
    ~TfmQOrders() override;

    db::Query Query1; // the open sales orders
    db::Query Query2; // the count of the lines carrying an order number
    db::Query Query3; // an order's lines with their product's current cost
    db::DataSource ActiveSource;
    ui::DbGrid *DBGrid1;
    QPushButton *bbCash; // "Accept"
    QPushButton *bbCard; // "Close"

    // The order Accept took at this opening; empty when it took none.
    QString AcceptedOrderNo;

    void FormActivate();
    void Query1CalcFields(db::DataSet &ds);
    void DBGrid1DblClick();
    void bbCashClick();
    void bbCardClick();
    bool FormCloseQuery(); // closes Query1 and Query2

    // Opens Query3 on the sales-order lines of the order whose product has a row in the line's
    // warehouse, in the order they were entered.
    void OpenOrderLines(const QString &orderNo);

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
};

extern TfmQOrders *fmQOrders;
