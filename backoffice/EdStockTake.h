#pragma once

#include "backoffice/EntryForm.h"

// "Stock Take Entry": the counts of a stock take, one row of the count table per card,
// warehouse and product (taStockTake), with the warehouse's and the product's names beside
// their codes. The main window's "Stock Take" command switches the product table's warehouse
// filter off while it is shown, so that the name of any warehouse's product can be looked up.
class TfmEdStockTake : public TEntryForm
{
    Q_OBJECT

public:
    explicit TfmEdStockTake(QWidget *parent = nullptr);

    ui::DbEdit *dbCard; // "Card Number"
    ui::DbEdit *dbWhouse; // "WareHouse"
    ui::DbEdit *dbWarehouse; // the warehouse's name, read only
    ui::DbEdit *dbProdCode; // "Product Code"
    ui::DbEdit *dbDescription; // the product's name, read only
    ui::DbEdit *dbQuantity; // "Physical Count"

    // Inserts a count and puts the cursor into its card number.
    void bbAddClick() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

extern TfmEdStockTake *fmEdStockTake;
