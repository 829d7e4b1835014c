#pragma once

// The stock transaction audit trail (A4 portrait): the transfers, issues or goods received
// advices of a period, each with its lines (product, name, quantity, memo, warehouse) and the
// sum of its quantities. The title names the document type.
//
// Invariants: it only reads; a document's lines are its own by line number and type; a line
// whose product has no stock row still prints and counts; nothing prints when there is no
// document.

#include "reports/ReportWindow.h"

class TfmTransactions : public ReportWindow
{
public:
    TfmTransactions();

    report::Label *QRLabel2; // the title
    report::Label *QRLabel6; // "Whouse : ", disabled

    void PageHeaderBand1BeforePrint();
    void DetailBand1BeforePrint();

private:
    RunningTotals &m_quantity;
};

extern TfmTransactions *fmTransactions;
