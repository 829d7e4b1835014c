#pragma once

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

#include <QDialog>

namespace ui {
class DbGrid;
} // namespace ui

// The items of one sales order, for viewing only: each line's product name, quantity and total
// by the line-value rule. The order list sets the order number into Query1's parameter
// "mtransno", captions the window and opens the query before it shows the window modally; a
// line whose product has no row in the line's warehouse is not listed.
class TfmQOrderItems : public QDialog
{
    Q_OBJECT

public:
    explicit TfmQOrderItems(QWidget *parent = nullptr);
    ~TfmQOrderItems() override;

    db::Query Query1;
    db::DataSource DataSource1;
    ui::DbGrid *DBGrid1;

    void Query1CalcFields(db::DataSet &ds);
    bool FormCloseQuery(); // closes Query1

    void done(int result) override;
};

extern TfmQOrderItems *fmQOrderItems;
