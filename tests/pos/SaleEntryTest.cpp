// Ringing up items and editing the open sale through the main window's handlers.
#include "MainWindowFixture.h"

#include "data/LineValues.h"
#include "data/PosDevices.h"
#include "platform/devices/Ports.h"
#include "pos/EdPricing.h"
#include "support/EnteredDocument.h"
#include "support/ShelfPrices.h"
#include "support/StationRow.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <vector>

namespace {

using SaleEntryTest = test::MainWindowFixture;

// The company's "Check Stock Status" switch, saved as Company Setup saves it.
void checkStock(bool on)
{
    dmRivex->taSystemId.edit();
    dmRivex->taSystemId.fieldByName(u"STOCKCHECK")->setValue(on);
    dmRivex->taSystemId.post();
}

// What the cashier types into the item field arrives in upper case, whichever way it comes.
TEST_F(SaleEntryTest, TypedCodesAreTakenInUpperCase)
{
    main->txtItem->setFocus();
    for (const QChar c : QStringLiteral("bread")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c.unicode() - 'a'), Qt::NoModifier, c);
        QCoreApplication::sendEvent(main->txtItem, &press);
    }
    EXPECT_EQ(main->txtItem->text(), "BREAD");
    main->sbHidenClick();
    main->txtItem->setText("6002x"); // pasted or scanned with a lower-case check letter
    EXPECT_EQ(main->txtItem->text(), "6002X");
    main->txtItem->setText("milk");
    main->sbHidenClick();
    EXPECT_EQ(lines(), QStringList({"BREAD x1 = 116", "MILK x1 = 50"}));
}

// The quantity keypad has a border with the product's name while it asks, and loses it after.
TEST_F(SaleEntryTest, TheQuantityKeypadIsCaptionedWithTheProduct)
{
    for (const int result : {int(ui::mrOk), int(ui::mrCancel)}) {
        SCOPED_TRACE(result);
        dialogs->answerModal(result, [](QDialog &w) {
            EXPECT_EQ(w.windowTitle(), "Rice");
            EXPECT_FALSE(w.windowFlags() & Qt::FramelessWindowHint);
            fmEdCalc->txtQuantity->setText("2");
        });
        enter("RICE");
        EXPECT_TRUE(fmEdCalc->windowFlags() & Qt::FramelessWindowHint);
    }
    EXPECT_EQ(lines(), QStringList({"RICE x2 = 200"}));
}

// The totals panel shows the open sale whenever the window comes back from a dialog of the
// till, and zero only when the sale is empty.
TEST_F(SaleEntryTest, TotalsStayOnScreenAfterEveryTillDialog)
{
    for (const char *g : {"BAKE", "DAIR"})
        set(dmRivex->taGroups, {{"CODE", g}, {"DESCRIPTION", QString(g) + " group"}});
    main->FormActivate();
    enter("BREAD");
    enter("MILK");
    const struct
    {
        const char *dialog;
        std::function<void()> run;
    } cases[] = {
        {"quick-group pick cancelled",
            [&] {
                dialogs->answerModal(ui::mrCancel);
                main->QuickGroupClick(1);
            }},
        {"product search cancelled",
            [&] {
                dialogs->answerModal(ui::mrCancel);
                enter("NO SUCH THING");
            }},
        {"quantity cancelled",
            [&] {
                dialogs->answerModal(ui::mrCancel);
                enter("RICE");
            }},
        {"item refused for want of stock",
            [&] {
                checkStock(true);
                enter("MILK");
                enter("MILK");
                checkStock(false);
            }},
        {"customer name",
            [&] {
                dialogs->answerText("Mr Kamau");
                main->Panel4Click();
            }},
        {"discount password cancelled",
            [&] {
                dialogs->answerModal(ui::mrCancel);
                main->Discount1Click();
            }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dialog);
        c.run();
        main->FormActivate(); // what the window does when the dialog has closed
        const int items = dmQuery->taTemp.recordCount();
        EXPECT_EQ(main->txtItems->text(), QString::number(items));
        EXPECT_EQ(main->TotalValue->text(), QStringLiteral("Total : %1.00").arg(66 + 50 * items));
        EXPECT_EQ(main->txtTotal->text(), QStringLiteral("%1.00").arg(66 + 50 * items));
        EXPECT_EQ(main->txtLast->text(), "50.00");
    }
    main->sbDeleteAllClick();
    main->FormActivate();
    EXPECT_EQ(main->TotalValue->text(), "Total : 0.00");
    EXPECT_EQ(main->txtItems->text(), "0");
}

// A till with a pole display on COM1: the display never stops a sale.
class PoleDisplayTest : public test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        pole = tmp.path() + "/COM1.txt";
        QFile config(tmp.path() + "/config/vendra/client.ini");
        ASSERT_TRUE(config.open(QIODevice::Append));
        config.write(QStringLiteral("\n[Ports]\nCOM1=%1\n").arg(pole).toUtf8());
        config.close();
        db::Table &station = dmRivex->taLastno;
        station.edit();
        station.fieldByName(u"POLETYPE")->setValue("1-PD-2000");
        station.fieldByName(u"POLEPORT")->setValue("1");
        station.post();
    }
    void TearDown() override
    {
        gPoleFile.reset();
        MainWindowFixture::TearDown();
    }
    // The program started afresh on this station, its window activated once (as on a desktop
    // without a window manager).
    void restart()
    {
        main.reset();
        gPoleFile.reset();
        dialogs->answerNo(); // "Maximise Screen ?"
        main = std::make_unique<TVendraMain>();
        main->FormActivate();
    }
    QString shown() const
    {
        QFile f(pole);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    QString pole;
};

TEST_F(PoleDisplayTest, AWindowActivatedOnceOpensItsDisplayForTheFirstSale)
{
    restart();
    ASSERT_TRUE(gPoleFile);
    EXPECT_NO_THROW(enter("BREAD"));
    EXPECT_EQ(lines(), QStringList({"BREAD x1 = 116"}));
    EXPECT_TRUE(shown().contains("*** Till Open ***"));
    EXPECT_TRUE(shown().contains("White Bread"));
}

TEST_F(PoleDisplayTest, ARefusedExitLeavesTheTillSelling)
{
    restart();
    enter("BREAD");
    EXPECT_FALSE(main->FormCloseQuery()); // unsaved lines: refused, the display closed
    EXPECT_FALSE(gPoleFile);
    EXPECT_NO_THROW(enter("MILK"));
    EXPECT_NO_THROW(main->Panel2Click());
    EXPECT_EQ(lines(), QStringList({"BREAD x1 = 116", "MILK x1 = 50"}));
    // The next sale opens the display again.
    typeValue("200");
    EXPECT_NO_THROW(main->bbCashClick());
    EXPECT_TRUE(dmQuery->taTemp.isEmpty());
    EXPECT_TRUE(gPoleFile);
    EXPECT_TRUE(shown().endsWith("*** Till Open ***\r\n")); // opened afresh
}

TEST_F(PoleDisplayTest, LinesLeftFromAnEarlierRunSellOnWithTheDisplayClosed)
{
    enter("BREAD");
    restart(); // the sale is still open: no new sale, so the display stays closed
    EXPECT_FALSE(gPoleFile);
    EXPECT_NO_THROW(enter("MILK"));
    EXPECT_EQ(lines(), QStringList({"BREAD x1 = 116", "MILK x1 = 50"}));
    EXPECT_EQ(main->TotalValue->text(), "Total : 166.00");
}

TEST_F(SaleEntryTest, EntryByCodeBarcodeAndAskedQuantity)
{
    enter("BREAD");
    enter("6002"); // a barcode
    typeValue("3");
    enter("RICE");
    EXPECT_EQ(lines(), QStringList({"BREAD x1 = 116", "MILK x1 = 50", "RICE x3 = 300"}));
    EXPECT_EQ(main->txtItem->text(), "");
    EXPECT_EQ(main->txtItems->text(), "3");
    EXPECT_EQ(main->TotalValue->text(), "Total : 466.00");
    EXPECT_EQ(main->txtVat->text(), "57.38"); // 16.00 + 41.38; the milk carries no VAT
}

// The till charges what the shelf says: over a sample of prices from 0.01 to 100.00 and the
// prices once charged a cent off, of one to three items, with VAT and without, with a line
// discount and without, a line stores quantity x price less the discount, rounded once, with
// its net and VAT adding up to it. Its amounts are those of the line-value rule of data/, whose
// own test runs every price.
TEST_F(SaleEntryTest, EachLineChargesQuantityTimesTheShelfPrice)
{
    product("TAXED", "7001", "Taxed", 1, 1e9, {{"ASKQUANTITY", true}});
    product("ZERO", "7002", "Zero Rated", 1, 1e9, {{"ASKQUANTITY", true}, {"VAT_CODE", ""}});
    const std::vector<long long> prices = test::shelfPricesInCents(331);
    const auto cents = test::inCents;
    db::Table &stock = dmRivex->taStocks;
    db::Table &temp = dmQuery->taTemp;
    int wrong = 0;
    for (const long long disc : {0, 5}) {
        if (disc > 0) { // 5 % on the sale's lines, and on the lines to come
            enter("BREAD");
            typePassword("SECRET");
            dialogs->answerText("5");
            QTest::mouseDClick(main->txtDiscount, Qt::LeftButton);
            ASSERT_EQ(main->lineDiscountPct(), 5.0);
            temp.first();
            temp.remove();
        }
        for (const char *code : {"TAXED", "ZERO"})
            for (size_t i = 0; i < prices.size(); ++i) {
                const long long price = prices[i];
                const long long quantity = 1 + i % 3;
                ASSERT_TRUE(stock.locate("PROD_CODE", {code}));
                stock.edit();
                stock.fieldByName(u"UNIT_PRICEINCL")->setValue(price / 100.0);
                stock.post();
                typeValue(QString::number(quantity));
                enter(code);
                ASSERT_EQ(temp.recordCount(), 1) << code << " at " << price;
                temp.first();
                const auto amount
                    = [&](const char16_t *f) { return temp.fieldByName(f)->asFloat(); };
                const long long want = (quantity * price * (100 - disc) + 50) / 100;
                const data::LineValues rule
                    = data::lineValues({amount(u"Quantity"), amount(u"Unit_price"),
                                           amount(u"Disc"), amount(u"Vat"), 0},
                        false);
                const bool ok = cents(amount(u"AmountIncl")) == want
                    && cents(amount(u"AmountExcl")) - cents(amount(u"AmountDisc"))
                            + cents(amount(u"AmountVAT"))
                        == want
                    && amount(u"AmountIncl") == rule.total && amount(u"AmountExcl") == rule.gross
                    && amount(u"AmountDisc") == rule.discount && amount(u"AmountVAT") == rule.vat;
                if (!ok && ++wrong <= 5)
                    ADD_FAILURE() << quantity << " x " << code << " at " << price / 100.0
                                  << " less " << disc << " %: " << amount(u"AmountIncl") << " not "
                                  << want / 100.0;
                temp.remove();
            }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(SaleEntryTest, CancelledQuantityAddsNothing)
{
    dialogs->answerModal(ui::mrCancel);
    enter("RICE");
    EXPECT_TRUE(lines().isEmpty());
}

TEST_F(SaleEntryTest, UnknownTextOpensTheSearchOnNames)
{
    dialogs->answerModal(ui::mrOk, [](QDialog &) {
        // The search lists the names beginning with the text; the cashier takes the first.
        EXPECT_EQ(dmQuery->QProducts.recordCount(), 1);
        dmQuery->QProducts.first();
    });
    enter("whi");
    EXPECT_EQ(lines(), QStringList({"BREAD x1 = 116"}));
    dialogs->answerModal(ui::mrCancel);
    enter("nothing like it");
    EXPECT_EQ(lines().size(), 1);
    EXPECT_EQ(main->txtItem->text(), "NOTHING LIKE IT"); // left selected for another try
}

TEST_F(SaleEntryTest, StockCheckCountsTheWholeOpenSale)
{
    checkStock(true);
    enter("MILK");
    enter("MILK"); // exactly the two on hand
    enter("MILK"); // a third line would sell more than there is
    EXPECT_EQ(dialogs->lastMessage(), "No Stock Available to Sell !!!!");
    EXPECT_EQ(lines(), QStringList({"MILK x1 = 50", "MILK x1 = 50"}));
    EXPECT_EQ(main->TotalValue->text(), "Total : 100.00");
}

// An asked price proposes the list price on the value keypad; under the station's auto mode it
// is chosen in the price mode dialog, and the list price stands when that dialog is left.
TEST_F(SaleEntryTest, AskedPricesUseThePriceModeDialogInAutoMode)
{
    TfmEdPricing pricing;
    fmEdPricing = &pricing;
    db::Table &stock = dmRivex->taStocks;
    ASSERT_TRUE(stock.locate("PROD_CODE", {"BREAD"}));
    stock.edit();
    stock.fieldByName(u"PRICE_2")->setValue(104.4);
    stock.post();
    test::setStationValues(*dmRivex, {{"ASKPRICE", true}});
    dialogs->answerModal(ui::mrOk, [](QDialog &w) {
        EXPECT_EQ(w.metaObject()->className(), QString("TfmEdCalc"));
        EXPECT_EQ(fmEdCalc->txtQuantity->text(), "116");
        fmEdCalc->txtQuantity->setText("110.2");
    });
    enter("BREAD");
    test::setStationValues(*dmRivex, {{"AUTOMODE", true}});
    dialogs->answerModal(ui::mrOk, [](QDialog &) {
        fmEdPricing->FormActivate();
        fmEdPricing->bbWsaleClick();
    });
    enter("BREAD");
    dialogs->answerModal(ui::mrCancel);
    enter("BREAD");
    fmEdPricing = nullptr;
    EXPECT_EQ(lines(), QStringList({"BREAD x1 = 110.2", "BREAD x1 = 104.4", "BREAD x1 = 116"}));
}

TEST_F(SaleEntryTest, SerialisedProductCarriesItsRange)
{
    typeValue("3");
    dialogs->answerModal(ui::mrOk, [](QDialog &) {
        gSerialFrom = 1000;
        gSerialTo = 1002;
    });
    enter("PHONE");
    db::Table &t = dmQuery->taTemp;
    t.first();
    EXPECT_EQ(t.fieldByName(u"Serialno")->asFloat(), 1000.0);
    EXPECT_EQ(t.fieldByName(u"Toserialno")->asFloat(), 1002.0);
    EXPECT_EQ(t.fieldByName(u"Item_memo")->asString(), "1000 To : 1002\r");
    // Cancelled serial numbers take the line out again.
    typeValue("1");
    dialogs->answerModal(ui::mrCancel);
    enter("PHONE");
    EXPECT_EQ(lines().size(), 1);
    EXPECT_EQ(rows(dmRivex->taDelitems), 1);
}

TEST_F(SaleEntryTest, ClearItemAndClearAllLogEveryLine)
{
    enter("BREAD");
    enter("MILK");
    enter("BREAD");
    dmQuery->taTemp.first();
    main->sbDelete1Click();
    EXPECT_EQ(lines(), QStringList({"MILK x1 = 50", "BREAD x1 = 116"}));
    EXPECT_EQ(rows(dmRivex->taDelitems), 1);
    EXPECT_EQ(dmRivex->taDelitems.fieldByName(u"PROD_CODE")->asString(), "BREAD");
    EXPECT_EQ(main->TotalValue->text(), "Total : 166.00");
    typePassword("SECRET"); // 3 % on every line, and on the lines to come
    dialogs->answerText("3");
    main->txtDiscountDblClick();
    ASSERT_EQ(main->lineDiscountPct(), 3.0);
    main->sbDeleteAllClick();
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_EQ(rows(dmRivex->taDelitems), 3);
    EXPECT_EQ(main->TotalValue->text(), "Total : 0.00");
    EXPECT_EQ(main->lineDiscountPct(), 0.0);
}

TEST_F(SaleEntryTest, DiscountsAreGatedAndLimited)
{
    enter("BREAD");
    // A wrong password changes nothing.
    typePassword("WRONG");
    main->txtDiscountDblClick();
    EXPECT_EQ(dialogs->lastMessage(), "You do not have Enough Access Rights for this Option !!");
    // Above the allowed 5 %: refused and taken back to none.
    typePassword("SECRET");
    dialogs->answerText("10");
    main->txtDiscountDblClick();
    EXPECT_EQ(dialogs->lastMessage(),
        "Selected discount value id greater than the allowed !!!\r\n"
        "Resetting the discount value to Zero");
    EXPECT_EQ(main->lineDiscountPct(), 0.0);
    // Below nothing is refused the same way.
    typePassword("SECRET");
    dialogs->answerText("-5");
    main->txtDiscountDblClick();
    EXPECT_EQ(main->lineDiscountPct(), 0.0);
    // 5 % on every line, kept for the next lines.
    typePassword("SECRET");
    dialogs->answerText("5");
    main->txtDiscountDblClick();
    EXPECT_EQ(main->lineDiscountPct(), 5.0);
    EXPECT_EQ(lines(), QStringList({"BREAD x1 = 110.2"}));
    enter("BREAD");
    EXPECT_EQ(lines().last(), "BREAD x1 = 110.2");
    // Every accepted password is logged.
    dmRivex->taRvLogFile.open();
    EXPECT_EQ(dmRivex->taRvLogFile.recordCount(), 3);
}

// A line's discount answered 0 leaves no discount behind for the next lines either.
TEST_F(SaleEntryTest, ALineDiscountOfNothingClearsTheDiscount)
{
    enter("BREAD");
    typePassword("SECRET"); // 5 % on every line, and on the lines to come
    dialogs->answerText("5");
    main->txtDiscountDblClick();
    ASSERT_EQ(main->lineDiscountPct(), 5.0);
    typePassword("SECRET");
    dialogs->answerText("0");
    main->Discount1Click();
    EXPECT_EQ(main->lineDiscountPct(), 0.0);
    enter("MILK");
    EXPECT_EQ(lines(), QStringList({"BREAD x1 = 110.2", "MILK x1 = 50"}));
}

// Leaving the till page in the middle of a document: Yes abandons it ("Clear All"), and the
// page stays either way.
TEST_F(SaleEntryTest, AbandoningTheTransactionClearsItsLines)
{
    enter("BREAD");
    // A document being entered: a new header with a line.
    const DocumentEntry invoice(*dmRivex, test::officeDocument("INV", "Debtors Invoice"));
    dmRivex->dbRivex.database().exec("INSERT INTO RvItems (TRANSTYPE, INV_NO, LINENO, PROD_CODE) "
                                     "VALUES ('INV', 'I1', 77, 'BREAD')");
    dmRivex->taSales.append();
    dmRivex->taSales.fieldByName(u"LINENO")->setValue(77);
    dmRivex->taSales.fieldByName(u"TRANSTYPE")->setValue("INV");
    dmRivex->taItems.refresh();
    ASSERT_FALSE(dmRivex->taItems.isEmpty());
    dialogs->answerNo();
    EXPECT_FALSE(main->MPagesChanging());
    EXPECT_EQ(lines().size(), 1);
    dialogs->answerYes();
    EXPECT_FALSE(main->MPagesChanging());
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_EQ(main->TotalValue->text(), "Total : 0.00");
    dialogs->answerYes(); // the document's own question when its entry is cancelled
    dmRivex->taSales.cancel();
}

TEST_F(SaleEntryTest, ExtendedPriceNeverDividesByZero)
{
    test::setRounding(*dmRivex, true);
    typeValue("4");
    enter("RICE");
    dialogs->answerText("100");
    main->Price1Click();
    db::Table &t = dmQuery->taTemp;
    t.first();
    EXPECT_DOUBLE_EQ(t.fieldByName(u"Unit_price")->asFloat(), 25.0);
    EXPECT_NEAR(t.fieldByName(u"AmountExcl")->asFloat(), 86.20, 1e-9);
    EXPECT_NEAR(t.fieldByName(u"AmountVAT")->asFloat(), 13.80, 1e-9);
    EXPECT_NEAR(t.fieldByName(u"AmountIncl")->asFloat(), 100.00, 1e-9);
    t.edit();
    t.fieldByName(u"Quantity")->setValue(0.0);
    t.post();
    dialogs->answerText("50");
    main->Price1Click();
    EXPECT_DOUBLE_EQ(t.fieldByName(u"Unit_price")->asFloat(), 25.0); // kept
}

TEST_F(SaleEntryTest, QuickGroupsPageByFour)
{
    for (int i = 1; i <= 6; ++i)
        set(dmRivex->taGroups,
            {{"CODE", QStringLiteral("G%1").arg(i)},
                {"DESCRIPTION", QStringLiteral("Group %1").arg(i)}});
    main->FormActivate();
    EXPECT_EQ(main->bb1->text(), "Group 1");
    EXPECT_TRUE(main->bbNext->isEnabled());
    main->bbNextClick();
    EXPECT_EQ(main->bb1->text(), "Group 5");
    EXPECT_EQ(main->bb2->text(), "Group 6");
    EXPECT_FALSE(main->bb3->isEnabled());
    EXPECT_FALSE(main->bbNext->isEnabled());
    EXPECT_TRUE(main->bbPrior->isEnabled());
    main->bbPriorClick();
    EXPECT_EQ(main->bb1->text(), "Group 1");
    EXPECT_EQ(main->bb4->text(), "Group 4");
    EXPECT_TRUE(main->bb4->isEnabled());
}

TEST_F(SaleEntryTest, SalesPersonAndLpo)
{
    set(dmRivex->taEmployees, {{"CODE", "E1"}, {"EMPLOYEE", "  Jane  "}});
    dialogs->answerText("E1");
    main->Label2Click();
    EXPECT_EQ(main->Label2->text(), "Jane");
    EXPECT_EQ(main->Sale().salesPerson, "E1");
    dialogs->answerText("E9");
    main->Label2Click();
    EXPECT_EQ(dialogs->lastMessage(),
        "Sales Person not on File !!!!\rReverting to Default \"Walk-In-Client\"");
    EXPECT_EQ(main->Label2->text(), "Walk-In-Client");
    main->txtLpo->setText("LPO-7");
    main->txtLpoExit();
    EXPECT_EQ(main->Sale().lpoNo, "LPO-7");
}

} // namespace
