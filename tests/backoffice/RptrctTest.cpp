/*
 * Renders the receipt slip for two stored receipts and checks the text that pdftotext takes out of
 * each PDF. Each case closes the receipt query, gives it that receipt number and reopens it, so
 * the report prints that document. The test is skipped where pdftotext is absent.
 */
#include "AccountWindowFixture.h"

#include "support/PdfText.h"

namespace test {
namespace {

class RptrctTest : public AccountWindowFixture
{
};

TEST_F(RptrctTest, TheSlipSaysTheAmountInWordsAndMasksIt)
{
    if (!hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    document("RvSales", "RCT", "R77", 1250.5, "C001", 1250.5, 2, "PD");
    // The second receipt is for customer code GONE, and its case expects only the bare label after
    // Received From. Its payment argument is 1 against the first receipt's 2, and its expected
    // mode is Cash against Cheque.
    document("RvSales", "RCT", "R78", 10, "GONE", 10, 1, "PD");
    const struct
    {
        const char *number, *words, *from, *mode, *amount;
    } cases[] = {
        {"R77", "Shillings", "Received From : Acme Traders", "Paid by :- Cheque", "1,250.50"},
        {"R78", "Shillings", "Received From :", "Paid by :- Cash", "10.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        fmReceipt->Query1.close();
        fmReceipt->Query1.setParam("mtransno", c.number);
        fmReceipt->Query1.open();
        const QStringList lines
            = pdfLines(fmReceipt->Report, tmp.path() + "/" + c.number + ".pdf");
        const QString text = lines.join('\n');
        EXPECT_TRUE(text.contains("ORIGINAL")) << text.toStdString();
        EXPECT_TRUE(text.contains(QString("RECEIPT No. : ") + c.number)) << text.toStdString();
        EXPECT_TRUE(text.contains(c.from)) << text.toStdString();
        EXPECT_TRUE(text.contains(c.mode)) << text.toStdString();
        EXPECT_TRUE(text.contains(QRegularExpression(" only\\b"))) << text.toStdString();
        // The amount stands behind five asterisks with thousands separated, so 1250.5 prints as
        // 1,250.50.
        EXPECT_TRUE(text.contains(QString("Amount : *****") + c.amount)) << text.toStdString();
        fmReceipt->Query1.close();
    }
}

} // namespace
} // namespace test
