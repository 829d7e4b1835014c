#include "reports/RptPastel2.h"

#include "PastelFixture.h"
#include "support/GlobalWindows.h"

namespace {

class RptPastel2Test : public test::PastelFixture
{
protected:
    void SetUp() override
    {
        PastelFixture::SetUp();
        fmPastelRpt2 = new TfmPastelRpt2;
    }
    void TearDown() override
    {
        test::dropGlobal(fmPastelRpt2);
        PastelFixture::TearDown();
    }
};

// Every receipt of the shift, void or not, negated, on the bank account; the one whose customer
// is not on file is counted as left out.
TEST_F(RptPastel2Test, ReceiptsNegatedOnTheBankAccount)
{
    fmPastelRpt2->OpenShift(7);
    QStringList lines;
    for (const PastelLine &l : fmPastelRpt2->Lines())
        lines << PastelCsvLine(l);
    EXPECT_EQ(lines,
        QStringList({"\"03\",\"08/03/2024\",\"D\",\"C001\",\"900\",\"Paid  in full\",\"-100\","
                     "\"0\",\"0\",\"A\",\" \",\"8450000\",\"1\",\"1\",\"0\",\"0\",\"0\",\"-100\"",
            "\"03\",\"08/03/2024\",\"D\",\"C001\",\"901\",\"Deposit\",\"-50\",\"0\",\"0\",\"A\","
            "\" \",\"8450000\",\"1\",\"1\",\"0\",\"0\",\"0\",\"-50\""}))
        << lines.join('\n').toStdString();
    EXPECT_EQ(fmPastelRpt2->LeftOut(7), 1);
}

} // namespace
