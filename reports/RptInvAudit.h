#pragma once

// The document audit trail (A4 portrait): one row per document of a type over a period with
// its gross, discount, VAT, levy and net amounts; with gDetailedReport its item lines (a
// described item shows its memo in place of the product name, and a line's memo prints under
// it), and with SalesPersonGroups as well the documents grouped by sales person (department) with
// group totals and the summary on a page of its own.
//
// Invariants: it only reads; a document's lines are its own by line number and type;
// customers, products and departments are looked up outer, so every document and line
// prints; nothing prints when there is no document.

#include "reports/ReportWindow.h"

class TfmInvAudit : public ReportWindow
{
public:
    TfmInvAudit();

    report::Label *QRLabel2; // the title
    report::Label *QRLabel11; // the ledger
    report::Label *QRLabel15; // the sales person's name
    // The detailed trail groups the documents by sales person, as the till's reports do; set
    // by each launcher.
    bool SalesPersonGroups = true;

    void QRGroup1BeforePrint(bool &print);
    void DetailBand1BeforePrint();
    void SummaryBand1BeforePrint();

private:
    RunningTotals &m_group;
    RunningTotals &m_report;
};

extern TfmInvAudit *fmInvAudit;
