// Entering sales and purchase documents line by line, opened through the back office's own
// launchers and driven through the window's handlers.
#include "BackOfficeFixture.h"

#include "backoffice/EdInvoice2.h"
#include "backoffice/PopMemo.h"
#include "data/Codes.h"
#include "data/DNote.h"
#include "data/Invoice2.h"
#include "data/Schema.h"
#include "platform/db/Error.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbLookupComboBox.h"
#include "pos/EdPricing.h"
#include "pos/KeypadTestSupport.h"
#include "pos/QItems.h"
#include "reports/RptAgeing.h"
#include "reports/RptPurchases.h"
#include "reports/RptStatement.h"
#include "support/GlobalWindows.h"
#include "support/LedgerCheck.h"
#include "support/ShelfPrices.h"
#include "support/StationRow.h"
#include "support/WidgetDriving.h"

#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <optional>
#include <vector>

namespace {

class EdInvoice2Test : public test::BackOfficeFixture
{
protected:
    void SetUp() override
    {
        BackOfficeFixture::SetUp();
        everyRight();
        for (TBackOffice::Gate g : {TBackOffice::ManagerGate, TBackOffice::SetupGate,
                 TBackOffice::AccountingGate, TBackOffice::GoodsGate})
            page->gatePassed(g);
        w = test::makeInvoiceWindow(windows);
        const QDate today = QDate::currentDate();
        product("COST", "7001", "Costed", 20, 10,
            {{"CURR_COST", 10.0}, {"ASKQUANTITY", true}, {"PRICE_2", 18.0}, {"PRICE_3", 15.0}});
        product(
            "COST3", "7002", "Costed Odd", 20, 10, {{"CURR_COST", 10.03}, {"ASKQUANTITY", true}});
        product("PLAIN", "7003", "Plain", 20, 10, {{"CURR_COST", 10.0}});
        product("OFFER", "7004", "Offer", 100, 10,
            {{"SALE_PRICE", 90.0}, {"SALEFROM", today.addDays(-1)}, {"SALETO", today},
                {"ASKQUANTITY", true}});
        product("TEA", "7005", "O'Brien Tea", 30, 10);
        product("SVC", "7006", "Service Call", 40, 0, {{"PRODUCT", true}});
        for (int n = 1001; n <= 1005; ++n)
            set(dmRivex->taBatch,
                {{"Transtype", "GRN"}, {"Serialno", n}, {"WHOUSE", "0001"}, {"Status", "A"},
                    {"Prod_Code", "PHONE"}});
        set(dmRivex->taClients, {{"CUSTNO", "CASH01"}, {"CUSTNAME", "Cash Customer"}});
        set(dmRivex->taClients, {{"CUSTNO", "C001"}, {"CUSTNAME", "First Customer"}});
        set(dmRivex->taSuppliers, {{"CUSTNO", "S001"}, {"CUSTNAME", "First Supplier"}});
        test::setStationValues(
            *dmRivex, {{"ASKPRICE", false}, {"AUTOAUTH", false}, {"AUTOMODE", false}});
    }
    void TearDown() override
    {
        // A document still being entered is dropped with its lines.
        if (w->ActiveSource.dataSet() && w->bbSave->isEnabled()) {
            w->sbDeleteAllClick();
            header().cancel();
        }
        windows.dropAll();
        BackOfficeFixture::TearDown();
    }

    // Opens the window from its launcher and starts a document: Add, or the supplier's invoice
    // number for a purchase.
    void open(const QString &button)
    {
        dialogs->answerModal(ui::mrOk, [](QDialog &window) { test::showAfresh(window); });
        ASSERT_TRUE(page->RunCommand(button));
        if (w->document().transType == "GRN" || w->document().transType == "SRN") {
            w->txtInvoiceNo->setText("SUP-1");
            w->txtInvoiceNoExit();
        } else {
            w->bbAddClick();
        }
        ASSERT_TRUE(w->bbSave->isEnabled());
    }
    void enter(const QString &text)
    {
        w->txtItem->setText(text);
        w->sbHidenClick();
    }
    db::DataSet &lines() { return *w->DataSource.dataSet(); }
    db::DataSet &header() { return *w->ActiveSource.dataSet(); }
    QStringList entered() { return enteredLines(lines()); }
    // The header's totals equal the sums of its lines' values.
    void expectHeaderTotals()
    {
        double gross = 0, disc = 0, vat = 0, net = 0;
        db::DataSet &t = lines();
        for (t.first(); !t.eof(); t.next()) {
            gross += t.fieldByName(u"GrossValue")->asFloat();
            disc += t.fieldByName(u"DiscValue")->asFloat();
            vat += t.fieldByName(u"VatValue")->asFloat();
            net += t.fieldByName(u"Total")->asFloat();
        }
        db::DataSet &h = header();
        EXPECT_NEAR(h.fieldByName(u"TRNSAMOUNT")->asFloat(), gross, 0.005);
        EXPECT_NEAR(h.fieldByName(u"TRANSDISC")->asFloat(), disc, 0.005);
        EXPECT_NEAR(h.fieldByName(u"TRANSVAT")->asFloat(), vat, 0.005);
        EXPECT_NEAR(h.fieldByName(u"TRANSNET")->asFloat(), net, 0.005);
    }
    int logged() { return rows(dmRivex->taDelitems); }

    // The document entered the till's way, or the office's, whatever its launcher handed over.
    void enterTillWay(bool till)
    {
        PostingDocument document = w->document();
        document.till = till;
        w->setDocument(document);
    }

    TfmEdInvoice2 *w = nullptr;
    test::GlobalWindows windows; // dropped by TearDown
};

const char *const buttonOf[][2] = {{"INV", "sbA4"}, {"DNO", "sbA5"}, {"CRN", "sbD7"},
    {"CSL", "sbD9"}, {"GRN", "sbc4"}, {"SRN", "sbC5"}};

QString button(const QString &type)
{
    for (const auto &b : buttonOf)
        if (type == b[0])
            return b[1];
    return {};
}

// The eight launchers of the back office open this window on their document type.
TEST_F(EdInvoice2Test, EveryLauncherOpensTheEntry)
{
    const struct
    {
        const char *button, *caption, *header, *lines;
        bool delivery, invoiceBox;
    } cases[] = {
        {"sbA4", "Debtors Invoce Entry", "taSales", "taItems", true, false},
        {"sbA5", "Delivery Note Entry", "taLocal", "taOrders", false, false},
        {"sbA6", "Debtors Credit Note Entry", "taSales", "taItems", true, false},
        {"sbD7", "Credit Note Entry", "taSales", "taItems", true, false},
        {"sbD8", "Debtors Invoice Entry", "taSales", "taItems", true, false},
        {"sbD9", "Cash Sale Entry", "taSales", "taItems", true, false},
        {"sbc4", "Purchases Invoice Entry", "taPurchases", "taPurItems", false, true},
        {"sbC5", "Purchases Returns Entry", "taPurchases", "taPurItems", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        gHidePurchaseHeader = true;
        dialogs->answerModal(ui::mrOk, [](QDialog &window) { test::showAfresh(window); });
        ASSERT_TRUE(page->RunCommand(c.button));
        EXPECT_EQ(w->windowTitle(), c.caption);
        EXPECT_EQ(w->ActiveSource.dataSet(), dmRivex->component(c.header));
        EXPECT_EQ(w->DataSource.dataSet(), dmRivex->component(c.lines));
        EXPECT_EQ(w->gbDelivery->isHidden(), !c.delivery);
        EXPECT_EQ(w->txtInvoiceNo->isHidden(), !c.invoiceBox);
        EXPECT_EQ(w->bbAdd->isHidden(), c.invoiceBox);
        EXPECT_FALSE(w->pnItems->isEnabled());
        EXPECT_FALSE(gHidePurchaseHeader);
        EXPECT_EQ(w->document().module, "IN");
    }
}

// The price of a line by the document's type: a quantity-asking product is proposed at cost with
// VAT on the 0.05 grid on deliveries and purchases, at its selling price on a credit note, and
// priced by the selling-price rule on a sale; one unit is always priced by that rule.
TEST_F(EdInvoice2Test, EachTypePricesItsLines)
{
    struct Case
    {
        const char *type, *product;
        const char *price; // the proposal shown, or "" when no price is asked
        double unitPrice;
    };
    const Case cases[] = {
        {"DNO", "COST", "11.6", 11.60},
        {"GRN", "COST", "11.6", 11.60},
        {"SRN", "COST3", "11.65", 11.65},
        {"DNO", "COST3", "11.65", 11.65},
        {"CRN", "COST", "20", 20},
        {"INV", "COST", "", 20},
        {"CSL", "COST", "", 20},
        {"INV", "OFFER", "", 90},
        {"CSL", "OFFER", "", 90},
        {"GRN", "PLAIN", "", 20},
        {"DNO", "PLAIN", "", 20},
        {"CRN", "PLAIN", "", 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.product);
        open(button(c.type));
        const bool asksQuantity = QString(c.product) != "PLAIN";
        if (asksQuantity)
            typeValue("2");
        if (*c.price) // the proposal is kept when the keypad is left
            dialogs->answerModal(ui::mrCancel, [&c](QDialog &) {
                EXPECT_EQ(fmEdCalc->txtQuantity->text(), c.price);
                EXPECT_TRUE(gPriceEntry);
            });
        enter(c.product);
        ASSERT_EQ(entered().size(), 1);
        EXPECT_NEAR(lines().fieldByName(u"UNIT_PRICE")->asFloat(), c.unitPrice, 1e-9);
        EXPECT_EQ(lines().fieldByName(u"QUANTITY")->asFloat(), asksQuantity ? 2.0 : 1.0);
        EXPECT_EQ(lines().fieldByName(u"TRANSTYPE")->asString(), c.type);
        expectHeaderTotals();
        w->sbDeleteAllClick();
        header().cancel();
        EXPECT_FALSE(w->bbSave->isEnabled());
    }
    EXPECT_EQ(gPriceEntry, false);
}

// A price asked on a sale proposes the list price, also for a product on offer; under the
// station's auto mode it is asked through the price mode dialog.
TEST_F(EdInvoice2Test, AskedPricesProposeTheListPrice)
{
    test::setStationValues(*dmRivex, {{"ASKPRICE", true}});
    open("sbD9");
    typeValue("1");
    dialogs->answerModal(ui::mrOk, [](QDialog &) {
        EXPECT_EQ(fmEdCalc->txtQuantity->text(), "100");
        fmEdCalc->txtQuantity->setText("95");
    });
    enter("OFFER");
    test::setStationValues(*dmRivex, {{"AUTOMODE", true}});
    typeValue("1");
    dialogs->answerModal(ui::mrOk, [](QDialog &) {
        fmEdPricing->FormActivate();
        fmEdPricing->bbWsaleClick();
    });
    enter("COST");
    EXPECT_EQ(dialogs->shown().back().text, "TfmEdPricing");
    dialogs->answerModal(ui::mrCancel); // the list price when it is left
    enter("PLAIN");
    EXPECT_EQ(entered(), QStringList({"OFFER x1 @ 95", "COST x1 @ 18", "PLAIN x1 @ 20"}));
    expectHeaderTotals();
}

// A code, a barcode and a name: a text that is neither opens the product search on names
// beginning with it (an apostrophe is just a character), and the product chosen is entered.
TEST_F(EdInvoice2Test, ItemsAreFoundByCodeBarcodeOrSearch)
{
    open("sbA4");
    enter("BREAD");
    enter("6002");
    dialogs->answerModal(ui::mrOk, [](QDialog &) {
        db::Query &q = dmQuery->QProducts;
        EXPECT_EQ(q.recordCount(), 1);
        EXPECT_EQ(q.fieldByName(u"PROD_CODE")->asString(), "TEA");
    });
    enter("O'BRIEN");
    EXPECT_EQ(gProductSearchText, "O'BRIEN");
    dialogs->answerModal(ui::mrCancel);
    enter("NOTHING LIKE IT");
    EXPECT_EQ(w->txtItem->text(), "NOTHING LIKE IT");
    EXPECT_EQ(entered(), QStringList({"BREAD x1 @ 116", "MILK x1 @ 50", "TEA x1 @ 30"}));
    expectHeaderTotals();
}

// A described item asks its description first: OK makes it a memo line of its own ahead of a
// one-unit product; cancelling adds no memo line.
TEST_F(EdInvoice2Test, DescribedItemsTakeTheirMemo)
{
    open("sbA4");
    dialogs->answerModal(
        ui::mrOk, [](QDialog &) { PopMemo->item_memo->setPlainText("  Repair of the till  "); });
    enter("SVC");
    dialogs->answerModal(ui::mrCancel);
    enter("SVC");
    QStringList memos;
    for (lines().first(); !lines().eof(); lines().next())
        memos << lines().fieldByName(u"PROD_CODE")->asString() + ":"
                + lines().fieldByName(u"ITEM_MEMO")->asString();
    EXPECT_EQ(memos, QStringList({":Repair of the till", "SVC:", "SVC:"}));
}

// The discount of a line: refused above the allowed 5 % and below nothing, applied to the
// current line while the document is new.
TEST_F(EdInvoice2Test, DiscountsAreLimited)
{
    const QString refused = "Selected discount value id greater than the allowed !!!\r\n"
                            "Resetting the discount value to Zero";
    open("sbA4");
    enter("BREAD");
    for (const char *typed : {"6", "-1"}) {
        SCOPED_TRACE(typed);
        dialogs->answerText(typed);
        w->Discount1Click();
        EXPECT_EQ(dialogs->lastMessage(), refused);
        EXPECT_EQ(lines().fieldByName(u"DISC")->asFloat(), 0.0);
    }
    dialogs->answerText("5");
    w->Discount1Click();
    EXPECT_EQ(lines().fieldByName(u"DISC")->asFloat(), 5.0);
    dialogs->answerText("232");
    w->Price1Click(); // a new total of the line
    EXPECT_NEAR(lines().fieldByName(u"UNIT_PRICE")->asFloat(), 232, 1e-9);
    expectHeaderTotals();
    EXPECT_GT(header().fieldByName(u"TRANSDISC")->asFloat(), 0.0);
    // The discount was the line's: the line entered next has none.
    enter("TEA");
    EXPECT_EQ(lines().fieldByName(u"PROD_CODE")->asString(), "TEA");
    EXPECT_EQ(lines().fieldByName(u"DISC")->asFloat(), 0.0);
}

// A discount given before any line applies to the document's lines entered next, and ends with
// the document: the next document in the window starts without it.
TEST_F(EdInvoice2Test, ADiscountForTheLinesToComeEndsWithItsDocument)
{
    open("sbA4");
    dialogs->answerText("5");
    w->Discount1->trigger();
    enter("BREAD");
    EXPECT_EQ(lines().fieldByName(u"DISC")->asFloat(), 5.0);
    dialogs->answerYes(); // "Cancel Transaction being inserted and delete all line items?"
    test::click(w->bbCancel);
    ASSERT_FALSE(w->bbSave->isEnabled());
    test::click(w->bbAdd);
    enter("BREAD");
    EXPECT_EQ(lines().fieldByName(u"PROD_CODE")->asString(), "BREAD");
    EXPECT_EQ(lines().fieldByName(u"DISC")->asFloat(), 0.0);
}

// A serialised line of 3 from 1001 carries its range and its memo; leaving the serial dialog
// takes the line out again, logged.
TEST_F(EdInvoice2Test, SerialisedLinesCarryTheirRange)
{
    open("sbA4");
    typeValue("3");
    dialogs->answerModal(ui::mrOk, [](QDialog &) {
        gSerialFrom = 1001;
        gSerialTo = 1003;
    });
    enter("PHONE");
    EXPECT_EQ(lines().fieldByName(u"SERIALNO")->asFloat(), 1001.0);
    EXPECT_EQ(lines().fieldByName(u"TOSERIALNO")->asFloat(), 1003.0);
    EXPECT_EQ(lines().fieldByName(u"ITEM_MEMO")->asString(), "1001 To : 1003\r");
    typeValue("1");
    dialogs->answerModal(ui::mrCancel);
    enter("PHONE");
    EXPECT_EQ(entered(), QStringList({"PHONE x3 @ 1160"}));
    EXPECT_EQ(logged(), 1);
    expectHeaderTotals();
}

// Clear Item and Clear All log each line with its cost; a delivery note's lines have no cost of
// their own and log their product's; the document stays open without lines.
TEST_F(EdInvoice2Test, ClearingLinesLogsThem)
{
    for (const char *type : {"INV", "DNO"}) {
        SCOPED_TRACE(type);
        const int before = logged();
        open(button(type));
        enter("BREAD");
        enter("MILK");
        enter("PLAIN");
        lines().first();
        w->dbItemsDblClick();
        EXPECT_FALSE(w->ClearPanel->isHidden());
        w->sbDelete1Click();
        EXPECT_TRUE(w->ClearPanel->isHidden());
        EXPECT_EQ(entered(), QStringList({"MILK x1 @ 50", "PLAIN x1 @ 20"}));
        expectHeaderTotals();
        w->sbDeleteAllClick();
        EXPECT_TRUE(entered().isEmpty());
        expectHeaderTotals();
        EXPECT_EQ(header().state(), db::DataSetState::Insert);
        EXPECT_EQ(w->document().transType, type);
        EXPECT_EQ(logged(), before + 3);
        db::Query q(&dmRivex->dbRivex);
        q.setSql("Select PROD_CODE, COST_PRICE, TRANSTYPE From RvDelitems Order By RECNO");
        q.open();
        QStringList log;
        for (q.moveBy(before); !q.eof(); q.next())
            log << q.fieldByName(u"PROD_CODE")->asString() + " "
                    + QString::number(q.fieldByName(u"COST_PRICE")->asFloat()) + " "
                    + q.fieldByName(u"TRANSTYPE")->asString();
        EXPECT_EQ(log,
            QStringList({QString("BREAD 58 ") + type, QString("MILK 25 ") + type,
                QString("PLAIN 10 ") + type}));
        header().cancel();
    }
}

// A purchase starts from the supplier's invoice number: an empty one and one already used are
// refused; a new one starts the document.
TEST_F(EdInvoice2Test, SupplierInvoiceNumbersAreChecked)
{
    insert("RvPurchases", {{"TRANSTYPE", "GRN"}, {"TRANSNO", "USED-1"}, {"LINENO", 99}});
    dialogs->answerModal(ui::mrOk, [](QDialog &window) { test::showAfresh(window); });
    ASSERT_TRUE(page->RunCommand("sbc4"));
    EXPECT_FALSE(w->txtInvoiceNo->isHidden());
    EXPECT_TRUE(w->bbAdd->isHidden());
    w->txtInvoiceNo->clear();
    w->txtInvoiceNoExit();
    EXPECT_EQ(dialogs->lastMessage(), "No Number was Entered.");
    dmRivex->taPurchases.refresh();
    w->txtInvoiceNo->setText("USED-1");
    w->txtInvoiceNoExit();
    EXPECT_EQ(dialogs->lastMessage(), "Purchases Invoice already posted.");
    EXPECT_TRUE(w->txtInvoiceNo->text().isEmpty());
    EXPECT_FALSE(w->bbSave->isEnabled());
    w->txtInvoiceNo->setText("NEW-1");
    w->txtInvoiceNoExit();
    EXPECT_TRUE(w->bbSave->isEnabled());
    EXPECT_TRUE(w->pnItems->isEnabled());
}

// A cash sale is added for the cash customer and titled as the office's; every other document
// keeps the title its launcher gave it.
TEST_F(EdInvoice2Test, DocumentsKeepTheirTitle)
{
    open("sbD9");
    EXPECT_EQ(header().fieldByName(u"CUSTNO")->asString(), "CASH01");
    enter("BREAD");
    EXPECT_EQ(w->document().title, "Cash Sale (BOF)");
    dialogs->answerYes(); // "Cancel Transaction being inserted and delete all line items?"
    w->bbCancelClick();
    EXPECT_FALSE(w->bbSave->isEnabled());
    open("sbD8");
    enter("BREAD");
    EXPECT_EQ(w->document().title, "Debtors Invoice");
    EXPECT_TRUE(lines().fieldByName(u"COMMENTS")->asString().contains("Debtors Invoice"));
}

// A group button lists its group's products and puts the one chosen into the item box, to be
// entered with Enter; ">>" pages on to the next four groups.
TEST_F(EdInvoice2Test, GroupButtonsFillTheItemBox)
{
    for (const char *g : {"BAKE", "DAIR", "GRAI", "TEAS", "TOOL"})
        set(dmRivex->taGroups, {{"CODE", g}, {"DESCRIPTION", QString(g) + " group"}});
    db::Table &stock = dmRivex->taStocks;
    ASSERT_TRUE(stock.locate("PROD_CODE", {"BREAD"}));
    stock.edit();
    stock.fieldByName(u"GROUPA")->setValue("BAKE");
    stock.post();
    open("sbA4");
    dialogs->answerModal(
        ui::mrOk, [](QDialog &) { EXPECT_EQ(dmQuery->QProducts.recordCount(), 1); });
    w->QuickGroupClick(1);
    EXPECT_EQ(w->txtItem->text(), "BREAD");
    EXPECT_TRUE(entered().isEmpty());
    w->sbHidenClick();
    EXPECT_EQ(entered(), QStringList({"BREAD x1 @ 116"}));
    w->bbNextClick();
    EXPECT_EQ(w->GroupCodes[0], "TOOL");
    EXPECT_FALSE(w->bb2->isEnabled());
    EXPECT_TRUE(w->bbPrior->isEnabled());
}

// A product picked from a group's list with Enter waits in the item box for Enter there; one
// double-clicked in the list is entered at once, with no key pressed.
TEST_F(EdInvoice2Test, GroupPickByDoubleClickEntersTheProduct)
{
    set(dmRivex->taGroups, {{"CODE", "BAKE"}, {"DESCRIPTION", "Bakery"}});
    db::Table &stock = dmRivex->taStocks;
    ASSERT_TRUE(stock.locate("PROD_CODE", {"BREAD"}));
    stock.edit();
    stock.fieldByName(u"GROUPA")->setValue("BAKE");
    stock.post();
    open("sbA4");
    const auto pickFirst = [this](bool byDoubleClick) { pickFirstOfGroup(w->bb1, byDoubleClick); };
    pickFirst(false);
    EXPECT_EQ(w->txtItem->text(), "BREAD");
    EXPECT_TRUE(entered().isEmpty());
    QTest::keyClick(w->txtItem, Qt::Key_Return);
    EXPECT_EQ(entered(), QStringList({"BREAD x1 @ 116"}));
    pickFirst(true);
    EXPECT_EQ(entered(), QStringList({"BREAD x1 @ 116", "BREAD x1 @ 116"}));
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
}

// ---- save and print --------------------------------------------------------------------------

// A station whose receipts go to bank B01, the cashier's shift row, and a product of 250.
class EdInvoice2SaveTest : public EdInvoice2Test
{
protected:
    void SetUp() override
    {
        EdInvoice2Test::SetUp();
        db::Table &station = dmRivex->taLastno;
        station.first();
        station.edit();
        station.fieldByName(u"GST")->setValue("B01");
        station.post();
        set(dmRivex->taBanks, {{"CODE", "B01"}, {"NACC", "1210"}, {"TCURRENCY", "LOC"}});
        set(dmRivex->taShifts, {{"Shiftno", 5}, {"Cashier", "JO"}, {"Till", "02"}});
        test::setShift(*dmRivex, 5);
        test::setCashier(*dmRivex, "JO");
        test::setTill(*dmRivex, "02");
        product("TV", "7010", "Television", 250, 10);
    }

    // One value of the stored tables.
    QVariant value(const QString &sql, const QVariantMap &params = {})
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql(sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.setParam(it.key(), it.value());
        q.open();
        return q.fields().front()->value();
    }
    double onHand()
    {
        return value("Select ON_HAND From RvStocks Where PROD_CODE = 'TV'").toDouble();
    }
    double shift(const char *column)
    {
        return value(QStringLiteral("Select %1 From RvShifts\n"
                                    "Where Shiftno = 5 And Cashier = 'JO' And Till = '02'")
                         .arg(column))
            .toDouble();
    }
    // What a save writes, to compare before and after.
    QStringList snapshot()
    {
        QStringList out;
        for (const char *sql : {"Select Count(*) From RvSales", "Select Count(*) From RvCashbook",
                 "Select Count(*) From RvGeneral", "Select Count(*) From RvHeader",
                 "Select Count(*) From Rvitems Where INV_NO <> ''",
                 "Select Sum(Cash1) + Sum(Cash2) + Sum(Cash5) From RvShifts",
                 "Select Sum(ON_HAND) From RvStocks"})
            out << value(sql).toString();
        return out;
    }
    // A document of one TV, opened from its launcher, for the party given; posDocument, when
    // given, overrides what the launcher set.
    void enterTv(const char *button, std::optional<bool> posDocument, const char *party)
    {
        open(button);
        if (posDocument)
            enterTillWay(*posDocument);
        header().fieldByName(u"CUSTNO")->setValue(party);
        enter("TV");
    }
    void save()
    {
        dialogs->answerYes(); // "You have selected to SAVE ..."
        dialogs->answerNo(); // the printer question
        w->bbSaveClick();
    }
};

// Each saved sales type: its pay type, payment and status, the shift column it adds to, its
// lines stamped and booked once, the automatic receipt of a cash sale, and a balanced ledger.
TEST_F(EdInvoice2SaveTest, SavesEachSalesType)
{
    struct Case
    {
        const char *name, *button;
        bool posDocument;
        const char *party;
        int payType;
        double amountPaid;
        const char *status;
        const char *shiftColumn; // the column that grows by 250, or ""
        bool receipt;
    };
    const Case cases[] = {
        // Paid by its automatic receipt, as the till's is.
        {"office cash sale", "sbD9", false, "CASH01", 1, 250, "PD", "", true},
        {"till cash sale", "sbD9", true, "CASH01", 1, 250, "PD", "Cash1", true},
        {"accounting invoice", "sbA4", true, "C001", 5, 0, "NP", "Cash5", false},
        {"debtors invoice", "sbD8", false, "C001", 5, 0, "NP", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const double stockBefore = onHand();
        const double cash1 = shift("Cash1"), cash5 = shift("Cash5");
        const int receipts = value("Select Count(*) From RvSales Where TRANSTYPE = 'RCT'").toInt();
        enterTv(c.button, c.posDocument, c.party);
        const QString type = w->document().transType;
        save();
        EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
        ASSERT_FALSE(w->bbSave->isEnabled());
        EXPECT_FALSE(dmRivex->BookingLines());
        EXPECT_EQ(w->document().transType, type);
        db::DataSet &h = header();
        const QString number = h.fieldByName(u"TRANSNO")->asString();
        ASSERT_FALSE(number.isEmpty());
        EXPECT_EQ(h.fieldByName(u"TRANSTYPE")->asString(), type);
        EXPECT_NEAR(h.fieldByName(u"TRANSNET")->asFloat(), 250, 0.005);
        EXPECT_EQ(h.fieldByName(u"PAYTYPE")->asInteger(), c.payType);
        EXPECT_NEAR(h.fieldByName(u"AMOUNTPAID")->asFloat(), c.amountPaid, 0.005);
        EXPECT_EQ(h.fieldByName(u"TRANSST")->asString(), c.status);
        // The lines carry the number and are booked into stock once.
        EXPECT_EQ(entered(), QStringList({"TV x1 @ 250"}));
        EXPECT_EQ(lines().fieldByName(u"INV_NO")->asString(), number);
        EXPECT_NEAR(onHand(), stockBefore - 1, 1e-9);
        EXPECT_NEAR(
            shift("Cash1") - cash1, c.shiftColumn == std::string("Cash1") ? 250 : 0, 0.005);
        EXPECT_NEAR(
            shift("Cash5") - cash5, c.shiftColumn == std::string("Cash5") ? 250 : 0, 0.005);
        const int receiptsNow
            = value("Select Count(*) From RvSales Where TRANSTYPE = 'RCT'").toInt();
        EXPECT_EQ(receiptsNow - receipts, c.receipt ? 1 : 0);
        if (c.receipt) {
            db::Query r(&dmRivex->dbRivex);
            r.setSql("Select TRANSNET, AMOUNTPAID, TRANSST, CUSTNO From RvSales\n"
                     "Where TRANSTYPE = 'RCT' And DNOTENO = :mno Order By LINENO Desc");
            r.setParam("mno", number);
            r.open(); // the office's and the till's cash sales have their own series
            ASSERT_GE(r.recordCount(), 1);
            EXPECT_NEAR(r.fieldByName(u"TRANSNET")->asFloat(), 250, 0.005);
            EXPECT_NEAR(r.fieldByName(u"AMOUNTPAID")->asFloat(), 250, 0.005);
            EXPECT_EQ(r.fieldByName(u"TRANSST")->asString(), "PD");
            EXPECT_EQ(r.fieldByName(u"CUSTNO")->asString(), "CASH01");
            EXPECT_EQ(value("Select Count(*) From RvCashbook Where BANK = 'B01'\n"
                            "And COMMENTS Like 'POS Auto Receipt %'")
                          .toInt(),
                receiptsNow);
        }
        // Every saved document's ledger rows balance.
        EXPECT_GT(value("Select Count(*) From RvGeneral").toInt(), 0);
        EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
        dialogs->clear();
    }
}

// The other types save through the same command: numbered, stock moved by their direction
// (a delivery note moves none), no receipt, and a balanced ledger.
TEST_F(EdInvoice2SaveTest, SavesTheOtherTypes)
{
    struct Case
    {
        const char *type, *party;
        double stockMove;
    };
    const Case cases[]
        = {{"CRN", "C001", 1}, {"DNO", "C001", 0}, {"GRN", "S001", 1}, {"SRN", "S001", -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        const double stockBefore = onHand();
        const QString receipts
            = value("Select Count(*) From RvSales Where TRANSTYPE = 'RCT'").toString();
        enterTv(button(c.type).toLatin1().constData(), std::nullopt, c.party);
        save();
        EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
        ASSERT_FALSE(w->bbSave->isEnabled());
        EXPECT_FALSE(header().fieldByName(u"TRANSNO")->asString().isEmpty());
        EXPECT_NEAR(onHand(), stockBefore + c.stockMove, 1e-9);
        EXPECT_EQ(
            value("Select Count(*) From RvSales Where TRANSTYPE = 'RCT'").toString(), receipts);
        EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
        dialogs->clear();
    }
}

// Nothing is saved without a party, nor a document that already carries a number; No to the
// confirmation saves nothing either.
TEST_F(EdInvoice2SaveTest, RefusesWhatCannotBeSaved)
{
    const QString blank = "A required field has been left blank !!!.\rPlease check and rectify.";
    const QStringList before = snapshot();
    enterTv("sbD8", false, "");
    w->bbSaveClick();
    EXPECT_EQ(dialogs->lastMessage(), blank);
    header().fieldByName(u"CUSTNO")->setValue("C001");
    dialogs->answerNo();
    w->bbSaveClick();
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(w->bbSave->isEnabled());
    save();
    ASSERT_FALSE(w->bbSave->isEnabled());
    const QStringList saved = snapshot();
    dialogs->clear();
    header().edit();
    w->bbSaveClick();
    EXPECT_EQ(dialogs->messages(), QStringList({blank}));
    header().cancel();
    EXPECT_EQ(snapshot(), saved);
}

// A failure after the header is posted keeps nothing: no sale, receipt, ledger or delivery row,
// no stock move and the shift row as it was; the document stays open and saves afterwards.
TEST_F(EdInvoice2SaveTest, FailedSaveKeepsNothing)
{
    enterTv("sbD9", true, "CASH01");
    const QStringList before = snapshot();
    dmRivex->taCashbook.beforePost = [](db::DataSet &) { throw db::Error("injected failure"); };
    dialogs->answerYes();
    ui::handled([this] { w->bbSaveClick(); });
    dmRivex->taCashbook.beforePost = nullptr;
    EXPECT_TRUE(dialogs->lastMessage().contains("injected failure"));
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(w->bbSave->isEnabled());
    EXPECT_TRUE(header().fieldByName(u"TRANSNO")->asString().isEmpty());
    EXPECT_EQ(w->document().transType, "CSL");
    dialogs->clear();
    save();
    EXPECT_FALSE(w->bbSave->isEnabled());
    EXPECT_NEAR(shift("Cash1"), 250, 0.005);
    EXPECT_EQ(value("Select Count(*) From RvSales Where TRANSTYPE = 'RCT'").toInt(), 1);
}

// Print asks for the printer first, then previews the delivery-note form of a delivery note and
// the invoice form of the sales documents; No previews nothing.
TEST_F(EdInvoice2SaveTest, PrintsTheFormOfTheType)
{
    fmInvoice2 = new TfmInvoice2;
    fmDNote = new TfmDNote;
    struct Case
    {
        const char *button, *party;
        bool dnote;
    };
    for (const Case &c : {Case {"sbA5", "C001", true}, Case {"sbD8", "C001", false}}) {
        SCOPED_TRACE(c.button);
        enterTv(c.button, std::nullopt, c.party);
        save();
        ASSERT_FALSE(w->bbSave->isEnabled());
        const QString number = header().fieldByName(u"TRANSNO")->asString();
        dialogs->answerNo();
        w->sbPrintClick();
        dialogs->answerYes();
        dialogs->answerModal(ui::mrOk);
        w->sbPrintClick();
        db::Query &printed = c.dnote ? fmDNote->Query1 : fmInvoice2->Query1;
        ASSERT_TRUE(printed.active());
        EXPECT_EQ(printed.fieldByName(u"TRANSNO")->asString(), number);
        EXPECT_EQ(dialogs->pendingAnswers(), 0);
    }
    test::dropGlobals(fmDNote, fmInvoice2);
}

// Goods received and purchase returns print their purchase advice, with the document entry's
// captions: the type's date caption, the request line, no delivery-note or order number.
TEST_F(EdInvoice2SaveTest, PrintsThePurchaseAdvice)
{
    fmRptPurchases = new TfmRptPurchases;
    for (const char *type : {"GRN", "SRN"}) {
        SCOPED_TRACE(type);
        enterTv(button(type).toLatin1().constData(), std::nullopt, "S001");
        save();
        ASSERT_FALSE(w->bbSave->isEnabled());
        EXPECT_TRUE(w->sbPrint->isEnabled());
        const QString number = header().fieldByName(u"TRANSNO")->asString();
        dialogs->answerYes();
        dialogs->answerModal(ui::mrOk);
        w->sbPrintClick();
        ASSERT_TRUE(fmRptPurchases->Query1.active());
        EXPECT_EQ(fmRptPurchases->Query1.fieldByName(u"TRANSNO")->asString(), number);
        EXPECT_EQ(fmRptPurchases->Query2.fieldByName(u"PROD_CODE")->asString(), "TV");
        EXPECT_EQ(fmRptPurchases->QRLabel8->caption, QString(type) + " DATE : ");
        EXPECT_TRUE(fmRptPurchases->QRLabel26->enabled);
        EXPECT_FALSE(fmRptPurchases->QRLabel9->enabled);
        EXPECT_FALSE(fmRptPurchases->DNoteNo->enabled);
        EXPECT_EQ(dialogs->pendingAnswers(), 0);
        dialogs->clear();
    }
    test::dropGlobal(fmRptPurchases);
}

// Every counter the documents draw from, to see that a refused save used up no number.
QStringList counters()
{
    QStringList out;
    for (const db::TableDef &t : data::sharedTables()) {
        if (!t.name.startsWith("RvNext") && t.name != "RvLineno")
            continue;
        db::Query q(&dmRivex->dbRivex);
        q.setSql("Select * From " + t.name);
        q.open();
        for (db::Field *f : q.fields())
            out << t.name + "." + f->fieldName() + "=" + f->asString();
    }
    return out;
}

// A purchase return is saved under the supplier's number only: leaving the number box empty
// warns each time, also a second time without a change, and Save refuses the document.
TEST_F(EdInvoice2SaveTest, APurchaseReturnIsNeverSavedWithoutItsNumber)
{
    const QStringList before = snapshot();
    dialogs->answerModal(ui::mrOk, [](QDialog &window) { test::showAfresh(window); });
    ASSERT_TRUE(page->RunCommand("sbC5"));
    test::showWithFocus(*w, w->txtInvoiceNo);
    test::typeText(w->txtInvoiceNo, "SUP-7");
    test::typeKey(w->txtInvoiceNo, Qt::Key_Tab);
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
    ASSERT_TRUE(w->bbSave->isEnabled());
    for (int time = 1; time <= 2; ++time) {
        SCOPED_TRACE(time);
        w->txtInvoiceNo->setFocus(Qt::MouseFocusReason);
        test::typeKey(w->txtInvoiceNo, Qt::Key_A, {}, Qt::ControlModifier);
        test::typeText(w->txtInvoiceNo, "\b");
        test::typeKey(w->txtInvoiceNo, Qt::Key_Tab);
        EXPECT_EQ(dialogs->messages(), QStringList(time, "No Number was Entered."));
    }
    header().fieldByName(u"CUSTNO")->setValue("S001");
    w->txtItem->setFocus();
    test::typeText(w->txtItem, "TV");
    test::typeKey(w->txtItem, Qt::Key_Return, "\r");
    ASSERT_EQ(lines().recordCount(), 1);
    const QStringList numbers = counters();
    dialogs->clear();
    w->bbSave->click();
    EXPECT_EQ(dialogs->messages(), QStringList({"No Number was Entered."}));
    EXPECT_TRUE(w->bbSave->isEnabled());
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(counters(), numbers);

    // With its number typed again it saves under it, booked once.
    w->txtInvoiceNo->setFocus(Qt::MouseFocusReason);
    test::typeText(w->txtInvoiceNo, "SUP-7");
    test::typeKey(w->txtInvoiceNo, Qt::Key_Tab);
    dialogs->answerYes(); // "You have selected to SAVE ..."
    dialogs->answerNo(); // the printer question
    w->bbSave->click();
    ASSERT_FALSE(w->bbSave->isEnabled()) << dialogs->lastMessage().toStdString();
    EXPECT_EQ(header().fieldByName(u"TRANSNO")->asString(), "SUP-7");
    EXPECT_NEAR(onHand(), 9, 1e-9);
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// A document without a line is nothing to post in every type the window enters: nothing is
// stored and no visible number is used up. (The internal line number is drawn when the entry
// starts, so that its lines can link to it.)
TEST_F(EdInvoice2SaveTest, ADocumentWithoutALineIsNothingToPost)
{
    const auto visible = [] {
        QStringList numbers = counters();
        numbers.removeIf([](const QString &n) { return n.startsWith(u"RvLineno."); });
        return numbers;
    };
    struct Case
    {
        const char *name, *button;
        bool posDocument;
        const char *party;
    };
    const Case cases[] = {{"office cash sale", "sbD9", false, "CASH01"},
        {"till cash sale", "sbD9", true, "CASH01"}, {"invoice", "sbD8", false, "C001"},
        {"credit note", "sbD7", false, "C001"}, {"delivery note", "sbA5", false, "C001"},
        {"goods received", "sbc4", false, "S001"}, {"purchase return", "sbC5", false, "S001"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = snapshot();
        const QStringList numbers = visible();
        open(c.button);
        enterTillWay(c.posDocument);
        header().fieldByName(u"CUSTNO")->setValue(c.party);
        w->bbSave->click();
        EXPECT_EQ(dialogs->messages(), QStringList({QString(NothingToPost)}));
        EXPECT_TRUE(w->bbSave->isEnabled());
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(visible(), numbers);
        w->bbCancel->click();
        dialogs->clear();
    }
}

// A cash sale saved in the office is paid, as one saved at the till: the summary and the
// detailed ageing and statement give every customer the same balance.
TEST_F(EdInvoice2SaveTest, SummaryAndDetailedBalancesAgree)
{
    set(dmRivex->taClients, {{"CUSTNO", "C002"}, {"CUSTNAME", "Second Customer"}});
    struct Document
    {
        const char *button;
        bool posDocument;
        const char *party;
    };
    for (const Document &d : {Document {"sbD9", false, "CASH01"},
             Document {"sbD9", true, "CASH01"}, Document {"sbD8", false, "C001"},
             Document {"sbD8", false, "C002"}, Document {"sbD7", false, "C002"}}) {
        enterTv(d.button, d.posDocument, d.party);
        save();
        ASSERT_FALSE(w->bbSave->isEnabled()) << dialogs->lastMessage().toStdString();
    }
    EXPECT_EQ(value("Select Count(*) From RvSales Where TRANSTYPE = 'CSL' And TRANSST = 'PD' "
                    "And Abs(TRANSNET - AMOUNTPAID) < 0.005")
                  .toInt(),
        2);
    const std::map<QString, double> expected {{"CASH01", 0}, {"C001", 250}, {"C002", 0}};
    TfmAgeing ageing;
    ageing.Query1.setParam("mtodate", QDate::currentDate());
    ageing.Query1.open();
    TfmStatement statement;
    statement.Query1.setParam("mtoDate", QDate::currentDate());
    statement.Query1.open();
    const bool detailedBefore = gDetailedReport;
    for (const bool detailed : {false, true}) {
        SCOPED_TRACE(detailed ? "detailed" : "summary");
        gDetailedReport = detailed;
        std::map<QString, double> aged;
        for (ageing.Query1.first(); !ageing.Query1.eof(); ageing.Query1.next())
            aged[ageing.Query1.fieldByName(u"CustNo")->asString()]
                += ageing.Query1.fieldByName(u"Debit")->asFloat()
                - ageing.Query1.fieldByName(u"Credit")->asFloat();
        statement.Query1.refresh();
        for (const auto &[custNo, balance] : expected)
            EXPECT_NEAR(aged[custNo], balance, 0.005) << custNo.toStdString();
        for (const auto &b : statement.AccountBalances())
            EXPECT_NEAR(b.balance, expected.at(b.custNo), 0.005) << b.custNo.toStdString();
    }
    gDetailedReport = detailedBefore;
}

// The rows of the line grid as it shows them: description, quantity and total.
QStringList shownLines(const QAbstractItemView &grid)
{
    QStringList out;
    const QAbstractItemModel &m = *grid.model();
    for (int r = 0; r < m.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m.columnCount(); ++c)
            cells << m.index(r, c).data().toString();
        out << cells.join('|');
    }
    return out;
}

// A sales invoice entered as a user does: "Sales Invoice" clicked on the Debtors menu, Add, the
// customer picked from the drop-down, items typed with Enter, Save clicked and its questions
// answered. A described item's memo is a line of its own, shown before the item's line, also
// while the item's price is asked: each new line shows after the lines already entered.
TEST_F(EdInvoice2SaveTest, AnInvoiceIsTypedAndSavedThroughItsControls)
{
    const double bread
        = value("Select ON_HAND From RvStocks Where PROD_CODE = 'BREAD'").toDouble();
    test::showActive(*main);
    test::click(page->sbDebtors);
    QStringList shown;
    dialogs->answerModal(ui::mrOk, [&](QDialog &) {
        test::showActive(*w);
        test::click(w->bbAdd);
        ASSERT_TRUE(w->bbSave->isEnabled());
        test::chooseByClick(w->dbCustLook, "First Customer");
        test::click(w->txtItem);
        dialogs->answerModal(
            ui::mrOk, [](QDialog &) { PopMemo->item_memo->setPlainText("Repair of the till"); });
        test::typeInto(w->txtItem, "TV", Qt::Key_Return);
        shown << shownLines(*w->dbItems).join(';');
        // The price of the described item is asked while its line is being entered.
        test::setStationValues(*dmRivex, {{"ASKPRICE", true}});
        dialogs->answerModal(ui::mrCancel, [&](QDialog &) {
            QStringList descriptions;
            for (const QString &row : shownLines(*w->dbItems))
                descriptions << row.section('|', 0, 0);
            shown << descriptions.join(';');
        });
        test::typeInto(w->txtItem, "SVC", Qt::Key_Return);
        test::setStationValues(*dmRivex, {{"ASKPRICE", false}});
        shown << shownLines(*w->dbItems).join(';');
        test::typeInto(w->txtItem, "BREAD", Qt::Key_Return);
        shown << shownLines(*w->dbItems).join(';');
        dialogs->answerYes(); // "You have selected to SAVE !!! Do you wish to Continue"
        dialogs->answerNo(); // the printer question
        test::click(w->bbSave);
    });
    test::click(page->button("sbD8"));
    EXPECT_EQ(shown,
        QStringList({"Television|1.00|250.00", "Television;;Service Call",
            "Television|1.00|250.00;|1.00|0.00;Service Call|1.00|40.00",
            "Television|1.00|250.00;|1.00|0.00;Service Call|1.00|40.00;White Bread|1.00|116.00"}));
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
    ASSERT_FALSE(w->bbSave->isEnabled());
    db::DataSet &h = header();
    const QString number = h.fieldByName(u"TRANSNO")->asString();
    ASSERT_FALSE(number.isEmpty());
    EXPECT_EQ(h.fieldByName(u"CUSTNO")->asString(), "C001");
    EXPECT_NEAR(h.fieldByName(u"TRANSNET")->asFloat(), 406, 0.005);
    EXPECT_EQ(value("Select Count(*) From Rvitems Where INV_NO = :n", {{"n", number}}).toInt(), 4);
    EXPECT_NEAR(onHand(), 9, 1e-9);
    EXPECT_NEAR(value("Select ON_HAND From RvStocks Where PROD_CODE = 'BREAD'").toDouble(),
        bread - 1, 1e-9);
    EXPECT_GT(value("Select Count(*) From RvGeneral").toInt(), 0);
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// A back-office invoice charges what the shelf says, as the till does: over a sample of
// prices from 0.01 to 100.00 and the prices the till once charged a cent off, of one to three
// items, with VAT and without, with a line discount and without, each line's total is quantity
// x price less the discount, rounded once, and the saved header's net and VAT add up to their
// sum. The full table of prices runs on the line-value rule of data/.
TEST_F(EdInvoice2SaveTest, AnInvoiceChargesQuantityTimesTheShelfPrice)
{
    product("TAXED", "7101", "Taxed", 1, 1e9, {{"ASKQUANTITY", true}});
    product("ZERO", "7102", "Zero Rated", 1, 1e9, {{"ASKQUANTITY", true}, {"VAT_CODE", ""}});
    const std::vector<long long> prices = test::shelfPricesInCents(997);
    const auto cents = test::inCents;
    db::Table &stock = dmRivex->taStocks;
    open("sbA4");
    header().fieldByName(u"CUSTNO")->setValue("C001");
    long long charged = 0;
    int n = 0;
    QStringList wrong;
    for (const long long disc : {0, 5})
        for (const char *code : {"TAXED", "ZERO"})
            for (const long long price : prices) {
                const long long quantity = 1 + n++ % 3;
                ASSERT_TRUE(stock.locate("PROD_CODE", {code}));
                stock.edit();
                stock.fieldByName(u"UNIT_PRICEINCL")->setValue(price / 100.0);
                stock.post();
                typeValue(QString::number(quantity));
                enter(code);
                if (disc > 0) {
                    dialogs->answerText(QString::number(disc));
                    w->Discount1Click();
                }
                const long long want = (quantity * price * (100 - disc) + 50) / 100;
                charged += want;
                if (cents(lines().fieldByName(u"Total")->asFloat()) != want)
                    wrong << QStringLiteral("%1 x %2 at %3 less %4 %%: %5")
                                 .arg(quantity)
                                 .arg(code)
                                 .arg(price / 100.0)
                                 .arg(disc)
                                 .arg(lines().fieldByName(u"Total")->asFloat());
            }
    EXPECT_EQ(wrong, QStringList());
    save();
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
    db::DataSet &h = header();
    ASSERT_FALSE(h.fieldByName(u"TRANSNO")->asString().isEmpty());
    EXPECT_EQ(cents(h.fieldByName(u"TRANSNET")->asFloat()), charged);
    EXPECT_EQ(cents(h.fieldByName(u"TRNSAMOUNT")->asFloat())
            - cents(h.fieldByName(u"TRANSDISC")->asFloat())
            + cents(h.fieldByName(u"TRANSVAT")->asFloat()),
        charged);
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// By Tab alone from the item box: the lines grid, only read, is one stop on the way to Save, as
// a user without a mouse needs it.
TEST_F(EdInvoice2SaveTest, TabGoesFromTheItemBoxPastTheLinesToSave)
{
    test::showActive(*main);
    test::click(page->sbDebtors);
    QStringList walked;
    dialogs->answerModal(ui::mrOk, [&](QDialog &) {
        test::showActive(*w);
        test::click(w->bbAdd);
        test::click(w->txtItem);
        test::typeInto(w->txtItem, "BREAD", Qt::Key_Return);
        w->txtItem->setFocus();
        walked = test::tabWalk(w->bbSave);
        dialogs->answerYes();
        test::click(w->bbCancel);
    });
    test::click(page->button("sbD8"));
    ASSERT_FALSE(walked.isEmpty());
    EXPECT_EQ(walked.back(), "bbSave") << walked.join(' ').toStdString();
    EXPECT_EQ(walked.count("dbItems"), 1) << walked.join(' ').toStdString();
}

// Escape while an invoice is entered gives it up through the window's own question: No keeps
// the entry, Yes drops it; with nothing entered, Escape closes the window.
TEST_F(EdInvoice2SaveTest, EscapeCancelsTheEntryWithTheWindowsQuestion)
{
    test::showActive(*main);
    test::click(page->sbDebtors);
    QList<bool> entering;
    bool closed = false;
    int questions = 0;
    dialogs->answerModal(ui::mrOk, [&](QDialog &) {
        test::showActive(*w);
        test::click(w->bbAdd);
        test::click(w->txtItem);
        test::typeInto(w->txtItem, "BREAD", Qt::Key_Return);
        const size_t before = dialogs->shown().size();
        for (const bool yes : {false, true}) {
            yes ? dialogs->answerYes() : dialogs->answerNo();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            entering << w->bbSave->isEnabled();
        }
        questions = int(dialogs->shown().size() - before);
        EXPECT_TRUE(w->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        closed = !w->isVisible();
    });
    test::click(page->button("sbD8"));
    EXPECT_EQ(entering, (QList<bool> {true, false}));
    EXPECT_EQ(questions, 2);
    EXPECT_TRUE(closed);
}

// Tab passes by the boxes that are only shown, the totals: every stop can be typed in.
TEST_F(EdInvoice2SaveTest, TabPassesByTheBoxesOnlyShown)
{
    test::showActive(*main);
    test::click(page->sbDebtors);
    QStringList walked, readOnly;
    dialogs->answerModal(ui::mrOk, [&](QDialog &) {
        test::showActive(*w);
        test::click(w->bbAdd);
        w->DBEdit5->setFocus();
        walked = test::tabWalk(w->bbSave);
        for (const QString &name : walked)
            if (const auto *box = w->findChild<QLineEdit *>(name); box && box->isReadOnly())
                readOnly << name;
        test::click(w->bbCancel);
    });
    test::click(page->button("sbD8"));
    ASSERT_FALSE(walked.isEmpty());
    EXPECT_EQ(walked.back(), "bbSave") << walked.join(' ').toStdString();
    EXPECT_TRUE(readOnly.isEmpty()) << readOnly.join(' ').toStdString();
}

} // namespace
