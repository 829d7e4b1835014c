#pragma once

#include "backoffice/EntryForm.h"

namespace ui {
class DbGrid;
} // namespace ui

// "Customer Discounts Code Entry": the discount codes (taDiscounts) in a list, with the code,
// its description (set by the data layer from the rate, except for "N") and the rate. F2
// anywhere finds a code by the start of its description.
class TfmEdDiscounts : public TEntryForm
{
    Q_OBJECT

public:
    explicit TfmEdDiscounts(QWidget *parent = nullptr);

    ui::DbGrid *List;
    ui::DbEdit *dbCode;
    ui::DbEdit *dbDescription; // read-only
    ui::DbEdit *dbRate;

    void FindRecord() override;
};

extern TfmEdDiscounts *fmEdDiscounts;
