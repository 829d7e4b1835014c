#pragma once

// The receipts of one shift in the batch layout of the outside accounting package Pastel, for
// its cash book: every receipt, void or not, whose customer is on file, with the amount negated
// and the bank account "8450000".

#include "reports/RptPastel.h"

class TfmPastelRpt2 : public PastelReport
{
public:
    // One row per receipt header; calculated Total (-Transnet) and DepGL.
    TfmPastelRpt2();
    PastelLine DetailLine() const override;

protected:
    QString RowsSql() const override;
    QString CountSql() const override;
    void Query1CalcFields(db::DataSet &ds) override;
};

extern TfmPastelRpt2 *fmPastelRpt2;
