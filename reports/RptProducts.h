#pragma once

// "PRODUCT LISTING" (A4 portrait): the products of the warehouse with their barcode and price,
// split into the price without VAT, the VAT it holds (at the rate of the product's VAT code)
// and the price with VAT; a page per warehouse.

#include "reports/StockReport.h"

class TfmProducts : public StockReport
{
public:
    TfmProducts();

    static const std::vector<Line> &QueryLines();
};

extern TfmProducts *fmProducts;
