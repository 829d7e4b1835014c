#pragma once

// The codes every document, posting and report shares: document types, ledger modules, pay
// types with their cash pseudo-customers, payment status, the series letter and the local
// currency. They are stored in the tables, so their text never changes.

#include "ledger/LineValues.h"

#include <QLatin1String>
#include <QString>
#include <QtGlobal>

// Document type codes (TRANSTYPE of headers and lines, a posting document's type).
namespace TransType {
inline constexpr QLatin1String CashSale {"CSL"}; // till or back-office cash sale (RvSales)
inline constexpr QLatin1String Invoice {"INV"}; // sales invoice (RvSales)
inline constexpr QLatin1String CreditNote {"CRN"}; // credit note, also a voided receipt
inline constexpr QLatin1String Receipt {"RCT"}; // receipt from a debtor (RvSales, RvCashbook)
// Debtor journal (RvSales), cash-book journal (RvCashbook), general journal (RvJournals).
inline constexpr QLatin1String Journal {"JRN"};
inline constexpr QLatin1String Payment {"PMT"}; // to a supplier or from the cash book
inline constexpr QLatin1String CreditorJournal {"JRV"}; // RvPurchases
inline constexpr QLatin1String GoodsReceived {"GRN"}; // purchase invoice (RvPurchases)
inline constexpr QLatin1String PurchaseReturn {"SRN"}; // RvPurchases
inline constexpr QLatin1String GoodsReceivedAdvice {"GRA"}; // RvLocal, RvTrans
inline constexpr QLatin1String SalesOrder {"SOP"}; // RvLocal
inline constexpr QLatin1String PurchaseOrder {"POP"}; // RvLocal
inline constexpr QLatin1String DeliveryNote {"DNO"}; // RvLocal
inline constexpr QLatin1String Transfer {"TRN"}; // stock transfer (RvLocal)
inline constexpr QLatin1String Issue {"ISS"}; // stock issue (RvLocal, RvTrans, RvIssues)
inline constexpr QLatin1String Requisition {"REQ"}; // RvRequests
inline constexpr QLatin1String Adjustment {"ADJ"}; // stock adjustment (RvTrans)
} // namespace TransType

// Ledger module codes (a posting document's module). No other value is ever set.
namespace ModuleCode {
inline constexpr QLatin1String Inventory {"IN"}; // sales, purchase and stock documents
inline constexpr QLatin1String CashBook {"CB"}; // cash-book receipts, payments and journals
inline constexpr QLatin1String Statement {"XX"}; // the statement writes its balance records
} // namespace ModuleCode

// Pay types (PAYTYPE, 16-bit). A new sales header starts with Cash.
namespace PayType {
inline constexpr qint16 Cash = 1;
inline constexpr qint16 Cheque = 2;
inline constexpr qint16 Card = 3;
inline constexpr qint16 Voucher = 4;
inline constexpr qint16 OnAccount = 5;
} // namespace PayType

// The pseudo-customer a till sale paid by pay type 1 to 4 is booked to: "CASH01" to "CASH04";
// empty for any other pay type (such a sale is booked to its own customer).
inline QString cashCustomer(int payType)
{
    if (payType < PayType::Cash || payType > PayType::Voucher)
        return {};
    return QStringLiteral("CASH0") + QString::number(payType);
}

// The pay-type slot of the shift row (Cash n, Void n) a till document of this customer counts
// in: the pay type of its cash pseudo-customer, 5 for every other customer.
inline int shiftSlot(const QString &custNo)
{
    for (int payType = PayType::Cash; payType <= PayType::Voucher; ++payType)
        if (custNo == cashCustomer(payType))
            return payType;
    return PayType::OnAccount;
}

// Payment status (TRANSST).
namespace PayStatus {
inline constexpr QLatin1String NotPaid {"NP"}; // every new sales, purchase and local header
inline constexpr QLatin1String PartPaid {"PP"}; // set by allocation
inline constexpr QLatin1String Paid {"PD"}; // cash-book rows, receipts
} // namespace PayStatus

// The series letter of every new header and line (VSP, the station's series).
inline constexpr QLatin1String VspLetter {"A"};

// The answer of every document window, and of the data layer, to a document without a line.
inline constexpr QLatin1String NothingToPost {"Nothing to Post !!!\r\rPlease Check entries !!!"};

// The currency code of the local currency (TCURRENCY, gCurrencyCode).
using ledger::LocalCurrency;
