#pragma once

// The transaction journal audit trail (A4 portrait): one row per document of a type over a
// period with the ledger postings it made (found through its ledger reference Ref_No), each
// posting's amount in the debit or the credit column, the two totals after each document's
// postings and the document amounts summed at the end.
//
// Invariants: it only reads; postings whose account has no chart row and documents whose
// customer has no row still print; a document without postings prints totals of 0.00.

#include "reports/ReportWindow.h"

class TfmTransJournalRpt : public ReportWindow
{
public:
    TfmTransJournalRpt();

    report::Label *QRLabel2; // the title
    report::Label *QRLabel11; // the ledger
    report::Label *QRLabel13; // a posting's debit
    report::Label *QRLabel14; // a posting's credit
    report::Label *QRLabel17; // the document's debit total
    report::Label *QRLabel18; // the document's credit total

    void DetailBand1BeforePrint();
    void QRSubDetail1BeforePrint();
    void QRBand4BeforePrint();

private:
    RunningTotals &m_postings; // debit and credit of the document's postings
    RunningTotals &m_report; // gross, VAT and net of the documents
};

extern TfmTransJournalRpt *fmTransJournalRpt;
