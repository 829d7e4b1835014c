#pragma once

// The printed stock document note (TfmRptTransfers): one transfer ("TRN"), issue ("ISS"), goods
// received advice ("GRA") or goods received note ("GRN") on A4, for the receiver to sign. It is
// never shown itself: its callers (the stock document window, the document reprint, the
// transfer export) prepare it and then preview or print Report, or read the lines in Query2.
//
// Calling order: set the captions QRLabel1 (first warehouse), QRLabel3 (destination of a
// transfer) and QRLabel4 (receiving employee), then Prepare(type, number); or PrintStockNote,
// which does both and previews or prints.
//
// Invariants: printing only reads. The header is found by its type and number; its lines by the
// header's internal line number and type, a transfer's outgoing lines only. The receiving
// employee and the lines' products are joined outer, so an issue or advice without an employee
// and a line whose product has no stock row in its warehouse still print. Quantities print as
// absolute values. A number that matches no document of its type gives no page.

#include "platform/db/Query.h"
#include "platform/report/Report.h"

class TfmRptTransfers
{
public:
    TfmRptTransfers();
    ~TfmRptTransfers();
    TfmRptTransfers(const TfmRptTransfers &) = delete;
    TfmRptTransfers &operator=(const TfmRptTransfers &) = delete;

    db::Query Query1; // the document header with its receiving employee
    // The document's lines with their product data, ordered by line; for a transfer only the
    // outgoing lines, with every column the transfer export reads (Prod_code, Prod_Name,
    // Quantity, Unit_Price, Disc, Vat, Inv_No, LineNo, Vat_Code, Unit, SerialNo, Item_Memo,
    // Product, Whouse, Whouse2, Transtype, Vsp, Inv_Date, Toserialno, Custno, Service,
    // Cost_Price, Comments, Order_No).
    db::Query Query2;
    report::Report Report;

    report::Label *QRLabel1 = nullptr; // the first warehouse (source, or the advice's own)
    report::Label *QRLabel3 = nullptr; // the destination warehouse of a transfer
    report::Label *QRLabel4 = nullptr; // the receiving employee's name, empty when none

    // Points both queries at the document of the type and visible number and opens them.
    void Prepare(const QString &transType, const QString &transNo);
    // Closes both queries.
    void FormCloseQuery();

private:
    void buildPageHeader();
    void buildGroup();
    void buildLines();
    void buildFooters();

    report::Aggregate *m_itemsListed = nullptr;
};

extern TfmRptTransfers *fmRptTransfers;

// The prepared note previewed or (print) sent to the printer through PrintReport. Returns false,
// after saying so, when the prepared document is not on file.
bool ShowStockNote(bool print = false);

// The note of a saved stock document with its captions set, previewed or (print) sent to the
// printer. Returns false, after saying so, when no document of that type and number is on
// file; raises db::Error when the note has not been created.
bool PrintStockNote(const QString &transType, const QString &transNo, const QString &from,
    const QString &to, const QString &receiver, bool print = false);
