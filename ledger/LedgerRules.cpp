/*
 * Builds each document's ledger rows from its amounts. Each rule picks the signs and the side a
 * zero row takes, and every amount goes through row(), which rounds it to cents and sets its side
 * from the rounded sign. Document types are compared with fixed codes, and any type that matches
 * none takes the other branch of its rule.
 */
#include "ledger/LedgerRules.h"

#include "ledger/LineValues.h"

#include <cmath>

namespace ledger {

namespace {

const QLatin1String CashSale {"CSL"};
const QLatin1String Invoice {"INV"};
const QLatin1String CreditNote {"CRN"};
const QLatin1String GoodsReceived {"GRN"};
const QLatin1String Payment {"PMT"};

// Money is compared with a tolerance of half a cent.
bool isZeroMoney(double amount)
{
    // 0.004 counts as zero and 0.005 does not.
    return std::fabs(amount) < 0.005;
}

// Every row is written in whole cents, whatever the sum or difference of amounts it is made of.
Row row(const QString &account, double amount, QLatin1String zeroSide, const QString &control)
{
    // The side follows the rounded amount, so -0.003 becomes 0 and takes zeroSide, not "CR".
    const double cents = roundToCents(amount);
    return {account, cents, sideOf(cents, zeroSide), control};
}

} // namespace

QString sideOf(double amount, QLatin1String zeroSide)
{
    if (isZeroMoney(amount))
        return zeroSide;
    return amount > 0 ? QString(LedgerSide::Debit) : QString(LedgerSide::Credit);
}

Rows saleHeaderRows(
    const LedgerAccounts &a, const QString &type, const Totals &totals, bool withTaxes)
{
    using namespace LedgerSide;
    const bool credit = type == CreditNote;
    const double sign = credit ? -1 : 1;
    // A cash sale names cash sales as its control account, but its net row still books to the
    // debtors account.
    const QString &control = type == CashSale ? a.cashSales : a.debtors;
    Rows rows;
    if (!isZeroMoney(totals.net))
        rows.push_back(row(a.debtors, sign * totals.net, credit ? Credit : Debit, control));
    if (!withTaxes)
        return rows;
    if (!isZeroMoney(totals.vat))
        rows.push_back(row(a.vat, -sign * totals.vat, credit ? Debit : Credit, control));
    if (!isZeroMoney(totals.levy))
        rows.push_back(row(a.levy, -sign * totals.levy, credit ? Debit : Credit, control));
    return rows;
}

Row saleLineRow(const LedgerAccounts &a, const QString &type, const LineValue &line)
{
    const bool credit = type == CreditNote;
    // The line's own account wins. Otherwise a cash sale uses cash sales, and every other type
    // uses sales.
    const QString &account = !line.account.isEmpty() ? line.account
        : type == CashSale                           ? a.cashSales
                                                     : a.sales;
    // The control account is debtors for invoices and credit notes, and cash sales for any other
    // type.
    return row(account, credit ? line.value : -line.value,
        credit ? LedgerSide::Debit : LedgerSide::Credit,
        type == Invoice || type == CreditNote ? a.debtors : a.cashSales);
}

Rows settlementRows(const LedgerAccounts &a, bool receipt, const Totals &totals,
    const std::optional<QString> &bankAccount)
{
    if (isZeroMoney(totals.net))
        return {};
    const QString &control = receipt ? a.debtors : a.creditors;
    // A receipt credits its debtor and debits the bank; a payment the other way round.
    const double sign = receipt ? -1 : 1;
    const QLatin1String zeroSide = receipt ? LedgerSide::Credit : LedgerSide::Debit;
    // Take a receipt with a net of 100 and a discount of 2. Debtors gets -100, the bank +98 and
    // sales +2, which sum to 0. Every row shares one zeroSide.
    Rows rows {row(control, sign * totals.net, zeroSide, control)};
    if (bankAccount)
        rows.push_back(
            row(*bankAccount, -sign * (totals.net - totals.discount), zeroSide, control));
    if (!isZeroMoney(totals.discount))
        rows.push_back(
            row(receipt ? a.sales : a.purchases, -sign * totals.discount, zeroSide, control));
    return rows;
}

Rows debtorJournalRows(const LedgerAccounts &a, double net)
{
    using namespace LedgerSide;
    // This rule has no zero check. A net of 50 gives debtors +50 "DR" and sales -50 "CR". A net of
    // 0 still gives two rows: debtors "CR" and sales "DR".
    return {row(a.debtors, net, net > 0 ? Debit : Credit, a.debtors),
        row(a.sales, -net, net > 0 ? Credit : Debit, a.debtors)};
}

Rows goodsRows(const LedgerAccounts &a, const QString &type, const Totals &totals,
    const std::vector<LineValue> &lines, bool withLines)
{
    using namespace LedgerSide;
    if (isZeroMoney(totals.net))
        return {};
    const bool received = type == GoodsReceived;
    const double sign = received ? 1 : -1;
    const QLatin1String side = received ? Debit : Credit;
    // Goods received with a net of 115, a line of 100 and VAT of 15 give creditors -115 "CR", the
    // line +100 "DR" and VAT +15 "DR".
    Rows rows {row(a.creditors, -sign * totals.net, received ? Credit : Debit, a.creditors)};
    // Without the lines booked in module "IN" the document is only owed to its supplier.
    if (!withLines)
        return rows;
    for (const LineValue &line : lines)
        rows.push_back(row(line.account.isEmpty() ? a.purchases : line.account, sign * line.value,
            side, a.creditors));
    if (!isZeroMoney(totals.vat))
        rows.push_back(row(a.vat, sign * totals.vat, side, a.creditors));
    if (!isZeroMoney(totals.levy))
        rows.push_back(
            row(a.levy, sign * totals.levy, side, received ? a.creditors : a.purchases));
    return rows;
}

Rows cashbookRows(const LedgerAccounts &a, const QString &type, double net,
    const QString &bankAccount, const std::vector<LineValue> &lines)
{
    using namespace LedgerSide;
    if (isZeroMoney(net))
        return {};
    const bool payment = type == Payment;
    // A receipt of 200 gives the bank +200 "DR" with its lines credited. A payment gives the bank
    // -200 "CR" with its lines debited.
    const double bankAmount = payment ? -net : net;
    const QLatin1String bankSide = bankAmount > 0 ? Debit : Credit;
    const QLatin1String lineSide = bankAmount > 0 ? Credit : Debit;
    Rows rows {row(bankAccount, bankAmount, bankSide, a.cashbook)};
    for (const LineValue &line : lines)
        rows.push_back(row(line.account, (payment ? 1 : -1) * line.value, lineSide, a.cashbook));
    return rows;
}

QString bankLedgerAccount(const LedgerAccounts &a, const QString &accountInChart)
{
    // An empty chart account falls back to the cash-book control account.
    return accountInChart.isEmpty() ? a.cashbook : accountInChart;
}

} // namespace ledger
