#pragma once

// The receipt of one cash sale laid out as a report on a narrow roll (TfmReceiptRpt): the
// content of the 40-column receipt drawn with fonts, the company's logo and rules instead of
// printer control codes. It is created at start-up; no till command shows it, and a caller that
// wants it calls Prepare with the cash sale's number and line number, then previews, prints or
// exports QuickRep1.
//
// Invariants: printing only reads; the sale's lines are its own by internal line number and
// type, and its product, shift and cashier rows are joined outer, so no line is lost; lookups
// that find nothing print empty values; the VAT sums start at 0 for every run.

#include "platform/db/Query.h"
#include "platform/report/Report.h"

class TfmReceiptRpt
{
public:
    TfmReceiptRpt();
    ~TfmReceiptRpt();
    TfmReceiptRpt(const TfmReceiptRpt &) = delete;
    TfmReceiptRpt &operator=(const TfmReceiptRpt &) = delete;

    db::Query Query1; // the cash sale :mtransno, one row per line
    db::Query Query2; // its card and cheque details
    report::Report QuickRep1;

    // Points Query1 at the cash sale of that number (and internal line number, when given) and
    // opens it.
    void Prepare(const QString &transNo, const QVariant &lineNo = {});
    // Closing the form closes both queries.
    void FormClose();

private:
    void buildHeading();
    void buildLines();
    void buildTotals();
    QString paymentText() const;

    // Per VAT code A to E: the VAT and the net amount of the lines printed so far.
    double m_vat[5] = {};
    double m_net[5] = {};
    QString m_serialText; // the serial numbers of the line being printed
    double m_discount = 0; // nothing sets it: the sub-total band never prints
};

extern TfmReceiptRpt *fmReceiptRpt;
