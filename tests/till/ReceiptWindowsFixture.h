#pragma once

#include "data/Invoice2.h"
#include "pos/PrintDlg.h"
#include "pos/TillSaleFixture.h"
#include "till/QueryRcts.h"
#include "till/RptPosReceipt.h"

namespace test {

// A till whose receipts print to text files of the station folder, with the windows a reprint
// or a void goes through: the print question, the document print, the receipt layout and the
// receipt list.
class ReceiptWindowsFixture : public TillSaleFixture
{
protected:
    void SetUp() override
    {
        TillSaleFixture::SetUp();
        dmRivex->taLastno.first();
        dmRivex->taLastno.edit();
        dmRivex->taLastno.fieldByName(u"PRNTYPE")->setValue("0");
        dmRivex->taLastno.fieldByName(u"PRNSIZE")->setValue(40);
        dmRivex->taLastno.post();
        gAutoPrintReceipt = gFiscalPrinter = true;
        fmPrintDlg = new TfmPrintDlg;
        fmInvoice2 = new TfmInvoice2;
        PosRct = new TPosRct;
        fmQueryRcts = new TfmQueryRcts;
    }
    void TearDown() override
    {
        delete fmQueryRcts;
        fmQueryRcts = nullptr;
        delete PosRct;
        PosRct = nullptr;
        delete fmInvoice2;
        fmInvoice2 = nullptr;
        delete fmPrintDlg;
        fmPrintDlg = nullptr;
        gAutoPrintReceipt = gFiscalPrinter = false;
        gReceiptMode = 0;
        TillSaleFixture::TearDown();
    }
};

} // namespace test
