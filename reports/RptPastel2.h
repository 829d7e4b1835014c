#pragma once

// The receipts of one shift in the batch layout of the outside accounting package Pastel, for
// its cash book: every receipt, void or not, whose customer is on file, with the amount negated
// and the bank account "8450000".

#include "reports/RptPastel.h"

class TfmPastelRpt2
{
public:
    TfmPastelRpt2();
    TfmPastelRpt2(const TfmPastelRpt2 &) = delete;
    TfmPastelRpt2 &operator=(const TfmPastelRpt2 &) = delete;

    // One row per receipt header; calculated Total (-Transnet) and DepGL.
    db::Query Query1;

    // Rebuilds Query1 for the receipts of the shift, binds :mshiftno and opens it.
    void OpenShift(qint32 shiftNo);
    // The receipts of the shift that Query1, opened for that shift, leaves out (their customer
    // is not on file).
    int LeftOut(qint32 shiftNo);

    PastelLine DetailLine() const;
    std::vector<PastelLine> Lines();

private:
    void Query1CalcFields(db::DataSet &ds);
};

extern TfmPastelRpt2 *fmPastelRpt2;
