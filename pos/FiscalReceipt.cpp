/*
 * Maps pay types to the driver's payment letters and drives one fiscal receipt through
 * printFiscal, which both PrintFiscalReceipt overloads share; the overloads differ only in how the
 * receipt is composed. The receipt is composed in full before any driver call. An exception at any
 * step stops the sequence, is reported to the cashier, and makes the call return false. A
 * paper-cut failure after a printed receipt is reported with its own message.
 */
#include "pos/FiscalReceipt.h"

#include "data/PosDevices.h"
#include "platform/db/ClientConfig.h"
#include "platform/devices/FiscalPrinter.h"
#include "platform/ui/Application.h"
#include "pos/ReceiptPrinting.h"

#include <functional>

unsigned char FiscalPaymentLetter(int payType)
{
    switch (payType) {
    case 1:
        return 'P';
    case 2:
        return 'C';
    case 3:
        return 'N';
    case 4:
        // Pay type 4 gives the byte 0, not the character '0'.
        return 0;
    default:
        return 'D';
    }
}

namespace {

// Composing is passed in as a function so that its errors land in the same catch as the driver's.
bool printFiscal(const std::function<FiscalReceiptText()> &compose)
{
    try {
        const FiscalReceiptText receipt = compose();
        const QString operatorCode
            = db::ClientConfig::required(QStringLiteral("Fiscal"), QStringLiteral("OperatorCode"));
        devices::FiscalPrinter &fp = devices::fiscalPrinter();
        qint64 s1 = 0, s2 = 0, s3 = 0, s4 = 0;
        qint32 s5 = 0, s6 = 0;
        quint8 b = 0;
        fp.FiscalOpenPort(1, 115200, 0, 0, 8);
        // s5 and s6 come back from the status call and are handed on to the receipt's open and
        // close calls; s1 is handed on to the payment.
        fp.FiscalGetStatus(s1, s2, s3, s4, s5, s6);
        fp.FiscalOpenReceipt(1, operatorCode, 1, s5, s6);
        const QStringList &lines = receipt.text.lines;
        size_t item = 0;
        for (int i = 0; i < int(lines.size()); ++i) {
            for (; item < receipt.items.size() && receipt.items[item].firstLine == i; ++item) {
                const FiscalItem &it = receipt.items[item];
                fp.FiscalSellItem(it.code, it.name, 1, it.unitPrice, it.quantity, it.vatPercent);
            }
            fp.FiscalPrintText(lines[i]);
        }
        fp.FiscalAfterItems(1, 1);
        double total = receipt.total;
        double net[5];
        std::copy(std::begin(receipt.netSums), std::end(receipt.netSums), net);
        // The five net sums go to the subtotal in their array order.
        fp.FiscalSubtotal(-1, 0, 0.0, total, net[0], net[1], net[2], net[3], net[4]);
        fp.FiscalPayment(0, 0, FiscalPaymentLetter(receipt.payType), receipt.paid, b, s1);
        fp.FiscalCloseReceipt(s5, s6);
    } catch (const std::exception &e) {
        ui::dialogs().showMessage(
            QStringLiteral("The sale is posted, but its fiscal receipt failed: %1")
                .arg(QString::fromUtf8(e.what())));
        return false;
    }
    // A separate try means a cut failure is not reported as a failed fiscal receipt.
    try {
        CutReceiptPaper();
    } catch (const std::exception &e) {
        ui::dialogs().showMessage(
            QStringLiteral("The fiscal receipt was printed, but the paper was not cut: %1")
                .arg(QString::fromUtf8(e.what())));
        return false;
    }
    return true;
}

} // namespace

bool PrintFiscalReceipt()
{
    return printFiscal([] { return ComposeFiscalReceipt(); });
}

bool PrintFiscalReceipt(const ReceiptSale &sale)
{
    return printFiscal([&sale] { return ComposeFiscalReceipt(sale); });
}
