#pragma once

// The profit and loss statement and the balance sheet (A4 portrait) from the ledger lines of a
// period. Accounts fall in categories by account-number ranges (compared as text); each
// account's debits and credits are summed and rolled up through sub-category, category and two
// outer sections: section A parts categories up to "06" from the rest, section B categories up
// to "07" from "08" and above. A bank account (Bsccode "B") shows only on the side its balance
// belongs to, and the balance sheet closes with the period's result (gPeriodResult).
//
// Invariants: it only reads; every running pair starts at 0 when a run starts, whatever an
// earlier (perhaps aborted) run left; ledger lines whose account has no chart row still count.

#include "reports/ReportWindow.h"

class TfmProLoss : public ReportWindow
{
public:
    TfmProLoss();

    // The statement's query text: categories below "05" for the profit and loss statement
    // (gFinReportMode 1), above "04" for the balance sheet (2). Query1 and Query2 start with
    // the profit and loss text.
    static QString StatementSql(int mode);
    // The same, line by line; without a currency, every currency's lines.
    static QStringList StatementLines(int mode, bool currency);

    report::Label *QRLabelHeading; // "PROFIT & LOSS STATEMENT" or "BALANCE SHEET"
    report::Label *QRLabelResult; // the summary's caption

    void ReportBeforePrint() override;
    void QRGroupCategoryBeforePrint();
    void QRGroupAccountBeforePrint();
    void DetailBand1BeforePrint();
    void QRBandAccountBeforePrint(bool &print);
    void QRBandAccountAfterPrint();
    void QRBandNetResultBeforePrint(bool &print);
    void QRBandNetResultAfterPrint();

private:
    enum { Debit, Credit };
    static bool balanceSheet();
    // The value as a line shows it: a negative value loses its sign in category "01" and in
    // the balance-sheet categories.
    double shown(double value) const;
    // Adds a pair into one or two others and zeroes it.
    static void moveInto(RunningTotals &from, RunningTotals &to, RunningTotals *also = nullptr);
    static double net(const RunningTotals &pair) { return pair[Debit] - pair[Credit]; }

    RunningTotals &m_account;
    RunningTotals &m_subCategory;
    RunningTotals &m_category;
    RunningTotals &m_report;
    RunningTotals &m_sectionA;
    RunningTotals &m_sectionB;
    double m_accountValue = 0;
    QString m_categoryCode;
    QString m_bsccode;
    bool m_overdrafts = false; // the chart has a range above "06" for an overdrawn bank
};

extern TfmProLoss *fmProLoss;
