// The tenders end to end: open sale, payment, posted sale, drawer, new sale.
#include "MainWindowFixture.h"

#include "pos/PostSale.h"

namespace {

class TenderTest : public test::MainWindowFixture
{
protected:
    int count(const char *type)
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql("Select count(*) as N from RvSales where TRANSTYPE = :t");
        q.setParam("t", type);
        q.open();
        return int(q.fieldByName(u"N")->asInteger());
    }
    QVariant header(const char *type, const char *field)
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql("Select * from RvSales where TRANSTYPE = :t");
        q.setParam("t", type);
        q.open();
        return q.fieldByName(QString::fromLatin1(field))->value();
    }
};

TEST_F(TenderTest, CashTakesThePaymentPostsAndStartsANewSale)
{
    enter("BREAD");
    typeValue("120");
    main->bbCashClick();
    EXPECT_EQ(dialogs->lastMessage(), "Please Give the Change ");
    EXPECT_EQ(count("CSL"), 1);
    EXPECT_EQ(count("RCT"), 1); // the automatic receipt
    EXPECT_EQ(header("CSL", "CUSTNO").toString(), "CASH01");
    EXPECT_DOUBLE_EQ(header("CSL", "AMOUNTPAID").toDouble(), 120.0);
    EXPECT_TRUE(dmQuery->taTemp.isEmpty());
    EXPECT_EQ(main->TotalValue->text(), "Total : 0.00");
    EXPECT_FALSE(gTenderEntry);
    EXPECT_EQ(gTransType, "CSL");
}

// From the tendered amount until the change has been given, the total panel is yellow with the
// change on it, whatever the window does when a dialog closes in between.
TEST_F(TenderTest, TheChangeStaysOnShowUntilItIsGiven)
{
    gShowChange = true;
    dmRivex->taSystemId.edit();
    dmRivex->taSystemId.fieldByName(u"SCHANGE")->setValue(true);
    dmRivex->taSystemId.post();
    main->FormActivate();
    enter("BREAD");
    const auto changeShown = [this](const char *when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(main->TotalValue->text(), "Change : 84.00");
        EXPECT_TRUE(main->TotalValue->styleSheet().contains("yellow"));
    };
    typeValue("200");
    dialogs->answerModal(ui::mrOk, [&](QDialog &) {
        main->FormActivate(); // the receipt question closed behind it
        changeShown("change breakdown");
    });
    QStringList messages;
    dialogs->onMessage = [&](const QString &text) {
        messages << text;
        changeShown("message");
    };
    main->bbCashClick();
    dialogs->onMessage = nullptr;
    EXPECT_EQ(messages, QStringList({"Please Give the Change "}));
    EXPECT_EQ(dialogs->shown().back().text, "Please Give the Change ");
    EXPECT_EQ(main->TotalValue->text(), "Total : 0.00");
    EXPECT_FALSE(main->TotalValue->styleSheet().contains("yellow"));
}

TEST_F(TenderTest, NothingToPayDoesNothing)
{
    main->bbCashClick();
    main->bbChequeClick();
    main->bbDebtorClick(); // no lines: refused too
    EXPECT_EQ(count("CSL") + count("INV"), 0);
    EXPECT_TRUE(dialogs->shown().size() == 1); // only the start's "Maximise Screen ?"
}

TEST_F(TenderTest, EachKeypadTenderBooksItsAccount)
{
    struct Case
    {
        void (TVendraMain::*tender)();
        qint16 payType;
        const char *account;
    };
    for (const Case &c : {Case {&TVendraMain::bbChequeClick, 2, "CASH02"},
             Case {&TVendraMain::bbCardClick, 3, "CASH03"},
             Case {&TVendraMain::bbVoucherClick, 4, "CASH04"}}) {
        enter("MILK");
        dialogs->answerModal(ui::mrOk, [](QDialog &) {
            fmpnKeyPad->txtQuantity->setText("123456");
            fmpnKeyPad->txtDrawer->setText("J Doe");
        });
        (main.get()->*c.tender)();
        EXPECT_EQ(gTenderPayType, c.payType);
        EXPECT_EQ(gLastCustNo, c.account);
        EXPECT_TRUE(dmQuery->taTemp.isEmpty()) << c.account;
    }
    EXPECT_EQ(count("CSL"), 3);
}

TEST_F(TenderTest, InvoiceOnAccountIsUnpaid)
{
    set(dmRivex->taClients, {{"CUSTNO", "C1"}, {"CUSTNAME", "Alpha Stores"}});
    enter("BREAD");
    dialogs->answerModal(ui::mrOk, [](QDialog &) { fmpnDebtors->txtQuantity->setText("C1"); });
    main->bbDebtorClick();
    EXPECT_EQ(count("INV"), 1);
    EXPECT_EQ(header("INV", "TRANSST").toString(), "NP");
    EXPECT_EQ(header("INV", "CUSTNO").toString(), "C1");
    EXPECT_EQ(gTransType, "CSL");
}

TEST_F(TenderTest, AboveTheDrawerLimitTheCashDropAlertShows)
{
    dmRivex->taLastno.edit();
    dmRivex->taLastno.fieldByName(u"DRAWLIMIT")->setValue(100.0);
    dmRivex->taLastno.post();
    enter("BREAD");
    typeValue("116");
    dialogs->answerModal(ui::mrOk); // the alert
    main->bbCashClick();
    EXPECT_EQ(dialogs->shown().back().text, "TfmpnDropCash");
    EXPECT_EQ(fmpnDropCash->Label1->text().isEmpty(), false);
}

TEST_F(TenderTest, AFailedPostingKeepsTheOpenSale)
{
    enter("BREAD");
    enter("MILK");
    // The delivery header fails halfway through the posting.
    test::failWrites(dataDir, "INSERT", "RvHeader", "disk is full");
    typeValue("200");
    main->bbCashClick();
    EXPECT_TRUE(dialogs->lastMessage().contains("disk is full"))
        << dialogs->lastMessage().toStdString();
    EXPECT_EQ(count("CSL"), 0);
    EXPECT_EQ(count("RCT"), 0);
    EXPECT_EQ(dmQuery->taTemp.recordCount(), 2); // the cashier can try again
    dmRivex->taStocks.refresh();
    ASSERT_TRUE(dmRivex->taStocks.locate("PROD_CODE", {"BREAD"}));
    EXPECT_EQ(dmRivex->taStocks.fieldByName(u"ON_HAND")->asFloat(), 10.0);
    EXPECT_EQ(main->TotalValue->text(), "Total : 166.00");
}

} // namespace
