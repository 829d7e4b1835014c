#pragma once

// The A4 purchase advice (TfmRptPurchases) of one purchase document: a goods-received note, a
// purchase return or another purchase-side document, with the company, the supplier, one row per
// line at its price and value without VAT, the serial ranges of serialised lines, the totals with
// the amount in words, and signature lines.
//
// Calling order: make the document current in its header table (RvPurchases), then Prepare with
// the document's type and who asks (the two callers show different captions), then preview,
// print or export Report.
//
// Invariants: printing only reads; the document and its lines are chosen by its internal line
// number and type, never by its visible number alone; its lines are joined to their products and
// the document to its supplier outer, so every line prints, also a line whose product row is gone
// and a document saved without a supplier.

#include "reports/ReportWindow.h"

namespace db {
class DataSet;
}

class TfmRptPurchases : public ReportWindow
{
public:
    TfmRptPurchases();

    // Who prepares the advice: the document entry (its date caption is the type's, the delivery
    // note and order numbers are left out, the request line prints) or the stock purchase
    // window ("GRN DATE : ", both numbers, no request line).
    enum class Caller { DocumentEntry, StockPurchases };

    // Puts the statements in and opens both queries on the document of the given type that the
    // header stands on (nothing prints when it stands on none).
    void Prepare(const QString &transType, const db::DataSet &header, Caller caller);

    // Items the callers switch.
    report::Label *QRLabel2 = nullptr; // the title: "    GRN    1005"
    report::Label *QRLabel8 = nullptr; // the date caption
    report::Label *QRLabel9 = nullptr; // "D/NOTE NO."
    report::Label *QRLabel25 = nullptr; // "Our L.P.O No."
    report::Label *QRLabel26 = nullptr; // the request line
    report::DataText *DNoteNo = nullptr;
    report::ExprText *LPO_No = nullptr;

private:
    void buildPageHeader();
    void buildGroup();
    void buildLines();
    void buildFooters();

    QString m_transType;
};

extern TfmRptPurchases *fmRptPurchases;

// The request line of the advice by the document's type: a return asks for the goods back, a
// goods-received note asks nothing, any other type asks for supply.
QString PurchaseAdviceRequest(const QString &transType);
