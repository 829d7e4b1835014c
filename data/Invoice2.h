#pragma once

// The A4 print-outs of invoices, credit notes, cash and credit sales, sales orders and purchase
// orders (TfmInvoice2; the delivery note is TfmDNote), and the routine that points them at the
// document the data module stands on.
//
// Calling order: make the document current (its header row in dmRivex->taSales for "INV",
// "CRN" and "CSL", in dmRivex->taLocal for "SOP", "POP" and "DNO"), set the series, call
// PrepareDocumentReport(type), then preview, print or export fmInvoice2->QuickRep1 (or
// fmDNote->QuickRep1 for "DNO"). Both forms are created once at start-up, after the main data
// module, and reused.
//
// Invariants: printing only reads; a document is selected by its internal line number and type,
// never by its visible number alone, and its lines are joined to their products outer, so a line
// whose product row is gone still prints; so are its customer and, for a sales document, its
// delivery header: a document without them prints with those names empty; the logo is read from
// the data directory each time a page header prints, and a missing logo leaves its frame empty.

#include "platform/db/Query.h"
#include "platform/report/Report.h"

class TfmInvoice2
{
public:
    TfmInvoice2();
    ~TfmInvoice2();
    TfmInvoice2(const TfmInvoice2 &) = delete;
    TfmInvoice2 &operator=(const TfmInvoice2 &) = delete;

    db::Query Query1; // one row per document
    db::Query Query2; // the lines of the document Query1 stands on
    report::Report QuickRep1;

    // The document type the form was last prepared for; the bands choose their titles by it.
    QString TransType;
    // The date caption PrepareDocumentReport chose; the group band may replace it per document.
    QString DateCaption;

    // Items PrepareDocumentReport and the bands switch.
    report::Label *lblSupply = nullptr; // "PLEASE SUPPLY THE FOLLOWING GOODS/SERVICES"
    report::Label *lblDNote = nullptr; // "D/NOTE NO."
    report::DataText *fldDNoteNo = nullptr;
    report::Label *lblLpo = nullptr; // "Your L.P.O No."
    report::DataText *fldLpoNo = nullptr;

    // The forms close both queries when they are closed.
    void FormClose();

private:
    void buildPageHeader();
    void buildGroup();
    void buildLines();
    void buildFooters();
};

extern TfmInvoice2 *fmInvoice2;

// Points the document form of `type` at the current document: for "INV", "CRN", "CSL",
// "SOP" and "POP" fmInvoice2, for "DNO" fmDNote; opens its queries. Any other type changes
// nothing. Raises db::Error when the form it needs has not been created.
void PrepareDocumentReport(const QString &type);
