#include "DataModuleFixture.h"
#include "support/EnteredDocument.h"

#include "data/Codes.h"
#include "platform/db/Error.h"

namespace {

struct Allocation
{
    QString account;
    double amount;
};

// The control accounts, chart and banks of the fixture, entered the cash-book window's way:
// module "CB", the bank chosen, the row inserted, its allocation lines added, the row posted.
class CashbookPostingTest : public test::DataModuleFixture
{
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        addAccountsAndBanks();
    }

    void start(const QString &type, const QString &bank)
    {
        test::enterModule("CB");
        test::enterType(type);
        test::enterTitle(type == "RCT" ? "CashBook Receipt"
                : type == "PMT"        ? "CashBook Payment"
                                       : "CashBook Journal");
        ASSERT_TRUE(dm->taBanks.locate("CODE", {bank}));
        test::enterBank(bank); // the bank chosen
        dm->taCashbook.append();
        dm->taCashbook.fieldByName(u"BANK")->setValue(bank);
        dm->taCashbook.fieldByName(u"COMMENTS")->setValue("Rent");
    }
    void allocate(const Allocation &a)
    {
        dm->taGrlLine.append();
        dm->taGrlLine.fieldByName(u"ACCOUNTNO")->setValue(a.account);
        dm->taGrlLine.fieldByName(u"TRANSAMOUNT")->setValue(a.amount);
        dm->taGrlLine.post();
    }
    void post(const QString &type, const QString &bank, const std::vector<Allocation> &lines)
    {
        start(type, bank);
        for (const Allocation &a : lines)
            allocate(a);
        dm->PostDocument(dm->taCashbook, dm->Posting());
    }

    QString row(const char16_t *field) const
    {
        return dm->taCashbook.fieldByName(field)->asString();
    }
};

// Each type against its ledger rows: the bank row first, then one row per allocation line on
// the other side, all under the cash-book account with the bank's currency and no exchange rate;
// the allocation lines then carry the row's number.
TEST_F(CashbookPostingTest, EachTypeBooksItsBankAgainstItsAllocationLines)
{
    struct Case
    {
        const char *label;
        const char *type;
        const char *bank;
        std::vector<Allocation> lines;
        double net;
        std::vector<test::LedgerRow> rows;
    };
    const Case cases[] = {
        {"a receipt through a bank in the chart", "RCT", "B01", {{"4000", 100}, {"4010", 200}},
            300,
            {{"1210", 300, "DR", "1200", "LOC"}, {"4000", -100, "CR", "1200", "LOC"},
                {"4010", -200, "CR", "1200", "LOC"}}},
        {"a receipt through a bank in dollars", "RCT", "B04", {{"4000", 100}, {"4010", 200}}, 300,
            {{"1210", 300, "DR", "1200", "USD"}, {"4000", -100, "CR", "1200", "USD"},
                {"4010", -200, "CR", "1200", "USD"}}},
        {"a payment through a bank not in the chart", "PMT", "B02", {{"4000", 100}, {"4010", 200}},
            300,
            {{"1200", -300, "CR", "1200", "LOC"}, {"4000", 100, "DR", "1200", "LOC"},
                {"4010", 200, "DR", "1200", "LOC"}}},
        {"a payment through a bank without an account", "PMT", "B03", {{"4000", 40}}, 40,
            {{"1200", -40, "CR", "1200", "LOC"}, {"4000", 40, "DR", "1200", "LOC"}}},
        {"a journal of a negative total", "JRN", "B01", {{"4000", -50}}, -50,
            {{"1210", -50, "CR", "1200", "LOC"}, {"4000", 50, "DR", "1200", "LOC"}}},
        {"a journal of a positive total", "JRN", "B01", {{"4000", 80}}, 80,
            {{"1210", 80, "DR", "1200", "LOC"}, {"4000", -80, "CR", "1200", "LOC"}}},
        {"a journal totalling 0", "JRN", "B01", {{"4000", 30}, {"4010", -30}}, 0, {}},
    };
    int payments = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const int ledgerRows = count("RvGeneral");
        test::enterNumber(QString("CHQ%1").arg(++payments));
        post(c.type, c.bank, c.lines);
        const QString number = row(u"TRANSNO");
        const QString type = c.type;
        if (type == "PMT") {
            EXPECT_EQ(number, test::entered().document().number);
        } else if (type == "JRN") {
            EXPECT_EQ(number, row(u"LINENO"));
        }
        EXPECT_FALSE(number.isEmpty());
        EXPECT_EQ(
            row(u"COMMENTS"), "Rent " + test::entered().document().title + " No : " + number);
        EXPECT_NEAR(dm->taCashbook.fieldByName(u"TRANSNET")->asFloat(), c.net, 1e-9);
        EXPECT_NEAR(dm->taCashbook.fieldByName(u"TRNSAMOUNT")->asFloat(), c.net, 1e-9);
        EXPECT_EQ(row(u"TCURRENCY"), QString(c.bank) == "B04" ? "USD" : "LOC");
        EXPECT_EQ(row(u"REF_NO"), QString::number(gLedgerRefNo));
        expectLedger(row(u"REF_NO"), c.rows);
        EXPECT_EQ(count("RvGeneral"), ledgerRows + int(c.rows.size()));
        EXPECT_EQ(count("RvGeneral", "TCURR_AMOUNT Is Not Null"), 0);
        EXPECT_EQ(count("RvGrlItems", "LINENO = :l And TRANSTYPE = :t And TRANSNO = :n",
                      {row(u"LINENO"), type, number}),
            int(c.lines.size()));
        EXPECT_FALSE(dm->BookingLines());
        EXPECT_NEAR(dm->EnteredTotals().net, c.net, 1e-9);
    }
    EXPECT_EQ(value("Select COMMENTS From RvGeneral Where ACCOUNTNO = '4010'").toString(),
        "CashBook Receipt No : 1");
}

// A cash-book row another posting writes outside module "CB" (the receipt after a till sale)
// keeps what its writer gave it: no number, no totals, no ledger rows.
TEST_F(CashbookPostingTest, ARowWrittenInAnotherModuleIsNeitherNumberedNorBooked)
{
    const qint64 refs = value("Select NewKey From RvNextGrlNo").toLongLong();
    test::enterModule("IN");
    test::enterType("RCT");
    dm->taCashbook.append();
    EXPECT_EQ(row(u"TRANSTYPE"), "RCT");
    EXPECT_EQ(row(u"TRANSST"), "PD");
    EXPECT_FALSE(row(u"LINENO").isEmpty());
    EXPECT_TRUE(dm->taCashbook.fieldByName(u"TRANSDATE")->isNull());
    dm->taCashbook.fieldByName(u"TRANSNO")->setValue("R-1");
    dm->taCashbook.fieldByName(u"TRANSNET")->setValue(55.0);
    // Written inside the other posting's transaction, under that posting's module.
    dm->dbRivex.startTransaction();
    dm->PostDocument(dm->taCashbook, dm->Posting());
    dm->dbRivex.commit();
    EXPECT_EQ(row(u"TRANSNO"), "R-1");
    EXPECT_NEAR(dm->taCashbook.fieldByName(u"TRANSNET")->asFloat(), 55, 1e-9);
    EXPECT_TRUE(row(u"REF_NO").isEmpty());
    EXPECT_EQ(value("Select NewKey From RvNextGrlNo").toLongLong(), refs);
    EXPECT_EQ(count("RvGeneral"), 0);
}

// A debtor receipt entered after a cash-book window left its module behind writes its cash-book
// row once, with the receipt's own number and reference.
TEST_F(CashbookPostingTest, ADebtorReceiptAfterACashBookWindowIsWrittenOnce)
{
    test::setLedgerAccounts(*dm, {{"DEBTORS", "1100"}});
    test::enterModule("CB");
    test::enterType("RCT");
    test::enterTitle("Debtor Receipt");
    ASSERT_TRUE(dm->taBanks.locate("CODE", {"B01"}));
    test::enterBank("B01"); // the bank chosen
    dm->taSales.append();
    dm->taSales.fieldByName(u"CUSTNO")->setValue("C1");
    dm->taSales.fieldByName(u"TRANSNET")->setValue(300.0);
    dm->PostDocument(dm->taSales, dm->Posting());
    const QString ref = dm->taSales.fieldByName(u"REF_NO")->asString();
    EXPECT_EQ(value("Select NewKey From RvNextRct").toInt(), 2);
    EXPECT_EQ(value("Select NewKey From RvNextGrlNo").toInt(), 2);
    EXPECT_EQ(count("RvCashbook"), 1);
    EXPECT_EQ(value("Select TRANSNO From RvCashbook").toString(), "1");
    EXPECT_EQ(value("Select REF_NO From RvCashbook").toString(), ref);
    EXPECT_EQ(count("RvGeneral"), 2);
    expectLedger(ref, {{"1100", -300, "CR", "1100", "LOC"}, {"1210", 300, "DR", "1100", "LOC"}});
}

// A posted row posted again keeps its number and amounts and books nothing; cancelling an edit
// of it keeps its allocation lines.
TEST_F(CashbookPostingTest, PostingAPostedRowAgainBooksNothing)
{
    post("RCT", "B01", {{"4000", 100}, {"4010", 200}});
    const QStringList booked = snapshot({"RvGrlItems"});
    allocate({"4000", 5}); // a line added later changes the totals, not the booking
    dm->taCashbook.edit();
    dm->taCashbook.fieldByName(u"COMMENTS")->setValue(row(u"COMMENTS"));
    dm->PostDocument(dm->taCashbook, dm->Posting());
    EXPECT_EQ(snapshot({"RvGrlItems"}), booked);
    EXPECT_NEAR(dm->taCashbook.fieldByName(u"TRANSNET")->asFloat(), 300, 1e-9);

    dm->taCashbook.edit();
    dm->taCashbook.cancel(); // no question for a posted row
    EXPECT_EQ(count("RvGrlItems"), 3);
}

// Cancelling a new row with allocation lines asks: No keeps the row in insert with its lines,
// Yes takes them. Without lines nothing is asked.
TEST_F(CashbookPostingTest, CancellingANewRowWithLinesAsksFirst)
{
    start("RCT", "B01");
    allocate({"4000", 100});
    dialogs->answerNo();
    EXPECT_THROW(dm->taCashbook.cancel(), SilentAbort);
    EXPECT_EQ(dialogs->shown().back().text,
        "Cancel Transaction being inserted and delete all line items?");
    EXPECT_EQ(dm->taCashbook.state(), db::DataSetState::Insert);
    EXPECT_EQ(count("RvGrlItems"), 1);
    dialogs->answerYes();
    dm->taCashbook.cancel();
    EXPECT_EQ(dm->taCashbook.state(), db::DataSetState::Browse);
    EXPECT_EQ(count("RvGrlItems"), 0);
    EXPECT_EQ(count("RvCashbook"), 0);

    start("JRN", "B01");
    dm->taCashbook.cancel();
    EXPECT_EQ(count("RvCashbook"), 0);
}

TEST_F(CashbookPostingTest, DeletingARowAsksAndTakesItsAllocationLines)
{
    test::enterNumber("CHQ1");
    post("PMT", "B01", {{"4000", 100}});
    const int ledgerRows = count("RvGeneral");
    dialogs->answerNo();
    EXPECT_THROW(dm->taCashbook.remove(), SilentAbort);
    EXPECT_EQ(count("RvCashbook"), 1);
    dialogs->answerYes();
    dm->taCashbook.remove();
    EXPECT_EQ(dialogs->shown().back().text, "Delete Transaction and item lines?");
    EXPECT_EQ(count("RvCashbook"), 0);
    EXPECT_EQ(count("RvGrlItems"), 0);
    EXPECT_EQ(count("RvGeneral"), ledgerRows);
}

// A posting that fails part way leaves nothing: no row, no number, no ledger row, no stamp.
TEST_F(CashbookPostingTest, APostingThatFailsLeavesEveryTableUnchanged)
{
    start("RCT", "B01");
    allocate({"4000", 100});
    allocate({"4010", 200});
    const QStringList before = snapshot({"RvLineno"});
    int rows = 0;
    dm->taGeneral.beforePost = [&rows](db::DataSet &) {
        if (++rows == 3)
            throw db::Error("RvGeneral", "injected");
    };
    EXPECT_THROW(dm->PostDocument(dm->taCashbook, dm->Posting()), db::Error);
    EXPECT_EQ(snapshot({"RvLineno"}), before);
    EXPECT_EQ(dm->taCashbook.state(), db::DataSetState::Insert);
    dm->taGeneral.beforePost = nullptr;
    dm->PostDocument(dm->taCashbook, dm->Posting());
    EXPECT_EQ(ledger(row(u"REF_NO")).size(), 3u);
    EXPECT_EQ(count("RvGrlItems", "TRANSNO = :n", {row(u"TRANSNO")}), 2);
}

// The journal account lines take the current purchase header's line number, date, supplier and
// comment, and their value is quantity times price.
TEST_F(CashbookPostingTest, AJournalAccountLineFollowsThePurchaseHeader)
{
    test::enterModule("IN");
    test::enterType("JRV");
    test::enterTitle("Creditor Journal");
    dm->taPurchases.append();
    dm->taPurchases.fieldByName(u"CUSTNO")->setValue("S1");
    dm->taPurchases.fieldByName(u"TRANSDATE")->setValue(QDate(2026, 11, 30));
    db::Table &t = dm->taGrlItems;
    t.append();
    EXPECT_EQ(t.fieldByName(u"LINENO")->asInteger(),
        dm->taPurchases.fieldByName(u"LINENO")->asInteger());
    EXPECT_EQ(t.fieldByName(u"TRANSTYPE")->asString(), "JRV");
    EXPECT_EQ(t.fieldByName(u"INV_DATE")->asDate(), QDate(2026, 11, 30));
    EXPECT_EQ(t.fieldByName(u"CUSTNO")->asString(), "S1");
    EXPECT_EQ(t.fieldByName(u"COMMENTS")->asString(), "Creditor Journal No : ");
    EXPECT_EQ(t.fieldByName(u"WHOUSE")->asString(), "0000");
    EXPECT_EQ(t.fieldByName(u"QUANTITY")->asFloat(), 1);
    t.fieldByName(u"PROD_CODE")->setValue("5000");
    t.fieldByName(u"UNIT_PRICE")->setValue(12.5);
    t.fieldByName(u"QUANTITY")->setValue(2);
    EXPECT_NEAR(t.fieldByName(u"GrossValue")->asFloat(), 25, 1e-9);
    EXPECT_NEAR(t.fieldByName(u"Total")->asFloat(), 25, 1e-9);
    t.post();
    EXPECT_EQ(count("Rvitems", "TRANSTYPE = 'JRV'"), 1);
    t.cancel();
    dialogs->answerYes();
    dm->taPurchases.cancel();
    EXPECT_EQ(count("Rvitems"), 0);
}

} // namespace
