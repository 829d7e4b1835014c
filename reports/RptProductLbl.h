#pragma once

// Shelf labels (Letter portrait, four across): one framed label per product of a code range
// (:mfrom to :mto) in a warehouse, with its price and, while its offer runs (today within the
// offer period), the price struck through and the offer price below it; a barcode and the
// product's name. A product without a barcode shows its code at the top.
//
// The barcode encodes BARCODE when it is set, else PROD_CODE: EAN-13 when the text is 13 digits
// with a valid check digit, else Code 128.

#include "reports/StockReport.h"

class TfmProductLblRpt : public StockReport
{
public:
    TfmProductLblRpt();

    // The text the label's barcode encodes for the current row.
    QString BarcodeText() const;
    // Today lies within the current row's offer period.
    bool OnOffer() const;
};

extern TfmProductLblRpt *fmProductLblRpt;
