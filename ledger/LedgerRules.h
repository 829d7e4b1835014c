#pragma once

// Which general-ledger rows a document books: the rules of the sales documents, the
// settlements, the debtor journals, the purchase documents and the cash-book entries, each a
// function from the document's amounts (and its lines' accounts and values) to its rows. The
// postings of the data module write what these return when a document is posted; Vendrafix's
// ledger rebuild writes what they return for the stored documents. Nothing here touches a
// table: the caller reads the document and writes the rows under the document's reference.
//
// Invariants: a row's amount is whole cents and signed, a debit positive and a credit negative,
// and its side follows its sign; an amount of 0 takes the side the document's rule names for it.
// The rows a rule returns for a whole document sum to 0 when the document's totals are the sums of
// its lines (the header rows of a sale with its lines' rows, a purchase, a settlement, a journal,
// a cash-book entry with its lines).

#include "ledger/LedgerAccounts.h"

#include <QLatin1String>
#include <QString>
#include <optional>
#include <vector>

// The side of a general-ledger row (TRANSTYPE of RvGeneral): a debit carries a positive amount,
// a credit a negative one.
namespace LedgerSide {
inline constexpr QLatin1String Debit {"DR"};
inline constexpr QLatin1String Credit {"CR"};
} // namespace LedgerSide

namespace ledger {

// The side of a row of `amount`: its sign's, or `zeroSide` for an amount of 0.
QString sideOf(double amount, QLatin1String zeroSide);

// One row a document books.
struct Row
{
    QString account; // ACCOUNTNO
    double amount = 0; // TRNSAMOUNT: debit positive, credit negative
    QString side; // TRANSTYPE: "DR" or "CR"
    QString control; // REF_1: the control account the document books against
};
using Rows = std::vector<Row>;

// The amounts of a document's header.
struct Totals
{
    double net = 0; // TRANSNET
    double vat = 0; // TRANSVAT
    double levy = 0; // TRANSLEVY
    double discount = 0; // TRANSDISC: a settlement's discount
};

// A document line as it is booked: its own account (empty for the document's default) and its
// value without VAT and levy, after its discount.
struct LineValue
{
    QString account;
    double value = 0;
};

// A cash sale ("CSL"), invoice ("INV") or credit note ("CRN"): debtors by the net against VAT
// and levy (with `withTaxes`, the document posted with its lines), the reverse for a credit
// note; rows of 0 are left out. The income is booked line by line (saleLineRow).
Rows saleHeaderRows(
    const LedgerAccounts &accounts, const QString &type, const Totals &totals, bool withTaxes);

// A sales line of a document of `type`: its income, credited (debited for a credit note) to
// its own account, else to cash sales for a cash sale and to sales otherwise.
Row saleLineRow(const LedgerAccounts &accounts, const QString &type, const LineValue &line);

// A debtor receipt (`receipt`) or a supplier payment: the control account by the full net, the
// bank by the net less the settlement discount, the discount to sales (allowed) or purchases
// (received). Without a bank account (its cash-book row is lost) the bank's row is left out,
// and the rows do not balance. A net of 0 books nothing.
Rows settlementRows(const LedgerAccounts &accounts, bool receipt, const Totals &totals,
    const std::optional<QString> &bankAccount);

// A debtor journal of the till's deposit window: debtors against sales by its signed net.
Rows debtorJournalRows(const LedgerAccounts &accounts, double net);

// Goods received ("GRN") or returned ("SRN"): creditors by the net, then (with `withLines`,
// goods entered with their lines) each line's value to its account or purchases, VAT and levy,
// a return with the opposite signs. A net of 0 books nothing.
Rows goodsRows(const LedgerAccounts &accounts, const QString &type, const Totals &totals,
    const std::vector<LineValue> &lines, bool withLines);

// A cash-book receipt, payment or journal entered in the cash book: the bank by the net
// (credited for a payment), then each allocation line on the other side. A net of 0 books
// nothing.
Rows cashbookRows(const LedgerAccounts &accounts, const QString &type, double net,
    const QString &bankAccount, const std::vector<LineValue> &lines);

// The ledger account of a bank: its own account when it is on file with an account of the
// chart (`accountInChart`, else empty), else the cash-book control account.
QString bankLedgerAccount(const LedgerAccounts &accounts, const QString &accountInChart);

} // namespace ledger
