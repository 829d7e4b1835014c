// The fiscal printer receipt: the driver's calls for a sale, in order and with their values,
// against a golden list; the payment letter per pay type; a call failing midway.
// Set VENDRA_UPDATE_GOLDEN=1 to rewrite the golden file.
#include "PostedSaleFixture.h"

#include "platform/devices/FiscalPrinter.h"
#include "pos/FiscalReceipt.h"
#include "pos/ReceiptPrinting.h"
#include "pos/VendraMain.h"
#include "support/RecordingFiscalPrinter.h"

#include "support/Fixtures.h"
#include <QFileInfo>
#include <QRegularExpression>

namespace {

class FiscalReceiptTest : public test::PostedSaleFixture
{
protected:
    void SetUp() override
    {
        PostedSaleFixture::SetUp();
        QFile ini(tmp.path() + "/config/vendra/client.ini");
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write("\n[Fiscal]\nOperatorCode=0042\n");
        ini.close();
        test::setStationValues(
            *dmRivex, {{"SYS_NAME", "Moi Avenue Till"}, {"SYS_TEL", "0722 000111 "}});
        test::setCompanyValues(*dmRivex, {{"MSG1", "Thank you for shopping with us"}});
        gUserName = "Clerk One";
    }
    // The sale's receipt on the recording driver.
    bool print(const QString &number = "1042")
    {
        OpenSaleQuery("CSL", number);
        return PrintFiscalReceipt();
    }

    test::RecordingFiscalPrinter printer;
};

TEST_F(FiscalReceiptTest, TheCallsOfASaleInTheirOrderAndValues)
{
    addStandardSale();
    ASSERT_TRUE(print());
    EXPECT_FALSE(dmQuery->QSales.active());
    const QString golden = test::fixturePath(QStringLiteral("receipts/fiscal.calls"));
    QFile f(golden);
    const QString actual = printer.calls.join("\n") + "\n";
    if (qEnvironmentVariableIntValue("VENDRA_UPDATE_GOLDEN") == 1) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(actual.toUtf8());
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << golden.toStdString();
    EXPECT_EQ(actual.toStdString(), QString::fromUtf8(f.readAll()).toStdString());
}

TEST_F(FiscalReceiptTest, EachPayTypeHandsItsLetterAndTheAmountTendered)
{
    struct Case
    {
        int payType;
        int letter;
    };
    int n = 2000;
    for (const Case &c :
        {Case {1, 'P'}, Case {2, 'C'}, Case {3, 'N'}, Case {4, 0}, Case {5, 'D'}, Case {7, 'D'}}) {
        SCOPED_TRACE(c.payType);
        const QString number = QString::number(++n);
        addStandardSale("CSL", number, n, {{"PAYTYPE", c.payType}, {"AMOUNTPAID", 3800.0}});
        printer.calls.clear();
        ASSERT_TRUE(print(number));
        const QStringList payment = printer.calls.filter(QRegularExpression("^FiscalPayment\\|"));
        ASSERT_EQ(payment.size(), 1);
        EXPECT_EQ(payment[0], QString("FiscalPayment|0|0|%1|3800|0|0").arg(c.letter));
    }
}

// A line of quantity 0 hands a unit price of 0; a VAT code outside A to E adds to no net sum.
TEST_F(FiscalReceiptTest, QuantityZeroAndUnknownVatCodes)
{
    addStandardSale("CSL", "3000", 90);
    const auto change
        = [](const char *table, const char *code, const char *field, const QVariant &value) {
              db::Table t(&dmRivex->dbRivex, table);
              t.open();
              ASSERT_TRUE(t.locate("PROD_CODE", {code}));
              t.edit();
              t.fieldByName(QString::fromLatin1(field))->setValue(value);
              t.post();
          };
    change("Rvitems", "MILK", "QUANTITY", 0.0);
    change("RvStocks", "SUGAR", "VAT_CODE", "X");
    ASSERT_TRUE(print("3000"));
    const QStringList sell = printer.calls.filter(QRegularExpression("^FiscalSellItem\\|"));
    ASSERT_EQ(sell.size(), 4);
    EXPECT_EQ(sell[1], "FiscalSellItem|MILK      |Fresh Milk 500ml              |1|0|0|0");
    EXPECT_TRUE(sell[3].startsWith("FiscalSellItem|SUGAR     |")); // still registered
    const QStringList subtotal = printer.calls.filter(QRegularExpression("^FiscalSubtotal\\|"));
    ASSERT_EQ(subtotal.size(), 1);
    EXPECT_EQ(subtotal[0], "FiscalSubtotal|-1|0|0|3730|2900|0|0|0|150");
}

// A failing call stops the receipt there, and the cashier is told the sale is posted.
TEST_F(FiscalReceiptTest, AFailingCallStopsTheReceiptAndIsTold)
{
    addStandardSale();
    printer.failAt = "FiscalSellItem";
    EXPECT_FALSE(print());
    EXPECT_TRUE(printer.calls.filter(QRegularExpression("^FiscalSellItem\\|")).isEmpty());
    EXPECT_TRUE(printer.calls.filter(QRegularExpression("^FiscalPayment\\|")).isEmpty());
    EXPECT_EQ(printer.calls.last().section('|', 0, 0), "FiscalPrintText");
    EXPECT_EQ(dialogs->lastMessage(),
        "The sale is posted, but its fiscal receipt failed: The printer is out of paper");
}

// The default driver writes its journal, one line per call, in the working directory.
TEST_F(FiscalReceiptTest, TheDefaultDriverKeepsAJournal)
{
    devices::setFiscalPrinter(nullptr);
    addStandardSale();
    ASSERT_TRUE(print());
    QFile journal(devices::FiscalJournal::fileName());
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = journal.readAll().split('\n');
    EXPECT_TRUE(lines.first().startsWith("FiscalOpenPort|1|115200|0|0|8\r"));
    EXPECT_TRUE(lines[2].startsWith("FiscalOpenReceipt|1|0042|1|0|0"));
}

} // namespace
