/*
 * Checks the ledger listing as at the fixture's reportDate. An account's footer carries its
 * debits, credits, balance and aged buckets, and a receipt's detail line shows its full amount.
 * The listing commands switch the report between creditors and debtors and reopen its query.
 */
#include "reports/RptLedger.h"

#include "AccountsFixture.h"

namespace {

class RptLedgerTest : public test::AccountsFixture
{
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        r = std::make_unique<TfmLedger>();
        r->Query1.setParam("mtodate", reportDate());
        r->Query1.open();
    }
    std::unique_ptr<TfmLedger> r;
};

TEST_F(RptLedgerTest, EveryDocumentAtItsFullAmountWithTheAccountTotals)
{
    const QStringList feet = bandRows(r->Report, "groupFooter");
    // Worked: 452.40 debits less 416.00 credits gives a balance of 36.40. This equals the buckets'
    // sum: -300.00 + -116.00 + 0.00 + 452.40.
    EXPECT_TRUE(feet.contains("452.40|416.00|BALANCE|36.40|Current|-300.00|Over 30 Days|-116.00|"
                              "Over 60 Days|0.00|Over 90 Days|452.40"))
        << feet.join('\n').toStdString();
    EXPECT_TRUE(bandRows(r->Report, "detail").contains("01/03/2023|RCT|R001|0.00|40.00|RCT R001"));
}

TEST_F(RptLedgerTest, TheCommandsListDebtorsOrCreditors)
{
    creditor();
    // The commands act on the global fmLedger. It is pointed at the report that r owns and set
    // back to null at the end, so that it does not outlive r.
    fmLedger = r.get();
    runCommand(sbCR7Click);
    EXPECT_EQ(r->QRLabel2->caption, "CREDITORS LEDGER LISTING");
    EXPECT_EQ(r->Query1.recordCount(), 2);
    runCommand(sbDR7Click);
    EXPECT_EQ(r->QRLabel2->caption, "DEBTORS LEDGER LISTING");
    EXPECT_EQ(r->Query1.recordCount(), 12);
    // The debtors command resets the as-at date to today and drops the reportDate set in SetUp.
    EXPECT_EQ(r->Query1.param("mtodate").toDate(), QDate::currentDate());
    fmLedger = nullptr;
}

TEST_F(RptLedgerTest, PdfMatchesTheGoldenText)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    test::expectGoldenLines(test::pdfLines(r->Report, pdfPath("ledger")), "reports", "ledger.txt");
}

} // namespace
