#pragma once

#include "backoffice/EntryForm.h"

namespace ui {
class DbCheckBox;
class DbMemo;
} // namespace ui

// "Debtor Suspend": suspension rows (taSuspend) with the customer, dates and a note. Saving a
// suspension marks its customer suspended, whatever the row's Suspend box holds.
//
// Invariant: the customer's flag and the suspension row are written together or not at all,
// and a suspension whose customer is not on file is refused, never put on another customer.
class TfmSuspend : public TEntryForm
{
    Q_OBJECT

public:
    explicit TfmSuspend(QWidget *parent = nullptr);

    QWidget *Panel1; // the row's controls, enabled while editing
    ui::DbLookupComboBox *dbCustno;
    ui::DbEdit *dbDateSuspended;
    ui::DbEdit *dbDateReadmited;
    ui::DbMemo *dbNote;
    ui::DbCheckBox *cbSuspend;

    void ActiveSourceStateChange() override;
    void bbSaveClick() override; // bbsaveClick
};

extern TfmSuspend *fmSuspend;
