#pragma once

#include "data/Invoice2.h"
#include "pos/PrintDlg.h"
#include "pos/TillSaleFixture.h"
#include "support/GlobalWindows.h"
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
        dmRivex->taLastno.fieldByName(u"AUTOPRN")->setValue(true);
        dmRivex->taLastno.fieldByName(u"FCourt")->setValue(true);
        dmRivex->taLastno.post();
        windows.make(fmPrintDlg);
        windows.make(fmInvoice2);
        windows.make(PosRct);
        windows.make(fmQueryRcts);
    }
    void TearDown() override
    {
        windows.dropAll();
        gReceiptMode = 0;
        TillSaleFixture::TearDown();
    }

    GlobalWindows windows; // dropped by TearDown
};

} // namespace test
