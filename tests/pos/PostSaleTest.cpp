#include "pos/PostSale.h"
#include "pos/KeypadBase.h"
#include "pos/PendingSale.h"

#include "TillSaleFixture.h"
#include "data/LineValues.h"
#include "platform/db/Connection.h"
#include "support/FaultVfs.h"
#include "support/GlobalWindows.h"
#include "support/StationRow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <csignal>
#include <iostream>
#include <limits>
#include <sqlite3.h>

namespace {

using namespace test;

class PostSaleTest : public TillSaleFixture
{
};

// Only a cash sale or an invoice is posted from the till: any other type handed over is refused
// before anything is written, and the sale's lines stay on the till.
TEST_F(PostSaleTest, ATillSaleOfAnotherTypeIsRefusedAndKeepsItsLines)
{
    enterSale();
    const int lines = dmQuery->taTemp.recordCount();
    const SaleTender paid = setTender({1, "CASH01", 1000, "PD"});
    PostingDocument sale = tenderedSale(paid);
    sale.transType = "CRN";
    try {
        PostPosSale(paid, sale);
        ADD_FAILURE() << "a till sale of another type was posted";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.message(), "A till sale of type 'CRN' cannot be posted.");
    }
    EXPECT_EQ(dmQuery->taTemp.recordCount(), lines);
    EXPECT_FALSE(dmRivex->taSales.locate("TRANSTYPE", {"CRN"}));
}

// The sale value names its sales person and its totals: the header, each line and the
// automatic receipt carry the person, the header the totals of the lines rung up.
TEST_F(PostSaleTest, TheSaleValueCarriesItsSalesPersonAndTotals)
{
    enterSale();
    const DocumentTotals totals = dmQuery->SaleTotals();
    const SaleTender paid = setTender({1, "CASH01", 1000, "PD"});
    PostingDocument sale = tenderedSale(paid);
    sale.salesPerson = "E1";
    ASSERT_TRUE(PostPosSale(paid, sale));
    EXPECT_EQ(count("RvSales", "TRANSTYPE = 'CSL' And SALESPERSON = 'E1'"), 1);
    EXPECT_EQ(count("RvSales", "TRANSTYPE = 'RCT' And SALESPERSON = 'E1'"), 1);
    EXPECT_GT(count("Rvitems", "TRANSTYPE = 'CSL'"), 1);
    EXPECT_EQ(count("Rvitems", "TRANSTYPE = 'CSL' And SALESPERSON <> 'E1'"), 0);
    EXPECT_EQ(
        count("RvSales",
            "TRANSTYPE = 'CSL' And Abs(TRANSNET - :n) < 0.005 And Abs(TRANSVAT - :v) < 0.005",
            {totals.net, totals.vat}),
        1);
    EXPECT_EQ(gLastTransNet, totals.net);
}

TEST_F(PostSaleTest, ACashSaleOfSeveralLinesIsPostedWhole)
{
    enterSale();
    const DocumentTotals totals = dmQuery->SaleTotals();
    const double net = totals.net;
    const double vat = totals.vat;
    ASSERT_NEAR(net, 232 + 52.2 + 464, 1e-9);
    const SaleTender paid = setTender({1, "CASH01", 1000, "PD"});
    ASSERT_TRUE(PostPosSale(paid, tenderedSale(paid)));

    // The sales table stands on the sale's own header, so the change shown is the sale's.
    EXPECT_EQ(str(dmRivex->taSales, u"TRANSTYPE"), "CSL");
    EXPECT_EQ(str(dmRivex->taSales, u"TRANSNO"), "1");
    EXPECT_NEAR(num(dmRivex->taSales, u"AMOUNTPAID") - num(dmRivex->taSales, u"TRANSNET"),
        1000 - net, 1e-9);

    // The sale's header, numbered from the station's cash-sale series.
    EXPECT_EQ(gLastTransNo, "1");
    EXPECT_NEAR(gLastTransNet, net, 1e-9);
    EXPECT_EQ(gLastCustNo, "CASH01");
    db::Table &sales = dmRivex->taSales;
    ASSERT_TRUE(sales.locate("TRANSTYPE;TRANSNO", {"CSL", "1"}));
    EXPECT_EQ(str(sales, u"CUSTNO"), "CASH01");
    EXPECT_NEAR(num(sales, u"AMOUNTPAID"), 1000, 1e-9);
    EXPECT_NEAR(num(sales, u"TRANSNET"), net, 1e-9);
    EXPECT_NEAR(num(sales, u"TRANSVAT"), vat, 1e-9);
    EXPECT_EQ(str(sales, u"TRANSST"), "PD");
    EXPECT_EQ(sales.fieldByName(u"PAYTYPE")->asInteger(), 1);
    EXPECT_EQ(sales.fieldByName(u"SHIFTNO")->asInteger(), 5);
    EXPECT_EQ(str(sales, u"Tillno"), "02");
    EXPECT_EQ(str(sales, u"CASHIER"), "JO");
    EXPECT_EQ(str(sales, u"CHEQUENO"), "");
    const QString saleRef = str(sales, u"REF_NO");

    // Its lines, with the amounts the till stored.
    db::Table &lines = dmRivex->taItems;
    ASSERT_EQ(lines.recordCount(), 3);
    double stored = 0;
    for (lines.first(); !lines.eof(); lines.next()) {
        EXPECT_EQ(str(lines, u"INV_NO"), "1");
        EXPECT_EQ(str(lines, u"COMMENTS"), "Cash Sale (POS) No : 1");
        EXPECT_EQ(str(lines, u"CUSTNO"), "CASH01");
        EXPECT_EQ(str(lines, u"TRANSTYPE"), "CSL");
        stored += num(lines, u"AMOUNTINCL");
    }
    EXPECT_NEAR(stored, net, 1e-9);

    // Stock, serial units, takings, the delivery header.
    EXPECT_EQ(stock("P1"), 48);
    EXPECT_EQ(stock("P2"), 49);
    EXPECT_EQ(stock("SER"), 3);
    EXPECT_EQ(count("RvSerialno"), 0);
    EXPECT_EQ(count("RvBatch", "Status = 'S' And Transtype = 'CSL' And Serialno <= 1002"), 2);
    EXPECT_NEAR(shiftCash(1), net, 1e-9);
    EXPECT_EQ(count("RvHeader", "INV_NO = '1' And TRANSTYPE = 'CSL'"), 1);

    // The ledger: debtors against VAT and each line's stored income.
    const auto [sum, rows] = ledgerBalance(saleRef);
    EXPECT_LT(std::fabs(sum), 0.005);
    EXPECT_EQ(rows, 5);
    EXPECT_NEAR(value("Select TRNSAMOUNT From RvGeneral Where TRANSNO = :r And ACCOUNTNO = '4010'",
                    {saleRef})
                    .toDouble(),
        -200, 1e-9);
    EXPECT_NEAR(value("Select Sum(TRNSAMOUNT) From RvGeneral Where TRANSNO = :r And "
                      "ACCOUNTNO = '4100'",
                    {saleRef})
                    .toDouble(),
        -(45 + 400), 1e-9);

    // The automatic receipt pays the sale's net, not the amount tendered, into the bank.
    ASSERT_EQ(count("RvSales", "TRANSTYPE = 'RCT'"), 1);
    ASSERT_TRUE(sales.locate("TRANSTYPE;DNOTENO", {"RCT", "1"}));
    for (const char16_t *f : {u"TRNSAMOUNT", u"TRANSNET", u"AMOUNTPAID"})
        EXPECT_NEAR(num(sales, f), net, 1e-9);
    EXPECT_EQ(str(sales, u"CUSTNO"), "CASH01");
    EXPECT_EQ(str(sales, u"TRANSST"), "PD");
    const QString receiptRef = str(sales, u"REF_NO");
    EXPECT_NE(receiptRef, saleRef);
    EXPECT_EQ(
        count("RvCashbook", "TRANSTYPE = 'RCT' And BANK = 'B01' And TRANSNET = :n", {net}), 1);
    const auto [receiptSum, receiptRows] = ledgerBalance(receiptRef);
    EXPECT_LT(std::fabs(receiptSum), 0.005);
    EXPECT_EQ(receiptRows, 2);
    EXPECT_EQ(count("RvGeneral", "TRANSNO = :r And ACCOUNTNO = '1210'", {receiptRef}), 1);

    // Afterwards the open sale is empty and the till's variables are ready for the next sale.
    EXPECT_TRUE(dmQuery->taTemp.isEmpty());
    const DocumentTotals after = dmQuery->SaleTotals();
    for (const double total :
        {after.net, after.gross, after.discount, after.vat, after.levy, gLastItemPrice})
        EXPECT_EQ(total, 0);
    // The document entered is the till's own sale again, not its receipt.
    EXPECT_EQ(dmRivex->Posting().transType, "CSL");
    EXPECT_EQ(dmRivex->Posting().title, "Cash Sale (POS)");
    EXPECT_EQ(count("RvSales", "TRANSTYPE = 'CSL' And SALESPERSON = '0000'"), 1);
    EXPECT_FALSE(dmRivex->dbRivex.inTransaction());
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

// Each tender writes its own rows: where the sale is booked, what the header carries of the
// keypad, the pay details of a cheque or card, the receipt of a sale paid at once, and the
// takings column of its customer.
TEST_F(PostSaleTest, EachPayTypeWritesItsOwnRows)
{
    struct Case
    {
        Tender tender;
        int card; // index in the card list; -1 none
        const char *type;
        const char *custNo;
        const char *chequeNo;
        const char *cardCompany;
        const char *payDetailsCard; // nullptr: no pay details row
        bool receipt;
        int takingsColumn; // 0: none
    };
    const Case cases[] = {
        {{1, "CASH01", 800, "PD"}, -1, "CSL", "CASH01", "", "", nullptr, true, 1},
        {{2, "CASH02", 0, "PD"}, -1, "CSL", "CASH02", "CHQ123", "", "", true, 2},
        {{3, "VISA01", 0, "PD"}, 0, "CSL", "VISA01", "", "Visa Card", "VI", false, 5},
        {{3, "CASH03", 0, "PD"}, 1, "CSL", "CASH03", "", "Master Card", "MC", false, 3},
        {{4, "CASH04", 0, "PD"}, -1, "CSL", "CASH04", "CHQ123", "", nullptr, true, 4},
        {{5, "C1", 0, "NP"}, -1, "INV", "C1", "", "", nullptr, false, 0},
    };
    int receipts = 0;
    int payDetails = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tender.payType);
        addOpenLine({"P1", 1, 116, 16});
        double before[6];
        for (int n = 1; n <= 5; ++n)
            before[n] = shiftCash(n);
        Tender tender = c.tender;
        if (tender.amount == 0 && tender.status == "PD")
            tender.amount = dmQuery->SaleTotals().net;
        fmpnKeyPad->txtQuantity->setText("CHQ123");
        fmpnKeyPad->txtDrawer->setText("Drawer A");
        fmpnKeyPad->txtBatch->setText("B7");
        fmpnKeyPad->txtRegno->setText("R9");
        fmpnKeyPad->cbCards->setCurrentIndex(c.card);
        const SaleTender paid = setTender(tender, "CHQ123");
        // What the keypad shows once its tender was taken is not what the sale books.
        for (QLineEdit *field : {fmpnKeyPad->txtQuantity, fmpnKeyPad->txtDrawer,
                 fmpnKeyPad->txtBatch, fmpnKeyPad->txtRegno})
            field->setText("LATER");
        fmpnKeyPad->cbCards->setCurrentIndex(c.card == 0 ? 1 : 0);
        ASSERT_TRUE(PostPosSale(paid, tenderedSale(paid)));

        db::Table &sales = dmRivex->taSales;
        EXPECT_EQ(str(sales, u"TRANSTYPE"), c.type);
        EXPECT_EQ(str(sales, u"TRANSNO"), gLastTransNo);
        EXPECT_EQ(str(sales, u"CUSTNO"), c.custNo);
        EXPECT_EQ(str(sales, u"TRANSST"), c.tender.status);
        EXPECT_NEAR(num(sales, u"AMOUNTPAID"), tender.amount, 1e-9);
        EXPECT_EQ(sales.fieldByName(u"PAYTYPE")->asInteger(), c.tender.payType);
        EXPECT_EQ(str(sales, u"CHEQUENO"), c.chequeNo);
        EXPECT_EQ(str(sales, u"CARDCOMPANY"), c.cardCompany);
        EXPECT_EQ(str(sales, u"CARDNO"), c.tender.payType == 3 ? "CHQ123" : "");
        EXPECT_EQ(str(sales, u"DRAWER"), c.tender.payType == 3 ? "Drawer A" : "");
        EXPECT_EQ(str(sales, u"BATCHNO"), c.tender.payType == 3 ? "B7" : "");

        receipts += c.receipt;
        EXPECT_EQ(count("RvSales", "TRANSTYPE = 'RCT'"), receipts);
        EXPECT_EQ(count("RvSales", "TRANSTYPE = 'RCT' And DNOTENO = :n And PAYTYPE = :p",
                      {gLastTransNo, int(c.tender.payType)}),
            c.receipt ? 1 : 0);
        if (c.payDetailsCard) {
            ++payDetails;
            db::Table &details = dmRivex->taPayDetails;
            ASSERT_TRUE(details.locate("TRANSNO", {gLastTransNo}));
            EXPECT_EQ(str(details, u"CARD"), c.payDetailsCard);
            EXPECT_EQ(str(details, u"DRAWER"), "Drawer A");
            EXPECT_EQ(str(details, u"BATCHNO"), "B7");
            EXPECT_EQ(str(details, u"REGNO"), "R9");
        }
        EXPECT_EQ(count("RvPayDetails"), payDetails);
        for (int n = 1; n <= 5; ++n)
            EXPECT_NEAR(shiftCash(n) - before[n], n == c.takingsColumn ? gLastTransNet : 0, 1e-9)
                << "Cash" << n;
        const auto [sum, rows] = ledgerBalance(str(sales, u"REF_NO"));
        EXPECT_LT(std::fabs(sum), 0.005);
        EXPECT_EQ(rows, 3);
        EXPECT_EQ(dmRivex->Posting().transType, "CSL"); // the posting leaves the entry as it was
        gTenderEntry = false;
    }
    // The account sale was numbered as an invoice, unpaid.
    EXPECT_EQ(count("RvSales", "TRANSTYPE = 'INV' And TRANSNO = '1' And AMOUNTPAID = 0"), 1);
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

// A filter a back-office window left on the sales table does not hide the new sale from its
// lines, its receipt or the change shown afterwards.
TEST_F(PostSaleTest, AFilterLeftOnTheSalesTableDoesNotLeadTheSaleAstray)
{
    add(dmRivex->taSales, {{"TRANSTYPE", "INV"}, {"CUSTNO", "C1"}});
    dmRivex->taSales.setFilter(db::Filter::eq("TRANSTYPE", "INV"));
    dmRivex->taSales.setFiltered(true);
    addOpenLine({"P1", 2, 116, 16});
    const SaleTender paid = setTender({1, "CASH01", 300, "PD"});
    ASSERT_TRUE(PostPosSale(paid, tenderedSale(paid)));
    EXPECT_EQ(str(dmRivex->taSales, u"TRANSTYPE"), "CSL");
    EXPECT_EQ(str(dmRivex->taSales, u"TRANSNO"), gLastTransNo);
    EXPECT_NEAR(num(dmRivex->taSales, u"AMOUNTPAID"), 300, 1e-9);
    const QVariant lineNo = dmRivex->taSales.fieldByName(u"LINENO")->value();
    EXPECT_EQ(count("Rvitems", "TRANSTYPE = 'CSL' And LINENO = :l And INV_NO = :n",
                  {lineNo, gLastTransNo}),
        1);
    EXPECT_EQ(count("RvSales", "TRANSTYPE = 'RCT' And DNOTENO = :n", {gLastTransNo}), 1);
}

// A product the stock table lacks is reported once the sale is committed; the sale goes on
// with all its lines and still balances.
TEST_F(PostSaleTest, AMissingStockRowIsReportedAndTheSaleGoesOn)
{
    addOpenLine({"GONE", 1, 58, 16});
    addOpenLine({"P1", 3, 116, 16});
    const SaleTender paid = setTender({1, "CASH01", 500, "PD"});
    ASSERT_TRUE(PostPosSale(paid, tenderedSale(paid)));
    EXPECT_EQ(dialogs->messages(), QStringList {"Error updating Product Code: GONE"});
    EXPECT_EQ(dialogs->shownInTransaction, std::vector<bool> {false});
    EXPECT_EQ(count("Rvitems", "TRANSTYPE = 'CSL'"), 2);
    EXPECT_EQ(stock("P1"), 47);
    const QString ref
        = value("Select REF_NO From RvSales Where TRANSTYPE = 'CSL' And TRANSNO = '1'").toString();
    const auto [sum, rows] = ledgerBalance(ref);
    EXPECT_LT(std::fabs(sum), 0.005);
    EXPECT_EQ(rows, 4);
    EXPECT_TRUE(dmQuery->taTemp.isEmpty());
}

// The till's lines carry the amounts the one line rule gives, whatever the rounding and however
// the discount was given: each income row is the line's stored value, the stored values are
// what the rule computes, and the sale's ledger rows balance.
TEST_F(PostSaleTest, TheSaleBalancesWithTheAmountsTheTillStored)
{
    int differing = 0;
    for (bool round : {false, true}) {
        SCOPED_TRACE(round);
        test::setRounding(*dmRivex, round);
        addOpenLine({"P1", 3, 9.99, 16, 0, 0, 0, 7.5});
        addOpenLine({"P2", 7, 0.33, 16, 12.5});
        addOpenLine({"P1", 1, 1234.57, 0, 0, 0, 0, 3});
        addOpenLine({"P2", 2.5, 10.03, 16, 0, 0, 0, 33});
        addOpenLine({"P2", -1, 10.03, 16});
        const double net = dmQuery->SaleTotals().net;
        const SaleTender paid = setTender({1, "CASH01", net, "PD"});
        ASSERT_TRUE(PostPosSale(paid, tenderedSale(paid)));
        ASSERT_TRUE(dmRivex->taSales.locate("TRANSTYPE;TRANSNO", {"CSL", gLastTransNo}));
        EXPECT_NEAR(num(dmRivex->taSales, u"TRANSNET"), net, 1e-9);
        db::Table &lines = dmRivex->taItems;
        for (lines.first(); !lines.eof(); lines.next()) {
            const double stored = num(lines, u"AMOUNTEXCL") - num(lines, u"AMOUNTDISC");
            const double computed = num(lines, u"GrossValue") - num(lines, u"DiscValue");
            differing += std::fabs(stored - computed) >= 0.005;
        }
        const auto [sum, rows] = ledgerBalance(str(dmRivex->taSales, u"REF_NO"));
        EXPECT_LT(std::fabs(sum), 0.005);
        EXPECT_EQ(rows, 7);
    }
    test::setRounding(*dmRivex, false);
    EXPECT_EQ(differing, 0) << "a line's stored amounts differ from what the line rule computes";
}

// The posting computes a new line's calculated values only when something reads them: read
// while the line is booked, they are the line rule's values of what the line stores.
// Afterwards, posted or not, the line table computes them at every change again.
TEST_F(PostSaleTest, ALineReadWhileItIsBookedShowsItsCalculatedValues)
{
    db::Table &lines = dmRivex->taItems;
    ASSERT_FALSE(lines.calcFieldsWhenRead());
    int read = 0;
    bool failLine = false;
    const db::DataSet::Event own = dmRivex->taGeneral.beforePost;
    dmRivex->taGeneral.beforePost = [&](db::DataSet &ds) {
        // A line's income row is written while the line is current; the headers' rows are
        // written while the line table shows no line of theirs.
        if (lines.hasRecord()) {
            ++read;
            const data::LineValues v = data::lineValues(
                {num(lines, u"QUANTITY"), num(lines, u"UNIT_PRICE"), num(lines, u"DISC"),
                    num(lines, u"VAT"), num(lines, u"LEVY")},
                data::roundsToCashStep(gCurrencyCode, dmRivex->Station.roundsCash));
            EXPECT_NE(v.total, 0);
            EXPECT_EQ(num(lines, u"GrossValue"), v.gross);
            EXPECT_EQ(num(lines, u"DiscValue"), v.discount);
            EXPECT_EQ(num(lines, u"VatValue"), v.vat);
            EXPECT_EQ(num(lines, u"LevyValue"), v.levy);
            EXPECT_EQ(num(lines, u"Total"), v.total);
            if (failLine && read == 2)
                throw db::Error("injected failure");
        }
        if (own)
            own(ds);
    };

    enterSale();
    const SaleTender paid = setTender({1, "CASH01", 1000, "PD"});
    failLine = true;
    EXPECT_FALSE(PostPosSale(paid, tenderedSale(paid)));
    EXPECT_EQ(read, 2);
    EXPECT_FALSE(lines.calcFieldsWhenRead());

    read = 0;
    failLine = false;
    ASSERT_TRUE(PostPosSale(paid, tenderedSale(paid)));
    EXPECT_EQ(read, 3);
    EXPECT_FALSE(lines.calcFieldsWhenRead());
    // A line changed after the sale shows its new values at once.
    ASSERT_TRUE(lines.locate("PROD_CODE", {"P1"}));
    lines.edit();
    lines.fieldByName(u"QUANTITY")->setValue(5.0);
    const data::LineValues v = data::lineValues({5, num(lines, u"UNIT_PRICE"), num(lines, u"DISC"),
                                                    num(lines, u"VAT"), num(lines, u"LEVY")},
        data::roundsToCashStep(gCurrencyCode, dmRivex->Station.roundsCash));
    EXPECT_EQ(num(lines, u"Total"), v.total);
    lines.cancel();
}

// Whatever fails inside the transaction, nothing of the sale stays: every shared table,
// counters included, and the open sale are as they were; the till's variables too; the reason
// is shown after the rollback. The same sale then posts.
TEST_F(PostSaleTest, AFailureAnywhereLeavesEveryTableAndTheOpenSaleAsTheyWere)
{
    add(dmRivex->taLocal, {{"TRANSTYPE", "SOP"}, {"TRANSNO", "77"}, {"PRINT_FLAG", false}});
    enterSale();
    tillSale().change([](PostingDocument &sale) {
        sale.orderNo = "77";
        sale.customerName = "walk-in customer";
    });
    const double net = dmQuery->SaleTotals().net;
    const QStringList before = snapshot();

    const auto fail = [](db::DataSet &) { throw db::Error("injected failure"); };
    int ledgerRows = 0;
    struct Case
    {
        const char *where;
        std::function<void()> inject;
        std::function<void()> undo;
    };
    const std::vector<Case> cases = {
        {"numbering",
            [] {
                dmRivex->taLastno.edit();
                dmRivex->taLastno.fieldByName(u"CSLCAT")->setValue(11);
                dmRivex->taLastno.post();
            },
            [] {
                dmRivex->taLastno.edit();
                dmRivex->taLastno.fieldByName(u"CSLCAT")->setValue(1);
                dmRivex->taLastno.post();
            }},
        {"shift takings", [&] { dmRivex->taShifts.beforePost = fail; },
            [] { dmRivex->taShifts.beforePost = nullptr; }},
        {"delivery header", [&] { dmRivex->taHeader.beforePost = fail; },
            [] { dmRivex->taHeader.beforePost = nullptr; }},
        {"the third line's ledger row",
            [&] {
                ledgerRows = 0;
                dmRivex->taGeneral.beforePost = [&](db::DataSet &) {
                    if (++ledgerRows == 5) // the header's two, then one per line
                        throw db::Error("injected failure");
                };
            },
            [] { dmRivex->taGeneral.beforePost = nullptr; }},
        {"pay details", [&] { dmRivex->taPayDetails.beforePost = fail; },
            [] { dmRivex->taPayDetails.beforePost = nullptr; }},
        {"receipt's cash-book row", [&] { dmRivex->taCashbook.beforePost = fail; },
            [] { dmRivex->taCashbook.beforePost = nullptr; }},
    };
    SaleTender paid;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        c.inject();
        dialogs->clear();
        dialogs->shownInTransaction.clear();
        paid = setTender({2, "CASH02", net, "PD"}, "CHQ1");
        const QString title = dmRivex->Posting().title;
        EXPECT_FALSE(PostPosSale(paid, tenderedSale(paid)));
        c.undo();
        EXPECT_FALSE(dmRivex->dbRivex.inTransaction());
        EXPECT_EQ(snapshot(), before);
        ASSERT_EQ(dialogs->messages().size(), 1);
        EXPECT_TRUE(dialogs->lastMessage().contains(
            c.where == std::string("numbering") ? "Field not found" : "injected failure"))
            << dialogs->lastMessage().toStdString();
        EXPECT_EQ(dialogs->shownInTransaction, std::vector<bool> {false});
        EXPECT_EQ(dmQuery->taTemp.recordCount(), 3);
        EXPECT_NEAR(dmQuery->SaleTotals().net, net, 1e-9);
        EXPECT_EQ(dmRivex->Posting().transType, "CSL");
        EXPECT_EQ(dmRivex->Posting().title, title);
        EXPECT_FALSE(dmRivex->BookingLines());
        EXPECT_EQ(dmRivex->Posting().orderNo, "77");
        EXPECT_EQ(dmRivex->Posting().customerName, "walk-in customer");
        EXPECT_EQ(dmRivex->taSales.state(), db::DataSetState::Browse);
        EXPECT_EQ(dmRivex->taItems.state(), db::DataSetState::Browse);
    }

    // A serial number that is no whole number fails the sale part way through its lines.
    dmQuery->taTemp.last();
    dmQuery->taTemp.edit();
    dmQuery->taTemp.fieldByName(u"Serialno")->setValue(1001.5);
    dmQuery->taTemp.post();
    const QStringList withBadSerial = snapshot();
    dialogs->clear();
    EXPECT_FALSE(PostPosSale(paid, tenderedSale(paid)));
    EXPECT_EQ(snapshot(), withBadSerial);
    EXPECT_EQ(dialogs->messages(),
        QStringList {"The sale was not posted; its lines are still on the till.\r"
                     "'1001.5' is not a valid integer value"});
    dmQuery->taTemp.edit();
    dmQuery->taTemp.fieldByName(u"Serialno")->setValue(1001);
    dmQuery->taTemp.post();

    // Nothing was consumed: the sale takes the first numbers, and the picked order is sold.
    dialogs->clear();
    ASSERT_TRUE(PostPosSale(paid, tenderedSale(paid)));
    EXPECT_EQ(gLastTransNo, "1");
    EXPECT_EQ(
        value("Select Count(*) From RvSales Where TRANSTYPE = 'RCT' And TRANSNO = '1'").toInt(),
        1);
    EXPECT_EQ(value("Select PRINT_FLAG From RvLocal Where TRANSNO = '77'").toInt(), 1);
    EXPECT_EQ(
        value("Select DELIVERTO From RvHeader Where INV_NO = '1'").toString(), "Walk-in Customer");
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

// Standing decision: posting a posted sale's header again books nothing a second time, and
// cancelling an edit of it keeps its lines.
TEST_F(PostSaleTest, PostingThePostedSaleAgainBooksNothingTwice)
{
    enterSale();
    const SaleTender paid = setTender({1, "CASH01", 1000, "PD"});
    ASSERT_TRUE(PostPosSale(paid, tenderedSale(paid)));
    const QStringList posted = snapshot();
    db::Table &sales = dmRivex->taSales;
    ASSERT_EQ(str(sales, u"TRANSTYPE"), "CSL");
    {
        // Posted again inside a posting run, where a line's post books it when it was not.
        const PostingRun run(*dmRivex, dmRivex->Posting());
        sales.edit();
        sales.fieldByName(u"AMOUNTPAID")->setValue(1000.0);
        sales.post();
        for (dmRivex->taItems.first(); !dmRivex->taItems.eof(); dmRivex->taItems.next()) {
            dmRivex->taItems.edit();
            dmRivex->taItems.fieldByName(u"COMMENTS")->setValue("Cash Sale (POS) No : 1");
            dmRivex->taItems.post();
        }
    }
    EXPECT_EQ(snapshot(), posted);
    sales.edit();
    sales.cancel();
    EXPECT_EQ(snapshot(), posted);
}

// The fault layer goes under the engine before any database is opened.
class PostSaleFaultTest : public PostSaleTest
{
protected:
    void SetUp() override
    {
        FaultVfs::install();
        PostSaleTest::SetUp();
    }
    void TearDown() override
    {
        FaultVfs::disarm();
        PostSaleTest::TearDown();
    }

    // One number read straight through the engine: the checks run after every sale.
    static double scalar(const QString &sql)
    {
        db::Database::Statement s = dmRivex->dbRivex.database().prepare(sql);
        return s.step() ? s.column(0).toDouble() : 0;
    }
    static int rows(const QString &from) { return int(scalar("Select Count(*) From " + from)); }

    // What must hold whatever happened to the sales before: every document's ledger rows sum
    // to 0, no number was given twice, and nothing belongs to a sale that is not there.
    static void expectBooksConsistent()
    {
        EXPECT_LT(std::fabs(scalar("Select Sum(TRNSAMOUNT) From RvGeneral")), 0.005);
        EXPECT_EQ(rows("(Select TRANSNO From RvGeneral Group By TRANSNO "
                       "Having Abs(Sum(TRNSAMOUNT)) >= 0.005) t"),
            0);
        EXPECT_EQ(rows("(Select TRANSTYPE, TRANSNO From RvSales Group By TRANSTYPE, TRANSNO "
                       "Having Count(*) > 1) t"),
            0);
        EXPECT_EQ(rows("(Select REF_NO From RvSales Group By REF_NO Having Count(*) > 1) t"), 0);
        EXPECT_EQ(rows("Rvitems i Where Not Exists (Select 1 From RvSales s Where "
                       "s.TRANSTYPE = i.TRANSTYPE And s.TRANSNO = i.INV_NO)"),
            0);
        EXPECT_EQ(rows("RvPayDetails d Where Not Exists (Select 1 From RvSales s Where "
                       "s.TRANSTYPE = 'CSL' And s.TRANSNO = d.TRANSNO)"),
            0);
        EXPECT_EQ(rows("RvGeneral g Where Not Exists (Select 1 From RvSales s Where "
                       "Cast(s.REF_NO As Text) = g.TRANSNO)"),
            0);
    }

    // A cheque sale of two lines (header, lines, pay details and receipt), posted while the
    // write numbered failAt fails with rc: it is posted whole, its open sale empty, or not at
    // all, its open sale intact and the reason shown. Gives whether it was posted.
    bool sell(int failAt, int rc)
    {
        addOpenLine({"P1", 1, 116, 16});
        addOpenLine({"P2", 2, 58, 16});
        const SaleTender paid = setTender({2, "CASH02", dmQuery->SaleTotals().net, "PD"}, "CHQ1");
        const int sales = rows("RvSales Where TRANSTYPE = 'CSL'");
        const int lines = rows("Rvitems");
        const int ledger = rows("RvGeneral");
        const double p1 = stock("P1");
        dialogs->clear();
        FaultVfs::arm(tmp.path(), failAt, rc);
        const bool posted = PostPosSale(paid, tenderedSale(paid));
        FaultVfs::disarm();
        EXPECT_FALSE(dmRivex->dbRivex.inTransaction());
        if (posted) {
            EXPECT_EQ(rows("RvSales Where TRANSTYPE = 'CSL'"), sales + 1);
            EXPECT_EQ(rows("Rvitems"), lines + 2);
            EXPECT_EQ(stock("P1"), p1 - 1);
            const QString no = QString("'%1'").arg(gLastTransNo);
            EXPECT_EQ(rows("RvSales Where TRANSTYPE = 'RCT' And DNOTENO = " + no), 1);
            EXPECT_EQ(rows("RvPayDetails Where TRANSNO = " + no), 1);
            EXPECT_EQ(dmQuery->taTemp.recordCount(), 0);
        } else {
            EXPECT_EQ(rows("RvSales Where TRANSTYPE = 'CSL'"), sales);
            EXPECT_EQ(rows("Rvitems"), lines);
            EXPECT_EQ(rows("RvGeneral"), ledger);
            EXPECT_EQ(stock("P1"), p1);
            EXPECT_EQ(dmQuery->taTemp.recordCount(), 2);
            EXPECT_EQ(dialogs->messages().size(), 1);
            EXPECT_TRUE(dialogs->lastMessage().startsWith("The sale was not posted"));
            dmQuery->taTemp.emptyTable();
            dmQuery->UpdateTempTotals();
        }
        expectBooksConsistent();
        gTenderEntry = false;
        return posted;
    }
};

// A write that fails in the middle of a sale, as on a full disk or a failing device, at each
// write the sale makes in the data directory and the station database: afterwards the sale is
// either posted whole with its open sale emptied, or not at all with its open sale intact and
// the reason shown; the books balance and no number is given twice.
TEST_F(PostSaleFaultTest, AWriteFailingAnywhereLeavesTheSaleWholeOrNotAtAll)
{
    SKIP_ON_SERVER("the failing writes are those of the data files' layer");
    // A sale without a failure gives the number of writes to try.
    ASSERT_TRUE(sell(std::numeric_limits<int>::max(), SQLITE_FULL));
    const int writes = FaultVfs::writes();
    ASSERT_GT(writes, 5);
    // Each write fails once, as on a full disk or as on a failing device by turns.
    for (int failAt = 1; failAt <= writes; ++failAt) {
        const int rc = failAt % 2 ? SQLITE_FULL : SQLITE_IOERR_WRITE;
        {
            SCOPED_TRACE(testing::Message() << "rc " << rc << ", write " << failAt);
            sell(failAt, rc);
            ASSERT_TRUE(FaultVfs::fired() || failAt > FaultVfs::writes());
            if (HasFailure())
                return;
        }
    }
    // The sales after the failures take fresh numbers.
    ASSERT_TRUE(sell(0, SQLITE_OK));
}

// The sale's commit fails after it reached the files (the journal naming both files is gone,
// then the folder cannot be flushed): the sale is there, so it is posted as any other and never
// called not posted, which would have the cashier post it again.
TEST_F(PostSaleFaultTest, ACommitFailingAfterReachingTheFilesIsNeverCalledNotPosted)
{
    SKIP_ON_SERVER("the failing commit is that of the data files' layer");
    addOpenLine({"P1", 1, 116, 16});
    const SaleTender paid = setTender({2, "CASH02", dmQuery->SaleTotals().net, "PD"}, "CHQ1");
    const int sales = rows("RvSales Where TRANSTYPE = 'CSL'");
    dialogs->clear();
    FaultVfs::armDelete("-mj");
    EXPECT_TRUE(PostPosSale(paid, tenderedSale(paid)));
    FaultVfs::disarm();
    ASSERT_TRUE(FaultVfs::fired());
    EXPECT_EQ(rows("RvSales Where TRANSTYPE = 'CSL'"), sales + 1);
    EXPECT_EQ(dmQuery->taTemp.recordCount(), 0);
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('\n').toStdString();
    expectBooksConsistent();
    gTenderEntry = false;
}

// The same, with the files unreadable right after, so that nobody can tell whether the sale
// was saved: it is said so, claiming neither, and found posted by its own numbers once the
// files can be read again; nothing posts it twice.
TEST_F(PostSaleFaultTest, ASaleWhoseCommitCannotBeToldIsFoundOutOnceTheFilesCanBeRead)
{
    SKIP_ON_SERVER("the failing commit is that of the data files' layer");
    addOpenLine({"P1", 1, 116, 16});
    const SaleTender paid = setTender({1, "CASH01", 200, "PD"});
    const int sales = rows("RvSales Where TRANSTYPE = 'CSL'");
    dialogs->clear();
    FaultVfs::armDelete("-mj", true, "rivex");
    EXPECT_FALSE(PostPosSale(paid, tenderedSale(paid)));
    FaultVfs::disarm();
    ASSERT_TRUE(FaultVfs::fired());
    ASSERT_EQ(dialogs->messages().size(), 1);
    EXPECT_TRUE(dialogs->lastMessage().contains("cannot be told yet"))
        << dialogs->lastMessage().toStdString();
    ASSERT_TRUE(SaleOutcomeUnknown());
    // Kept in the station's folder too, by its own numbers, until it is found out.
    QString refused;
    QString asideAs;
    const std::optional<PendingSale> kept = ReadPendingSale(dmRivex->Station.tillNo,
        db::stationIdentity(QDir::current().filePath("station.db")), refused, asideAs);
    ASSERT_TRUE(kept) << refused.toStdString();
    EXPECT_EQ(kept->type, "CSL");
    EXPECT_FALSE(kept->transNo.isEmpty());
    EXPECT_NEAR(kept->change, 200 - 116, 0.005);
    const FoundSale found = FindUnknownSale();
    EXPECT_TRUE(found.posted);
    EXPECT_FALSE(found.earlierRun);
    EXPECT_NEAR(found.change, 200 - 116, 0.005);
    EXPECT_FALSE(SaleOutcomeUnknown());
    EXPECT_EQ(gLastTransNo, kept->transNo);
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(PendingSaleFileName)));
    EXPECT_EQ(rows("RvSales Where TRANSTYPE = 'CSL'"), sales + 1);
    EXPECT_EQ(dmQuery->taTemp.recordCount(), 0);
    EXPECT_FALSE(gLastTransNo.isEmpty());
    expectBooksConsistent();
    gTenderEntry = false;
}

// The file of a sale whose outcome was not known, as a copy of the till's folder keeps it: once
// one start has told the sale (receipt, change), a start with the same file finds it told and
// tells nothing again; a file whose change is not the stored sale's is set aside and told, and
// tells nothing.
TEST_F(PostSaleFaultTest, ASaleIsToldOnceWhicheverStartFindsItsFile)
{
    SKIP_ON_SERVER("the failing commit is that of the data files' layer");
    addOpenLine({"P1", 1, 116, 16});
    const SaleTender paid = setTender({1, "CASH01", 200, "PD"});
    dialogs->clear();
    FaultVfs::armDelete("-mj", true, "rivex");
    EXPECT_FALSE(PostPosSale(paid, tenderedSale(paid)));
    FaultVfs::disarm();
    ASSERT_TRUE(FaultVfs::fired());
    ASSERT_TRUE(SaleOutcomeUnknown());
    const QString kept = QDir::current().filePath(PendingSaleFileName);
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray copy = file.readAll();
    file.close();
    const auto putBack = [&](const QByteArray &bytes) {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };

    // The first start that finds it tells it, with the change of the stored sale.
    ForgetHeldSales();
    RecallUnknownSale();
    ASSERT_TRUE(SaleOutcomeUnknown());
    const FoundSale first = FindUnknownSale();
    EXPECT_TRUE(first.posted);
    EXPECT_FALSE(first.toldEarlier);
    EXPECT_NEAR(first.change, 200 - 116, 0.005);
    const QString number = gLastTransNo;
    ASSERT_FALSE(number.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(kept));

    // A start from a copy holding the same file: posted, told already, no change.
    putBack(copy);
    gLastTransNo.clear();
    dialogs->clear();
    RecallUnknownSale();
    ASSERT_TRUE(SaleOutcomeUnknown());
    const FoundSale again = FindUnknownSale();
    EXPECT_TRUE(again.posted);
    EXPECT_TRUE(again.toldEarlier);
    EXPECT_EQ(again.transNo, number);
    EXPECT_TRUE(gLastTransNo.isEmpty()); // no receipt or drawer names it again
    EXPECT_FALSE(QFileInfo::exists(kept));
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('\n').toStdString();

    // The same file with another change: not the stored sale's, set aside and told.
    putBack(QByteArray(copy).replace("\"change\":84", "\"change\":999999"));
    ASSERT_NE(QByteArray(copy).replace("\"change\":84", ""), copy) << copy.constData();
    RecallUnknownSale();
    ASSERT_TRUE(SaleOutcomeUnknown());
    const FoundSale forged = FindUnknownSale();
    EXPECT_FALSE(forged.posted);
    EXPECT_TRUE(forged.refused);
    EXPECT_FALSE(SaleOutcomeUnknown());
    EXPECT_FALSE(QFileInfo::exists(kept));
    EXPECT_TRUE(QFileInfo::exists(QDir::current().filePath(RefusedPendingSaleFileName)));
    ASSERT_EQ(dialogs->messages().size(), 1);
    EXPECT_TRUE(dialogs->lastMessage().contains("not that of the sale " + number))
        << dialogs->lastMessage().toStdString();
    EXPECT_EQ(rows("RvSales Where TRANSTYPE = 'CSL'"), 1);
    expectBooksConsistent();
    gTenderEntry = false;
}

// A till killed while it posts a sale (the power cut, the process ended), at a write early in
// the sale, in its middle, at its commit and at its very last write: after the restart the
// sale is there whole with its open sale gone, or not there at all with its open sale intact;
// lines left on the till are of no posted sale, so posting them sells nothing twice, and the
// books balance. The till is a process of its own, running the worker below; each line
// carries a mark of its own in its memo.
TEST_F(PostSaleFaultTest, ATillKilledWhilePostingKeepsEachSaleWholeOrNotAtAll)
{
    test::dropGlobal(fmpnKeyPad);
    closeModules();
    for (const double dieAt : {0.05, 0.5, 0.9, 0.97, 1.0}) {
        SCOPED_TRACE(dieAt);
        QProcess worker;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VENDRA_WORKER_HOME", tmp.path());
        env.insert("VENDRA_WORKER_DIE_AT", QString::number(dieAt));
        worker.setProcessEnvironment(env);
        worker.setProcessChannelMode(QProcess::ForwardedChannels);
        worker.start(QCoreApplication::applicationFilePath(),
            {"--gtest_filter=PostSaleCrashWorker.DISABLED_SellAndDie",
                "--gtest_also_run_disabled_tests"});
        const QString lastSale = QString("%1-2").arg(worker.processId());
        ASSERT_TRUE(worker.waitForFinished(120000));
        EXPECT_EQ(worker.exitStatus(), QProcess::CrashExit) << "the till was not killed";

        openModules();
        const int sales = rows("RvSales Where TRANSTYPE = 'CSL'");
        expectBooksConsistent();
        EXPECT_EQ(rows("RvSales s Where TRANSTYPE = 'CSL' And (Select Count(*) From Rvitems i "
                       "Where i.TRANSTYPE = 'CSL' And i.INV_NO = s.TRANSNO) <> 2"),
            0);
        EXPECT_EQ(rows("RvSales s Where TRANSTYPE = 'CSL' And Not Exists (Select 1 From RvSales "
                       "r Where r.TRANSTYPE = 'RCT' And r.DNOTENO = s.TRANSNO)"),
            0);
        EXPECT_EQ(
            rows("(Select ITEM_MEMO From Rvitems Group By ITEM_MEMO Having Count(*) > 1) t"), 0);
        EXPECT_EQ(stock("P1"), 50 - sales);
        db::Table &openSale = dmQuery->taTemp;
        const bool posted = rows("Rvitems Where ITEM_MEMO Like '" + lastSale + "_'") == 2;
        EXPECT_EQ(openSale.recordCount(), posted ? 0 : 2);
        for (openSale.first(); !openSale.eof(); openSale.next()) {
            const QString mark = openSale.fieldByName(u"Item_memo")->asString();
            EXPECT_TRUE(mark.startsWith(lastSale)) << mark.toStdString();
            EXPECT_EQ(rows("Rvitems Where ITEM_MEMO = '" + mark + "'"), 0);
        }
        closeModules();
    }
    openModules();
}

// The till of the test above, on the test's data directory and station. It posts what its
// open sale holds (the lines a killed run left) or a first sale, then a sale whose writes it
// counts, then a third sale of the same kind during which it dies, just before the write at
// $VENDRA_WORKER_DIE_AT of the way through.
TEST(PostSaleCrashWorker, DISABLED_SellAndDie)
{
    const QString home = qEnvironmentVariable("VENDRA_WORKER_HOME");
    ASSERT_FALSE(home.isEmpty());
    const double dieAt = qEnvironmentVariable("VENDRA_WORKER_DIE_AT").toDouble();
    FaultVfs::install();
    test::writeClientConfig(home, home + "/data");
    QDir::setCurrent(home + "/station");
    auto previous
        = ui::Application::instance()->setDialogs(std::make_unique<ui::ScriptedDialogs>());
    dmRivex = new TdmRivex;
    dmRivex->DataModuleCreate();
    setTillGlobals("02", "JO");
    dmQuery = new TdmQuery(*dmRivex);
    dmQuery->DataModuleCreate();
    db::Table &openSale = dmQuery->taTemp;
    openSale.open();
    const DocumentEntry tillSale(*dmRivex, TillDocument("CSL", "Cash Sale (POS)"));
    // On a server no file layer lies under the engine: the till dies just after one of the rows
    // its sale writes instead, its transaction still open there.
    int serverWrites = 0, serverDieAt = 0;
    if (test::onServer())
        dmRivex->dbRivex.database().rowWritten = [&](int, const QString &, qint64) {
            if (++serverWrites == serverDieAt)
                ::raise(SIGKILL);
        };
    const auto mark = [&](const QString &memo) {
        openSale.edit();
        openSale.fieldByName(u"Item_memo")->setValue(memo);
        openSale.post();
    };
    const auto sell = [&](int n, int failAt, int rc) {
        if (openSale.isEmpty()) {
            const QString sale = QString("%1-%2").arg(QCoreApplication::applicationPid()).arg(n);
            addOpenLine({"P1", 1, 116, 16});
            mark(sale + "a");
            addOpenLine({"P2", 2, 58, 16});
            mark(sale + "b");
        }
        dmQuery->UpdateTempTotals();
        const SaleTender paid = setTender({2, "CASH02", dmQuery->SaleTotals().net, "PD"}, "CHQ1");
        FaultVfs::arm(home, failAt, rc);
        serverWrites = 0;
        serverDieAt = rc == FaultVfs::Die ? failAt : 0;
        ASSERT_TRUE(PostPosSale(paid, tenderedSale(paid)));
        FaultVfs::disarm();
        gTenderEntry = false;
    };
    sell(0, 0, SQLITE_OK);
    sell(1, std::numeric_limits<int>::max(), SQLITE_OK);
    const int writes = test::onServer() ? serverWrites : FaultVfs::writes();
    sell(2, std::max(1, int(std::lround(dieAt * writes))), FaultVfs::Die);
    ADD_FAILURE() << "still alive after " << writes << " writes";
    ui::Application::instance()->setDialogs(std::move(previous));
}

// Two tills on one data directory post sales of the same products at the same time, each
// drawing from the same cash-sale, receipt, line-number and ledger counters: no stock update
// is lost and no number is given twice. Each till is a process of its own, running the worker
// below.
constexpr int kSalesPerTill = 20;

TEST_F(PostSaleTest, TwoTillsPostingAtOnceLoseNoStockUpdateAndShareNoNumber)
{
    for (const char *code : {"P1", "P2"}) {
        ASSERT_TRUE(dmRivex->taStocks.locate("WHOUSE;PROD_CODE", {"0001", code}));
        dmRivex->taStocks.edit();
        dmRivex->taStocks.fieldByName(u"ON_HAND")->setValue(1000.0);
        dmRivex->taStocks.post();
    }
    test::dropGlobal(fmpnKeyPad);
    closeModules();

    QList<QProcess *> workers;
    for (const char *till : {"11", "12"}) {
        auto *p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VENDRA_WORKER_HOME", tmp.path() + "/till" + till);
        env.insert("VENDRA_WORKER_DATA", dataDir);
        env.insert("VENDRA_WORKER_TILL", till);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(QCoreApplication::applicationFilePath(),
            {"--gtest_filter=PostSaleWorker.DISABLED_Sell", "--gtest_also_run_disabled_tests"});
        workers << p;
    }
    for (QProcess *p : workers) {
        EXPECT_TRUE(p->waitForFinished(300000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
        delete p;
    }

    openModules();
    const int sales = 2 * kSalesPerTill;
    EXPECT_EQ(stock("P1"), 1000 - sales * 1);
    EXPECT_EQ(stock("P2"), 1000 - sales * 2);
    for (const char *type : {"CSL", "RCT"}) {
        EXPECT_EQ(count("RvSales", "TRANSTYPE = :t", {type}), sales) << type;
        EXPECT_EQ(value("Select Count(Distinct TRANSNO) From RvSales Where TRANSTYPE = :t", {type})
                      .toInt(),
            sales)
            << type;
        EXPECT_EQ(
            value("Select Max(Cast(TRANSNO As Integer)) From RvSales Where TRANSTYPE = :t", {type})
                .toInt(),
            sales)
            << type;
    }
    EXPECT_EQ(value("Select Count(Distinct REF_NO) From RvSales").toInt(), 2 * sales);
    EXPECT_EQ(value("Select Count(Distinct LINENO) From RvSales Where TRANSTYPE = 'CSL'").toInt(),
        sales);
    EXPECT_EQ(count("Rvitems", "TRANSTYPE = 'CSL'"), 2 * sales);
    EXPECT_EQ(count("RvCashbook"), sales);
    EXPECT_LT(std::fabs(value("Select Sum(TRNSAMOUNT) From RvGeneral").toDouble()), 0.005);
    const double net = value("Select TRANSNET From RvSales Where TRANSTYPE = 'CSL'").toDouble();
    for (const char *cashier : {"W11", "W12"})
        EXPECT_NEAR(shiftCash(1, cashier), kSalesPerTill * net, 1e-6) << cashier;
}

// One till of the test above: its own working directory and station row, the shared data
// directory, kSalesPerTill cash sales of one P1 and two P2.
TEST(PostSaleWorker, DISABLED_Sell)
{
    const QString home = qEnvironmentVariable("VENDRA_WORKER_HOME");
    const QString till = qEnvironmentVariable("VENDRA_WORKER_TILL");
    ASSERT_FALSE(home.isEmpty());
    QDir().mkpath(home);
    test::writeClientConfig(home, qEnvironmentVariable("VENDRA_WORKER_DATA"));
    QDir::setCurrent(home);
    auto scripted = std::make_unique<ui::ScriptedDialogs>();
    ui::ScriptedDialogs *dialogs = scripted.get();
    auto previous = ui::Application::instance()->setDialogs(std::move(scripted));
    dmRivex = new TdmRivex;
    dmRivex->DataModuleCreate();
    dmQuery = new TdmQuery(*dmRivex);
    dmQuery->DataModuleCreate();
    dmQuery->taTemp.open();
    std::optional<DocumentEntry> tillSale(
        std::in_place, *dmRivex, TillDocument("CSL", "Cash Sale (POS)"));
    test::setStationValues(*dmRivex, {{"TILLNO", till}, {"CSLCAT", 1}, {"GST", "B01"}});
    setTillGlobals(till, "W" + till);
    add(dmRivex->taShifts,
        {{"Shiftno", 5}, {"Cashier", dmRivex->Station.cashier}, {"Till", till}});
    for (int i = 0; i < kSalesPerTill; ++i) {
        addOpenLine({"P1", 1, 116, 16});
        addOpenLine({"P2", 2, 58, 16});
        const SaleTender paid = setTender({1, "CASH01", 500, "PD"});
        ASSERT_TRUE(PostPosSale(paid, tenderedSale(paid))) << dialogs->lastMessage().toStdString();
        gTenderEntry = false;
    }
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('\n').toStdString();
    tillSale.reset();
    test::dropGlobals(dmQuery, dmRivex);
    ui::Application::instance()->setDialogs(std::move(previous));
}

} // namespace
