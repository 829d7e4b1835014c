#include "DataModuleFixture.h"
#include "support/EnteredDocument.h"

#include "data/Codes.h"
#include "data/LedgerGuard.h"
#include "platform/db/Error.h"
#include "support/LedgerCheck.h"

namespace {

struct PurLine
{
    QString code;
    double quantity = 1;
    double price = 0; // including VAT
    double vat = 0;
    double disc = 0;
    double levy = 0;
};

// The control accounts, chart and banks of the fixture; supplier "S1" with a name of the full 40
// characters; in warehouse "0001" products P1 (purchases account 5010), P2 (none, so the
// company's purchases account) and P3 (5020), 10 of each on hand.
class PurchasePostingTest : public test::DataModuleFixture
{
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        addAccountsAndBanks();
        add(dm->taSuppliers, {{"CUSTNO", "S1"}, {"CUSTNAME", supplierName}});
        for (const auto &[code, account] :
            {std::pair {"P1", "5010"}, std::pair {"P2", ""}, std::pair {"P3", "5020"}})
            add(dm->taStocks,
                {{"WHOUSE", "0001"}, {"PROD_CODE", code}, {"PL_NLCAT", account},
                    {"ON_HAND", 10.0}});
    }

    void start(const QString &type, const QString &module = "IN")
    {
        test::enterModule(module);
        test::enterType(type);
        test::enterTitle(type == "GRN" ? "Goods Received"
                : type == "SRN"        ? "Purchase Return"
                : type == "PMT"        ? "Supplier Payment"
                                       : "Creditor Journal");
        dm->taPurchases.append();
        dm->taPurchases.fieldByName(u"CUSTNO")->setValue("S1");
    }
    void addLine(const PurLine &l)
    {
        db::Table &t = dm->taPurItems;
        t.append();
        t.fieldByName(u"WHOUSE")->setValue("0001");
        t.fieldByName(u"PROD_CODE")->setValue(l.code);
        t.fieldByName(u"QUANTITY")->setValue(l.quantity);
        t.fieldByName(u"UNIT_PRICE")->setValue(l.price);
        t.fieldByName(u"VAT")->setValue(l.vat);
        t.fieldByName(u"DISC")->setValue(l.disc);
        t.fieldByName(u"LEVY")->setValue(l.levy);
        t.post();
    }
    void save() { dm->PostDocument(dm->taPurchases, dm->Posting()); }
    void postGoods(const QString &type, const std::vector<PurLine> &lines,
        const QString &module = "IN", const QString &invoiceNo = "SUP-1")
    {
        start(type, module);
        for (const PurLine &l : lines)
            addLine(l);
        test::enterNumber(invoiceNo);
        save();
    }
    // A payment of the amount through the bank, with the payment number given.
    void postPayment(const QString &bank, double amount, const QString &paymentNo = "CHQ7")
    {
        start("PMT");
        ASSERT_TRUE(dm->taBanks.locate("CODE", {bank}));
        test::enterBank(bank); // the bank chosen
        dm->taPurchases.fieldByName(u"TRANSNET")->setValue(amount);
        test::enterNumber(paymentNo);
        save();
    }

    QString header(const char16_t *field) const
    {
        return dm->taPurchases.fieldByName(field)->asString();
    }
    // Lines that carry the document's number and comment.
    int stampedLines(const QString &number)
    {
        return count("Rvitems", "INV_NO = :n And COMMENTS = :c",
            {number, test::entered().document().title + " No : " + number});
    }

    const QString supplierName = "Northern Hardware and Building Supply Co";

    // 2 x 116 at 16 % VAT: 200 + 32. 1 x 58 at 16 % VAT less 10 %: 50 - 5 + 7.20. 4 x 25
    // without VAT: 100. With a levy of 2 % on P3 the levy is 2.
    const std::vector<PurLine> threeLines {
        {"P1", 2, 116, 16}, {"P2", 1, 58, 16, 10}, {"P3", 4, 25}};
    const std::vector<PurLine> threeLinesWithLevy {
        {"P1", 2, 116, 16}, {"P2", 1, 58, 16, 10}, {"P3", 4, 25, 0, 0, 2}};
};

// Goods received and returned: the ledger rows of each case, the stamps on the lines and the
// stock they moved.
TEST_F(PurchasePostingTest, GoodsPostTheirLedgerRowsAndBookTheirLines)
{
    struct Case
    {
        const char *label;
        const char *type;
        std::vector<PurLine> lines;
        const char *module;
        std::vector<test::LedgerRow> rows;
        int stamped;
        double p1OnHand; // P1 on hand afterwards, from 10
        double net;
        bool balanced = true;
    };
    const Case cases[] = {
        {"goods received with VAT", "GRN", threeLines, "IN",
            {{"2100", -384.2, "CR", "2100", "LOC"}, {"5010", 200, "DR", "2100", "LOC"},
                {"5000", 45, "DR", "2100", "LOC"}, {"5020", 100, "DR", "2100", "LOC"},
                {"2200", 39.2, "DR", "2100", "LOC"}},
            3, 12, 384.2},
        {"a return with its levy", "SRN", threeLinesWithLevy, "IN",
            {{"2100", 386.2, "DR", "2100", "LOC"}, {"5010", -200, "CR", "2100", "LOC"},
                {"5000", -45, "CR", "2100", "LOC"}, {"5020", -100, "CR", "2100", "LOC"},
                {"2200", -39.2, "CR", "2100", "LOC"}, {"2300", -2, "CR", "5000", "LOC"}},
            3, 8, 386.2},
        {"goods of no value", "GRN", {{"P1", 3, 0, 16}}, "IN", {}, 1, 13, 0},
    };
    int document = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        execute("Update RvStocks Set ON_HAND = 10");
        const QString number = QString("SUP-%1").arg(++document);
        postGoods(c.type, c.lines, c.module, number);
        EXPECT_EQ(header(u"TRANSNO"), number);
        EXPECT_EQ(header(u"REF_NO"), QString::number(gLedgerRefNo));
        EXPECT_NEAR(dm->taPurchases.fieldByName(u"TRANSNET")->asFloat(), c.net, 1e-9);
        EXPECT_EQ(header(u"COMMENTS"), test::entered().document().title + " No : " + number);
        expectLedger(header(u"REF_NO"), c.rows, c.balanced);
        EXPECT_EQ(stampedLines(number), c.stamped);
        EXPECT_EQ(stock("P1"), c.p1OnHand);
        if (!c.rows.empty()) {
            EXPECT_EQ(
                count("RvGeneral", "TRANSNO = :r And TCURR_AMOUNT Is Null", {header(u"REF_NO")}),
                0);
            EXPECT_EQ(
                value("Select COMMENTS From RvGeneral Where TRANSNO = :r", {header(u"REF_NO")})
                    .toString(),
                test::entered().document().title + " No : " + number);
        }
    }
    EXPECT_EQ(count("RvCashbook"), 0);
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

// A payment debits creditors and credits its bank's account when the chart has it, else the
// cash-book account; its cash-book row is the one started with it.
TEST_F(PurchasePostingTest, APaymentWritesItsCashBookRowAndCreditsItsBank)
{
    struct Case
    {
        const char *bank;
        const char *account;
        const char *currency;
    };
    const Case cases[] = {
        {"B01", "1210", "LOC"},
        {"B02", "1200", "LOC"},
        {"B03", "1200", "LOC"},
        {"B04", "1210", "USD"},
    };
    int payments = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bank);
        const QString number = QString("CHQ%1").arg(++payments);
        start("PMT");
        const qint64 lineNo = dm->taPurchases.fieldByName(u"LINENO")->asInteger();
        EXPECT_EQ(dm->taCashbook.state(), db::DataSetState::Insert);
        EXPECT_EQ(dm->taCashbook.fieldByName(u"LINENO")->asInteger(), lineNo + 1);
        ASSERT_TRUE(dm->taBanks.locate("CODE", {c.bank}));
        test::enterBank(c.bank); // the bank chosen
        dm->taPurchases.fieldByName(u"TRANSNET")->setValue(300.0);
        dm->taPurchases.fieldByName(u"COMMENTS")->setValue("Rent");
        test::enterNumber(number);
        save();
        const QString ref = header(u"REF_NO");
        EXPECT_EQ(header(u"TRANSNO"), number);
        EXPECT_EQ(header(u"COMMENTS"), "Rent Supplier Payment No : " + number);
        EXPECT_EQ(header(u"TCURRENCY"), c.currency);
        EXPECT_NEAR(dm->taPurchases.fieldByName(u"TRNSAMOUNT")->asFloat(), 300, 1e-9);
        expectLedger(ref,
            {{"2100", 300, "DR", "2100", c.currency},
                {c.account, -300, "CR", "2100", c.currency}});

        EXPECT_EQ(count("RvCashbook"), payments);
        db::Table &cb = dm->taCashbook;
        EXPECT_EQ(cb.state(), db::DataSetState::Browse);
        ASSERT_TRUE(cb.locate("TRANSTYPE;TRANSNO", {"PMT", number}));
        EXPECT_EQ(cb.fieldByName(u"LINENO")->asInteger(), lineNo + 1);
        EXPECT_EQ(cb.fieldByName(u"CUSTNO")->asString(), "S1");
        EXPECT_EQ(cb.fieldByName(u"CUSTNAME")->asString(), supplierName);
        EXPECT_EQ(cb.fieldByName(u"BANK")->asString(), c.bank);
        EXPECT_EQ(cb.fieldByName(u"TCURRENCY")->asString(), c.currency);
        EXPECT_NEAR(cb.fieldByName(u"TRANSNET")->asFloat(), 300, 1e-9);
        EXPECT_NEAR(cb.fieldByName(u"TRNSAMOUNT")->asFloat(), 300, 1e-9);
        EXPECT_EQ(cb.fieldByName(u"TRANSST")->asString(), "PD");
        EXPECT_EQ(cb.fieldByName(u"REF_NO")->asString(), ref);
        EXPECT_EQ(cb.fieldByName(u"COMMENTS")->asString(), "Supplier Payment No : " + number);
    }
    // Scrolling over the payments, the window reads the payment's number off the one shown.
    dm->taPurchases.first();
    EXPECT_EQ(dm->taPurchases.fieldByName(u"TRANSNO")->asString(), "CHQ1");
}

// A payment started after a cash-book window left its module behind is still written once: one
// cash-book row, one ledger reference, one set of ledger rows.
TEST_F(PurchasePostingTest, APaymentAfterACashBookWindowIsWrittenOnce)
{
    const qint64 refs = value("Select NewKey From RvNextGrlNo").toLongLong();
    const qint64 receipts = value("Select NewKey From RvNextRct").toLongLong();
    start("PMT", "CB");
    ASSERT_TRUE(dm->taBanks.locate("CODE", {"B01"}));
    test::enterBank("B01"); // the bank chosen
    dm->taPurchases.fieldByName(u"TRANSNET")->setValue(120.0);
    test::enterNumber("CHQ9");
    save();
    EXPECT_EQ(test::entered().document().module, "CB");
    EXPECT_EQ(value("Select NewKey From RvNextGrlNo").toLongLong(), refs + 1);
    EXPECT_EQ(value("Select NewKey From RvNextRct").toLongLong(), receipts);
    EXPECT_EQ(count("RvCashbook"), 1);
    EXPECT_EQ(count("RvGeneral"), 2);
    const QString ref = header(u"REF_NO");
    expectLedger(ref, {{"2100", 120, "DR", "2100", "LOC"}, {"1210", -120, "CR", "2100", "LOC"}});
    EXPECT_EQ(value("Select TRANSNO From RvCashbook").toString(), "CHQ9");
    EXPECT_EQ(value("Select REF_NO From RvCashbook").toString(), ref);
    EXPECT_EQ(value("Select COMMENTS From RvCashbook").toString(), "Supplier Payment No : CHQ9");
}

TEST_F(PurchasePostingTest, ACreditorJournalIsNumberedAndWritesNothingElse)
{
    execute("Update RvNextJrn Set NewKey = 40");
    start("JRV");
    dm->taPurchases.fieldByName(u"COMMENTS")->setValue("Price difference");
    dm->taPurchases.fieldByName(u"TRANSNET")->setValue(75.0); // the amount its window takes
    save();
    EXPECT_EQ(header(u"TRANSNO"), "40");
    EXPECT_EQ(header(u"COMMENTS"), "Price difference Creditor Journal No : 40");
    EXPECT_NEAR(dm->taPurchases.fieldByName(u"TRANSNET")->asFloat(), 75, 1e-9);
    EXPECT_NEAR(dm->taPurchases.fieldByName(u"TRNSAMOUNT")->asFloat(), 75, 1e-9);
    EXPECT_EQ(value("Select NewKey From RvNextJrn").toInt(), 41);
    EXPECT_EQ(count("RvGeneral"), 0);
    EXPECT_EQ(count("RvCashbook"), 0);
}

// Posting a posted document again keeps its numbers and amounts and books nothing; cancelling
// an edit of it keeps its lines.
TEST_F(PurchasePostingTest, PostingAPostedDocumentAgainBooksNothing)
{
    postGoods("GRN", threeLines);
    const QStringList booked = snapshot();
    test::enterNumber("OTHER");
    dm->taPurchases.edit();
    dm->taPurchases.fieldByName(u"CUSTNO")->setValue("S1");
    save();
    EXPECT_EQ(header(u"TRANSNO"), "SUP-1");
    EXPECT_EQ(snapshot(), booked);

    dm->taPurchases.edit();
    dm->taPurchases.cancel(); // no question for a posted document
    EXPECT_EQ(count("Rvitems"), 3);
    EXPECT_EQ(stock("P1"), 12);
}

// A payment carrying a document discount settles the supplier by its full amount; the bank
// pays the amount less the discount, and the discount received is credited to purchases under
// the same reference. A payment without one writes the two rows.
TEST_F(PurchasePostingTest, APaymentWithADiscountBooksTheDiscountReceived)
{
    start("PMT");
    ASSERT_TRUE(dm->taBanks.locate("CODE", {"B01"}));
    test::enterBank("B01"); // the bank chosen
    dm->taPurchases.fieldByName(u"TRANSNET")->setValue(100.0);
    test::enterNumber("CHQ8");
    dm->taPurchases.fieldByName(u"TRANSDISC")->setValue(5.0);
    save();
    expectLedger(header(u"REF_NO"),
        {{"2100", 100, "DR", "2100", "LOC"}, {"1210", -95, "CR", "2100", "LOC"},
            {"5000", -5, "CR", "2100", "LOC"}});
    EXPECT_LEDGER_BALANCED(dm->dbRivex);

    postPayment("B01", 40, "CHQ9");
    EXPECT_EQ(ledger(header(u"REF_NO")).size(), 2u);
    EXPECT_LEDGER_BALANCED(dm->dbRivex);
}

// Goods saved while another window left its module behind post under their own: the lines
// are booked, the creditor owed against the purchase and VAT accounts, nothing to no account.
TEST_F(PurchasePostingTest, GoodsPostUnderTheirOwnModuleWhateverWasLeft)
{
    postGoods("GRN", threeLines, "XX", "SUP-3");
    EXPECT_EQ(dm->taPurchases.state(), db::DataSetState::Browse);
    EXPECT_EQ(stampedLines("SUP-3"), 3);
    EXPECT_EQ(ledger(header(u"REF_NO")).size(), 5u);
    EXPECT_EQ(test::entered().document().module, "XX"); // the window's own, as it was
    EXPECT_LEDGER_BALANCED(dm->dbRivex);
}

// Goods are never posted without their number or without a line, whichever path posts them:
// nothing is drawn or written, and the document stays open as typed.
TEST_F(PurchasePostingTest, GoodsWithoutTheirNumberOrALineAreRefused)
{
    struct Case
    {
        const char *name, *number;
        bool line;
        QString refusal;
    };
    const Case cases[] = {{"no number", "", true, "No Number was Entered."},
        {"a blank number", "   ", true, "No Number was Entered."},
        {"no line", "SUP-9", false, QString(NothingToPost)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = snapshot({"RvLineno"});
        start("GRN");
        if (c.line)
            addLine(threeLines[0]);
        const QStringList typed = snapshot({"RvLineno"});
        test::enterNumber(c.number);
        try {
            dm->PostDocument(dm->taPurchases, dm->Posting());
            ADD_FAILURE() << "the document was posted";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.message(), c.refusal);
        }
        EXPECT_EQ(snapshot({"RvLineno"}), typed);
        EXPECT_EQ(dm->taPurchases.state(), db::DataSetState::Insert);
        EXPECT_EQ(header(u"CUSTNO"), "S1");
        if (c.line)
            dialogs->answerYes(); // "Cancel Transaction being inserted and delete all ..."
        dm->taPurchases.cancel();
        EXPECT_EQ(snapshot({"RvLineno"}), before);
    }
    EXPECT_EQ(stock("P1"), 10);
}

// Whether a document was posted is its own state, not its number: a stored document posted
// again keeps its ledger reference and books nothing, even one stored without a number (by an
// older version).
TEST_F(PurchasePostingTest, AStoredDocumentIsPostedWhateverItsNumber)
{
    postGoods("GRN", threeLines);
    const QString ref = header(u"REF_NO");
    execute("Update RvPurchases Set TRANSNO = '' Where REF_NO = :r", {ref});
    dm->taPurchases.refresh();
    ASSERT_TRUE(dm->taPurchases.locate("REF_NO", {ref}));
    const QStringList booked = snapshot({"RvLineno"});
    test::enterNumber({});
    dm->taPurchases.edit();
    save();
    EXPECT_EQ(header(u"REF_NO"), ref);
    EXPECT_EQ(snapshot({"RvLineno"}), booked);
    EXPECT_EQ(stock("P1"), 12);
    EXPECT_LEDGER_BALANCED(dm->dbRivex);
}

// A posting that fails part way is rolled back whole: no header, no stamped or booked line, no
// cash-book row, no ledger row, no number; the header is back in insert, and saving it again
// posts it.
TEST_F(PurchasePostingTest, APostingThatFailsLeavesEveryTableUnchanged)
{
    for (const char *type : {"GRN", "PMT"}) {
        SCOPED_TRACE(type);
        if (QString(type) == "GRN") {
            start("GRN");
            for (const PurLine &l : threeLines)
                addLine(l);
            test::enterNumber("SUP-5");
        } else {
            start("PMT");
            ASSERT_TRUE(dm->taBanks.locate("CODE", {"B02"}));
            test::enterBank("B02"); // the bank chosen
            dm->taPurchases.fieldByName(u"TRANSNET")->setValue(50.0);
            test::enterNumber("CHQ5");
        }
        const QStringList before = snapshot({"RvLineno"});
        int rows = 0;
        dm->taGeneral.beforePost = [&rows](db::DataSet &) {
            if (++rows == 2)
                throw db::Error("RvGeneral", "injected");
        };
        EXPECT_THROW(dm->PostDocument(dm->taPurchases, dm->Posting()), db::Error);
        EXPECT_FALSE(dm->dbRivex.inTransaction());
        EXPECT_EQ(snapshot({"RvLineno"}), before);
        EXPECT_EQ(dm->taPurchases.state(), db::DataSetState::Insert);
        EXPECT_EQ(header(u"CUSTNO"), "S1");

        dm->taGeneral.beforePost = nullptr;
        save();
        EXPECT_EQ(dm->taPurchases.state(), db::DataSetState::Browse);
        EXPECT_EQ(ledger(header(u"REF_NO")).size(), QString(type) == "GRN" ? 5u : 2u);
    }
    EXPECT_EQ(stock("P1"), 12);
    EXPECT_EQ(count("RvCashbook"), 1);
}

// Cancelling a new document with lines asks by its type; No keeps the row in insert with its
// lines, Yes takes the lines; a new payment's cash-book row goes with it.
TEST_F(PurchasePostingTest, CancellingANewDocumentAsksByItsType)
{
    struct Case
    {
        const char *type;
        const char *question;
        const char *lineTable;
    };
    const Case cases[] = {
        {"GRN", "Cancel Transaction being inserted and delete all line items?", "Rvitems"},
        {"SRN", "Cancel Transaction being inserted and delete all line items?", "Rvitems"},
        {"PMT", "Cancel Journal being inserted and delete all line items?", "RvGrlItems"},
        {"JRV", "Cancel Journal being inserted and delete all line items?", "Rvitems"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        start(c.type);
        if (QString(c.type) == "PMT") {
            add(dm->taGrlLine, {{"ACCOUNTNO", "5000"}, {"TRANSAMOUNT", 10.0}});
        } else if (QString(c.type) == "JRV") {
            add(dm->taGrlItems, {{"PROD_CODE", "5000"}, {"UNIT_PRICE", 10.0}});
        } else {
            addLine({"P1", 1, 116, 16});
        }
        ASSERT_EQ(count(c.lineTable), 1);
        dialogs->answerNo();
        EXPECT_THROW(dm->taPurchases.cancel(), SilentAbort);
        EXPECT_EQ(dialogs->shown().back().text, c.question);
        EXPECT_EQ(dm->taPurchases.state(), db::DataSetState::Insert);
        EXPECT_EQ(count(c.lineTable), 1);
        dialogs->answerYes();
        dm->taPurchases.cancel();
        EXPECT_EQ(dm->taPurchases.state(), db::DataSetState::Browse);
        EXPECT_EQ(count(c.lineTable), 0);
        EXPECT_EQ(dm->taCashbook.state(), db::DataSetState::Browse);
    }
    // Without lines nothing is asked; the new payment's cash-book row is dropped all the same.
    start("PMT");
    EXPECT_EQ(dm->taCashbook.state(), db::DataSetState::Insert);
    dm->taPurchases.cancel();
    EXPECT_EQ(dm->taCashbook.state(), db::DataSetState::Browse);
    EXPECT_EQ(count("RvCashbook"), 0);
    EXPECT_EQ(count("RvPurchases"), 0);
}

// Starting a new document while one is pending asks first: No keeps it pending, Yes posts it
// whole, its lines booked, and starts the new one.
TEST_F(PurchasePostingTest, ANewDocumentWhileOneIsPendingAsksFirst)
{
    start("GRN");
    for (const PurLine &l : threeLines)
        addLine(l);
    test::enterNumber("SUP-1");
    dialogs->answerNo();
    EXPECT_THROW(dm->taPurchases.append(), SilentAbort);
    EXPECT_EQ(dialogs->shown().back().text,
        "A Transaction is being processed. Save changes and start a new one?");
    EXPECT_EQ(dm->taPurchases.state(), db::DataSetState::Insert);
    EXPECT_EQ(count("RvPurchases"), 0);
    dialogs->answerYes();
    dm->taPurchases.append();
    EXPECT_EQ(dm->taPurchases.state(), db::DataSetState::Insert);
    EXPECT_EQ(count("RvPurchases"), 1);
    EXPECT_EQ(stampedLines("SUP-1"), 3);
    EXPECT_EQ(stock("P1"), 12);
    EXPECT_EQ(ledger(value("Select REF_NO From RvPurchases").toString()).size(), 5u);
    dm->taPurchases.cancel();
}

// Deleting asks, then takes the document's own delivery header (found by line number and type,
// never another type's with the same line number) and its lines; stock and ledger stay.
TEST_F(PurchasePostingTest, DeletingADocumentAsksAndTakesItsOwnRows)
{
    postGoods("GRN", threeLines);
    const QVariant lineNo = dm->taPurchases.fieldByName(u"LINENO")->value();
    for (const char *type : {"GRN", "INV"})
        execute("Insert Into RvHeader (TRANSTYPE, INV_NO, LINENO) Values (:t, 'SUP-1', :l)",
            {type, lineNo});
    ASSERT_EQ(count("RvHeader"), 2);
    dialogs->answerNo();
    EXPECT_THROW(dm->DeleteDocument(dm->taPurchases, dm->Posting()), SilentAbort);
    EXPECT_EQ(dialogs->shown().back().text, "Delete Transaction and item lines?");
    EXPECT_EQ(count("RvPurchases"), 1);

    // A delete that fails part way leaves the document whole.
    const QStringList before = snapshot();
    const auto lineDelete = dm->taPurItems.beforeDelete;
    dm->taPurItems.beforeDelete = [](db::DataSet &) { throw db::Error("Rvitems", "injected"); };
    dialogs->answerYes();
    EXPECT_THROW(dm->DeleteDocument(dm->taPurchases, dm->Posting()), db::Error);
    EXPECT_FALSE(dm->dbRivex.inTransaction());
    EXPECT_EQ(snapshot(), before);

    dm->taPurItems.beforeDelete = lineDelete;
    dialogs->answerYes();
    dm->DeleteDocument(dm->taPurchases, dm->Posting());
    EXPECT_EQ(count("RvPurchases"), 0);
    EXPECT_EQ(count("Rvitems"), 0);
    EXPECT_EQ(count("RvHeader"), 1);
    EXPECT_EQ(value("Select TRANSTYPE From RvHeader").toString(), "INV");
    EXPECT_EQ(stock("P1"), 12);
    EXPECT_EQ(count("RvGeneral"), 5);
}

} // namespace
