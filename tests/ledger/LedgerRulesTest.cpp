/*
 * Checks the ledger posting rules, each of which turns a document's totals and lines into rows of
 * account, signed amount, side and control account. A table of documents pairs each rule call with
 * its expected rows, and every set of rows must also sum to zero within half a cent. Further tests
 * cover posting without lines, zero amounts, an unknown bank and rounding to whole cents.
 */
#include "ledger/LedgerRules.h"
#include "ledger/LineValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// The company's accounts, each distinct, so a row's account tells which rule named it.
LedgerAccounts accounts()
{
    return {"1100", "2000", "1000", "2100", "2110", "4000", "1020", "5000", 0};
}

// A row as "account amount side control".
QStringList shown(const ledger::Rows &rows)
{
    // Amounts are shown with two decimals, so rows compare as text.
    QStringList out;
    for (const ledger::Row &row : rows)
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(row.account, QString::number(row.amount, 'f', 2), row.side, row.control);
    return out;
}

struct Document
{
    const char *name;
    std::function<ledger::Rows(const LedgerAccounts &)> rows;
    QStringList expected;
};

// Passes true to the header so its tax rows are booked, then appends one row per line.
ledger::Rows sale(const LedgerAccounts &a, const QString &type, const ledger::Totals &totals,
    const std::vector<ledger::LineValue> &lines)
{
    ledger::Rows rows = ledger::saleHeaderRows(a, type, totals, true);
    for (const ledger::LineValue &line : lines)
        rows.push_back(ledger::saleLineRow(a, type, line));
    return rows;
}

// In the cash sale, 116 is debited and 16, 60 and 40 credited, summing to zero; the line with an
// empty account goes to 1020, while the invoice's goes to 4000, so the default depends on the
// type.
const Document documents[] = {
    {"cash sale on two income accounts",
        [](const LedgerAccounts &a) {
            return sale(a, "CSL", {116, 16, 0, 0}, {{"", 60}, {"4100", 40}});
        },
        {"1100 116.00 DR 1020", "2100 -16.00 CR 1020", "1020 -60.00 CR 1020",
            "4100 -40.00 CR 1020"}},
    {"invoice with levy",
        [](const LedgerAccounts &a) {
            return sale(a, "INV", {118, 16, 2, 0}, {{"", 100}});
        },
        {"1100 118.00 DR 1100", "2100 -16.00 CR 1100", "2110 -2.00 CR 1100",
            "4000 -100.00 CR 1100"}},
    {"credit note",
        [](const LedgerAccounts &a) {
            return sale(a, "CRN", {58, 8, 0, 0}, {{"", 50}});
        },
        {"1100 -58.00 CR 1100", "2100 8.00 DR 1100", "4000 50.00 DR 1100"}},
    {"debtor receipt with a settlement discount",
        [](const LedgerAccounts &a) {
            // A total of 100 with 5 of discount books 95 to the bank and 5 to the discount side.
            return ledger::settlementRows(a, true, {100, 0, 0, 5}, QString("1210"));
        },
        {"1100 -100.00 CR 1100", "1210 95.00 DR 1100", "4000 5.00 DR 1100"}},
    {"supplier payment with a settlement discount",
        [](const LedgerAccounts &a) {
            return ledger::settlementRows(a, false, {100, 0, 0, 5}, QString("1000"));
        },
        {"2000 100.00 DR 2000", "1000 -95.00 CR 2000", "5000 -5.00 CR 2000"}},
    {"debtor journal of a negative amount",
        [](const LedgerAccounts &a) { return ledger::debtorJournalRows(a, -50); },
        {"1100 -50.00 CR 1100", "4000 50.00 DR 1100"}},
    {"goods received with levy on two purchases accounts",
        [](const LedgerAccounts &a) {
            return ledger::goodsRows(a, "GRN", {120, 16, 4, 0}, {{"5010", 70}, {"", 30}}, true);
        },
        {"2000 -120.00 CR 2000", "5010 70.00 DR 2000", "5000 30.00 DR 2000", "2100 16.00 DR 2000",
            "2110 4.00 DR 2000"}},
    {"goods returned with levy",
        [](const LedgerAccounts &a) {
            return ledger::goodsRows(a, "SRN", {60, 8, 2, 0}, {{"", 50}}, true);
        },
        {"2000 60.00 DR 2000", "5000 -50.00 CR 2000", "2100 -8.00 CR 2000", "2110 -2.00 CR 5000"}},
    {"cash-book payment",
        [](const LedgerAccounts &a) {
            return ledger::cashbookRows(a, "PMT", 25, "1210", {{"6000", 20}, {"6100", 5}});
        },
        {"1210 -25.00 CR 1000", "6000 20.00 DR 1000", "6100 5.00 DR 1000"}},
    {"cash-book journal of a negative amount",
        [](const LedgerAccounts &a) {
            return ledger::cashbookRows(a, "JRN", -7, "1000", {{"6000", -7}});
        },
        {"1000 -7.00 CR 1000", "6000 7.00 DR 1000"}},
};

TEST(LedgerRulesTest, EveryDocumentBooksItsRowsAndTheyBalance)
{
    for (const Document &d : documents) {
        const ledger::Rows rows = d.rows(accounts());
        EXPECT_EQ(shown(rows), d.expected) << d.name;
        double sum = 0;
        for (const ledger::Row &row : rows)
            sum += row.amount;
        // A tolerance of half a cent absorbs binary remainders in the sum.
        EXPECT_LT(std::fabs(sum), 0.005) << d.name;
    }
}

// Goods entered outside the stock module owe the supplier only; a sale posted so books no VAT.
TEST(LedgerRulesTest, ADocumentPostedWithoutItsLinesBooksItsControlAccountAlone)
{
    // With false, only the control row is booked, at the full total.
    EXPECT_EQ(shown(ledger::goodsRows(accounts(), "GRN", {120, 16, 4, 0}, {{"", 100}}, false)),
        QStringList {"2000 -120.00 CR 2000"});
    EXPECT_EQ(shown(ledger::saleHeaderRows(accounts(), "INV", {116, 16, 0, 0}, false)),
        QStringList {"1100 116.00 DR 1100"});
}

TEST(LedgerRulesTest, ANetOfNothingBooksNothingAndALineOfNothingKeepsItsSide)
{
    // A net of 0.004 rounds to nothing, so no rows are made.
    EXPECT_TRUE(ledger::settlementRows(accounts(), true, {0.004, 0, 0, 0}, QString()).empty());
    EXPECT_TRUE(ledger::goodsRows(accounts(), "GRN", {0, 0, 0, 0}, {{"", 0}}, true).empty());
    EXPECT_TRUE(ledger::cashbookRows(accounts(), "RCT", 0, "1000", {{"6000", 0}}).empty());
    // A zero line still takes its type's side: DR for a credit note and CR for an invoice.
    EXPECT_EQ(shown({ledger::saleLineRow(accounts(), "CRN", {"", 0})}),
        QStringList {"4000 0.00 DR 1100"});
    EXPECT_EQ(shown({ledger::saleLineRow(accounts(), "INV", {"", 0})}),
        QStringList {"4000 0.00 CR 1100"});
}

// A settlement whose bank is not known (its cash-book row is lost) stays one-sided, which the
// writers refuse.
TEST(LedgerRulesTest, ASettlementWithoutItsBankDoesNotBalance)
{
    // With no bank, only the control row remains, so the rows do not balance.
    EXPECT_EQ(shown(ledger::settlementRows(accounts(), true, {40, 0, 0, 0}, std::nullopt)),
        QStringList {"1100 -40.00 CR 1100"});
}

TEST(LedgerRulesTest, ABankOutsideTheChartBooksToTheCashBook)
{
    EXPECT_EQ(ledger::bankLedgerAccount(accounts(), "1210"), "1210");
    // An empty bank falls back to 1000.
    EXPECT_EQ(ledger::bankLedgerAccount(accounts(), QString()), "1000");
}

// A row made of a difference or a sum of amounts is written in whole cents, never with the
// binary remainder of the arithmetic (0.3 - 0.1 is 0.19999999999999998 in doubles).
TEST(LedgerRulesTest, EveryRowIsWholeCents)
{
    const ledger::Rows rows[] = {
        ledger::settlementRows(accounts(), true, {0.3, 0, 0, 0.1}, QString("1000")),
        ledger::settlementRows(accounts(), false, {10.3, 0, 0, 0.1}, QString("1000")),
        ledger::goodsRows(accounts(), "GRN", {0.3, 0.1, 0, 0}, {{"", 0.1 + 0.1}}, true),
        ledger::cashbookRows(accounts(), "PMT", 0.1 + 0.2, "1000", {{"6000", 0.1 + 0.2}}),
    };
    for (const ledger::Rows &document : rows)
        for (const ledger::Row &row : document)
            EXPECT_EQ(row.amount, ledger::roundToCents(row.amount))
                << row.account.toStdString() << " "
                << QString::number(row.amount, 'g', 17).toStdString();
    // 0.3 minus 0.1 must be booked as exactly 0.2 once rounded to cents.
    EXPECT_EQ(rows[0][1].amount, 0.2);
}

} // namespace
