#pragma once

// "SPECIAL OFFER PRICE LIST" (A4 portrait): the products on offer on a day (:mdate within their
// offer period), with the normal price struck through, the offer price in bold and the last
// day of the offer; a page per warehouse.

#include "reports/StockReport.h"

class TfmSpecialRpt : public StockReport
{
public:
    TfmSpecialRpt();

    static const std::vector<Line> &QueryLines();
};

extern TfmSpecialRpt *fmSpecialRpt;
