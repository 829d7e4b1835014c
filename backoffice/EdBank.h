#pragma once

#include "backoffice/EntryForm.h"

// "Add/Edit Bank": the banks (taBanks) with their currency and ledger account. Saving a bank
// marks its ledger account as a balance-sheet account (BSCCODE "B"); a bank without a ledger
// account of the chart is not saved.
//
// Invariant: the bank row and its account's mark are written together or not at all.
class TfmEdBank : public TEntryForm
{
    Q_OBJECT

public:
    explicit TfmEdBank(QWidget *parent = nullptr);

    ui::DbEdit *dbCode;
    ui::DbLookupComboBox *dbCurrency;
    ui::DbLookupComboBox *dbNacc; // "G/L Account"

    void bbSaveClick() override;
};

extern TfmEdBank *fmEdBank;
